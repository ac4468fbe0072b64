/*
 * Talks to the X server over XCB to find the process behind the active window and to ask the
 * window manager to activate a process's window. connect() opens the connection lazily and interns
 * the four EWMH atoms; both public calls go through it first, so a lost server is tried again on
 * the next call. windowProperty reads 32-bit property words, candidateWindows lists top-level
 * windows topmost first, and activateWindowOf pairs those windows with their _NET_WM_PID before
 * sending a client message to the root. Every reply passes through await, so errors never pile up
 * as unread events.
 */
#include "platform/workspace/linux/EwmhWindows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tembrel {

namespace {

// XCB hands out replies and errors allocated with malloc, so they are released with free when a
// Reply goes out of scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Waits for a reply; an error is freed here rather than left queued as an
// event that nobody reads.
template <typename T, typename Cookie, typename ReplyFunction>
Reply<T> await(xcb_connection_t* c, ReplyFunction replyFunction, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply(replyFunction(c, cookie, &error));
    // Freeing a null error does nothing, so this line is the same whether or not the request
    // failed.
    std::free(error);
    return reply;
}

constexpr std::uint32_t kSourceIsTaskbar = 2;  // EWMH source indication: a pager or taskbar acting for the user

}  // namespace

EwmhWindows::EwmhWindows(std::optional<std::string> display) : display_(std::move(display)) {}

EwmhWindows::~EwmhWindows() {
    if (connection_) xcb_disconnect(connection_);
}

bool EwmhWindows::connect() {
    // An XCB connection that has hit an error stays unusable, hence the has_error check on the
    // cached one.
    if (connection_ && !xcb_connection_has_error(connection_)) return true;
    if (connection_) {
        xcb_disconnect(connection_);  // the server went away; try a fresh connection
        connection_ = nullptr;
    }
    // An explicitly empty display means no display at all; only a missing one lets xcb_connect
    // fall back to $DISPLAY.
    if (display_ && display_->empty()) return false;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display_ ? display_->c_str() : nullptr, &screenNumber);
    // xcb_connect returns a connection object even when it fails, so failure is read from its
    // error state, and the object still has to be disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // screenNumber comes from the display string (":0.1" gives 1); if the setup lists fewer
    // screens, the loop runs out and there is no root to use.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return false;
    }
    root_ = screens.data->root;

    const char* names[] = {"_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"};
    std::uint32_t* atoms[] = {&activeWindowAtom_, &pidAtom_, &clientListAtom_, &clientListStackingAtom_};
    // All four intern requests go out before any reply is awaited, so the round trips overlap.
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    bool ok = true;
    // Every reply is awaited even after one fails, so none is left pending on the connection.
    for (int i = 0; i < 4; ++i) {
        auto reply = await<xcb_intern_atom_reply_t>(c, xcb_intern_atom_reply, cookies[i]);
        if (reply) {
            *atoms[i] = reply->atom;
        } else {
            ok = false;
        }
    }
    // The connection is kept only when every atom is known; otherwise later property reads would
    // ask for atom 0.
    if (!ok) {
        xcb_disconnect(c);
        return false;
    }
    connection_ = c;
    return true;
}

std::vector<std::uint32_t> EwmhWindows::windowProperty(std::uint32_t window, std::uint32_t property) {
    // The length is counted in 32-bit units: up to 65536 words, 256 KiB of property data.
    constexpr std::uint32_t kMaxWords = 1 << 16;
    auto cookie = xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxWords);
    auto reply = await<xcb_get_property_reply_t>(connection_, xcb_get_property_reply, cookie);
    // A missing property comes back with format 0, so it also gives an empty vector.
    if (!reply || reply->format != 32) return {};
    const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: a 12-byte list of windows gives count 3.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(words, words + std::max(count, 0));
}

std::optional<std::int32_t> EwmhWindows::activeWindowProcess() {
    if (!connect()) return std::nullopt;
    const std::vector<std::uint32_t> active = windowProperty(root_, activeWindowAtom_);
    if (active.empty() || active[0] == XCB_WINDOW_NONE) return std::nullopt;
    const std::vector<std::uint32_t> pid = windowProperty(active[0], pidAtom_);
    // Zero, or a value that does not fit a positive int32, is not a usable pid and gives none.
    if (pid.empty() || pid[0] == 0 || pid[0] > static_cast<std::uint32_t>(INT32_MAX)) return std::nullopt;
    return static_cast<std::int32_t>(pid[0]);
}

// Top-level windows, topmost first: the window manager's stacking list, its
// client list, else (no window manager) the root's children and theirs.
std::vector<std::uint32_t> EwmhWindows::candidateWindows() {
    std::vector<std::uint32_t> windows = windowProperty(root_, clientListStackingAtom_);
    if (windows.empty()) windows = windowProperty(root_, clientListAtom_);
    if (windows.empty()) {
        auto tree = await<xcb_query_tree_reply_t>(connection_, xcb_query_tree_reply, xcb_query_tree(connection_, root_));
        if (!tree) return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            windows.push_back(children[i]);
            // A reparenting window manager puts the client inside its frame.
            auto inner = await<xcb_query_tree_reply_t>(connection_, xcb_query_tree_reply,
                                                       xcb_query_tree(connection_, children[i]));
            if (!inner) continue;
            const xcb_window_t* grand = xcb_query_tree_children(inner.get());
            windows.insert(windows.end(), grand, grand + xcb_query_tree_children_length(inner.get()));
        }
    }
    std::reverse(windows.begin(), windows.end());  // both lists run bottom to top
    return windows;
}

bool EwmhWindows::activateWindowOf(const std::vector<std::int32_t>& pids) {
    if (pids.empty() || !connect()) return false;
    const std::vector<std::uint32_t> windows = candidateWindows();
    // Ask for every window's pid at once, then read the answers in order.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (std::uint32_t window : windows)
        cookies.push_back(xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1));
    std::optional<std::uint32_t> target;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto reply = await<xcb_get_property_reply_t>(connection_, xcb_get_property_reply, cookies[i]);
        // Replies keep being awaited after a match so none stays queued; since windows run topmost
        // first, the first match is the topmost window of any of the pids.
        if (target || !reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) continue;
        const std::uint32_t owner = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        // Non-positive pids never match, so a 0 in pids cannot select a window.
        if (std::any_of(pids.begin(), pids.end(), [owner](std::int32_t p) { return p > 0 && static_cast<std::uint32_t>(p) == owner; }))
            target = windows[i];
    }
    if (!target) return false;

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = *target;
    event.type = activeWindowAtom_;
    event.data.data32[0] = kSourceIsTaskbar;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = XCB_WINDOW_NONE;
    static_assert(sizeof event == 32, "X events are 32 bytes");
    // The request goes to the root with the substructure masks, where the window manager listens
    // for client messages; the checked variant lets its error be read below.
    xcb_void_cookie_t sent = xcb_send_event_checked(
        connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    Reply<xcb_generic_error_t> error(xcb_request_check(connection_, sent));
    // True means only that the server accepted the event; whether the window manager activates the
    // window is not known here.
    return !error;
}

}  // namespace tembrel

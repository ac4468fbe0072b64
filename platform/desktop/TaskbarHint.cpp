/*
 * Asks an EWMH window manager to add or remove a window's skip-taskbar state. It sends a
 * _NET_WM_STATE client message to the root window over Qt's own X11 connection. It returns
 * silently when there is no window, the window is hidden, or the platform is not X11.
 */
#include "platform/desktop/TaskbarHint.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace tembrel {

namespace {

// Creates the atom if it is missing and waits for the reply. If the request fails, the result is
// XCB_ATOM_NONE; the reply is the caller's to free.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

}  // namespace

void setSkipTaskbar(QWindow* window, bool skip) {
    // EWMH takes this message only for a mapped window.
    if (!window || !window->isVisible()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // On other platforms, such as Wayland, there is no X11 interface.
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    // The EWMH request a client sends for a mapped window: 1 adds the state, 0 removes it.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom(connection, "_NET_WM_STATE");
    // The third slot, a second property, stays 0 because only one state changes.
    message.data.data32[0] = skip ? 1 : 0;
    message.data.data32[1] = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    message.data.data32[3] = 1;  // from a normal application
    // EWMH requires the message to reach the root with these masks, so that the window manager,
    // which redirects substructure, receives it.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Without a flush, the request could wait in the buffer until Qt next flushes the connection.
    xcb_flush(connection);
}

}  // namespace tembrel

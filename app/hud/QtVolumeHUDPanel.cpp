/*
 * Builds and drives the HUD's top-level window on Qt and X11. The constructor makes the frameless,
 * click-through window, puts the content widget in it and prepares an opacity animation that ends
 * at zero. present refreshes the content, places the window, cancels any fade and shows it at full
 * opacity; fadeOut animates from the current opacity, and orderOut stops the fade and hides the
 * window. The X11 desktop properties are set once, on the first present, after the native window
 * exists.
 */
#include "app/hud/QtVolumeHUDPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace tembrel {

namespace {

// Asks for the atom by name and blocks for the reply; a failed request gives XCB_ATOM_NONE. The
// reply comes from xcb's allocation and is freed here.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

QtVolumeHUDPanel::QtVolumeHUDPanel(VolumeHUDArtwork artwork) {
    window_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                     Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                                                     Qt::NoDropShadowWindowHint);
    window_->setObjectName("VolumeHUD");
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setAttribute(Qt::WA_TransparentForMouseEvents);
    window_->setFocusPolicy(Qt::NoFocus);
    window_->setFixedSize(VolumeHUDContent::width, VolumeHUDContent::height);
    // The layout and the content are children of the window, so Qt deletes them together with it.
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new VolumeHUDContent(std::move(artwork), window_.get());
    layout->addWidget(content_);
    // Also parented to the window; each fade sets its own duration and start value, and only the
    // end value of zero is fixed here.
    fade_ = new QPropertyAnimation(window_.get(), "windowOpacity", window_.get());
    fade_->setEndValue(0.0);
}

QtVolumeHUDPanel::~QtVolumeHUDPanel() = default;

void QtVolumeHUDPanel::present(const VolumeHUDView& view) {
    content_->setView(view);
    placeOnScreen();
    // Stopping first keeps a running fade from lowering the opacity that is set next.
    fade_->stop();
    window_->setWindowOpacity(1.0);
    if (!windowPropertiesSet_) {
        window_->winId();  // the native window, so its desktop properties can go on before it is mapped
        makeStickyOnX11();
        windowPropertiesSet_ = true;
    }
    window_->show();
    window_->raise();
}

void QtVolumeHUDPanel::fadeOut(Duration duration) {
    fade_->stop();
    fade_->setDuration(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()));
    fade_->setStartValue(window_->windowOpacity());
    fade_->start();
}

void QtVolumeHUDPanel::orderOut() {
    fade_->stop();
    window_->hide();
}

void QtVolumeHUDPanel::placeOnScreen() {
    // Without a screen the panel stays where it was.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Centred horizontally: for an available area running from 0 to 1919 and a width of 240, the
    // centre is 959, so x = 959 + 1 - 120 = 840.
    const int x = available.center().x() + 1 - VolumeHUDContent::width / 2;
    // bottom() is the last row, so bottom() + 1 is the edge; for a 1080-high area and a height of
    // 64, the top is 1080 - 120 - 64 = 896, leaving 120 pixels below the panel.
    const int y = available.bottom() + 1 - bottomOffset - VolumeHUDContent::height;
    window_->move(x, y);
}

void QtVolumeHUDPanel::makeStickyOnX11() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto window = static_cast<xcb_window_t>(window_->winId());
    // On every desktop, kept out of the taskbar and the pager.
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, internAtom(connection, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const std::array<xcb_atom_t, 4> states = {
        internAtom(connection, "_NET_WM_STATE_STICKY"), internAtom(connection, "_NET_WM_STATE_ABOVE"),
        internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"), internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // APPEND adds the four states to any already set, instead of replacing them.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, internAtom(connection, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()), states.data());
    // Flushed so the requests reach the server before show maps the window.
    xcb_flush(connection);
}

}  // namespace tembrel

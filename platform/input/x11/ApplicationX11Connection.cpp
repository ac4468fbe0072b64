/*
 * Looks up Qt's own xcb connection, with a reason when there is none, and probes whether its
 * server still answers.
 */
#include "platform/input/x11/ApplicationX11Connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tembrel {

ApplicationX11Connection applicationX11Connection() {
    // qGuiApp is null when no QGuiApplication exists, so there is no platform to ask.
    if (!qGuiApp) return {nullptr, "no graphical session"};
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (auto* connection = x11->connection()) return {connection, {}};
    }
    return {nullptr, "no X11 display (the desktop runs on \"" + QGuiApplication::platformName().toStdString() +
                         "\", which offers programs no global key grabs)"};
}

bool x11DisplayAnswers(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection)) return false;
    // GetInputFocus serves as a cheap round trip. The reply is freed at once; only whether it
    // came, and whether the connection stayed error-free, matters.
    void* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    std::free(reply);
    return reply && !xcb_connection_has_error(connection);
}

}  // namespace tembrel

#pragma once

#include <string>

struct xcb_connection_t;

namespace tembrel {

// The X connection global key grabs and key observation go through: Qt's own,
// present only while a QGuiApplication runs on the xcb platform. Without it,
// `unavailable` says why. Main thread only.
struct ApplicationX11Connection {
    xcb_connection_t* connection = nullptr;
    std::string unavailable;
};

ApplicationX11Connection applicationX11Connection();

// Whether the server at the other end still answers (one round trip).
bool x11DisplayAnswers(xcb_connection_t* connection);

}  // namespace tembrel

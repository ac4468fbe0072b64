#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

#include "support/XvfbServer.h"

namespace tembrel::test {

// One private X server and one Qt application on it (the xcb platform) for the whole binary.
inline QApplication& xcbApplication() {
    static XvfbServer xvfb;
    static int argc = 3;
    static char name[] = "tembrel-x11-test";
    static char platformFlag[] = "-platform";
    static char platform[] = "xcb";
    static char* argv[] = {name, platformFlag, platform, nullptr};
    static QApplication* app = [] {
        xvfb.exportDisplay();
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs Qt's events until the condition holds, for up to 5 s (a guard, not a wait).
inline bool waitFor(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

}  // namespace tembrel::test

#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "support/QtApplication.h"

namespace tembrel::test {

// Runs Qt's event loop until done() holds, or until the limit (a guard
// against a hang, not a wait) has passed. Returns whether done() held.
inline bool spinUntil(const std::function<bool()>& done, int limitMs = 5000) {
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(1);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

}  // namespace tembrel::test

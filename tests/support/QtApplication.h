#pragma once

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLayout>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace tembrel::test {

// The one QApplication of a widget test binary, made on first use (the
// binaries run under QT_QPA_PLATFORM=offscreen) with the Fusion style, so
// every machine draws the same.
inline QApplication& qtApplication() {
    static int argc = 1;
    static char name[] = "tembrel-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        // The icon theme a desktop would have, so application icons resolve
        // (the offscreen platform knows no icon folders of its own).
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return a;
    }();
    return *app;
}

// A few turns of Qt's event loop: what was posted, and what that posted.
inline void runTurns() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Finishes the widget's fades and lays it out as it will next be shown.
inline void settle(QWidget& widget) {
    for (QAbstractAnimation* a : widget.findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->totalDuration());
    // Views built while hidden leave size hints cached: drop them all.
    for (QLayout* l : widget.findChildren<QLayout*>()) l->invalidate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget.adjustSize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Saves what the widget shows as <TEMBREL_SCREENSHOTS>/<name>.png when that
// variable names a folder; returns the path, or empty when not saved.
inline QString saveScreenshot(QWidget& widget, const std::string& name) {
    const char* folder = std::getenv("TEMBREL_SCREENSHOTS");
    if (!folder || !*folder) return {};
    QDir().mkpath(QString::fromUtf8(folder));
    const QString path = QDir(QString::fromUtf8(folder)).filePath(QString::fromStdString(name) + ".png");
    settle(widget);
    return widget.grab().save(path) ? path : QString();
}

}  // namespace tembrel::test

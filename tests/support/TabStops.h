#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tembrel::test {

// How many pixels of the image are (nearly) the colour.
inline int pixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 60)
                ++count;
        }
    return count;
}

// Presses Tab round a shown view as a user does, from the view itself until
// the focus comes back to a stop already seen or leaves the view. Each stop is shown (`reveal`,
// e.g. scrolled to) and drawn with the keyboard focus and without it: its
// mark is in `mark`, the tint of the stop when that is invalid. Gives back
// the stops, and in `unmarked` those that drew no mark.
inline std::vector<QWidget*> tabRound(QWidget& view, const std::function<void(QWidget*)>& reveal,
                                      std::vector<std::string>& unmarked,
                                      const std::function<QColor(const QWidget*)>& mark) {
    std::vector<QWidget*> stops;
    view.setFocus();
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        QWidget* stop = QApplication::focusWidget();
        if (!stop || !view.isAncestorOf(stop) || std::find(stops.begin(), stops.end(), stop) != stops.end()) break;
        stops.push_back(stop);
        if (reveal) reveal(stop);
        const QImage marked = stop->grab().toImage();
        view.setFocus();
        const QImage plain = stop->grab().toImage();
        const QColor colour = mark(stop);
        if (pixelsNear(marked, colour) <= pixelsNear(plain, colour) + 4)
            unmarked.push_back("stop " + std::to_string(stops.size()) + " (" + stop->metaObject()->className() +
                               ")");
        stop->setFocus(Qt::TabFocusReason);
    }
    return stops;
}

}  // namespace tembrel::test

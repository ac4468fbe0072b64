/*
 * Measures and elides text with fractional metrics in the widget's own font. Widths are rounded
 * up, so a label sized by textWidth is never elided by fittedText.
 */
#include "ui/common/TextFit.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace tembrel {

int textWidth(const QWidget* widget, const QString& text) {
    const QFontMetricsF metrics(widget->font(), widget);
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

QString fittedText(const QWidget* widget, const QString& text, qreal width, Qt::TextElideMode mode) {
    const QFontMetricsF metrics(widget->font(), widget);
    if (metrics.horizontalAdvance(text) <= width) return text;
    return metrics.elidedText(text, mode, width);
}

}  // namespace tembrel

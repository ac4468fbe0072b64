#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace tembrel {

// Widths of texts drawn in a widget's font. Glyph advances are fractional:
// a width measured in whole pixels can fall short of the text by a fraction
// of a pixel, and a label given exactly that width is then elided although it
// fits. These measure the fractional advance and round it up.
int textWidth(const QWidget* widget, const QString& text);

// The text as it is shown in `width`: whole when it fits, else elided.
QString fittedText(const QWidget* widget, const QString& text, qreal width, Qt::TextElideMode mode = Qt::ElideRight);

}  // namespace tembrel

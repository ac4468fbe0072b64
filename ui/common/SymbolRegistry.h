#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QPixmap>
#include <QSizeF>

class QPainter;
class QRectF;

namespace tembrel {

// Our own drawings of every symbol the views name ("pin.fill", "chevron.down"
// ...), as 24 × 24 SVG in one colour. Drawn in the colour asked for.
class SymbolRegistry {
public:
    static const std::vector<std::string_view>& names();
    static bool contains(std::string_view name);
    // The SVG text in the given colour; none for an unknown name.
    static std::optional<std::string> svg(std::string_view name, const QColor& color);
    // Draws the symbol fitted into rect; false (nothing drawn) for an unknown name.
    static bool paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color);
    // The symbol as a pixmap of size logical pixels at the given device pixel ratio.
    static QPixmap pixmap(std::string_view name, const QColor& color, QSizeF size, qreal devicePixelRatio = 1);
};

}  // namespace tembrel

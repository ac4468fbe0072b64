#include <QPainter>

#include "app/Program.h"
#include "ui/common/AppIconImage.h"
#include "ui/common/SymbolRegistry.h"

int main(int argc, char** argv) {
    tembrel::ProgramViews views;
    views.hudArtwork.paintSymbol = [](QPainter& painter, const QRectF& rect, std::string_view name,
                                      const QColor& color) { tembrel::SymbolRegistry::paint(painter, rect, name, color); };
    views.hudArtwork.iconPixmap = [](const tembrel::AppIcon& icon, QSize size) {
        return tembrel::appIconPixmap(icon, size.width(), 2);
    };
    return tembrel::runProgram(argc, argv, views);
}

#include <QPainter>

#include "app/Program.h"
#include "ui/common/AppIconImage.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/shell/AppearancePalette.h"
#include "ui/shell/WidgetDisplayViews.h"

int main(int argc, char** argv) {
    tembrel::ProgramViews views;
    views.makeDisplayViews = [](const std::shared_ptr<tembrel::AppDelegate>& delegate,
                                std::shared_ptr<tembrel::ApplicationShell> application) {
        // The settings panel is not part of these views yet: the button opens nothing.
        return std::make_shared<tembrel::WidgetDisplayViews>(delegate, std::move(application), nullptr);
    };
    views.attach = [](const std::shared_ptr<tembrel::AppDelegate>& delegate) {
        // Lives as long as the process, like the delegate.
        new tembrel::AppearancePalette(delegate->appearanceStore(), delegate->appIconManager());
    };
    views.hudArtwork.paintSymbol = [](QPainter& painter, const QRectF& rect, std::string_view name,
                                      const QColor& color) { tembrel::SymbolRegistry::paint(painter, rect, name, color); };
    views.hudArtwork.iconPixmap = [](const tembrel::AppIcon& icon, QSize size) {
        return tembrel::appIconPixmap(icon, size.width(), 2);
    };
    return tembrel::runProgram(argc, argv, views);
}

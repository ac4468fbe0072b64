/*
 * Starts the program with its Qt views: main fills a ProgramViews with callbacks for HUD artwork,
 * shell parts, display views and an attach step, and runProgram calls them. The permission sources
 * reach the settings panel through one shared object: fillShellParts stores them, and the panel
 * maker made in makeDisplayViews holds the same pointer.
 */
#include <QPainter>
#include <memory>

#include "app/AppDelegate.h"
#include "app/Program.h"
#include "ui/common/AppIconImage.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/shell/AppearancePalette.h"
#include "ui/shell/DelegateSettingsPanel.h"
#include "ui/shell/WidgetDisplayViews.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtShellWindowFactory.h"

int main(int argc, char** argv) {
    tembrel::ProgramViews views;
    // HUD symbols are drawn by name from the symbol registry in the given colour and rectangle.
    views.hudArtwork.paintSymbol = [](QPainter& painter, const QRectF& rect, std::string_view name,
                                      const QColor& color) { tembrel::SymbolRegistry::paint(painter, rect, name, color); };
    views.hudArtwork.iconPixmap = [](const tembrel::AppIcon& icon, QSize size) {
        // Only the requested width is passed on, so the pixmap size follows the width.
        return tembrel::appIconPixmap(icon, size.width(), 2);
    };
    // Known once the program has chosen its back ends, before the views are made.
    auto permissions = std::make_shared<tembrel::PermissionSources>();
    // The main menu and the setup and keyboard-shortcuts windows.
    views.fillShellParts = [permissions](tembrel::ShellParts& parts, const tembrel::PermissionSources& sources) {
        *permissions = sources;
        auto menu = std::make_shared<tembrel::QtMainMenu>();
        parts.mainMenu = menu;
        // The window factory gets the same menu object that is stored in the parts.
        parts.windows = std::make_shared<tembrel::QtShellWindowFactory>(sources, menu);
    };
    views.makeDisplayViews = [permissions](const std::shared_ptr<tembrel::AppDelegate>& delegate,
                                           std::shared_ptr<tembrel::ApplicationShell> application) {
        return std::make_shared<tembrel::WidgetDisplayViews>(delegate, std::move(application),
                                                             tembrel::delegateSettingsPanelMaker(delegate, permissions));
    };
    views.attach = [](const std::shared_ptr<tembrel::AppDelegate>& delegate) {
        // Lives as long as the process, like the delegate.
        new tembrel::AppearancePalette(delegate->appearanceStore(), delegate->appIconManager());
    };
    return tembrel::runProgram(argc, argv, views);
}

#include <QPainter>
#include <memory>

#include "app/Program.h"
#include "ui/common/AppIconImage.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtShellWindowFactory.h"

int main(int argc, char** argv) {
    tembrel::ProgramViews views;
    views.hudArtwork.paintSymbol = [](QPainter& painter, const QRectF& rect, std::string_view name,
                                      const QColor& color) { tembrel::SymbolRegistry::paint(painter, rect, name, color); };
    views.hudArtwork.iconPixmap = [](const tembrel::AppIcon& icon, QSize size) {
        return tembrel::appIconPixmap(icon, size.width(), 2);
    };
    // The main menu and the setup and keyboard-shortcuts windows.
    views.fillShellParts = [](tembrel::ShellParts& parts, const tembrel::PermissionSources& permissions) {
        auto menu = std::make_shared<tembrel::QtMainMenu>();
        parts.mainMenu = menu;
        parts.windows = std::make_shared<tembrel::QtShellWindowFactory>(permissions, menu);
    };
    return tembrel::runProgram(argc, argv, views);
}

#include <memory>

#include "app/Program.h"
#include "ui/windows/QtMainMenu.h"
#include "ui/windows/QtShellWindowFactory.h"

// The program with its views: the main menu and the setup and
// keyboard-shortcuts windows.
int main(int argc, char** argv) {
    tembrel::ProgramViews views;
    views.fillShellParts = [](tembrel::ShellParts& parts, const tembrel::PermissionSources& permissions) {
        auto menu = std::make_shared<tembrel::QtMainMenu>();
        parts.mainMenu = menu;
        parts.windows = std::make_shared<tembrel::QtShellWindowFactory>(permissions, menu);
    };
    return tembrel::runProgram(argc, argv, views);
}

#pragma once

#include <string>
#include <vector>

namespace tembrel {

// What a main-menu item does.
enum class MainMenuCommand {
    about,
    checkForUpdates,
    keyboardShortcuts,
    hide,
    quit,
    undo,
    cut,
    copy,
    paste,
    selectAll,
    close,
    minimize,
};

// One entry of a menu: an item, or a separator (no title, no command).
struct MainMenuItem {
    bool separator = false;
    std::string title;
    MainMenuCommand command = MainMenuCommand::about;
    // The key used with Ctrl; 0 for none.
    char key = 0;

    bool operator==(const MainMenuItem&) const = default;
};

struct MainMenuSection {
    std::string title;
    std::vector<MainMenuItem> items;

    bool operator==(const MainMenuSection&) const = default;
};

// The program's menus in order: the application menu, "Edit" and "Window".
// "Check for Updates…" is there only when update checks are available.
std::vector<MainMenuSection> mainMenuSections(bool updatesAvailable);

// The item's key as Qt writes a shortcut ("Ctrl+,"); empty without a key.
std::string mainMenuShortcutText(const MainMenuItem& item);

}  // namespace tembrel

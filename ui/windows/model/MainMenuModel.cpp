/*
 * Builds the menu model as plain data and turns an item's key into the shortcut text that Qt
 * reads.
 */
#include "ui/windows/model/MainMenuModel.h"

namespace tembrel {

namespace {

MainMenuItem item(std::string title, MainMenuCommand command, char key = 0) {
    return MainMenuItem{false, std::move(title), command, key};
}

// A separator carries an arbitrary command (about) and no key; the menu code checks separator
// before using either.
MainMenuItem separator() { return MainMenuItem{true, {}, MainMenuCommand::about, 0}; }

}  // namespace

std::vector<MainMenuSection> mainMenuSections(bool updatesAvailable) {
    using C = MainMenuCommand;
    // Every menu of a window's menu bar needs a title: the application menu
    // carries the program's name.
    MainMenuSection application{"Tembrel", {item("About Tembrel", C::about)}};
    // Inserted right after About, so the separator that follows comes after it either way.
    if (updatesAvailable) application.items.push_back(item("Check for Updates…", C::checkForUpdates));
    application.items.insert(application.items.end(),
                             {separator(), item("Keyboard Shortcuts…", C::keyboardShortcuts, ','), separator(),
                              item("Hide Tembrel", C::hide, 'h'), separator(), item("Quit Tembrel", C::quit, 'q')});
    MainMenuSection edit{"Edit",
                         {item("Undo", C::undo, 'z'), separator(), item("Cut", C::cut, 'x'),
                          item("Copy", C::copy, 'c'), item("Paste", C::paste, 'v'),
                          item("Select All", C::selectAll, 'a')}};
    MainMenuSection window{"Window", {item("Close", C::close, 'w'), item("Minimize", C::minimize, 'm')}};
    return {application, edit, window};
}

std::string mainMenuShortcutText(const MainMenuItem& item) {
    // Separators and items with key 0, such as About, give an empty string.
    if (item.separator || item.key == 0) return {};
    char key = item.key;
    // Letters are uppercased to Qt's written form: 'q' gives "Ctrl+Q", while ',' stays as
    // "Ctrl+,".
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    return std::string("Ctrl+") + key;
}

}  // namespace tembrel

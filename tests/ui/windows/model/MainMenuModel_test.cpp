/*
 * Checks the main menu model by flattening each section from mainMenuSections into text rows, with
 * shortcut text from mainMenuShortcutText. The flattened rows are compared with the expected
 * menus, with and without the update item. It also checks that each command appears once. A change
 * to titles, order, separators or shortcuts fails here.
 */
#include <gtest/gtest.h>

#include <map>

#include "ui/windows/model/MainMenuModel.h"

namespace tembrel {
namespace {

// One row per entry: the menu's title, then "—" for a separator or the item's
// title with its Ctrl key.
std::vector<std::string> rows(const std::vector<MainMenuSection>& sections) {
    std::vector<std::string> out;
    for (const MainMenuSection& section : sections) {
        out.push_back("[" + section.title + "]");
        for (const MainMenuItem& item : section.items) {
            if (item.separator) {
                out.push_back("—");
                continue;
            }
            // An empty key text means the item has no shortcut, so the row is the bare title, as
            // with "About Tembrel".
            const std::string key = mainMenuShortcutText(item);
            out.push_back(item.title + (key.empty() ? "" : " " + key));
        }
    }
    return out;
}

TEST(MainMenuModel, ItemsWithAndWithoutUpdateChecks) {
    const std::vector<std::string> edit = {"[Edit]",  "Undo Ctrl+Z", "—", "Cut Ctrl+X", "Copy Ctrl+C",
                                           "Paste Ctrl+V", "Select All Ctrl+A"};
    const std::vector<std::string> window = {"[Window]", "Close Ctrl+W", "Minimize Ctrl+M"};
    struct Case {
        bool updates;
        std::vector<std::string> application;
    };
    const std::vector<Case> cases = {
        {false,
         {"[Tembrel]", "About Tembrel", "—", "Keyboard Shortcuts… Ctrl+,", "—", "Hide Tembrel Ctrl+H", "—",
          "Quit Tembrel Ctrl+Q"}},
        {true,
         {"[Tembrel]", "About Tembrel", "Check for Updates…", "—", "Keyboard Shortcuts… Ctrl+,", "—",
          "Hide Tembrel Ctrl+H", "—", "Quit Tembrel Ctrl+Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updates);
        // The expected menu is this case's application section followed by the Edit and Window
        // sections, which do not vary: 8 + 7 + 3 = 18 rows without updates and 9 + 7 + 3 = 19 with
        // them.
        std::vector<std::string> expected = c.application;
        expected.insert(expected.end(), edit.begin(), edit.end());
        expected.insert(expected.end(), window.begin(), window.end());
        EXPECT_EQ(rows(mainMenuSections(c.updates)), expected);
    }
}

TEST(MainMenuModel, EachCommandAppearsOnceAndOnlyTheUpdateItemDependsOnTheUpdater) {
    for (bool updates : {false, true}) {
        std::map<MainMenuCommand, int> seen;
        for (const MainMenuSection& section : mainMenuSections(updates))
            for (const MainMenuItem& item : section.items)
                if (!item.separator) ++seen[item.command];
        for (const auto& [command, count] : seen) EXPECT_EQ(count, 1);
        EXPECT_EQ(seen.count(MainMenuCommand::checkForUpdates), updates ? 1u : 0u);
        // Separators are not counted, so the 11 commands without updates are four application
        // items, five Edit items and two Window items; the update item makes 12.
        EXPECT_EQ(seen.size(), updates ? 12u : 11u);
    }
}

}  // namespace
}  // namespace tembrel

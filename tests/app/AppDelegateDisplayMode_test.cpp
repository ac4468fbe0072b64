/*
 * Checks AppDelegate::setDisplayMode and its delayed apply. Each case builds and launches its own
 * DelegateRig and runs the virtual loop until idle, so launch entries fall before the journal
 * mark. It then calls the setter and looks at the mode, what observers saw, the stored preference
 * and the journal entries after the mark, first at once and then after the loop's next turn. A
 * second test releases the delegate before that turn and expects no apply at all.
 */
#include <gtest/gtest.h>

#include "tests/app/DelegateRig.h"

namespace tembrel {
namespace {

using Entries = std::vector<std::string>;
using test::DelegateRig;

// The setter: the same mode does nothing; a new one is stored at once, and
// applied on the loop's next turn only when the setup is complete.
TEST(AppDelegateDisplayMode, ChangesAreStoredAndAppliedOnALaterTurnOnlyAfterTheSetup) {
    struct Case {
        const char* name;
        // Unset leaves the key absent; false is stored as a Boolean. Both count as setup not
        // finished.
        std::optional<bool> setupComplete;
        AppDisplayMode from;
        AppDisplayMode to;
        // Nullopt here means the key is still absent: starting in window mode stores nothing
        // before the setter runs.
        std::optional<std::string> stored;  // under the display-mode key afterwards
        Entries applied;                    // after the next turn
    };
    const std::vector<Case> cases = {
        {"same mode", true, AppDisplayMode::window, AppDisplayMode::window, std::nullopt, {}},
        {"same tray mode", true, AppDisplayMode::menuBar, AppDisplayMode::menuBar, "menuBar", {}},
        {"to tray after setup",
         true,
         AppDisplayMode::window,
         AppDisplayMode::menuBar,
         "menuBar",
         {"displayMode.apply menuBar"}},
        {"to window after setup",
         true,
         AppDisplayMode::menuBar,
         AppDisplayMode::window,
         "window",
         {"displayMode.apply window"}},
        {"before setup", std::nullopt, AppDisplayMode::window, AppDisplayMode::menuBar, "menuBar", {}},
        {"setup stored false", false, AppDisplayMode::menuBar, AppDisplayMode::window, "window", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelegateRig rig;
        if (c.setupComplete) rig.defaults.setBool(AppDelegate::setupCompleteKey, *c.setupComplete);
        // Window mode is the default, so that start leaves the key unset.
        if (c.from == AppDisplayMode::menuBar) rig.defaults.setText(AppDelegate::displayModeKey, "menuBar");
        rig.launch();
        rig.vt.runUntilIdle();
        std::vector<AppDisplayMode> seen;
        // dropFirst skips the current value sent on subscription, so seen holds only what the
        // setter publishes, even for the same mode.
        auto watch = rig.delegate->displayMode().publisher().dropFirst().sink(
            [&seen](const AppDisplayMode& m) { seen.push_back(m); });
        const std::size_t mark = rig.journal->entries().size();

        rig.delegate->setDisplayMode(c.to);
        EXPECT_EQ(rig.delegate->displayMode().value(), c.to);
        EXPECT_EQ(seen, std::vector<AppDisplayMode>{c.to}) << "observers see every assignment";
        // For "same mode" the key stays absent, so setting the mode already held writes nothing;
        // for "same tray mode" it keeps the "menuBar" set before launch.
        EXPECT_EQ(rig.defaults.textValue(AppDelegate::displayModeKey), c.stored);
        EXPECT_EQ(rig.entriesSince(mark), Entries{}) << "nothing is applied inside the setter";
        // The apply is posted to the loop, so it appears in the journal only after this turn runs.
        rig.vt.runUntilIdle();
        EXPECT_EQ(rig.entriesSince(mark), c.applied);
    }
}

TEST(AppDelegateDisplayMode, AChangeWaitingForItsTurnDoesNothingOnceTheDelegateIsGone) {
    DelegateRig rig;
    rig.defaults.setBool(AppDelegate::setupCompleteKey, true);
    rig.launch();
    rig.vt.runUntilIdle();
    const std::size_t mark = rig.journal->entries().size();
    rig.delegate->setDisplayMode(AppDisplayMode::menuBar);
    // Releasing the delegate before the loop turns leaves the posted apply with nothing to act on.
    rig.delegate.reset();
    rig.vt.runUntilIdle();
    // Destroying the delegate tears the engine down; no mode is applied.
    for (const std::string& entry : rig.entriesSince(mark)) EXPECT_EQ(entry.rfind("displayMode", 0), std::string::npos);
    // The stored preference was written inside the setter, so it outlives the dropped apply.
    EXPECT_EQ(rig.defaults.textValue(AppDelegate::displayModeKey), "menuBar");
}

}  // namespace
}  // namespace tembrel

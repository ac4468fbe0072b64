/*
 * Checks OutputVolumeModel as plain functions of an OutputCardState: which device is the target
 * and which can be renamed, the device menu's label and items, the pin, the rename prompt, the
 * hint and the percentage. It also checks how menu choices and prompt answers turn into
 * OutputCardCalls. Each test starts from listed(), sets only the fields under test and compares
 * against table rows. Recorded logs calls as text, so their order and arguments are compared
 * whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/output/model/OutputVolumeModel.h"

namespace tembrel {
namespace {

using Kind = OutputMenuItem::Kind;

OutputDevice device(AudioObjectID id, const std::string& uid, const std::string& name,
                    const std::string& systemName = {}) {
    // Without a system name the device's name stands as its own, i.e. no nickname. A differing
    // systemName makes name act as a nickname, as "Desk" over "USB Audio" in the rename prompt
    // cases.
    return {id, uid, name, systemName.empty() ? name : systemName, false};
}

// Speakers, a USB interface nicknamed "Desk", and headphones.
OutputCardState listed() {
    OutputCardState s;
    // The menu lists devices in this order, which the expected item vectors follow.
    s.devices = {device(40, "uid.head", "Headphones"), device(41, "uid.spk", "Speakers"),
                 device(42, "uid.usb", "Desk", "USB Audio")};
    return s;
}

// One line per item: a check mark, the title, and dividers as "---".
std::vector<std::string> describe(const std::vector<OutputMenuItem>& items) {
    std::vector<std::string> lines;
    for (const OutputMenuItem& i : items)
        lines.push_back(i.kind == Kind::divider ? "---" : (i.checked ? "\u2713 " : "  ") + i.title);
    return lines;
}

struct Recorded : OutputCardCalls {
    std::vector<std::string> log;
    void setSelectedDeviceUID(const std::optional<std::string>& uid) override {
        log.push_back("select " + uid.value_or("<none>"));
    }
    void togglePinnedDefault() override { log.push_back("togglePin"); }
    void setNickname(const std::optional<std::string>& name, const std::string& uid) override {
        log.push_back("nickname " + uid + " [" + name.value_or("<none>") + "]");
    }
    void setGain(float v) override { log.push_back("gain " + std::to_string(v)); }
    void setMuted(bool m) override { log.push_back(m ? "mute" : "unmute"); }
};

// The rows fix these rules: a set selection wins, otherwise the resolved UID is the target. A
// rename target exists only when the target is listed, and the pin needs a target of any kind.
struct TargetCase {
    const char* name;
    std::optional<std::string> selected;
    std::optional<std::string> resolved;
    std::optional<std::string> target;
    std::optional<std::string> renameUID;
    bool pinEnabled;
};

TEST(OutputVolumeModel, CurrentTargetAndRenameTarget) {
    const TargetCase cases[] = {
        {"selection wins over the resolved device", "uid.spk", "uid.head", "uid.spk", "uid.spk", true},
        {"auto: the device the store resolves", std::nullopt, "uid.usb", "uid.usb", "uid.usb", true},
        {"selected but disconnected: no rename target", "uid.gone", "uid.head", "uid.gone", std::nullopt, true},
        {"auto with an unlisted resolved device", std::nullopt, "uid.other", "uid.other", std::nullopt, true},
        {"no target at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        OutputCardState s = listed();
        s.selectedDeviceUID = c.selected;
        s.resolvedTargetUID = c.resolved;
        EXPECT_EQ(OutputVolumeModel::currentTargetUID(s), c.target);
        const auto rename = OutputVolumeModel::renameTarget(s);
        // renameTarget yields a device, so only its uid is compared with the row.
        EXPECT_EQ(rename ? std::optional<std::string>(rename->uid) : std::nullopt, c.renameUID);
        EXPECT_EQ(OutputVolumeModel::pinEnabled(s), c.pinEnabled);
    }
}

// The menu is Auto, a divider, then each listed device in order. Only when the target is listed do
// a divider and a rename item naming it follow. The pinned default gets " — Default", and the
// check goes to the selection, or to Auto when nothing is selected.
struct MenuCase {
    const char* name;
    std::optional<std::string> selected;
    std::optional<std::string> defaultUID;
    std::optional<std::string> resolved;
    std::string label;
    std::vector<std::string> items;
};

TEST(OutputVolumeModel, MenuLabelAndItems) {
    const MenuCase cases[] = {
        {"auto, resolving to the speakers",
         std::nullopt,
         std::nullopt,
         "uid.spk",
         "Auto (follow the system)",
         {"\u2713 Auto (follow the system)", "---", "  Headphones", "  Speakers", "  Desk", "---",
          "  Rename \u201cSpeakers\u201d\u2026"}},
        {"a selected device with the pinned default elsewhere",
         "uid.usb",
         "uid.head",
         "uid.head",
         "Desk",
         {"  Auto (follow the system)", "---", "  Headphones \u2014 Default", "  Speakers", "\u2713 Desk", "---",
          "  Rename \u201cDesk\u201d\u2026"}},
        {"the selected device is the pinned default",
         "uid.spk",
         "uid.spk",
         std::nullopt,
         "Speakers",
         {"  Auto (follow the system)", "---", "  Headphones", "\u2713 Speakers \u2014 Default", "  Desk", "---",
          "  Rename \u201cSpeakers\u201d\u2026"}},
        {"a disconnected selection: no check, no rename",
         "uid.gone",
         std::nullopt,
         "uid.spk",
         "Disconnected device",
         {"  Auto (follow the system)", "---", "  Headphones", "  Speakers", "  Desk"}},
        {"auto without a resolvable target: no rename",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "Auto (follow the system)",
         {"\u2713 Auto (follow the system)", "---", "  Headphones", "  Speakers", "  Desk"}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        OutputCardState s = listed();
        s.selectedDeviceUID = c.selected;
        s.defaultDeviceUID = c.defaultUID;
        s.resolvedTargetUID = c.resolved;
        EXPECT_EQ(OutputVolumeModel::menuLabel(s), c.label);
        EXPECT_EQ(describe(OutputVolumeModel::menuItems(s)), c.items);
    }
}

TEST(OutputVolumeModel, EmptyListWithASelectionReadsDisconnected) {
    OutputCardState s;
    s.selectedDeviceUID = "uid.spk";
    // A selected UID with no devices listed at all still reads as disconnected, and the menu
    // shrinks to Auto and its divider.
    EXPECT_EQ(OutputVolumeModel::menuLabel(s), "Disconnected device");
    EXPECT_EQ(describe(OutputVolumeModel::menuItems(s)),
              (std::vector<std::string>{"  Auto (follow the system)", "---"}));
}

TEST(OutputVolumeModel, ChoosingItemsCallsTheStore) {
    OutputCardState s = listed();
    s.selectedDeviceUID = "uid.usb";
    const auto items = OutputVolumeModel::menuItems(s);
    Recorded calls;
    // Every item, dividers included, is passed to choose in menu order, so the log shows which
    // kinds reach the store; Auto selects none.
    for (const OutputMenuItem& item : items) OutputVolumeModel::choose(calls, item);
    // Dividers and the rename item select nothing; the checked device is chosen again.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"select <none>", "select uid.head", "select uid.spk",
                                                   "select uid.usb"}));
}

TEST(OutputVolumeModel, PinLook) {
    struct Case {
        bool pinned;
        const char* symbol;
        const char* help;
    };
    const Case cases[] = {
        {true, "pin.fill",
         "Default device \u2014 Tembrel falls back to this whenever it can't tell which device to use. Click to "
         "unpin."},
        {false, "pin",
         "Set as default device \u2014 Tembrel falls back to this whenever it can't tell which device to use."},
    };
    for (const Case& c : cases) {
        OutputCardState s = listed();
        // The pin's symbol and help text both follow targetPinnedAsDefault.
        s.targetPinnedAsDefault = c.pinned;
        EXPECT_EQ(OutputVolumeModel::pinSymbol(s), c.symbol);
        EXPECT_EQ(OutputVolumeModel::pinHelp(s), c.help);
    }
}

TEST(OutputVolumeModel, RenamePromptArguments) {
    const std::string message =
        "Give \u201cUSB Audio\u201d a name that means something to you. This only changes how it appears in Tembrel.";
    // The fields are title, message, initial text, placeholder, save title and reset title. The
    // message and placeholder use the system name; the initial text and the reset title appear
    // only when a nickname differs from it.
    const OutputVolumeModel::RenamePrompt nicknamed{"Rename Device", message, "Desk", "USB Audio", "Save",
                                                    "Use original name"};
    EXPECT_EQ(OutputVolumeModel::renamePrompt(device(42, "uid.usb", "Desk", "USB Audio")), nicknamed);
    const OutputVolumeModel::RenamePrompt plain{"Rename Device", message, "", "USB Audio", "Save", std::nullopt};
    EXPECT_EQ(OutputVolumeModel::renamePrompt(device(42, "uid.usb", "USB Audio")), plain);
}

TEST(OutputVolumeModel, RenameResults) {
    struct Case {
        ThemedPromptResult result;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {ThemedPromptResult::save("  Desk  "), {"nickname uid.usb [  Desk  ]"}},  // untrimmed: the store trims
        {ThemedPromptResult::save(""), {"nickname uid.usb []"}},
        {ThemedPromptResult::reset(), {"nickname uid.usb [<none>]"}},
        {ThemedPromptResult::cancel(), {}},
    };
    for (const Case& c : cases) {
        Recorded calls;
        // Save passes the text unchanged, even when empty. Reset passes an empty name to clear the
        // nickname, and cancel makes no call.
        OutputVolumeModel::applyRename(calls, "uid.usb", c.result);
        EXPECT_EQ(calls.log, c.log);
    }
}

TEST(OutputVolumeModel, HintAndInfoButtonByOpenCount) {
    struct Case {
        std::int64_t openCount;
        bool showingHint;
        bool infoButton;
        bool hint;
        const char* infoSymbol;
    };
    // The info button appears from an open count of 3 upward. Below that, negatives included, the
    // hint shows. At 3 or more the hint shows only while showingHint is set, which also fills the
    // info symbol.
    const Case cases[] = {
        {0, false, false, true, "info.circle"},   {1, false, false, true, "info.circle"},
        {2, false, false, true, "info.circle"},   {3, false, true, false, "info.circle"},
        {3, true, true, true, "info.circle.fill"}, {7, false, true, false, "info.circle"},
        {-4, false, false, true, "info.circle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openCount);
        OutputCardState s;
        s.openCount = c.openCount;
        s.showingHint = c.showingHint;
        EXPECT_EQ(OutputVolumeModel::showsInfoButton(s), c.infoButton);
        EXPECT_EQ(OutputVolumeModel::showsHint(s), c.hint);
        EXPECT_EQ(OutputVolumeModel::infoSymbol(s), c.infoSymbol);
    }
}

TEST(OutputVolumeModel, PercentageAndMuteSymbol) {
    struct Case {
        float gain;
        const char* text;
    };
    // Finite gains read as whole percents, e.g. 0.999 as 99% rather than 100%. NaN, infinity and a
    // gain as large as 1e30 all read as an em dash.
    const Case cases[] = {
        {1.5f, "150%"},
        {0.999f, "99%"},
        {0.0f, "0%"},
        {0.57f, "57%"},
        {std::numeric_limits<float>::quiet_NaN(), "\u2014"},
        {std::numeric_limits<float>::infinity(), "\u2014"},
        {1e30f, "\u2014"},
    };
    for (const Case& c : cases) {
        OutputCardState s;
        s.gain = c.gain;
        EXPECT_EQ(OutputVolumeModel::percentage(s), c.text) << c.gain;
    }
    OutputCardState s;
    // A default state counts as unmuted.
    EXPECT_EQ(OutputVolumeModel::muteSymbol(s), "speaker.wave.2.fill");
    s.isMuted = true;
    EXPECT_EQ(OutputVolumeModel::muteSymbol(s), "speaker.slash.fill");
}

}  // namespace
}  // namespace tembrel

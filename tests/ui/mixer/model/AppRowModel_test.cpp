/*
 * Checks AppRowModel::make, which turns one process and the row's context into everything a row
 * displays. That context is the open flag, the device list, a device-availability flag and the
 * sound-controls setting. The display covers background, button symbols and help, pin enablement,
 * device label and picker, EQ bands, reset visibility and level text. deviceName is checked
 * alongside it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/mixer/model/AppRowModel.h"

namespace tembrel {
namespace {

// Every row here is the demo's Music process; only the pinned and muted flags vary.
AudioProcess process(bool pinned = false, bool muted = false) {
    AudioProcess p;
    p.id = 2101;
    p.name = "Music";
    p.bundleIdentifier = "org.tembrel.demo.Music";
    p.isPinned = pinned;
    p.isMuted = muted;
    return p;
}

// The picker and label use each device's second field, so a chosen phones device reads My Phones
// rather than Wireless Headphones.
const std::vector<OutputDevice> devices = {{10, "speakers", "Built-in Speakers", "Built-in Speakers", false},
                                           {11, "phones", "My Phones", "Wireless Headphones", true}};

TEST(AppRowModel, BackgroundPinnedBeforeOpen) {
    const struct {
        bool pinned;
        bool open;
        RowBackground background;
    } cases[] = {{false, false, RowBackground::clear},
                 {false, true, RowBackground::openTint},
                 {true, false, RowBackground::accent},
                 {true, true, RowBackground::accent}};
    // Pinned wins over open: a pinned row keeps the accent background whether or not it is
    // expanded. The stream prints the case when a check fails.
    for (const auto& c : cases)
        EXPECT_EQ(AppRowModel::make(process(c.pinned), c.open, devices, true, true).background, c.background)
            << c.pinned << c.open;
}

// Each symbol and help text describes the change a click would make. A muted row offers Unmute, a
// pinned row offers Unpin, and an open row offers Hide options.
TEST(AppRowModel, ButtonSymbolsAndHelpTextsNameWhatAClickDoes) {
    const struct {
        bool muted;
        bool pinned;
        bool open;
        const char* muteSymbol;
        const char* muteHelp;
        const char* pinSymbol;
        const char* pinHelp;
        const char* expandSymbol;
        const char* expandHelp;
    } cases[] = {
        {false, false, false, "speaker.wave.2.fill", "Mute", "pin", "Pin to top", "chevron.down",
         "Output device & sound options"},
        {true, true, true, "speaker.slash.fill", "Unmute", "pin.fill", "Unpin", "chevron.up", "Hide options"},
    };
    for (const auto& c : cases) {
        const AppRowModel m = AppRowModel::make(process(c.pinned, c.muted), c.open, devices, true, true);
        EXPECT_EQ(m.muteSymbol, c.muteSymbol);
        EXPECT_EQ(m.muteHelp, c.muteHelp);
        EXPECT_EQ(m.pinSymbol, c.pinSymbol);
        EXPECT_EQ(m.pinHelp, c.pinHelp);
        EXPECT_EQ(m.expandSymbol, c.expandSymbol);
        EXPECT_EQ(m.expandHelp, c.expandHelp);
    }
}

TEST(AppRowModel, PinIsDisabledForAProcessWithoutAnApplicationId) {
    AudioProcess p = process();
    EXPECT_TRUE(AppRowModel::make(p, false, devices, true, true).pinEnabled);
    p.bundleIdentifier.reset();
    EXPECT_FALSE(AppRowModel::make(p, false, devices, true, true).pinEnabled);
}

// The picker always starts with the default entry, which carries no uid. The selection is the
// index of the process's uid: none gives 0, phones gives 2. An unknown uid is appended as a fourth
// entry and selected at 3.
TEST(AppRowModel, DeviceLabelAndPickerEntries) {
    using Entries = std::vector<PickerEntry>;
    const PickerEntry same{"Same as Target device", std::nullopt};
    const PickerEntry speakers{"Built-in Speakers", "speakers"};
    const PickerEntry phones{"My Phones", "phones"};
    const struct {
        std::optional<std::string> uid;
        bool available;
        std::optional<std::string> label;
        Entries entries;
        int selected;
    } cases[] = {
        {std::nullopt, false, std::nullopt, {same, speakers, phones}, 0},
        {"phones", true, "My Phones", {same, speakers, phones}, 2},
        // An unplugged device stays selected, named as gone; nothing is reset.
        {"gone", false, "Disconnected device", {same, speakers, phones, {"Disconnected device", "gone"}}, 3},
    };
    for (const auto& c : cases) {
        AudioProcess p = process();
        p.outputDeviceUID = c.uid;
        const AppRowModel m = AppRowModel::make(p, true, devices, c.available, true);
        EXPECT_EQ(m.deviceLabel, c.label);
        EXPECT_EQ(m.pickerEntries, c.entries);
        EXPECT_EQ(m.selectedEntry, c.selected);
    }
    EXPECT_EQ(deviceName("speakers", devices), "Built-in Speakers");
    // Names are found by exact uid match, so a difference in case alone gives the disconnected
    // text.
    EXPECT_EQ(deviceName("Speakers", devices), "Disconnected device");  // exact comparison
}

TEST(AppRowModel, SoundControlsAndResetVisibility) {
    // A NaN band fails the zero check, so it also makes the reset button appear.
    const float nan = std::nanf("");
    const struct {
        AppEQ eq;
        bool showSoundControls;
        std::size_t bands;
        bool reset;
    } cases[] = {
        {{0, 0, 0}, true, 3, false}, {{0.5f, 0, 0}, true, 3, true}, {{0, -3, 0}, true, 3, true},
        {{0, 0, 9}, true, 3, true},  {{nan, 0, 0}, true, 3, true},  {{3, 3, 3}, false, 0, false},
    };
    // Reset shows when any band is non-zero. With sound controls off there are no bands and no
    // reset, even for 3, 3, 3.
    for (const auto& c : cases) {
        AudioProcess p = process();
        p.eq = c.eq;
        const AppRowModel m = AppRowModel::make(p, true, devices, true, c.showSoundControls);
        EXPECT_EQ(m.bands.size(), c.bands);
        EXPECT_EQ(m.showsReset, c.reset);
    }
    AudioProcess p = process();
    p.eq = {0.5f, -3, 0};
    const AppRowModel m = AppRowModel::make(p, true, devices, true, true);
    ASSERT_EQ(m.bands.size(), 3u);
    EXPECT_EQ(m.bands[0].label, "Bass");
    EXPECT_EQ(m.bands[0].valueText, "+0.5");
    EXPECT_EQ(m.bands[1].label, "Treble");
    EXPECT_EQ(m.bands[1].valueText, "-3.0");
    EXPECT_EQ(m.bands[2].label, "Voice");
    EXPECT_EQ(m.bands[2].valueText, "0");
    EXPECT_EQ(m.bands[2].lower, 0);  // voice runs 0…9, not −12…12
    EXPECT_EQ(m.bands[2].upper, 9);
    EXPECT_EQ(m.bands[0].lower, -12);
}

// A volume of 0.999 shows as 99 percent, not 100, so the percentage is cut, not rounded; a NaN
// volume shows an em dash.
TEST(AppRowModel, LevelText) {
    AudioProcess p = process();
    p.volume = 0.999f;
    EXPECT_EQ(AppRowModel::make(p, false, devices, true, true).levelText, "99%");
    p.volume = std::nanf("");
    EXPECT_EQ(AppRowModel::make(p, false, devices, true, true).levelText, "\u2014");
}

}  // namespace
}  // namespace tembrel

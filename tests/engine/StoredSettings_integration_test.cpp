#include <gtest/gtest.h>

#include <fstream>

#include "engine/AppAudioPrefsStore.h"
#include "engine/AppSettings.h"
#include "engine/PresetStore.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

TEST(StoredSettings, SurviveARestartThroughTheFile) {
    test::TemporaryDirectory dir;
    std::vector<Preset> presets;
    {
        Preferences defaults(dir.path());
        AppSettings settings(defaults);
        settings.setAutoDuckEnabled(true);
        settings.setDuckLevel(0.45f);
        settings.setShortcutsEnabled(false);
        AppAudioPrefsStore prefs(defaults);
        prefs.setPref({0.3f, true, "usb-headset", {-3.5f, 2.0f, 4.5f}}, "org.example.Player");
        prefs.setPref({1.7f, false, std::nullopt, {}}, "org.example.Chat");
        PresetStore presetStore(defaults);
        presetStore.save("Evening", {{"org.example.Player", {0.3f, false}}}, 0.8f);
        presetStore.save("Calls", {{"org.example.Chat", {1.0f, true}}}, std::nullopt);
        presets = presetStore.presets().value();
        defaults.setText("Tembrel.selectedOutputDeviceUID", "usb-headset");
    }

    Preferences reopened(dir.path());
    AppSettings settings(reopened);
    EXPECT_TRUE(settings.autoDuckEnabled().value());
    EXPECT_EQ(settings.duckLevel().value(), 0.45f);
    EXPECT_FALSE(settings.shortcutsEnabled().value());
    AppAudioPrefsStore prefs(reopened);
    EXPECT_EQ(prefs.pref("org.example.Player"), (AppAudioPref{0.3f, true, "usb-headset", {-3.5f, 2.0f, 4.5f}}));
    EXPECT_EQ(prefs.pref("org.example.Chat"), (AppAudioPref{1.7f, false, std::nullopt, {}}));
    EXPECT_EQ(PresetStore(reopened).presets().value(), presets);
    EXPECT_EQ(reopened.stringForKey("Tembrel.selectedOutputDeviceUID"), "usb-headset");
}

TEST(StoredSettings, CorruptFileIsMovedAsideAndKept) {
    test::TemporaryDirectory dir;
    const std::string garbage = "{\"Tembrel.autoDuck\": tru";
    std::ofstream(dir.path() / "preferences.json") << garbage;

    Preferences defaults(dir.path());
    AppSettings settings(defaults);
    EXPECT_FALSE(settings.autoDuckEnabled().value()) << "starts from defaults";
    settings.setAutoDuckEnabled(true);

    int asideCount = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("preferences.json.corrupt-", 0) == 0) {
            ++asideCount;
            std::ifstream in(entry.path());
            std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, garbage);
        }
    }
    EXPECT_EQ(asideCount, 1);
    Preferences reopened(dir.path());
    EXPECT_TRUE(AppSettings(reopened).autoDuckEnabled().value());
}

}  // namespace
}  // namespace tembrel

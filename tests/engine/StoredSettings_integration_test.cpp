/*
 * Checks that settings written through Preferences reach a JSON file in a directory and are read
 * back by a new Preferences on it: app settings, per-application prefs, presets and texts. A
 * truncated file is moved aside byte for byte under a "preferences.json.corrupt-" name, and the
 * defaults are used. A start with no older keys writes nothing, which is checked while the lock
 * file is held with flock. Ids that are not UTF-8 are stored with U+FFFD in place of the bad
 * bytes, and entries holding NaN are left out.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "engine/settings/AppAudioPrefsStore.h"
#include "engine/settings/AppSettings.h"
#include "engine/devices/OutputDeviceStore.h"
#include "platform/core/Log.h"
#include "engine/settings/PresetStore.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/TemporaryDirectory.h"
#include "support/VirtualTime.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

// The writer lives in its own scope, so its Preferences is destroyed before the directory is
// reopened. The presets are copied out to compare the whole list afterwards.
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

// The file is cut off mid-token, so parsing fails. Exactly one aside file must hold the same
// bytes, and the later write must land where a reopen finds it.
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

// With no older keys there is nothing to remove, so the start makes no write
// at all: not even one that waits for another process's lock.
TEST(StoredSettings, NoOlderKeysMeansNoWriteAtStart) {
    test::TemporaryDirectory dir;
    {
        Preferences before(dir.path());
        before.setBool("Tembrel.autoDuck", true);
    }
    test::VirtualTime vt;
    // Built with the loop, so writes are queued; the 2 s advance gives any start write its chance
    // to run.
    Preferences defaults(dir.path(), vt.loop);
    // Held as another process would hold it: a write at start would stay pending.
    const int lock = ::open((dir.path() / "preferences.json.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    CapturingLogSink log;
    // Constructing the store is the start step under test.
    AppAudioPrefsStore store(defaults);
    vt.advance(2.0);
    EXPECT_TRUE(defaults.flush()) << "nothing was left to write";
    EXPECT_TRUE(log.lines().empty());
    ::close(lock);
}

// An id that is not UTF-8 (an executable name, a device UID from the audio
// layer) once stopped every later save of its document.
TEST(StoredSettings, ABadIdThenAGoodChangeSurviveARestart) {
    const std::string badID = "player-\xff\xfe";
    const std::string badIDAsStored = "player-\uFFFD\uFFFD";
    struct Case {
        const char* name;
        std::function<void(Preferences&, test::VirtualTime&)> change;
        std::function<void(Preferences&, test::VirtualTime&)> check;
    };
    const Case cases[] = {
        {"per-application settings",
         [&](Preferences& defaults, test::VirtualTime&) {
             AppAudioPrefsStore prefs(defaults);
             prefs.setPref({0.4f, false, std::nullopt, {}}, badID);
             prefs.setPref({0.7f, true, "uid-\xc3", {}}, "org.example.Good");
             CapturingLogSink log;
             prefs.setPref({std::nanf(""), false, std::nullopt, {}}, "org.example.NotANumber");
             prefs.setPref({0.2f, false, std::nullopt, {}}, "org.example.Later");
             ASSERT_EQ(log.lines().size(), 1u) << "left out at two saves, logged once";
             EXPECT_NE(log.lines()[0].find("org.example.NotANumber"), std::string::npos);
         },
         [&](Preferences& defaults, test::VirtualTime&) {
             AppAudioPrefsStore prefs(defaults);
             EXPECT_EQ(prefs.pref("org.example.Good"), (AppAudioPref{0.7f, true, "uid-\uFFFD", {}}));
             EXPECT_EQ(prefs.pref("org.example.Later").volume, 0.2f);
             EXPECT_EQ(prefs.pref(badID).volume, 0.4f) << "found again under the same raw id";
             EXPECT_EQ(prefs.pref(badIDAsStored).volume, 0.4f);
         }},
        {"presets",
         [&](Preferences& defaults, test::VirtualTime&) {
             PresetStore presets(defaults);
             presets.save("Bad", {{badID, {0.5f, false}}}, std::nullopt);
             presets.save("Broken", {{"org.example.A", {0.5f, false}}}, std::nanf(""));
             presets.save("Good", {{"org.example.A", {0.3f, true}}}, 0.9f);
         },
         [&](Preferences& defaults, test::VirtualTime&) {
             const auto presets = PresetStore(defaults).presets().value();
             ASSERT_EQ(presets.size(), 2u);
             EXPECT_EQ(presets[0].name, "Bad");
             EXPECT_EQ(presets[0].levels.count(badIDAsStored), 1u);
             EXPECT_EQ(presets[1].name, "Good");
             EXPECT_EQ(presets[1].outputVolume, 0.9f);
         }},
        {"nicknames",
         [&](Preferences& defaults, test::VirtualTime& vt) {
             SimulatedAudioHardware sim{vt.loop};
             auto store = OutputDeviceStore::create(sim, defaults, vt.loop);
             store->setNickname("Odd", "uid-\xff");
             store->setNickname("Desk", "uid-good");
         },
         [&](Preferences& defaults, test::VirtualTime& vt) {
             SimulatedAudioHardware sim{vt.loop};
             auto store = OutputDeviceStore::create(sim, defaults, vt.loop);
             EXPECT_EQ(store->nicknames().value(),
                       (std::map<std::string, std::string>{{"uid-good", "Desk"}, {"uid-\uFFFD", "Odd"}}));
         }},
        {"the selected device",
         [&](Preferences& defaults, test::VirtualTime& vt) {
             SimulatedAudioHardware sim{vt.loop};
             for (const char* uid : {"uid-good", "uid-\xff", "uid-\xfe"}) {
                 SimDeviceSpec device;
                 device.uid = uid;
                 device.name = "Device";
                 sim.addDevice(device);
             }
             auto store = OutputDeviceStore::create(sim, defaults, vt.loop);
             vt.runUntilIdle();
             store->setSelectedDeviceUID("uid-good");
             store->setSelectedDeviceUID("uid-\xff");
             store->setDefaultDeviceUID("uid-\xfe");
         },
         [&](Preferences& defaults, test::VirtualTime&) {
             EXPECT_EQ(defaults.stringForKey(OutputDeviceStore::selectionKey), "uid-\uFFFD")
                 << "not the previous selection";
             EXPECT_EQ(defaults.stringForKey(OutputDeviceStore::defaultKey), "uid-\uFFFD");
         }},
    };
    // Each case gets a fresh directory and virtual time. runUntilIdle runs queued writes before
    // the writer is destroyed, and the reopened Preferences has no loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryDirectory dir;
        test::VirtualTime vt;
        {
            Preferences defaults(dir.path(), vt.loop);
            c.change(defaults, vt);
            vt.runUntilIdle();
        }
        Preferences reopened(dir.path());
        c.check(reopened, vt);
    }
}

}  // namespace
}  // namespace tembrel

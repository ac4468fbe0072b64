/*
 * Checks how Preferences stores and recovers its JSON document. Every kind of value written by one
 * domain reads back with the same kind in a fresh domain, and nothing is written until a key
 * changes. A document or entry that cannot be read is set aside under a stamped ".corrupt-" name
 * while the rest is kept. Failed or full-disk writes keep values in memory and land on a later
 * change. The last test checks how preferencesFolder picks the folder from an environment lookup.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/PreferencesFolder.h"
#include "support/FileSizeLimit.h"
#include "support/ForkedChild.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

using test::readText;
using test::writeText;

class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temporary_.path();
        // Two levels below the scratch root and not created here, so tests can see the domain
        // create it.
        folder_ = root_ / "config" / "tembrel";
    }

    fs::path file() const { return folder_ / "preferences.json"; }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static FileStamp fixedStamp() {
        return [] { return std::string("20240101T000000Z"); };
    }

    test::TemporaryDirectory temporary_;
    fs::path root_;
    fs::path folder_;
};

TEST_F(PreferencesFile, EveryKindSurvivesAFreshDomainOnTheSameFolder) {
    // One value of each kind; the float 0.3f and the double 1.0 must keep distinct kinds after a
    // reread.
    const std::map<std::string, PreferenceValue> written{
        {"Tembrel.setupComplete", PreferenceValue(true)},
        {"Tembrel.openCount", PreferenceValue(2)},
        {"Tembrel.masterGain", PreferenceValue(1.0)},
        {"Tembrel.duckLevel", PreferenceValue(0.3f)},
        {"Tembrel.displayMode", PreferenceValue("menuBar")},
        {"Tembrel.appPrefs", PreferenceValue::dataFromText(R"({"a":{"volume":0.5}})")},
        {"Tembrel.pinnedBundleIDs", PreferenceValue(PreferenceArray{PreferenceValue("org.a"), PreferenceValue("org.b")})},
        {"Tembrel.deviceNicknames", PreferenceValue(PreferenceDictionary{{"uid-1", PreferenceValue("Desk")}})},
    };
    {
        Preferences prefs(folder_);
        EXPECT_EQ(prefs.filePath(), file());
        for (const auto& [key, value] : written) ASSERT_TRUE(prefs.set(key, value));
        // Set and then removed, so it must be absent after reopening.
        prefs.set("Tembrel.removed", PreferenceValue(1));
        prefs.remove("Tembrel.removed");
    }
    Preferences reopened(folder_);
    EXPECT_FALSE(reopened.contains("Tembrel.removed"));
    for (const auto& [key, value] : written) {
        SCOPED_TRACE(key);
        const auto read = reopened.value(key);
        ASSERT_TRUE(read.has_value());
        // Equal storage indexes mean the kind survived, e.g. a float is not read back as a double.
        EXPECT_EQ(read->storage().index(), value.storage().index());
        EXPECT_EQ(*read, value);
    }
    EXPECT_EQ(reopened.floatForKey("Tembrel.duckLevel"), 0.3f);
    EXPECT_NE(readText(file()).find("0.3"), std::string::npos);
    // The document and its lock file: every temporary file was renamed into place.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"preferences.json", "preferences.json.lock"}));
}

TEST_F(PreferencesFile, NothingIsWrittenUntilAKeyChanges) {
    // Neither opening a domain nor removing an absent key creates anything, not even the folder.
    Preferences prefs(folder_);
    EXPECT_FALSE(fs::exists(folder_));
    prefs.remove("Tembrel.absent");
    EXPECT_FALSE(fs::exists(folder_));
    prefs.setBool("Tembrel.autoDuck", true);
    // The first real change creates both the folder and the document.
    EXPECT_TRUE(fs::exists(file()));
}

struct CorruptCase {
    const char* name;
    std::string text;
};

TEST_F(PreferencesFile, UnreadableDocumentIsMovedAsideAndTheDomainStartsEmpty) {
    // Each document is unreadable as a whole; the binary case is built with an explicit length
    // because it holds a NUL byte.
    const CorruptCase cases[] = {
        {"bad JSON", "{\"Tembrel.autoDuck\": tru"},
        {"top-level array", "[\"Tembrel.autoDuck\"]"},
        {"empty file", ""},
        {"binary", std::string("\0\xff\x01", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeText(file(), c.text);
        CapturingLogSink log;

        Preferences prefs(folder_, fixedStamp());
        EXPECT_FALSE(prefs.contains("Tembrel.autoDuck"));
        const fs::path aside = folder_ / "preferences.json.corrupt-20240101T000000Z";
        // The whole text is in the copy and the document is gone, so it was moved aside rather
        // than copied.
        EXPECT_EQ(readText(aside), c.text);
        EXPECT_FALSE(fs::exists(file()));
        ASSERT_EQ(log.lines().size(), 1u);
        // rfind with position 0 checks that the single log line starts with the prefix.
        EXPECT_EQ(log.lines()[0].rfind("Tembrel: ", 0), 0u);

        prefs.setBool("Tembrel.autoDuck", true);
        EXPECT_EQ(Preferences(folder_).boolValue("Tembrel.autoDuck"), true);
        // Writing afterwards creates a new document and leaves the copy untouched.
        EXPECT_EQ(readText(aside), c.text);
    }
}

// Both loads use the same stamp, so the second copy gets "-2" appended rather than replacing the
// first.
TEST_F(PreferencesFile, AnEarlierCopySetAsideIsNeverOverwritten) {
    fs::create_directories(folder_);
    writeText(file(), "first");
    { Preferences prefs(folder_, fixedStamp()); }
    writeText(file(), "second");
    { Preferences prefs(folder_, fixedStamp()); }
    EXPECT_EQ(readText(folder_ / "preferences.json.corrupt-20240101T000000Z"), "first");
    EXPECT_EQ(readText(folder_ / "preferences.json.corrupt-20240101T000000Z-2"), "second");
}

// One entry the domain rejects is dropped. The whole document is copied aside, and the other entry
// stays.
TEST_F(PreferencesFile, BadEntriesAreCopiedAsideAndTheOthersKept) {
    fs::create_directories(folder_);
    const std::string text = R"({"Tembrel.autoDuck": true, "Tembrel.broken": {"$data": "*"}})";
    writeText(file(), text);
    CapturingLogSink log;

    Preferences prefs(folder_, fixedStamp());
    EXPECT_EQ(prefs.boolValue("Tembrel.autoDuck"), true);
    EXPECT_FALSE(prefs.contains("Tembrel.broken"));
    EXPECT_EQ(readText(folder_ / "preferences.json.corrupt-20240101T000000Z"), text);
    EXPECT_EQ(log.lines().size(), 1u);
    // Rewritten without the bad entry at once, so the next start sets nothing aside again.
    EXPECT_EQ(readText(file()), "{\n  \"Tembrel.autoDuck\": true\n}\n");
    log.clear();
    Preferences reopened(folder_, fixedStamp());
    EXPECT_EQ(reopened.boolValue("Tembrel.autoDuck"), true);
    EXPECT_TRUE(log.lines().empty());
    // A second copy here would mean the rewrite still held the bad entry.
    EXPECT_FALSE(fs::exists(folder_ / "preferences.json.corrupt-20240101T000000Z-2"));
}

// 1e999 is beyond double range and drops only masterGain. The byte 0xE9 is not valid UTF-8 and
// becomes U+FFFD in its one string, leaving the other values as read.
TEST_F(PreferencesFile, ANumberBeyondRangeOrAByteThatIsNotUtf8CostsOnlyItsOwnValue) {
    fs::create_directories(folder_);
    // As a hand edit in a Latin-1 editor leaves it.
    const std::string text = "{\"Tembrel.autoDuck\": true, \"Tembrel.masterGain\": 1e999, \"Tembrel.openCount\": 3,\n"
                             " \"Tembrel.deviceNicknames\": {\"spk\": \"Caf\xe9\", \"hdmi\": \"TV\"},"
                             " \"Tembrel.duckLevel\": 0.25}";
    writeText(file(), text);
    CapturingLogSink log;

    Preferences prefs(folder_, fixedStamp());
    EXPECT_EQ(prefs.boolValue("Tembrel.autoDuck"), true);
    EXPECT_EQ(prefs.integerValue("Tembrel.openCount"), 3);
    EXPECT_EQ(prefs.realValue("Tembrel.duckLevel"), 0.25);
    EXPECT_EQ(prefs.dictionaryValue("Tembrel.deviceNicknames"),
              (PreferenceDictionary{{"spk", PreferenceValue("Caf\uFFFD")}, {"hdmi", PreferenceValue("TV")}}));
    EXPECT_FALSE(prefs.contains("Tembrel.masterGain"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("a copy was saved"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(readText(folder_ / "preferences.json.corrupt-20240101T000000Z"), text);

    // Rewritten as read, so the next start finds nothing to set aside.
    log.clear();
    Preferences reopened(folder_, fixedStamp());
    // The reopened dictionary equals the one in memory, so the replacement character was written
    // back.
    EXPECT_EQ(reopened.dictionaryValue("Tembrel.deviceNicknames"), prefs.dictionaryValue("Tembrel.deviceNicknames"));
    EXPECT_EQ(reopened.integerValue("Tembrel.openCount"), 3);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(folder_ / "preferences.json.corrupt-20240101T000000Z-2"));
}

// A folder at the document path is moved aside as a folder, and a new document is then written.
TEST_F(PreferencesFile, AFolderInPlaceOfTheDocumentIsSetAside) {
    fs::create_directories(file());
    Preferences prefs(folder_, fixedStamp());
    EXPECT_TRUE(fs::is_directory(folder_ / "preferences.json.corrupt-20240101T000000Z"));
    EXPECT_TRUE(prefs.setInteger("Tembrel.openCount", 1));
    EXPECT_EQ(Preferences(folder_).integerValue("Tembrel.openCount"), 1);
}

TEST_F(PreferencesFile, FailedWriteKeepsTheValueAndIsRetriedOnTheNextChange) {
    Preferences prefs(folder_);
    ASSERT_TRUE(prefs.setBool("Tembrel.autoDuck", true));
    const std::string before = readText(file());
    {
        // Under this limit the temporary file cannot be written, so every write attempt fails
        // while it holds.
        const test::FileSizeLimit limit(8);  // the temporary file cannot be written
        CapturingLogSink log;
        // Returns true even though the write failed, and the value stays readable.
        EXPECT_TRUE(prefs.setInteger("Tembrel.openCount", 3));
        EXPECT_EQ(prefs.integerValue("Tembrel.openCount"), 3);
        // Same value while still limited: writing is attempted again, yet no second line is
        // logged.
        prefs.setInteger("Tembrel.openCount", 3);
        ASSERT_EQ(log.lines().size(), 1u) << "one line for the failure, not one per attempt";
        EXPECT_EQ(log.lines()[0].rfind("Tembrel: could not write preferences", 0), 0u);
    }
    // The failed write left the document as it was before.
    EXPECT_EQ(readText(file()), before);
    // The temporary file was removed.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"preferences.json", "preferences.json.lock"}));
    // Setting the same value again still writes, since the document is behind.
    prefs.setInteger("Tembrel.openCount", 3);
    Preferences reopened(folder_);
    EXPECT_EQ(reopened.boolValue("Tembrel.autoDuck"), true);
    EXPECT_EQ(reopened.integerValue("Tembrel.openCount"), 3);
}

// Every candidate name, the bare stamp and "-2" through "-1000", is taken, so no copy can be made.
TEST_F(PreferencesFile, DocumentThatCannotBeSetAsideIsNeverOverwritten) {
    fs::create_directories(folder_);
    writeText(file(), "not json");
    // Every name for a copy is taken, so the document cannot be set aside.
    const std::string aside = file().string() + ".corrupt-20240101T000000Z";
    writeText(aside, "");
    for (int n = 2; n <= 1000; ++n) writeText(aside + "-" + std::to_string(n), "");
    CapturingLogSink log;

    Preferences prefs(folder_, fixedStamp());
    EXPECT_EQ(log.lines().size(), 1u);
    // Values are still accepted and kept in memory, while the unreadable document stays unchanged.
    EXPECT_TRUE(prefs.setBool("Tembrel.autoDuck", true));
    EXPECT_EQ(prefs.boolValue("Tembrel.autoDuck"), true);
    EXPECT_EQ(readText(file()), "not json");
}

// A full disk when a copy is to be set aside: no empty or partial copy is
// left, and the session keeps writing once there is room again. The disk is a
// small file system of the test's own (a mount namespace of its own).
TEST_F(PreferencesFile, AFullDiskLeavesNoPartialCopyAndTheNextWriteLands) {
    const fs::path disk = root_ / "disk";
    fs::create_directories(disk);
    // 1e999 makes one entry unreadable, so a copy must be set aside; the 3000-character note makes
    // that copy too large to fit once the disk is filled.
    const std::string text = R"({"Tembrel.autoDuck": true, "Tembrel.masterGain": 1e999, "Tembrel.notes": ")" +
                             std::string(3000, 'x') + "\"}";
    test::ForkedChild child([&]() -> std::string {
        // A mount namespace of its own keeps the 64k tmpfs invisible to the parent; failing that,
        // the marker string makes the parent skip.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "no private mount";
        const fs::path folder = disk / "tembrel";
        const fs::path file = folder / "preferences.json";
        fs::create_directories(folder);
        writeText(file, text);
        const fs::path filler = disk / "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string block(4096, '\0');
            // Writes 4096-byte blocks until a write or flush fails, leaving the disk full.
            while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
            }
        }
        // Lists each set-aside name with its size, so an empty or partial copy shows in the
        // message.
        const auto copies = [&] {
            std::string found;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.find(".corrupt-") != std::string::npos)
                    found += name + " (" + std::to_string(fs::file_size(entry.path())) + " bytes) ";
            }
            return found;
        };
        std::string problems;
        CapturingLogSink log;
        Preferences prefs(folder, fixedStamp());
        if (prefs.boolValue("Tembrel.autoDuck") != true) problems += "the readable values were not kept; ";
        if (!copies().empty()) problems += "left on a full disk: " + copies() + "; ";
        if (log.lines().size() != 1) problems += std::to_string(log.lines().size()) + " log lines, not one; ";
        // Still full: this write must neither leave a copy nor replace the document, because the
        // copy has to exist first.
        prefs.setInteger("Tembrel.openCount", 1);
        if (!copies().empty()) problems += "left by the next write: " + copies() + "; ";
        if (readText(file) != text) problems += "the document was replaced before its copy was made; ";

        // With room again, the next write makes the whole copy and then writes the document.
        fs::remove(filler);  // room again
        prefs.setInteger("Tembrel.openCount", 2);
        if (readText(folder / "preferences.json.corrupt-20240101T000000Z") != text)
            problems += "no whole copy once there is room: " + copies() + "; ";
        const Preferences reopened(folder);
        if (reopened.integerValue("Tembrel.openCount") != 2 || reopened.boolValue("Tembrel.autoDuck") != true)
            problems += "the later write did not land; ";
        return problems;
    });
    const std::string problems = child.wait();
    // Only the marker string skips; any other text is reported as a failure.
    if (problems == "no private mount") GTEST_SKIP() << "needs a mount namespace of its own (root)";
    EXPECT_EQ(problems, "");
}

struct FolderCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::optional<fs::path> expected;
};

// E.g. XDG_CONFIG_HOME "/cfg" gives /cfg/tembrel; an empty or relative one falls back to HOME plus
// .config/tembrel; no HOME or an empty one gives no folder.
TEST(PreferencesFolder, FollowsTheBaseDirectoryRules) {
    const FolderCase cases[] = {
        {"XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, fs::path("/cfg/tembrel")},
        {"HOME only", {{"HOME", "/home/u"}}, fs::path("/home/u/.config/tembrel")},
        {"empty XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/tembrel")},
        {"relative XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}},
         fs::path("/home/u/.config/tembrel")},
        {"nothing", {}, std::nullopt},
        {"empty HOME", {{"HOME", ""}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers from the case's map: nullopt for an absent name, the string as given, even
        // empty, otherwise.
        const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            const auto it = c.environment.find(name);
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(preferencesFolder(lookup), c.expected);
    }
}

}  // namespace
}  // namespace tembrel

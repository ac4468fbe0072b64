/*
 * Checks how AppAudioPrefsStore reads, migrates and writes per-app audio settings, kept as one
 * JSON document under prefsKey in a Preferences object. Reading is lenient: bad members fall back
 * to defaults and out-of-range numbers are limited. A document that cannot be read gives no
 * entries and is not rewritten. Migration from the legacy volume dictionary and muted list runs
 * only when no readable document exists; it stores the new document and removes the legacy keys.
 * setPref writes the document again and leaves out entries equal to the default.
 */
#include <gtest/gtest.h>

#include "engine/settings/AppAudioPrefsStore.h"
#include "platform/prefs/JsonCoding.h"

namespace tembrel {
namespace {

using Prefs = std::map<std::string, AppAudioPref>;

void storeText(Preferences& defaults, const char* key, const std::string& json) {
    defaults.set(key, PreferenceValue::dataFromText(json));
}

// Returns the stored document as text, or "<absent>" when the key holds no data.
std::string prefsText(const Preferences& defaults) {
    auto data = defaults.dataValue(AppAudioPrefsStore::prefsKey);
    return data ? std::string(data->begin(), data->end()) : "<absent>";
}

TEST(AppAudioPrefsStore, DecodesTolerantly) {
    struct Case {
        const char* name;
        std::string json;
        Prefs expected;
    };
    // Each AppAudioPref lists volume, muted flag, output device and the bass, treble and voice EQ;
    // the default is volume 1, unmuted, no device and all EQ at 0. The out-of-range row shows the
    // limits: volume 50 becomes 2 and -1 becomes 0, bass 30 becomes 12, treble -40 becomes -12,
    // and voice -3 becomes 0 while 20 becomes 9.
    const Case cases[] = {
        {"empty object", "{}", {}},
        {"empty entry", R"({"a":{}})", {{"a", {}}}},
        {"null members", R"({"a":{"volume":null,"isMuted":null,"outputDeviceUID":null,"eq":null}})", {{"a", {}}}},
        {"eq with only bass", R"({"a":{"eq":{"bass":3}}})", {{"a", {1.0f, false, std::nullopt, {3, 0, 0}}}}},
        {"unknown members ignored", R"({"a":{"volume":0.5,"colour":"red"},"b":{"isMuted":true}})",
         {{"a", {0.5f, false, std::nullopt, {}}}, {"b", {1.0f, true, std::nullopt, {}}}}},
        {"full entry", R"({"a":{"volume":1.5,"isMuted":true,"outputDeviceUID":"usb-1","eq":{"bass":-2,"treble":4,"voice":1.5}}})",
         {{"a", {1.5f, true, "usb-1", {-2, 4, 1.5f}}}}},
        {"wrongly typed member reads as its default",
         R"({"a":{"volume":"loud","isMuted":1,"outputDeviceUID":7,"eq":[1]},"b":{"volume":0.25}})",
         {{"a", {}}, {"b", {0.25f, false, std::nullopt, {}}}}},
        {"entry that is not an object is skipped", R"({"a":3,"b":{"volume":0.5},"c":null})",
         {{"b", {0.5f, false, std::nullopt, {}}}}},
        {"out-of-range values are brought into range",
         R"({"a":{"volume":50,"eq":{"bass":30,"treble":-40,"voice":-3}},"b":{"volume":-1,"eq":{"voice":20}}})",
         {{"a", {2.0f, false, std::nullopt, {12, -12, 0}}}, {"b", {0.0f, false, std::nullopt, {0, 0, 9}}}}},
        {"top level not an object: unreadable", "[1,2]", {}},
        {"not JSON: unreadable", "{\"a\":", {}},
    };
    for (const Case& c : cases) {
        Preferences defaults;
        storeText(defaults, AppAudioPrefsStore::prefsKey, c.json);
        // Constructing the store is enough to read the document, and no further call is needed
        // before prefs().
        AppAudioPrefsStore store(defaults);
        EXPECT_EQ(store.prefs(), c.expected) << c.name;
        // Reading never rewrites the stored document.
        EXPECT_EQ(prefsText(defaults), c.json) << c.name;
    }
}

TEST(AppAudioPrefsStore, UnreadableDocumentIsReplacedByTheNextChange) {
    Preferences defaults;
    storeText(defaults, AppAudioPrefsStore::prefsKey, "\"nonsense\"");
    AppAudioPrefsStore store(defaults);
    // A top-level string is not an object, so the document reads as empty.
    EXPECT_TRUE(store.prefs().empty());
    store.setPref({0.5f, false, std::nullopt, {}}, "a");
    // The output lists volume, isMuted and eq in that order, writes eq even when it is all zero,
    // and omits outputDeviceUID when there is none.
    EXPECT_EQ(prefsText(defaults), R"({"a":{"volume":0.5,"isMuted":false,"eq":{"bass":0,"treble":0,"voice":0}}})");
}

TEST(AppAudioPrefsStore, MigratesOlderKeysOnce) {
    Preferences defaults;
    // "B" has a volume that is not a number and "D" has an integer volume; "C" appears only in the
    // muted list.
    defaults.setDictionary(AppAudioPrefsStore::legacyVolumesKey, {{"A", 0.5}, {"B", "loud"}, {"D", 1}});
    defaults.setArray(AppAudioPrefsStore::legacyMutedKey, {"B", "C"});

    AppAudioPrefsStore store(defaults);
    // B keeps the default volume but is muted, C gets an entry from the muted list alone, and D's
    // integer 1 becomes volume 1.
    const Prefs expected{{"A", {0.5f, false, std::nullopt, {}}},
                         {"B", {1.0f, true, std::nullopt, {}}},
                         {"C", {1.0f, true, std::nullopt, {}}},
                         {"D", {}}};  // stored as built, even though it equals the default
    EXPECT_EQ(store.prefs(), expected);
    EXPECT_FALSE(defaults.contains(AppAudioPrefsStore::legacyVolumesKey));
    EXPECT_FALSE(defaults.contains(AppAudioPrefsStore::legacyMutedKey));

    // A second store over the same preferences finds the new document, since the legacy keys are
    // gone.
    AppAudioPrefsStore reloaded(defaults);
    EXPECT_EQ(reloaded.prefs(), expected) << "the migrated document was stored";
}

TEST(AppAudioPrefsStore, MigrationCases) {
    struct Case {
        const char* name;
        std::optional<PreferenceValue> volumes;
        std::optional<PreferenceValue> muted;
        Prefs expected;
    };
    // A legacy value of the wrong type is ignored without blocking the other one. A muted list
    // with any non-text element is dropped entirely, so A stays unmuted. Volume 40 is limited to
    // 2.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, {}},
        {"volumes of another type", PreferenceValue("text"), PreferenceValue(PreferenceArray{"X"}),
         {{"X", {1.0f, true, std::nullopt, {}}}}},
        {"muted list with a non-text element is ignored", PreferenceValue(PreferenceDictionary{{"A", 0.7}}),
         PreferenceValue(PreferenceArray{"A", 3}), {{"A", {0.7f, false, std::nullopt, {}}}}},
        {"huge volume is limited", PreferenceValue(PreferenceDictionary{{"A", 40.0}}), std::nullopt,
         {{"A", {2.0f, false, std::nullopt, {}}}}},
    };
    for (const Case& c : cases) {
        Preferences defaults;
        if (c.volumes) defaults.set(AppAudioPrefsStore::legacyVolumesKey, *c.volumes);
        if (c.muted) defaults.set(AppAudioPrefsStore::legacyMutedKey, *c.muted);
        AppAudioPrefsStore store(defaults);
        EXPECT_EQ(store.prefs(), c.expected) << c.name;
        // The new document is written only when migration produced entries, while the legacy keys
        // are removed in every row, even when their values were unusable.
        EXPECT_EQ(defaults.contains(AppAudioPrefsStore::prefsKey), !c.expected.empty()) << c.name;
        EXPECT_FALSE(defaults.contains(AppAudioPrefsStore::legacyVolumesKey)) << c.name;
        EXPECT_FALSE(defaults.contains(AppAudioPrefsStore::legacyMutedKey)) << c.name;
    }
}

TEST(AppAudioPrefsStore, ReadableDocumentSkipsMigration) {
    Preferences defaults;
    storeText(defaults, AppAudioPrefsStore::prefsKey, "{}");
    defaults.setDictionary(AppAudioPrefsStore::legacyVolumesKey, {{"A", 0.5}});
    AppAudioPrefsStore store(defaults);
    EXPECT_TRUE(store.prefs().empty());
    // A readable document, even an empty one, leaves the legacy keys untouched.
    EXPECT_TRUE(defaults.contains(AppAudioPrefsStore::legacyVolumesKey));
}

TEST(AppAudioPrefsStore, SetPrefStoresOrRemovesDefaultEntries) {
    Preferences defaults;
    AppAudioPrefsStore store(defaults);

    store.setPref({1.0f, false, std::nullopt, {0, 0, 0.5f}}, "a");
    EXPECT_EQ(prefsText(defaults), R"({"a":{"volume":1,"isMuted":false,"eq":{"bass":0,"treble":0,"voice":0.5}}})");
    store.setPref({0.3f, true, "dev", {}}, "b");
    EXPECT_EQ(store.pref("b"), (AppAudioPref{0.3f, true, "dev", {}}));

    store.setPref(AppAudioPref{}, "a");
    EXPECT_EQ(store.pref("a"), AppAudioPref{});
    // Setting a default entry removes "a" from the document, and b's float 0.3 is written as 0.3
    // rather than a longer binary expansion.
    EXPECT_EQ(prefsText(defaults),
              R"({"b":{"volume":0.3,"isMuted":true,"outputDeviceUID":"dev","eq":{"bass":0,"treble":0,"voice":0}}})");
    // With no app given, or for an app without an entry, pref returns the default.
    EXPECT_EQ(store.pref(std::nullopt), AppAudioPref{});
}

TEST(AppAudioPrefsStore, ValueThatCannotBeEncodedLeavesTheStoredDocument) {
    Preferences defaults;
    AppAudioPrefsStore store(defaults);
    store.setPref({0.5f, false, std::nullopt, {}}, "a");
    const std::string before = prefsText(defaults);
    // JSON has no infinity, so this value cannot be encoded and the earlier document stays as it
    // was.
    store.setPref({std::numeric_limits<float>::infinity(), false, std::nullopt, {}}, "b");
    EXPECT_EQ(prefsText(defaults), before);
}

}  // namespace
}  // namespace tembrel

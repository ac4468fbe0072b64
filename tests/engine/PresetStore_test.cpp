/*
 * Tests a preset store that decodes a JSON list of presets from the data value under
 * PresetStore::key in a Preferences object and writes the whole list back there whenever it
 * changes. Each test builds its own Preferences, puts a PresetStore over it, and checks the
 * decoded list and active id through presets() and activePresetID(), sometimes along with the raw
 * stored text. The cases cover decoding each entry strictly, clamping, saving by name, automatic
 * names, wrapping to the next preset, deletion, and reading the list back in a second store.
 */
#include <gtest/gtest.h>

#include "engine/settings/PresetStore.h"
#include "platform/prefs/JsonCoding.h"

namespace tembrel {
namespace {

// Returns "<absent>" when no data value exists, so a key that was never written can be told apart
// from a stored empty list "[]".
std::string presetsText(const Preferences& defaults) {
    auto data = defaults.dataValue(PresetStore::key);
    return data ? std::string(data->begin(), data->end()) : "<absent>";
}

std::vector<std::string> names(const PresetStore& store) {
    std::vector<std::string> out;
    for (const auto& p : store.presets().value()) out.push_back(p.name);
    return out;
}

// The two ids differ in their first digit and in letter case; DecodedValues shows that the
// lowercase form is accepted and printed back in uppercase.
const char* const kId1 = "0F4A5C2E-1B3D-4E5F-8A9B-0C1D2E3F4A5B";
const char* const kId2 = "1f4a5c2e-1b3d-4e5f-8a9b-0c1d2e3f4a5b";

TEST(PresetStore, DecodesEachPresetStrictlyAndKeepsTheValidOnes) {
    // good1 keeps a volume and output volume inside their ranges; good2 has a null output volume
    // and an unknown "extra" key, and both are accepted.
    const std::string good1 = std::string(R"({"id":")") + kId1 + R"(","name":"Work","levels":{"a":{"volume":0.5,"isMuted":false}},"outputVolume":1.2})";
    const std::string good2 = std::string(R"({"id":")") + kId2 + R"(","name":"Play","levels":{},"outputVolume":null,"extra":1})";
    struct Case {
        const char* name;
        std::string json;
        std::vector<std::string> expectedNames;
    };
    // Each bad entry sits beside a good one, so each case shows that only the bad entry is
    // dropped; a top level that is not an array, or text that is not JSON, yields an empty list.
    const Case cases[] = {
        {"valid list", "[" + good1 + "," + good2 + "]", {"Work", "Play"}},
        {"missing levels", "[" + good1 + R"(,{"id":"2F4A5C2E-1B3D-4E5F-8A9B-0C1D2E3F4A5B","name":"x"}])", {"Work"}},
        {"missing name", "[" + std::string(R"({"id":")") + kId1 + R"(","levels":{}},)" + good2 + "]", {"Play"}},
        {"invalid id", R"([{"id":"not-a-uuid","name":"x","levels":{}},)" + good2 + "]", {"Play"}},
        {"level without isMuted", "[" + std::string(R"({"id":")") + kId1 + R"(","name":"x","levels":{"a":{"volume":1}}},)" + good2 + "]", {"Play"}},
        {"wrongly typed output volume", "[" + std::string(R"({"id":")") + kId1 + R"(","name":"x","levels":{},"outputVolume":"loud"},)" + good2 + "]", {"Play"}},
        {"entry not an object", "[3," + good2 + "]", {"Play"}},
        {"top level not an array", "{}", {}},
        {"not JSON", "[", {}},
    };
    for (const Case& c : cases) {
        Preferences defaults;
        defaults.set(PresetStore::key, PreferenceValue::dataFromText(c.json));
        PresetStore store(defaults);
        EXPECT_EQ(names(store), c.expectedNames) << c.name;
        // Decoding never rewrites the stored text, even when entries were dropped or the document
        // could not be read.
        EXPECT_EQ(presetsText(defaults), c.json) << c.name << ": reading leaves the stored list";
    }
}

TEST(PresetStore, DecodedValues) {
    Preferences defaults;
    defaults.set(PresetStore::key, PreferenceValue::dataFromText(
                                       std::string(R"([{"id":")") + kId2 +
                                       R"(","name":"Loud","levels":{"a":{"volume":9,"isMuted":true}}},)" +
                                       std::string(R"({"id":")") + kId1 +
                                       R"(","name":"Soft","levels":{},"outputVolume":-2}])"));
    PresetStore store(defaults);
    ASSERT_EQ(store.presets().value().size(), 2u);
    const Preset& p = store.presets().value()[0];
    // kId2 was stored in lowercase; toString gives uppercase, so ids compare by value and not by
    // their stored spelling.
    EXPECT_EQ(p.id.toString(), "1F4A5C2E-1B3D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(p.levels.at("a"), (PresetLevel{2.0f, true})) << "a stored volume is brought into 0…2";
    EXPECT_FALSE(p.outputVolume);
    EXPECT_EQ(store.presets().value()[1].outputVolume, 0.0f) << "a stored output volume is brought into 0…1.5";
    // Decoding a stored list selects nothing; in the shown tests only save sets the active id.
    EXPECT_FALSE(store.activePresetID().value());
}

TEST(PresetStore, SavesByTrimmedCaseInsensitiveName) {
    Preferences defaults;
    PresetStore store(defaults);
    store.save("  Work\n", {{"a", {0.5f, false}}}, 1.2f);
    const Uuid workID = store.presets().value()[0].id;
    EXPECT_EQ(store.activePresetID().value(), workID);
    store.save("Play", {}, std::nullopt);
    // "work" matches the stored "Work" ignoring case, so it replaces that entry: the name takes
    // the new spelling and the levels and absent output volume are the new ones, not merged with
    // 1.2.
    store.save("work", {{"b", {0.25f, true}}}, std::nullopt);

    EXPECT_EQ(names(store), (std::vector<std::string>{"work", "Play"}));
    const Preset& work = store.presets().value()[0];
    EXPECT_EQ(work.id, workID) << "a replaced preset keeps its id and place";
    EXPECT_EQ(work.levels, (PresetLevels{{"b", {0.25f, true}}}));
    EXPECT_FALSE(work.outputVolume);
    EXPECT_EQ(store.activePresetID().value(), workID);

    const std::string stored = presetsText(defaults);
    EXPECT_EQ(stored.substr(0, 2 + 6 + 36 + 2), "[{\"id\":\"" + workID.toString() + "\",");
    // An absent output volume is left out of the JSON rather than written as null.
    EXPECT_EQ(stored.find("outputVolume"), std::string::npos) << stored;
    EXPECT_NE(workID.toString().find_first_of("ABCDEF"), std::string::npos);
}

TEST(PresetStore, BlankNamesBecomePresetN) {
    Preferences defaults;
    PresetStore store(defaults);
    store.save("A", {}, std::nullopt);
    store.save("B", {}, std::nullopt);
    store.save(" \t", {}, std::nullopt);
    EXPECT_EQ(names(store), (std::vector<std::string>{"A", "B", "Preset 3"}));
    store.deletePreset(store.presets().value()[0].id);  // two left: the next blank name is Preset 3 again
    // With A deleted two presets remain, so the blank name again becomes "Preset 3" (list size
    // plus one) and replaces the existing "Preset 3", taking the new output volume 0.5 instead of
    // adding a third entry.
    store.save("", {{"x", {1.0f, false}}}, 0.5f);
    EXPECT_EQ(names(store), (std::vector<std::string>{"B", "Preset 3"}));
    EXPECT_EQ(store.presets().value()[1].outputVolume, 0.5f);
}

TEST(PresetStore, NextPresetWraps) {
    Preferences defaults;
    PresetStore store(defaults);
    EXPECT_FALSE(store.nextPreset());
    store.save("A", {}, std::nullopt);
    store.save("B", {}, std::nullopt);
    store.save("C", {}, std::nullopt);
    const auto& list = store.presets().value();
    struct Case {
        std::optional<Uuid> active;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, "A"}, {list[0].id, "B"}, {list[1].id, "C"}, {list[2].id, "A"}, {Uuid::random(), "A"}};
    for (const Case& c : cases) {
        store.setActivePresetID(c.active);
        EXPECT_EQ(store.nextPreset()->name, c.expected);
        EXPECT_EQ(store.activePresetID().value(), c.active) << "asking does not change the active preset";
    }
}

TEST(PresetStore, DeleteRemovesClearsActiveAndPersists) {
    Preferences defaults;
    PresetStore store(defaults);
    store.save("A", {{"a", {0.5f, false}}}, std::nullopt);
    store.save("B", {}, std::nullopt);
    const Uuid a = store.presets().value()[0].id;
    const Uuid b = store.presets().value()[1].id;

    store.deletePreset(a);  // B is active
    EXPECT_EQ(store.activePresetID().value(), b);
    // Deleting the active preset clears the active id.
    store.deletePreset(b);
    EXPECT_FALSE(store.activePresetID().value());
    EXPECT_EQ(presetsText(defaults), "[]");

    // Deleting what is not there still writes the list.
    defaults.set(PresetStore::key, PreferenceValue::dataFromText("garbage"));
    PresetStore fresh(defaults);
    // The store decoded nothing from "garbage", yet deleting an id that is not there still
    // replaces the garbage with "[]".
    fresh.deletePreset(a);
    EXPECT_EQ(presetsText(defaults), "[]");
}

TEST(PresetStore, RoundTripsThroughTheStoredList) {
    Preferences defaults;
    PresetStore store(defaults);
    store.save("Evening", {{"org.example.Player", {0.3f, false}}, {"org.example.Chat", {1.0f, true}}}, 0.75f);
    store.save("Quiet", {}, std::nullopt);
    PresetStore reread(defaults);
    // Equality covers whole presets, so ids, both dotted level keys and the absent output volume
    // all survive writing and reading back.
    EXPECT_EQ(reread.presets().value(), store.presets().value());
}

}  // namespace
}  // namespace tembrel

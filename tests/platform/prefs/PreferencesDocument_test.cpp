/*
 * Tests the preferences document, a JSON object whose entries keep their kind: bool, integer,
 * real, text, data, array or dictionary. Reals are written with a decimal point so they stay apart
 * from integers, and data is written as {"$data": base64}. A dictionary member that itself starts
 * with "$data" gets one more "$", so it reads back as text. A document is readable only if it
 * parses to an object at the top level; entries the reader cannot take are dropped and named, and
 * invalid UTF-8 is replaced with U+FFFD and flagged as repaired. Writing either refuses a whole
 * set that holds a non-finite real or invalid UTF-8, or writes the rest and names the entries left
 * out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/prefs/PreferencesDocument.h"

namespace tembrel {
namespace {

// One entry per kind with its edge values: the int64 extremes, -0.0, the smallest denormal, 1e300,
// 1/3, text needing escapes, text that looks like a data tag, empty text, data, arrays and
// dictionaries, and dollar-prefixed keys at top level and nested.
PreferenceDictionary everyKind() {
    return {
        {"bool", PreferenceValue(true)},
        {"int", PreferenceValue(1)},
        {"intMin", PreferenceValue(std::numeric_limits<std::int64_t>::min())},
        {"intMax", PreferenceValue(std::numeric_limits<std::int64_t>::max())},
        {"real", PreferenceValue(1.0)},
        {"realNegativeZero", PreferenceValue(-0.0)},
        {"realTiny", PreferenceValue(std::numeric_limits<double>::denorm_min())},
        {"realHuge", PreferenceValue(1e300)},
        {"realThird", PreferenceValue(1.0 / 3.0)},
        {"text", PreferenceValue("Grüße \"quoted\" \\ \n\t")},
        {"textLikeData", PreferenceValue(R"({"$data":"AA=="})")},
        {"textEmpty", PreferenceValue("")},
        {"data", PreferenceValue(PreferenceData{0, 1, 2, 253, 254, 255})},
        {"dataEmpty", PreferenceValue(PreferenceData{})},
        {"dataOfText", PreferenceValue::dataFromText(R"({"volume":0.5})")},
        {"array", PreferenceValue(PreferenceArray{PreferenceValue("a"), PreferenceValue(2), PreferenceValue(2.0),
                                                  PreferenceValue(false), PreferenceValue(PreferenceData{9})})},
        {"arrayEmpty", PreferenceValue(PreferenceArray{})},
        {"dictionary", PreferenceValue(PreferenceDictionary{
                           {"$data", PreferenceValue("not data")},
                           {"$$x", PreferenceValue(1)},
                           {"$", PreferenceValue(2)},
                           {"plain", PreferenceValue(PreferenceDictionary{{"$data", PreferenceValue(PreferenceData{})}})},
                       })},
        {"dictionaryEmpty", PreferenceValue(PreferenceDictionary{})},
        {"$key", PreferenceValue(3)},
    };
}

TEST(PreferencesDocument, EveryKindReadsBackAsTheSameKindAndValue) {
    const auto values = everyKind();
    const auto text = writePreferencesDocument(values);
    ASSERT_TRUE(text.has_value());
    const auto reading = readPreferencesDocument(*text);
    ASSERT_TRUE(reading.readable);
    EXPECT_TRUE(reading.droppedKeys.empty());
    ASSERT_EQ(reading.values.size(), values.size());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const auto it = reading.values.find(key);
        ASSERT_NE(it, reading.values.end());
        // Comparing the variant index checks the kind, so integer 1 cannot come back as real 1.0
        // and still pass.
        EXPECT_EQ(it->second.storage().index(), value.storage().index());
        EXPECT_EQ(it->second, value);
    }
    // Value equality cannot tell -0.0 from 0.0, so the sign bit is checked on its own.
    const double* negativeZero = reading.values.at("realNegativeZero").getIf<double>();
    ASSERT_NE(negativeZero, nullptr);
    EXPECT_TRUE(std::signbit(*negativeZero));
}

TEST(PreferencesDocument, WrittenFormKeepsKindsApart) {
    const PreferenceDictionary values{
        {"int", PreferenceValue(1)},
        {"real", PreferenceValue(1.0)},
        {"data", PreferenceValue(PreferenceData{0, 1})},
        {"dict", PreferenceValue(PreferenceDictionary{{"$data", PreferenceValue("x")}})},
    };
    const auto text = writePreferencesDocument(values);
    ASSERT_TRUE(text.has_value());
    // Integer 1 is written as 1 and real 1.0 as 1.0, the two bytes 0 and 1 become base64 "AAE=",
    // and a member named $data gets a second $.
    EXPECT_NE(text->find(R"("int": 1,)"), std::string::npos) << *text;
    EXPECT_NE(text->find(R"("real": 1.0)"), std::string::npos) << *text;
    EXPECT_NE(text->find(R"("$data": "AAE=")"), std::string::npos) << *text;
    EXPECT_NE(text->find(R"("$$data": "x")"), std::string::npos) << *text;
}

struct ReadingCase {
    const char* name;
    const char* text;
    bool readable;
    std::vector<std::string> kept;
    std::vector<std::string> dropped;
};

TEST(PreferencesDocument, ReadingToleratesBadEntriesButNotABadDocument) {
    // 70 nested arrays, deeper than the reader takes; only that entry is dropped and "ok" is kept.
    const std::string deep = std::string(70, '[') + std::string(70, ']');
    const std::string deepDocument = R"({"deep": )" + deep + R"(, "ok": 1})";
    // A run of 400 nines overflows any 64-bit integer.
    const std::string longInteger = "{\"a\": " + std::string(400, '9') + ", \"b\": 1}";
    // In the edge cases, numbers that round past the largest double (1.7976931348623159e308, and
    // 0.00002e313 = 2e308) are dropped. Underflow to zero (1e-999, 0.0e999) is kept, and
    // 179.76931348623157e306 equals the largest double and is kept. Kept keys are listed in the
    // map's sorted order.
    const ReadingCase cases[] = {
        {"empty file", "", false, {}, {}},
        {"not JSON", "{\"a\": ", false, {}, {}},
        {"top-level array", "[1, 2]", false, {}, {}},
        {"top-level text", "\"x\"", false, {}, {}},
        {"invalid UTF-8 outside a string", "{\"a\": \xff}", false, {}, {}},
        {"invalid UTF-8 in a text, replaced", "{\"a\": \"\xff\", \"b\": 1}", true, {"a", "b"}, {}},
        {"Latin-1 byte in a key, replaced", "{\"caf\xe9\": 1, \"b\": 1}", true, {"b", "caf\uFFFD"}, {}},
        {"lone surrogate escapes, replaced", R"({"a": "\ud800x", "b": "\udc00", "c": "\ud83d\ude00"})", true,
         {"a", "b", "c"}, {}},
        {"empty object", "{}", true, {}, {}},
        {"null entry", R"({"a": null, "b": 1})", true, {"b"}, {"a"}},
        {"data tag not text", R"({"a": {"$data": 5}, "b": 1})", true, {"b"}, {"a"}},
        {"data tag not base64", R"({"a": {"$data": "*!"}, "b": 1})", true, {"b"}, {"a"}},
        {"data tag unpadded", R"({"a": {"$data": "AAE"}, "b": 1})", true, {"b"}, {"a"}},
        {"data tag with extra member", R"({"a": {"$data": "", "x": 1}, "b": 1})", true, {"b"}, {"a"}},
        {"unescaped dollar member", R"({"a": {"$x": 1}, "b": 1})", true, {"b"}, {"a"}},
        {"null inside array", R"({"a": [1, null], "b": 1})", true, {"b"}, {"a"}},
        {"integer beyond 64 bits", R"({"a": 18446744073709551615, "b": 9223372036854775807})", true, {"b"}, {"a"}},
        {"real beyond double", R"({"a": 1e999, "b": -1e308, "c": -1E+999})", true, {"b"}, {"a", "c"}},
        {"real beyond double deep inside", R"({"a": [1, {"x": 1e999}], "b": 1})", true, {"b"}, {"a"}},
        {"integer of 400 digits", longInteger.c_str(), true, {"b"}, {"a"}},
        {"edges of the double range", R"({"a": 1.7976931348623157e308, "b": 1e-999, "c": 1.7976931348623159e308,
              "d": 0.00002e313, "e": 0.0e999, "f": 179.76931348623157e306})",
         true, {"a", "b", "e", "f"}, {"c", "d"}},
        {"a number in a text stays", R"({"a": "1e999", "1e999": 2})", true, {"1e999", "a"}, {}},
        {"too deep", deepDocument.c_str(), true, {"ok"}, {"deep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on its own, and droppedKeys must match exactly, in order.
        const auto reading = readPreferencesDocument(c.text);
        EXPECT_EQ(reading.readable, c.readable);
        EXPECT_EQ(reading.droppedKeys, c.dropped);
        std::vector<std::string> kept;
        for (const auto& entry : reading.values) kept.push_back(entry.first);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(PreferencesDocument, ReplacedTextIsReadAsItsValidPartAndSaysSo) {
    const auto reading = readPreferencesDocument(
        "{\"name\": \"Caf\xe9 \\ud800!\", \"k\\u00e9y\\ud83d\\ude00\": [\"ok\"]}");
    ASSERT_TRUE(reading.readable);
    // repaired is set when any replacement happened; the clean document below leaves it false.
    EXPECT_TRUE(reading.repaired);
    EXPECT_TRUE(reading.droppedKeys.empty());
    EXPECT_EQ(reading.values.at("name"), PreferenceValue(std::string("Caf\uFFFD \uFFFD!")));
    EXPECT_EQ(reading.values.at("k\u00e9y\U0001F600"), PreferenceValue(PreferenceArray{PreferenceValue("ok")}));

    const auto clean = readPreferencesDocument(R"({"name": "Caf\u00e9 \ud83d\ude00", "n": 1.5e300})");
    ASSERT_TRUE(clean.readable);
    EXPECT_FALSE(clean.repaired);
    EXPECT_EQ(clean.values.at("name"), PreferenceValue(std::string("Caf\u00e9 \U0001F600")));
}

TEST(PreferencesDocument, DataDecodesToItsBytes) {
    // "AAH//w==" is standard base64 for the bytes 0, 1, 255, 255; "$$data" is the escaped member
    // name, not a data tag.
    const auto reading = readPreferencesDocument(R"({"a": {"$data": "AAH//w=="}, "b": {"$$data": "AAE="}})");
    ASSERT_TRUE(reading.readable);
    EXPECT_EQ(reading.values.at("a"), PreferenceValue(PreferenceData{0, 1, 255, 255}));
    // The escaped member reads back as a dictionary holding text under "$data", not as data.
    EXPECT_EQ(reading.values.at("b"), PreferenceValue(PreferenceDictionary{{"$data", PreferenceValue("AAE=")}}));
}

TEST(PreferencesDocument, WritingRefusesWhatCannotBeReadBack) {
    // Each call fails as a whole: an infinite real, invalid UTF-8 in a value, or invalid UTF-8 in
    // a key.
    EXPECT_FALSE(writePreferencesDocument({{"a", PreferenceValue(std::numeric_limits<double>::infinity())}}));
    EXPECT_FALSE(writePreferencesDocument({{"a", PreferenceValue(std::string("\xc3("))}}));
    EXPECT_FALSE(writePreferencesDocument({{"\xc3(", PreferenceValue(1)}}));
    // isWritablePreference applies the same rules to one entry.
    EXPECT_TRUE(isWritablePreference("a", PreferenceValue(1)));
    EXPECT_FALSE(isWritablePreference("a", PreferenceValue(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(isWritablePreference("\xff", PreferenceValue(1)));
}

TEST(PreferencesDocument, WritingLeavesOutOnlyTheEntriesThatCannotBeWritten) {
    const PreferenceDictionary values{
        {"a", PreferenceValue(1)},
        {"b", PreferenceValue(std::numeric_limits<double>::infinity())},
        {"c", PreferenceValue(PreferenceArray{PreferenceValue("ok"), PreferenceValue(std::string("\xc3("))})},
        {"\xff", PreferenceValue(2)},
        {"d", PreferenceValue(PreferenceDictionary{{"x", PreferenceValue(true)}})},
    };
    // The order of leftOut is not fixed, so it is sorted before comparing.
    const auto writing = writePreferencesDocumentLeavingOut(values);
    std::vector<std::string> leftOut = writing.leftOut;
    std::sort(leftOut.begin(), leftOut.end());
    // "c" is left out whole because one of its array elements is invalid UTF-8; "d" is nested but
    // valid, so it is kept.
    EXPECT_EQ(leftOut, (std::vector<std::string>{"b", "c", "\xff"}));
    const auto reading = readPreferencesDocument(writing.text);
    ASSERT_TRUE(reading.readable);
    // Only the writable entries read back, with their values unchanged.
    EXPECT_EQ(reading.values, (PreferenceDictionary{{"a", PreferenceValue(1)}, {"d", values.at("d")}}));
}

}  // namespace
}  // namespace tembrel

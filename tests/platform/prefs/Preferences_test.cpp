/*
 * Checks how a Preferences store converts each kind of stored value, first through the lenient
 * reads and then through the strict reads, each of which answers only for its own kind. It also
 * covers replacing and removing a key, float round trips, and refusal of values or keys the
 * document cannot hold. Each table row or loop pass builds a fresh Preferences, stores through set
 * or a typed setter, and reads back through the accessors. A refused set must leave the earlier
 * value in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/PreferencesDocument.h"

namespace tembrel {
namespace {

// The int64 limits are the expected integer reads for the largest stored integer and for reals too
// large to fit, which clamp instead of wrapping.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// One stored value and what every converting read makes of it.
struct ConversionCase {
    // Passed to SCOPED_TRACE so that a failing expectation names its row.
    const char* name;
    // nullopt means the key is never set, so the row checks what every read gives for a missing
    // key.
    std::optional<PreferenceValue> stored;
    bool asBool;
    // Reals truncate toward zero here: 2.9 gives 2 and -2.9 gives -2. Beyond the int64 range they
    // saturate, so 1e300 gives int64Max.
    std::int64_t asInteger;
    // Bools, data, arrays and dictionaries have no string form. Numbers use their short text, so
    // 0.5 gives "0.5" and 1e300 gives "1e+300".
    std::optional<std::string> asString;
    // Only numbers convert to float. Text never does, not even "42", and a real outside float
    // range such as 1e300 gives nullopt.
    std::optional<float> asFloat;
};

// Text counts as an integer only when it is a whole decimal number with at most one sign,
// optionally padded: " -7 " gives -7 and "+3" gives 3, but "+-3", "3.7", "12abc" and a 20-digit
// number give 0. As a bool, text is true for a nonzero integer or a yes/true word in either case,
// and "y" is false.
const ConversionCase conversionCases[] = {
    {"absent", std::nullopt, false, 0, std::nullopt, std::nullopt},
    {"true", PreferenceValue(true), true, 1, std::nullopt, std::nullopt},
    {"false", PreferenceValue(false), false, 0, std::nullopt, std::nullopt},
    {"int 0", PreferenceValue(0), false, 0, "0", 0.0f},
    {"int 42", PreferenceValue(42), true, 42, "42", 42.0f},
    {"int -7", PreferenceValue(-7), true, -7, "-7", -7.0f},
    {"int max", PreferenceValue(int64Max), true, int64Max, "9223372036854775807", 9223372036854775807.0f},
    {"real 0", PreferenceValue(0.0), false, 0, "0", 0.0f},
    {"real 0.5", PreferenceValue(0.5), true, 0, "0.5", 0.5f},
    {"real 2.9", PreferenceValue(2.9), true, 2, "2.9", 2.9f},
    {"real -2.9", PreferenceValue(-2.9), true, -2, "-2.9", -2.9f},
    {"real 1e300", PreferenceValue(1e300), true, int64Max, "1e+300", std::nullopt},
    {"real -1e300", PreferenceValue(-1e300), true, int64Min, "-1e+300", std::nullopt},
    {"text abc", PreferenceValue("abc"), false, 0, "abc", std::nullopt},
    {"text empty", PreferenceValue(""), false, 0, "", std::nullopt},
    {"text 42", PreferenceValue("42"), true, 42, "42", std::nullopt},
    {"text padded -7", PreferenceValue(" -7 "), true, -7, " -7 ", std::nullopt},
    {"text +3", PreferenceValue("+3"), true, 3, "+3", std::nullopt},
    {"text +-3", PreferenceValue("+-3"), false, 0, "+-3", std::nullopt},
    {"text 0", PreferenceValue("0"), false, 0, "0", std::nullopt},
    {"text 1", PreferenceValue("1"), true, 1, "1", std::nullopt},
    {"text 3.7", PreferenceValue("3.7"), false, 0, "3.7", std::nullopt},
    {"text 12abc", PreferenceValue("12abc"), false, 0, "12abc", std::nullopt},
    {"text beyond 64 bits", PreferenceValue("99999999999999999999"), false, 0, "99999999999999999999",
     std::nullopt},
    {"text YES", PreferenceValue("YES"), true, 0, "YES", std::nullopt},
    {"text yes", PreferenceValue(" yes\n"), true, 0, " yes\n", std::nullopt},
    {"text true", PreferenceValue("true"), true, 0, "true", std::nullopt},
    {"text TRUE", PreferenceValue("TRUE"), true, 0, "TRUE", std::nullopt},
    {"text no", PreferenceValue("no"), false, 0, "no", std::nullopt},
    {"text false", PreferenceValue("false"), false, 0, "false", std::nullopt},
    {"text y", PreferenceValue("y"), false, 0, "y", std::nullopt},
    {"data", PreferenceValue(PreferenceData{1, 2}), false, 0, std::nullopt, std::nullopt},
    {"array", PreferenceValue(PreferenceArray{PreferenceValue(1)}), false, 0, std::nullopt, std::nullopt},
    {"dictionary", PreferenceValue(PreferenceDictionary{{"a", PreferenceValue(1)}}), false, 0, std::nullopt,
     std::nullopt},
};

TEST(PreferencesConversions, EachStoredKindUnderEachConvertingRead) {
    for (const auto& c : conversionCases) {
        SCOPED_TRACE(c.name);
        // A fresh store per row keeps one row's value from answering another row's reads.
        Preferences prefs;
        if (c.stored) {
            // ASSERT stops the row, because every read below depends on the value having been
            // stored.
            ASSERT_TRUE(prefs.set("k", *c.stored));
        }
        EXPECT_EQ(prefs.boolForKey("k"), c.asBool);
        EXPECT_EQ(prefs.integerForKey("k"), c.asInteger);
        EXPECT_EQ(prefs.stringForKey("k"), c.asString);
        EXPECT_EQ(prefs.floatForKey("k"), c.asFloat);
    }
}

// The values true, 7, 7.0 and "7" all mean seven, but each strict read returns a value only for
// its own kind and nullopt for the others.
TEST(PreferencesConversions, StrictReadsAnswerOnlyForTheirOwnKind) {
    const PreferenceData bytes{0, 255};
    const PreferenceArray array{PreferenceValue("x"), PreferenceValue(2)};
    const PreferenceDictionary dictionary{{"x", PreferenceValue(true)}};
    const PreferenceValue stored[] = {PreferenceValue(true),  PreferenceValue(7),     PreferenceValue(7.0),
                                      PreferenceValue("7"),   PreferenceValue(bytes), PreferenceValue(array),
                                      PreferenceValue(dictionary)};
    for (const auto& value : stored) {
        // The comparisons below take the variant index order to be bool, integer, real, text,
        // data, array, dictionary, numbered 0 to 6.
        const std::size_t kind = value.storage().index();
        SCOPED_TRACE(kind);
        Preferences prefs;
        ASSERT_TRUE(prefs.set("k", value));
        EXPECT_EQ(prefs.boolValue("k"), kind == 0 ? std::optional(true) : std::nullopt);
        EXPECT_EQ(prefs.integerValue("k"), kind == 1 ? std::optional<std::int64_t>(7) : std::nullopt);
        EXPECT_EQ(prefs.realValue("k"), kind == 2 ? std::optional(7.0) : std::nullopt);
        EXPECT_EQ(prefs.textValue("k"), kind == 3 ? std::optional<std::string>("7") : std::nullopt);
        EXPECT_EQ(prefs.dataValue("k"), kind == 4 ? std::optional(bytes) : std::nullopt);
        EXPECT_EQ(prefs.arrayValue("k"), kind == 5 ? std::optional(array) : std::nullopt);
        EXPECT_EQ(prefs.dictionaryValue("k"), kind == 6 ? std::optional(dictionary) : std::nullopt);
        // The generic read returns the stored value itself, whatever its kind.
        EXPECT_EQ(prefs.value("k"), value);
        EXPECT_FALSE(prefs.value("other").has_value());
        EXPECT_FALSE(prefs.boolValue("other").has_value());
    }
}

// Storing a different kind under the same key replaces the value rather than adding a second one.
TEST(Preferences, SetReplacesAndRemoveForgets) {
    Preferences prefs;
    EXPECT_FALSE(prefs.contains("Tembrel.duckLevel"));
    EXPECT_TRUE(prefs.setText("Tembrel.duckLevel", "loud"));
    EXPECT_TRUE(prefs.setFloat("Tembrel.duckLevel", 0.5f));
    EXPECT_TRUE(prefs.contains("Tembrel.duckLevel"));
    // The text set earlier is gone, so the strict text read finds nothing.
    EXPECT_EQ(prefs.textValue("Tembrel.duckLevel"), std::nullopt);
    EXPECT_EQ(prefs.floatForKey("Tembrel.duckLevel"), 0.5f);
    prefs.remove("Tembrel.duckLevel");
    EXPECT_FALSE(prefs.contains("Tembrel.duckLevel"));
    // Once the key is removed, the float read gives nullopt, where a missing key gives 0 for
    // integers.
    EXPECT_EQ(prefs.floatForKey("Tembrel.duckLevel"), std::nullopt);
    prefs.remove("Tembrel.duckLevel");  // removing an absent key is harmless
    EXPECT_FALSE(prefs.contains("Tembrel.duckLevel"));
}

// Each float must compare equal after the round trip, including the extremes, the smallest
// denormal and a value whose short text is easy to round wrongly.
TEST(Preferences, FloatsReadBackExactlyAndStoreTheirShortForm) {
    const float floats[] = {0.3f,
                            0.1f,
                            1.0f,
                            -2.75f,
                            1e-7f,
                            7.038531e-26f,  // its shortest text rounds to another float via double
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min()};
    Preferences prefs;
    for (float f : floats) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(prefs.setFloat("f", f));
        EXPECT_EQ(prefs.floatForKey("f"), f);
    }
    // setFloat stores the double 0.3, not 0.3f widened to double, which differs from it, so both
    // the real read and the text read give the short form.
    prefs.setFloat("f", 0.3f);
    EXPECT_EQ(prefs.realValue("f"), 0.3);
    EXPECT_EQ(prefs.stringForKey("f"), "0.3");
}

TEST(Preferences, RefusesValuesTheDocumentCannotHold) {
    CapturingLogSink log;
    Preferences prefs;
    // A known value of 1.0 lets each refusal below be checked to leave the old value untouched.
    prefs.setReal("k", 1.0);
    // Two NaN or infinite doubles, a float infinity, a text value and a NaN inside an array, so
    // refusal also looks inside containers.
    const PreferenceValue refused[] = {
        PreferenceValue(std::numeric_limits<double>::quiet_NaN()),
        PreferenceValue(std::numeric_limits<double>::infinity()),
        PreferenceValue(std::numeric_limits<float>::infinity()),
        PreferenceValue(std::string("\xff\xfe")),
        PreferenceValue(PreferenceArray{PreferenceValue(std::numeric_limits<double>::quiet_NaN())}),
    };
    for (const auto& value : refused) {
        EXPECT_FALSE(prefs.set("k", value));
        EXPECT_EQ(prefs.realValue("k"), 1.0);
    }
    // A key the document cannot hold is refused as well, and no entry is created for it.
    EXPECT_FALSE(prefs.set("\xc3", PreferenceValue(1)));
    EXPECT_FALSE(prefs.contains("\xc3"));
    // Six lines means one per refusal: five values and one key.
    ASSERT_EQ(log.lines().size(), 6u);
    // rfind with position 0 tests whether the first line starts with "Tembrel: ".
    EXPECT_EQ(log.lines()[0].rfind("Tembrel: ", 0), 0u);
}

// After the loop the integer sits inside maxPreferenceNesting minus 1 arrays. That depth is
// accepted and one more array is refused, so the limit falls exactly between the two.
TEST(Preferences, RefusesNestingBeyondTheLimit) {
    PreferenceValue value(1);
    for (int i = 0; i < maxPreferenceNesting - 1; ++i) value = PreferenceValue(PreferenceArray{value});
    Preferences prefs;
    EXPECT_TRUE(prefs.set("k", value));
    EXPECT_FALSE(prefs.set("k", PreferenceValue(PreferenceArray{value})));
}

}  // namespace
}  // namespace tembrel

/*
 * Tests the number text and JSON helpers used for preferences. shortestText gives the shortest
 * decimal text for a float, and jsonFloat makes a JSON number that prints in that form when it
 * reads back as the same float, and as the full double otherwise. encodeJson and encodeJsonData
 * refuse NaN, infinity and invalid UTF-8 rather than writing something else. The decoders refuse
 * truncated or empty text, and floatFromJson accepts only numbers within float range. A random
 * sweep checks that every finite float survives a round trip bit for bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/prefs/JsonCoding.h"
#include "platform/prefs/NumberText.h"

namespace tembrel {
namespace {

TEST(NumberText, FloatsGetTheirShortestText) {
    const std::pair<float, const char*> cases[] = {
        {0.3f, "0.3"},     {1.0f, "1"},         {0.1f, "0.1"},      {1.5f, "1.5"},       {1e-7f, "1e-07"},
        {-0.25f, "-0.25"}, {0.0f, "0"},         {-0.0f, "-0"},      {100.0f, "100"},     {1e10f, "1e+10"},
        {2.9f, "2.9"},     {0.06f, "0.06"},     {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    // The exponent uses at least two digits (1e-07), and negative zero keeps its sign as "-0".
    for (const auto& [value, text] : cases) EXPECT_EQ(shortestText(value), text);
}

TEST(JsonCoding, FloatsAreWrittenInTheirShortestForm) {
    // nlohmann prints the float's exact double value; the helper must not.
    EXPECT_EQ(JsonDocument(static_cast<double>(0.3f)).dump(), "0.30000001192092896");
    const std::pair<float, const char*> cases[] = {
        {0.3f, "0.3"}, {1.0f, "1"},         {0.1f, "0.1"},   {1.5f, "1.5"}, {1e-7f, "1e-07"},
        {0.0f, "0"},   {-0.0f, "-0.0"},     {-12.5f, "-12.5"}, {2.9f, "2.9"},
        {1e20f, "1e+20"},
        {7.038531e-26f, "7.038530691851209e-26"},  // the short text would read back as another float
    };
    // On failure the shortest text is printed next to the dump, for comparison.
    for (const auto& [value, text] : cases) EXPECT_EQ(jsonFloat(value).dump(), text) << shortestText(value);
}

TEST(JsonCoding, DocumentsKeepMemberOrderAndShortFloats) {
    JsonDocument pref;
    pref["volume"] = jsonFloat(0.3f);
    pref["isMuted"] = false;
    pref["outputDeviceUID"] = "uid";
    pref["eq"] = {{"bass", jsonFloat(1.0f)}, {"treble", jsonFloat(-1.5f)}, {"voice", jsonFloat(0.1f)}};
    JsonDocument document;
    document["org.example.zed"] = pref;
    document["org.example.alpha"] = JsonDocument::object();
    // Members come out in insertion order, not sorted: "zed" is written before "alpha", and an
    // empty object prints as {}.
    EXPECT_EQ(encodeJson(document),
              R"({"org.example.zed":{"volume":0.3,"isMuted":false,"outputDeviceUID":"uid",)"
              R"("eq":{"bass":1,"treble":-1.5,"voice":0.1}},"org.example.alpha":{}})");
}

TEST(JsonCoding, EveryFloatReadsBackExactly) {
    // The fixed seed 7 gives the same floats on every run. Random 32-bit patterns are
    // reinterpreted as floats, and non-finite ones are skipped because encoding refuses them.
    std::mt19937 random(7);
    std::vector<float> floats = {7.038531e-26f, -7.038531e-26f, std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(), -0.0f};
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t bits = random();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) floats.push_back(f);
    }
    for (float f : floats) {
        const auto text = encodeJson(JsonDocument::array({jsonFloat(f)}));
        ASSERT_TRUE(text.has_value());
        const auto decoded = decodeJson(*text);
        ASSERT_TRUE(decoded.has_value());
        const auto back = floatFromJson(decoded->at(0));
        ASSERT_TRUE(back.has_value()) << *text;
        // Compared bit by bit, so -0 must not come back as +0.
        EXPECT_EQ(std::memcmp(&*back, &f, sizeof f), 0) << *text;
    }
}

TEST(JsonCoding, FloatFromJsonTakesOnlyNumbersInFloatRange) {
    EXPECT_EQ(floatFromJson(JsonDocument(2)), 2.0f);
    EXPECT_EQ(floatFromJson(JsonDocument(0.5)), 0.5f);
    // 2^64 - 1 is accepted and converted to the nearest float; 3.5e38 is past the largest float,
    // about 3.4028235e38, and is refused like 1e300.
    EXPECT_EQ(floatFromJson(JsonDocument(18446744073709551615u)), 18446744073709551615.0f);
    EXPECT_EQ(floatFromJson(JsonDocument(1e300)), std::nullopt);
    EXPECT_EQ(floatFromJson(JsonDocument(3.5e38)), std::nullopt);
    // Text, booleans and null are refused even when the text looks like a number.
    EXPECT_EQ(floatFromJson(JsonDocument("0.5")), std::nullopt);
    EXPECT_EQ(floatFromJson(JsonDocument(true)), std::nullopt);
    EXPECT_EQ(floatFromJson(JsonDocument()), std::nullopt);
}

TEST(JsonCoding, EncodingFailsRatherThanWriteSomethingElse) {
    JsonDocument document;
    document["volume"] = jsonFloat(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(encodeJson(document), std::nullopt);
    // A double infinity in an array is refused by the byte encoder as well.
    document["volume"] = JsonDocument::array({1, std::numeric_limits<double>::infinity()});
    EXPECT_EQ(encodeJsonData(document), std::nullopt);
    // A string that is not valid UTF-8 makes encoding fail.
    document["volume"] = std::string("\xc3(");
    EXPECT_EQ(encodeJson(document), std::nullopt);
}

TEST(JsonCoding, DataRoundTripAndBadText) {
    const JsonDocument document = {{"id", "A"}, {"levels", JsonDocument::object()}};
    const auto data = encodeJsonData(document);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(decodeJsonData(*data), document);
    // Truncated text, empty text and a byte that cannot start JSON are all refused.
    EXPECT_EQ(decodeJson("{\"a\":"), std::nullopt);
    EXPECT_EQ(decodeJson(""), std::nullopt);
    EXPECT_EQ(decodeJsonData(PreferenceData{0xff}), std::nullopt);
}

}  // namespace
}  // namespace tembrel

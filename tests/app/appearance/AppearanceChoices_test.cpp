/*
 * Checks the three appearance choice types. Each all-cases array must give its raw strings in a
 * fixed order, and each raw value must parse back to its case. The parsers accept only exact text.
 * Each icon theme must map to a fixed accent colour and fixed icon and overlay image names.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/appearance/AppIconTheme.h"
#include "app/appearance/AppearanceMode.h"
#include "app/appearance/MenuBarIconStyle.h"

namespace tembrel {
namespace {

// Generic over the choice type, the array length and the parser, so one helper serves all three
// choices. Whatever fromRaw returns must compare equal to the case, and in the next test it must
// test false for text that matches no case.
template <class Choice, std::size_t N, class FromRaw>
void expectRawValuesRoundTrip(const std::array<Choice, N>& all, const std::vector<std::string>& expectedRaw,
                              FromRaw fromRaw) {
    std::vector<std::string> raw;
    for (Choice c : all) {
        raw.emplace_back(rawValue(c));
        EXPECT_EQ(fromRaw(rawValue(c)), c) << rawValue(c);
    }
    // Comparing whole vectors checks both which raw values exist and their order in the all-cases
    // array.
    EXPECT_EQ(raw, expectedRaw) << "all cases, in their order";
}

TEST(AppearanceChoices, ListAllCasesInOrderAndComeBackFromTheirRawValues) {
    expectRawValuesRoundTrip(allAppearanceModes, {"system", "light", "dark"}, appearanceModeFromRawValue);
    expectRawValuesRoundTrip(allAppIconThemes, {"blue", "green", "red"}, appIconThemeFromRawValue);
    expectRawValuesRoundTrip(allMenuBarIconStyles, {"branded", "generic"}, menuBarIconStyleFromRawValue);
}

TEST(AppearanceChoices, OtherTextGivesNoCase) {
    // Matching is exact: no case folding, no trimming.
    for (const char* text : {"", "Red", "RED", " red", "red ", "Light", "dark\n", "Branded"}) {
        EXPECT_FALSE(appIconThemeFromRawValue(text)) << text;
        EXPECT_FALSE(appearanceModeFromRawValue(text)) << text;
        EXPECT_FALSE(menuBarIconStyleFromRawValue(text)) << text;
    }
    // A four-character view holding "red" plus a NUL must not match, so the parser has to weigh
    // the whole view length, not stop at the NUL.
    EXPECT_FALSE(appIconThemeFromRawValue(std::string_view("red\0", 4)));
}

TEST(AppearanceChoices, ThemesGiveTheirAccentColourAndImageNames) {
    struct Case {
        AppIconTheme theme;
        ThemeAccentColor accent;
        const char* appIcon;
        const char* overlay;
    };
    // Accents are compared with EXPECT_EQ, so each component here must equal the defined value
    // exactly, not just closely.
    const Case cases[] = {
        {AppIconTheme::blue, {0.2, 0.55, 0.95}, "AppIcon-Blue", "Overlay-Blue"},
        {AppIconTheme::green, {0.3, 0.72, 0.32}, "AppIcon-Green", "Overlay-Green"},
        {AppIconTheme::red, {0.95, 0.38, 0.38}, "AppIcon-Red", "Overlay-Red"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accentColor(c.theme), c.accent) << rawValue(c.theme);
        EXPECT_EQ(appIconImageName(c.theme), c.appIcon);
        EXPECT_EQ(overlayImageName(c.theme), c.overlay);
    }
}

}  // namespace
}  // namespace tembrel

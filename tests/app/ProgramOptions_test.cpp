/*
 * Table-driven checks of command-line parsing and of display mode names. Each argument list either
 * yields options with the expected demo and help flags, or yields nothing plus an error that
 * mentions an unknown option. Each mode name converts only on an exact, case-sensitive match, and
 * converts back again.
 */
#include <gtest/gtest.h>

#include "app/AppDisplayMode.h"
#include "app/ProgramOptions.h"

namespace tembrel {
namespace {

TEST(ProgramOptions, ParsesTheKnownOptionsAndRefusesOthers) {
    struct Case {
        std::vector<std::string> arguments;
        bool valid;
        bool demo;
        bool help;
    };
    // A mismatch in case, a trailing positional word and an empty argument are all refused; "-h"
    // is the only short form listed.
    const std::vector<Case> cases = {
        {{}, true, false, false},
        {{"--demo"}, true, true, false},
        {{"--help"}, true, false, true},
        {{"-h"}, true, false, true},
        {{"--demo", "--help"}, true, true, true},
        {{"--Demo"}, false, false, false},
        {{"--demo", "extra"}, false, false, false},
        {{""}, false, false, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = ProgramOptions::parse(c.arguments, error);
        ASSERT_EQ(options.has_value(), c.valid) << ::testing::PrintToString(c.arguments);
        if (!options) {
            EXPECT_NE(error.find("unknown option"), std::string::npos);
            continue;
        }
        EXPECT_EQ(options->demo, c.demo);
        EXPECT_EQ(options->help, c.help);
    }
}

TEST(AppDisplayMode, RawValuesMatchExactly) {
    const std::vector<std::pair<std::string, std::optional<AppDisplayMode>>> cases = {
        {"window", AppDisplayMode::window}, {"menuBar", AppDisplayMode::menuBar}, {"Window", std::nullopt},
        {"menubar", std::nullopt},          {"", std::nullopt},                   {"menuBar\n", std::nullopt},
    };
    for (const auto& [raw, mode] : cases) EXPECT_EQ(appDisplayModeFromRawValue(raw), mode) << raw;
    // Every listed mode must survive the trip to its raw text and back unchanged.
    for (AppDisplayMode mode : allAppDisplayModes) EXPECT_EQ(appDisplayModeFromRawValue(rawValue(mode)), mode);
}

}  // namespace
}  // namespace tembrel

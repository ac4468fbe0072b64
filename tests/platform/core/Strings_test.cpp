#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Strings.h"

namespace tembrel {
namespace {

// Pins the process locale before any collator is made, so the order checked
// here does not depend on the machine's LANG.
const bool localePinned = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale::getUS(), status);
    return U_SUCCESS(status);
}();

TEST(StringsTest, MakeValidUtf8ReplacesEachIllFormedSequence) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
        {"a\xFF" "b", "a" + replacement + "b"},
        {"\xC3", replacement},                                // truncated sequence
        {"\xED\xA0\x80x", replacement + replacement + replacement + "x"},  // surrogate
        {"\xC0\xAF", replacement + replacement},              // overlong
        {std::string("a\0b", 3), std::string("a\0b", 3)},       // NUL is valid text
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(makeValidUtf8(input), expected) << input;
    }
    // Distinct bad ids stay distinct where their valid parts differ.
    EXPECT_NE(makeValidUtf8("app\xFF" "1"), makeValidUtf8("app\xFF" "2"));
}

TEST(StringsTest, TrimsUnicodeWhitespaceAndNewlines) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"Work", "Work"},
        {"  Work  ", "Work"},
        {"\tWork\n", "Work"},
        {"\r\n Work \r\n", "Work"},
        {"\xC2\xA0Work\xC2\xA0", "Work"},              // no-break space
        {"\xE3\x80\x80Work\xE3\x80\x80", "Work"},      // ideographic space
        {"\xE2\x80\xA8Work\xC2\x85", "Work"},          // line separator, next line
        {"\v\fWork", "Work"},
        {"  two  words  ", "two  words"},              // inner blanks stay
        {"  ", ""},
        {"\xC2\xA0\n\t", ""},
        {"", ""},
        {"Caf\xC3\xA9 ", "Caf\xC3\xA9"},
        {"\xE2\x80\x8BWork", "\xE2\x80\x8BWork"},      // zero-width space is not white space
        {" \xFFWork", "\xFFWork"},                     // ill-formed byte ends the trim
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimmingWhitespaceAndNewlines(c.input), c.expected) << '"' << c.input << '"';
    }
}

TEST(StringsTest, EqualsIgnoringCaseByFullFolding) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Work", "work", true},
        {"WORK", "wOrK", true},
        {"Work", "Works", false},
        {"", "", true},
        {"stra\xC3\x9F" "e", "STRASSE", true},        // ß folds to ss
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},  // É / é
        {"\xC3\xA9", "e\xCC\x81", true},              // composed vs combining accent
        {"\xC3\xA9", "e", false},                      // accents count
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", true},    // Greek ΣΑ / σα
        {"Preset 3", "preset 3", true},
        {"Preset 3", "preset 4", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(StringsTest, LocalizedOrderIgnoresCaseButNotAccents) {
    ASSERT_TRUE(localePinned);
    struct Case {
        const char* a;
        const char* b;
        std::weak_ordering expected;
    };
    const Case cases[] = {
        {"alpha", "Beta", std::weak_ordering::less},
        {"Beta", "alpha", std::weak_ordering::greater},
        {"a", "A", std::weak_ordering::equivalent},
        {"Speakers", "speakers", std::weak_ordering::equivalent},
        {"Muller", "M\xC3\xBCller", std::weak_ordering::less},     // ü after u
        {"M\xC3\xBCller", "Mzz", std::weak_ordering::less},        // but before z
        {"\xC3\x84pfel", "Banane", std::weak_ordering::less},
        {"\xC3\xA4pfel", "\xC3\x84PFEL", std::weak_ordering::equivalent},
        {"", "a", std::weak_ordering::less},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedCaseInsensitiveCompare(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

TEST(StringsTest, StableSortKeepsEqualNamesInOrder) {
    ASSERT_TRUE(localePinned);
    // (name, original position)
    std::vector<std::pair<std::string, int>> devices = {
        {"speakers", 0}, {"Beta", 1}, {"Speakers", 2}, {"alpha", 3}, {"SPEAKERS", 4}, {"\xC3\x84rger", 5},
        {"beta", 6},
    };
    std::stable_sort(devices.begin(), devices.end(), [](const auto& x, const auto& y) {
        return LocalizedCaseInsensitiveLess{}(x.first, y.first);
    });
    std::vector<int> order;
    for (const auto& d : devices) order.push_back(d.second);
    EXPECT_EQ(order, (std::vector<int>{3, 5, 1, 6, 0, 2, 4}));
}

TEST(StringsTest, PosixLocaleStillOrdersWithoutRegardToCase) {
    // Under LANG=C ICU's default is en_US_POSIX, whose own collation puts
    // every capital before every small letter. Collators are made per
    // thread, so a fresh thread picks up the locale set here.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::weak_ordering alphaBeta = std::weak_ordering::greater;
    std::weak_ordering aA = std::weak_ordering::greater;
    std::thread([&] {
        alphaBeta = localizedCaseInsensitiveCompare("alpha", "Beta");
        aA = localizedCaseInsensitiveCompare("a", "A");
    }).join();
    icu::Locale::setDefault(icu::Locale::getUS(), status);
    EXPECT_EQ(alphaBeta, std::weak_ordering::less);
    EXPECT_EQ(aA, std::weak_ordering::equivalent);
}

}  // namespace
}  // namespace tembrel

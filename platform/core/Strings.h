#pragma once

#include <compare>
#include <string>
#include <string_view>

// Unicode-aware text helpers on UTF-8 strings (ICU underneath). Ill-formed
// UTF-8 is treated as U+FFFD. All functions are safe from any thread.
namespace tembrel {

// The text as well-formed UTF-8: every ill-formed sequence becomes U+FFFD.
// Text from outside (process names, desktop entries, audio-graph ids) passes
// through this where it enters, so everything stored can be encoded.
std::string makeValidUtf8(std::string_view text);

// Removes leading and trailing white space and newlines: every code point
// with the Unicode White_Space property (tabs, line and paragraph breaks,
// U+0085, no-break and ideographic spaces, ...).
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// Equality without regard to case, by full Unicode case folding ("straße"
// equals "STRASSE"); canonically equivalent forms are equal. Not locale-aware.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Orders as the current locale sorts, ignoring case but not accents ("alpha"
// before "Beta", "a" equivalent to "A", "Muller" before "Müller"). A strict
// weak ordering, so usable with std::sort and std::stable_sort. Each thread
// keeps its own collator for the process locale, created on first use; the
// locale is not re-read afterwards.
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// localizedCaseInsensitiveCompare as a less-than predicate.
struct LocalizedCaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const {
        return localizedCaseInsensitiveCompare(a, b) < 0;
    }
};

}  // namespace tembrel

#include "platform/core/Strings.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace tembrel {

namespace {

// ICU's string lengths are int32_t; longer input is far beyond any name we handle.
int32_t length32(std::string_view s) {
    return s.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(s.size());
}

icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), length32(s)));
}

std::unique_ptr<icu::Collator> makeCollator() {
    icu::Locale locale = icu::Locale::getDefault();
    // Under LANG=C ICU picks en_US_POSIX, whose collation orders every upper-case
    // letter before every lower-case one even at secondary strength; the root
    // collation gives the case-insensitive order that is asked for.
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) {
        locale = icu::Locale::getRoot();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    // Secondary: base letters and accents count, case does not.
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

// ICU's UTF-8 macros use C casts; kept to these two wrappers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
// The code point starting at i (negative when ill-formed); advances i.
UChar32 nextCodePoint(const uint8_t* s, int32_t& i, int32_t length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    return c;
}
// The code point ending before i, not reaching below start; moves i back.
UChar32 previousCodePoint(const uint8_t* s, int32_t start, int32_t& i) {
    UChar32 c;
    U8_PREV(s, start, i, c);
    return c;
}
#pragma GCC diagnostic pop

}  // namespace

std::string makeValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = length32(text);
    std::string out;
    out.reserve(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        if (nextCodePoint(bytes, i, length) < 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.data() + start, static_cast<std::size_t>(i - start));
        }
    }
    return out;
}

namespace {

std::weak_ordering toOrdering(int c) {
    if (c < 0) return std::weak_ordering::less;
    if (c > 0) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

}  // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = length32(text);

    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        const UChar32 c = nextCodePoint(s, next, length);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        const UChar32 c = previousCodePoint(s, start, previous);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const icu::UnicodeString ua = fromUtf8(a);
    const icu::UnicodeString ub = fromUtf8(b);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t c = unorm_compare(ua.getBuffer(), ua.length(), ub.getBuffer(), ub.length(),
                                    U_COMPARE_IGNORE_CASE | U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
        return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
    }
    return c == 0;
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    // Creating a collator is costly; one per thread, since a collator's
    // settings are not shared safely across threads.
    thread_local const std::unique_ptr<icu::Collator> collator = makeCollator();
    if (collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), length32(a)),
                                                         icu::StringPiece(b.data(), length32(b)), status);
        if (U_SUCCESS(status)) return toOrdering(r);
    }
    // Without collation data: case-folded code point order, still a strict weak ordering.
    return toOrdering(fromUtf8(a).caseCompare(fromUtf8(b), U_FOLD_CASE_DEFAULT));
}

}  // namespace tembrel

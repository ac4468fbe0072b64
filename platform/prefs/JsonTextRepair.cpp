#include "platform/prefs/JsonTextRepair.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/core/Strings.h"

namespace tembrel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly four hex digits at `at`, either case; fewer characters left or any non-hex digit among
// them gives nullopt.
std::optional<unsigned> hexQuad(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
    if (ec != std::errc() || end != text.data() + at + 4) return std::nullopt;
    return value;
}

bool isHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Whether a JSON number token overflows a double. Tokens that are not JSON
// numbers are left to the parser.
bool overflowsDouble(std::string_view token) {
    std::size_t i = 0;
    if (i < token.size() && token[i] == '-') ++i;
    const std::size_t intStart = i;
    while (i < token.size() && isDigit(token[i])) ++i;
    const std::size_t intEnd = i;
    // No integer digits (a lone '-' or "-.5") is not a JSON number; the parser judges it.
    if (intEnd == intStart) return false;
    std::size_t fracStart = i, fracEnd = i;
    if (i < token.size() && token[i] == '.') {
        fracStart = ++i;
        while (i < token.size() && isDigit(token[i])) ++i;
        fracEnd = i;
        if (fracEnd == fracStart) return false;
    }
    std::int64_t exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
        if (i == token.size()) return false;
        for (; i < token.size() && isDigit(token[i]); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    // Trailing characters such as "1e5e" or "1-2" make it no number.
    if (i != token.size()) return false;

    // The decimal exponent of the leading non-zero digit decides, except
    // right at the top of the range, where the exact value does.
    std::int64_t leading = 0;
    const auto first = std::find_if(token.begin() + static_cast<std::ptrdiff_t>(intStart),
                                    token.begin() + static_cast<std::ptrdiff_t>(intEnd), [](char c) { return c != '0'; });
    if (first != token.begin() + static_cast<std::ptrdiff_t>(intEnd)) {
        // Integer digits from the first non-zero one, minus one: "00123" gives 2, as in 1.23e2.
        leading = (token.begin() + static_cast<std::ptrdiff_t>(intEnd) - first) - 1;
    } else {
        const auto fraction = token.substr(fracStart, fracEnd - fracStart);
        const std::size_t nonZero = fraction.find_first_not_of('0');
        if (nonZero == std::string_view::npos) return false;  // zero
        // "0.00012": the first non-zero fraction digit is at index 2, giving -3, as in 1.2e-3.
        leading = -static_cast<std::int64_t>(nonZero) - 1;
    }
    const std::int64_t magnitude = leading + exponent;
    // The largest double is about 1.797e308, so a magnitude above 308 always overflows and below
    // never does; at 308, from_chars settles it: "1.8e308" is out of range, "1.7e308" is not.
    if (magnitude != 308) return magnitude > 308;
    double value = 0;
    return std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range;
}

}  // namespace

JsonTextRepair repairJsonText(std::string_view text) {
    JsonTextRepair repair;
    std::string& out = repair.text;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            // Up to the closing quote; escapes are ASCII, so the UTF-8 check
            // can run over the whole string afterwards.
            std::string body;
            std::size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                // A plain character, or a backslash that ends the text, is copied as it is.
                if (text[j] != '\\' || j + 1 >= text.size()) {
                    body += text[j];
                    continue;
                }
                if (text[j + 1] == 'u') {
                    if (const auto unit = hexQuad(text, j + 2)) {
                        const bool paired = isHighSurrogate(*unit) && j + 7 < text.size() && text[j + 6] == '\\' &&
                                            text[j + 7] == 'u' && hexQuad(text, j + 8) &&
                                            isLowSurrogate(*hexQuad(text, j + 8));
                        if (paired) {
                            body.append(text.substr(j, 12));
                            j += 11;
                        } else if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) {
                            body += "\\ufffd";
                            repair.changed = true;
                            j += 5;
                        } else {
                            body.append(text.substr(j, 6));
                            j += 5;
                        }
                        continue;
                    }
                }
                // Any other escape is copied as two characters, so an escaped quote does not end
                // the string.
                body.append(text.substr(j, 2));
                ++j;
            }
            std::string valid = makeValidUtf8(body);
            if (valid != body) repair.changed = true;
            out += '"';
            out += valid;
            // A string left open at the end of the text gets no closing quote; j + 1 then passes
            // the end and ends the loop.
            if (j < text.size()) out += '"';
            i = j + 1;
        } else if (c == '-' || isDigit(c)) {
            std::size_t j = i + 1;
            // The run takes any mix of number characters; overflowsDouble rejects what is not one
            // number, and it is copied unchanged.
            while (j < text.size() && (isDigit(text[j]) || text[j] == '.' || text[j] == 'e' || text[j] == 'E' ||
                                       text[j] == '+' || text[j] == '-'))
                ++j;
            const std::string_view token = text.substr(i, j - i);
            if (overflowsDouble(token)) {
                out += "null";
                repair.changed = true;
            } else {
                out += token;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return repair;
}

}  // namespace tembrel

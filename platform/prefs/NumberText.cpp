#include "platform/prefs/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tembrel {

namespace {

template <typename T>
std::string shortest(T value) {
    // Without a format or precision, to_chars yields the shortest text that
    // round-trips, choosing fixed or scientific notation, whichever is shorter.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string shortestText(float value) { return shortest(value); }
std::string shortestText(double value) { return shortest(value); }

double shortestDouble(float value) {
    const double exact = static_cast<double>(value);
    if (!std::isfinite(value)) return exact;
    // from_chars, unlike strtod, ignores the C locale (a decimal comma would break it).
    const std::string text = shortestText(value);
    double parsed = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), parsed).ec != std::errc()) return exact;
    // Decimal -> double -> float rounds twice and can land on the other float.
    return static_cast<float>(parsed) == value ? parsed : exact;
}

}  // namespace tembrel

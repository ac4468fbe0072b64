#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tembrel {

// The number the whole text spells (no sign for unsigned types, no blanks, nothing
// after it); nullopt for anything else. Ids and pids from outside are read this way.
template <typename T>
std::optional<T> wholeNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A process id: a whole number above zero.
inline std::optional<std::int32_t> processIdIn(std::string_view text) {
    const std::optional<std::int32_t> pid = wholeNumber<std::int32_t>(text);
    return pid && *pid > 0 ? pid : std::nullopt;
}

}  // namespace tembrel

/*
 * Formats the current system time, cut to whole seconds, as compact UTC text through gmtime_r and
 * strftime into a 32-byte buffer.
 */
#include "platform/prefs/FileStamp.h"

#include <array>
#include <chrono>
#include <ctime>

namespace tembrel {

std::string wallClockFileStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text.data(), n);
}

}  // namespace tembrel

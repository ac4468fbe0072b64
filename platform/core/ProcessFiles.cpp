/*
 * Reads a file up to a byte limit and extracts the application name from Flatpak info text.
 * readFlatpakInfo appends "root/.flatpak-info" directly, so the directory passed in must end with
 * a slash. It accepts only a regular file and reads at most 64 KiB of it.
 */
#include "platform/core/ProcessFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tembrel {

namespace {

constexpr std::size_t kMaxFlatpakInfo = 65536;

}  // namespace

std::optional<std::string> readFileUpTo(const std::string& path, std::size_t limit, bool regularOnly) {
    // With regularOnly, O_NONBLOCK keeps open from waiting on a FIFO before fstat rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (regularOnly && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    char buffer[4096];
    // Reading stops at the limit, at end of file, or on any error other than EINTR. Data read
    // before an error is still returned, so the result may be short.
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

std::optional<std::string> readFlatpakInfo(const std::string& dir) {
    return readFileUpTo(dir + "root/.flatpak-info", kMaxFlatpakInfo, true);
}

// Only the first "name=" line with a nonempty value inside the [Application] group counts. Any
// later group header ends that group. Lines are not trimmed, so a trailing carriage return stays
// in the name.
std::optional<std::string> flatpakInfoName(std::string_view text) {
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[')) {
            inGroup = line == "[Application]";
        } else if (inGroup && line.starts_with("name=") && line.size() > 5) {
            return std::string(line.substr(5));
        }
    }
    return std::nullopt;
}

}  // namespace tembrel

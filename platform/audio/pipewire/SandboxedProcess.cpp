/*
 * Finds a Flatpak application's process by scanning the numeric entries of a proc directory and
 * reading each one's flatpak info. When an inner pid is given, each candidate's status must also
 * carry that pid as the last NSpid entry. The scan keeps the lowest pid that passes every check.
 */
#include "platform/audio/pipewire/SandboxedProcess.h"

#include <string_view>

#include "platform/core/ProcessFiles.h"
#include "platform/core/WholeNumber.h"

namespace tembrel {

namespace {

// Upper bound on the bytes read from one status file.
constexpr std::size_t kMaxStatus = 8192;

// The last entry of the "NSpid:" line (the pid in the innermost namespace), when
// the process is in a namespace of its own (more than one entry).
std::optional<std::int32_t> innermostPid(std::string_view status) {
    // The leading newline makes the key match only at the start of a line; the caller prepends one
    // so a first line would match too.
    constexpr std::string_view key = "\nNSpid:";
    const std::size_t at = status.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view line = status.substr(at + key.size());
    line = line.substr(0, line.find('\n'));
    std::string_view last;
    int entries = 0;
    // Tokens are split on spaces and tabs, keeping the last one. For "\t4021\t2", entries is 2 and
    // last is "2"; a single entry gives none.
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const std::size_t end = line.find_first_of(" \t");
        last = line.substr(0, end);
        ++entries;
        line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    }
    return entries > 1 ? processIdIn(last) : std::nullopt;
}

}  // namespace

std::optional<std::int32_t> findSandboxedProcess(const std::string& appId, std::optional<std::int32_t> innerPid,
                                                 const std::filesystem::path& procRoot) {
    std::optional<std::int32_t> found;
    std::error_code ec;
    // The error_code form ends the scan quietly on an unreadable directory or failed step,
    // returning what was found so far.
    for (std::filesystem::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<std::int32_t> pid = processIdIn(it->path().filename().native());
        // Names that are not pids are skipped, as is any pid above the best match so far, before
        // any file is read.
        if (!pid || (found && *found < *pid)) continue;
        const std::string dir = it->path().native() + "/";
        if (innerPid) {
            const std::optional<std::string> status = readFileUpTo(dir + "status", kMaxStatus);
            // A missing status, or a process with no own namespace (nullopt), never equals a given
            // inner pid.
            if (!status || innermostPid("\n" + *status) != innerPid) continue;
        }
        const std::optional<std::string> info = readFlatpakInfo(dir);
        // A later, lower matching pid replaces an earlier one.
        if (info && flatpakInfoName(*info) == appId) found = pid;
    }
    return found;
}

}  // namespace tembrel

#include "platform/system/ProgramCommand.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/prefs/AtomicFile.h"

namespace tembrel {

std::vector<std::string> currentProgramCommand() {
    std::error_code error;
    std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || executable.empty()) return {};
    // A program file replaced while running (a rebuild) is shown with this suffix.
    constexpr std::string_view deleted = " (deleted)";
    if (executable.ends_with(deleted)) {
        const std::string original = executable.substr(0, executable.size() - deleted.size());
        if (std::filesystem::exists(original, error)) executable = original;
    }

    const FileReading cmdline = readWholeFile("/proc/self/cmdline");
    if (cmdline.status != FileReading::Status::ok) return {};
    std::vector<std::string> command{executable};
    // NUL-terminated arguments; the first is argv[0], replaced by the path above.
    std::string_view rest = cmdline.bytes;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        if (!first) command.emplace_back(rest.substr(0, end));
        first = false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return command;
}

}  // namespace tembrel

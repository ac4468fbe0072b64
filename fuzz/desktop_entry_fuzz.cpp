// Feeds arbitrary bytes to the desktop-entry reader, and as a command (NUL
// separated arguments) to the Exec writer. An Exec line we write, read back
// through the reader and unquoted as desktop launchers do, must give the very
// same arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/DesktopEntry.h"

namespace {

// Splits a command line the way the desktop-entry rules read it: double-quoted
// arguments with `"`, `` ` ``, `$` and `\` escaped, `%%` for a percent sign.
std::optional<std::vector<std::string>> unquoted(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size()) {
        std::string argument;
        if (line[i] == '"') {
            ++i;
            for (;; ++i) {
                if (i >= line.size()) return std::nullopt;
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                argument += line[i];
                if (line[i] == '%' && (i + 1 >= line.size() || line[++i] != '%')) return std::nullopt;
            }
            ++i;
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                argument += line[i];
                if (line[i] == '%' && (i + 1 >= line.size() || line[++i] != '%')) return std::nullopt;
            }
        }
        arguments.push_back(argument);
        if (i < line.size()) {
            if (line[i] != ' ') return std::nullopt;
            ++i;
        }
    }
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static_cast<void>(tembrel::desktopEntryGroup(bytes));

    std::vector<std::string> command;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        command.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::string exec = tembrel::desktopEntryExecValue(command);
    // One line: nothing in it may end the entry's line.
    if (exec.find_first_of("\n\r") != std::string::npos) std::abort();
    const auto group = tembrel::desktopEntryGroup("[Desktop Entry]\nExec=" + exec + "\n");
    if (!group || !group->contains("Exec")) std::abort();
    if (unquoted(group->at("Exec")) != command) std::abort();
    return 0;
}

// Feeds arbitrary bytes to the desktop-entry reader, and as a command (NUL
// separated arguments) to the Exec writer. An Exec line we write, read back
// through the reader and unquoted as desktop launchers do, must give the very
// same arguments (after the wrapper for a program with `%`); a command it
// refuses must be one that cannot be written so that it starts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Strings.h"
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
    const auto exec = tembrel::desktopEntryExecValue(command);
    const std::string& program = command.front();
    const bool wrapped = program.find('%') != std::string::npos;
    if (!exec) {
        bool utf8 = true;
        for (const auto& argument : command) utf8 = utf8 && tembrel::makeValidUtf8(argument) == argument;
        if (utf8 && !(wrapped && (program.find('=') != std::string::npos || program.starts_with('-')))) std::abort();
        return 0;
    }
    // One line: nothing in it may end the entry's line.
    if (exec->find_first_of("\n\r") != std::string::npos) std::abort();
    const auto group = tembrel::desktopEntryGroup("[Desktop Entry]\nExec=" + *exec + "\n");
    if (!group || !group->contains("Exec")) std::abort();
    std::vector<std::string> expected;
    if (wrapped) expected.emplace_back(tembrel::execWrapperProgram);
    expected.insert(expected.end(), command.begin(), command.end());
    if (unquoted(group->at("Exec")) != expected) std::abort();
    return 0;
}

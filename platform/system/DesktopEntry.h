#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrel {

// The Exec value of a desktop entry for a command given as a list: arguments
// that need it are double-quoted with `"`, `` ` ``, `$` and `\` escaped inside,
// `%` is doubled so nothing reads as a field code, and the result is escaped
// as a string value (`\\`, `\n`, `\t`, `\r`), ready to follow "Exec=".
//
// Launchers look the program up by the first word before they turn `%%` back
// into `%`, so a program whose path holds `%` is started through
// execWrapperProgram. Nullopt when the command cannot be written so that it
// starts: text that is not UTF-8 (an entry is UTF-8 throughout), or a program
// that the wrapper would take for one of its own arguments (holding `=`, or
// beginning with `-`).
std::optional<std::string> desktopEntryExecValue(const std::vector<std::string>& command);

inline constexpr const char* execWrapperProgram = "/usr/bin/env";

// The keys of the "[Desktop Entry]" group with their string values unescaped;
// later duplicates are ignored, other groups, comments and lines without "="
// skipped. Nullopt when there is no such group.
std::optional<std::map<std::string, std::string, std::less<>>> desktopEntryGroup(std::string_view text);

}  // namespace tembrel

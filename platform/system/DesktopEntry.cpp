/*
 * Builds and reads desktop entry text. desktopEntryExecValue writes an Exec value in two layers:
 * quotedArgument quotes each argument, then escapedStringValue escapes the joined line.
 * desktopEntryGroup reads a file in the other direction. It splits the text into lines, trims each
 * one, and collects the keys of the first "[Desktop Entry]" group, unescaping each value with
 * unescapedStringValue. The helpers keep no state, so any of them can be called in any order.
 */
#include "platform/system/DesktopEntry.h"

#include "platform/core/Strings.h"

namespace tembrel {

namespace {

// These characters make an argument need double quotes; any other byte, including `%` and
// non-ASCII bytes, can stand bare.
bool isReserved(char c) {
    switch (c) {
        case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<': case '~':
        case '|': case '&': case ';': case '$': case '*': case '?': case '#': case '(': case ')': case '`':
            return true;
        default:
            return false;
    }
}

// One argument of the command line: quoted when empty or holding a reserved
// character; `%` doubled either way so it never starts a field code.
std::string quotedArgument(const std::string& argument) {
    // An empty argument must be quoted, or it would vanish from the line; one reserved character
    // anywhere is enough to quote the whole argument.
    bool quote = argument.empty();
    for (char c : argument) quote = quote || isReserved(c);
    std::string out;
    if (quote) out += '"';
    for (char c : argument) {
        // Only inside quotes are these four backslash-escaped; a bare argument never holds them,
        // because `"`, `` ` ``, `$` and `\` are all reserved.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        // For example, `a b%` becomes `"a b%%"`, and `x%y` stays unquoted as `x%%y`.
        if (c == '%') out += '%';
    }
    if (quote) out += '"';
    return out;
}

// Escaping of a string value; applied after the quoting, as readers undo it first.
std::string escapedStringValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescapedStringValue(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape, so it is kept as a plain
        // character.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            // An unknown escape such as `\q` keeps both characters rather than dropping the
            // backslash.
            default:
                out += '\\';
                out += text[i];
        }
    }
    return out;
}

std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string> desktopEntryExecValue(const std::vector<std::string>& command) {
    for (const std::string& argument : command)
        if (makeValidUtf8(argument) != argument) return std::nullopt;
    std::string line;
    // A `%` in the program path makes the wrapper the first word. For example, {"/opt/x%y/run",
    // "-v"} gives "/usr/bin/env /opt/x%%y/run -v".
    if (!command.empty() && command.front().find('%') != std::string::npos) {
        const std::string& program = command.front();
        // Only the program is checked here; later arguments are never taken for the wrapper's own
        // options.
        if (program.find('=') != std::string::npos || program.starts_with('-')) return std::nullopt;
        line = execWrapperProgram;
    }
    for (const std::string& argument : command) {
        if (!line.empty()) line += ' ';
        line += quotedArgument(argument);
    }
    return escapedStringValue(line);
}

std::optional<std::map<std::string, std::string, std::less<>>> desktopEntryGroup(std::string_view text) {
    std::optional<std::map<std::string, std::string, std::less<>>> group;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmedSpaces(text.substr(0, end));
        // The last line may have no newline; npos then ends the loop after it is handled.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Only the first such group counts; a repeated header ends it.
            inGroup = line == "[Desktop Entry]" && !group;
            if (inGroup) group.emplace();
            continue;
        }
        const std::size_t equals = line.find('=');
        // Key lines before the group header, in a later group, or without `=` are skipped.
        if (!inGroup || equals == std::string_view::npos) continue;
        const std::string_view key = trimmedSpaces(line.substr(0, equals));
        // try_emplace leaves an existing key untouched, so the first value of a repeated key
        // stays.
        group->try_emplace(std::string(key), unescapedStringValue(trimmedSpaces(line.substr(equals + 1))));
    }
    return group;
}

}  // namespace tembrel

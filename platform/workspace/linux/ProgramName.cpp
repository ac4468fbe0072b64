/*
 * Turns paths and argument vectors into the short program names used to match processes and
 * desktop entries, looking past "env" and shells or script interpreters to the script they run.
 */
#include "platform/workspace/linux/ProgramName.h"

#include <algorithm>
#include <array>

namespace tembrel {

// Trailing slashes are dropped first, so "/usr/bin/" gives "bin", "/" stays "/" and "" gives "".
std::string baseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool isInterpreter(std::string_view name) {
    static constexpr std::array<std::string_view, 17> names{
        "sh",   "bash", "dash",   "zsh", "ksh", "fish",  "python", "perl", "ruby",
        "node", "nodejs", "gjs", "lua", "luajit", "tclsh", "wish", "php"};
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    // python3, python3.11, perl5.36
    for (std::string_view family : {std::string_view("python"), std::string_view("perl"), std::string_view("ruby")}) {
        // A family name counts only with a suffix made purely of digits and dots: "python3.11" and
        // "perl5.36" match, "python-config" does not.
        if (name.size() > family.size() && name.starts_with(family) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(family.size()), name.end(),
                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return true;
    }
    return false;
}

// Example: {"env","LANG=C","-u","X","python3","-m","http.server"} skips "LANG=C", then "-u" with
// its value "X", to reach "python3". As an interpreter, its "-m" is passed over and "http.server"
// is returned.
std::string programName(const std::vector<std::string>& argv) {
    std::size_t i = 0;
    if (i < argv.size() && baseName(argv[i]) == "env") {
        ++i;
        while (i < argv.size() && (argv[i].find('=') != std::string::npos || argv[i].starts_with('-'))) {
            // These options take the next argument as their value.
            const bool takesValue = argv[i] == "-u" || argv[i] == "--unset" || argv[i] == "-C" || argv[i] == "--chdir";
            i += takesValue ? 2 : 1;
        }
    }
    if (i >= argv.size()) return {};
    const std::string program = baseName(argv[i]);
    if (!isInterpreter(program)) return program;
    for (std::size_t j = i + 1; j < argv.size(); ++j) {
        const std::string& arg = argv[j];
        // With inline code there is no script file, so the interpreter's own name is the answer.
        if (arg == "-c" || arg == "-e" || arg == "--eval") return program;
        if (arg.starts_with('-')) continue;
        // An empty argument or one with whitespace is not taken as a script path, so the
        // interpreter's name is returned.
        if (arg.empty() || arg.find_first_of(" \t\n") != std::string::npos) return program;
        return baseName(arg);
    }
    // Only options follow the interpreter, so no script was found and its name stands.
    return program;
}

}  // namespace tembrel

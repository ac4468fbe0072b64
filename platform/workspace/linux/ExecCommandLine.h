#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrel {

// A desktop entry's Exec value (its string escapes already undone) turned
// into an argument vector for a direct exec, never for a shell.
//
// Quoting: arguments are separated by blanks; double quotes group, and inside
// them a backslash escapes " ` $ and \ (other backslashes stay). A quote may
// start within a word (--name="a b"). Quoting is undone before field codes
// are expanded. Field codes: %f %F %u %U open nothing and are dropped; %i
// standing alone gives "--icon" and the icon (nothing without one); %c is the
// entry's name, %k its location, %% a literal percent sign; the deprecated
// %d %D %n %N %v %m are dropped. Any other code, or a trailing %, makes the
// whole command line invalid, as does an unterminated quote or no program.
class ExecCommandLine {
public:
    struct Fields {
        std::string name;
        std::optional<std::string> icon;
        std::string location;
    };

    static std::optional<std::vector<std::string>> arguments(std::string_view exec, const Fields& fields);

    // The name the command runs as (see programName: "/usr/bin/foo %U" gives
    // "foo", "python3 /opt/bar.py" gives "bar.py"); none when the command line
    // is not valid.
    static std::optional<std::string> programName(std::string_view exec);
};

}  // namespace tembrel

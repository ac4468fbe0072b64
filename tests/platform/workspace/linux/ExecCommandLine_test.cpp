/*
 * Tests how desktop-entry Exec values become argument vectors, which program an entry runs, and
 * which names count as interpreters. Each test is a table of inputs and expected outputs checked
 * in one loop, with the input streamed into the failure message. An expected nullopt marks an Exec
 * value that must be refused as a whole rather than partly expanded.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/workspace/linux/ExecCommandLine.h"
#include "platform/workspace/linux/ProgramName.h"

namespace tembrel {
namespace {

using Args = std::vector<std::string>;

TEST(ExecCommandLine, ExpandsAnArgumentVectorWithoutAShell) {
    // The fields are, in order, the localized name that %c gives, the icon that %i gives and the
    // entry location that %k gives.
    const ExecCommandLine::Fields fields{"My Editor", "accessories-text-editor",
                                         "/usr/share/applications/org.example.Editor.desktop"};
    // Exec values as they stand after the string escapes are undone.
    const std::pair<const char*, std::optional<Args>> cases[] = {
        {"editor", Args{"editor"}},
        {"  editor \t --new-window  ", Args{"editor", "--new-window"}},
        {"editor %F", Args{"editor"}},
        {"editor %f --flag %u %U", Args{"editor", "--flag"}},
        {"editor --file=%f", Args{"editor", "--file="}},
        {"editor %i", Args{"editor", "--icon", "accessories-text-editor"}},
        {"editor %c", Args{"editor", "My Editor"}},
        {"editor --name=%c", Args{"editor", "--name=My Editor"}},
        {"editor %k", Args{"editor", "/usr/share/applications/org.example.Editor.desktop"}},
        {"editor 100%%", Args{"editor", "100%"}},
        {"editor %%U", Args{"editor", "%U"}},
        {"editor %d %D %n %N %v %m", Args{"editor"}},
        {"\"/opt/My Apps/editor\" --x", Args{"/opt/My Apps/editor", "--x"}},
        {"editor \"a \\\"quoted\\\" word\"", Args{"editor", "a \"quoted\" word"}},
        {"editor \"\\$HOME \\`id\\` \\\\\"", Args{"editor", "$HOME `id` \\"}},
        {"editor \"back\\slash\"", Args{"editor", "back\\slash"}},
        {"editor --title=\"two words\"", Args{"editor", "--title=two words"}},
        {"editor \"\"", Args{"editor", ""}},
        {"sh -c \"printf '%%s' $0\" %c", Args{"sh", "-c", "printf '%s' $0", "My Editor"}},
        // Nothing a shell would read is special here.
        {"editor ; rm -rf ~ && echo $HOME | cat", Args{"editor", ";", "rm", "-rf", "~", "&&", "echo", "$HOME", "|", "cat"}},
        {"editor %z", std::nullopt},
        {"editor 50%", std::nullopt},
        {"editor \"unterminated", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"%U", std::nullopt},
        {"\"\" --flag", std::nullopt},
    };
    // Runs of blanks and tabs separate words. The file and URL codes expand to nothing because no
    // files are passed: a word made of one code alone is dropped, while --file=%f keeps its
    // prefix. %i becomes two words, %% is a literal percent even inside quotes, and deprecated
    // codes vanish. Inside double quotes a backslash escapes only a quote, dollar, backtick or
    // backslash and is otherwise kept. An unknown code, a lone percent, an open quote, no words or
    // an empty program word refuse the line.
    for (const auto& [exec, expected] : cases) EXPECT_EQ(ExecCommandLine::arguments(exec, fields), expected) << exec;
}

TEST(ExecCommandLine, IconCodeGivesNothingWithoutAnIcon) {
    const std::pair<std::optional<std::string>, Args> cases[] = {
        {std::nullopt, Args{"app", "--x"}},
        {std::string(), Args{"app", "--x"}},
        {std::string("app-icon"), Args{"app", "--icon", "app-icon", "--x"}},
    };
    // An icon that is absent or empty makes %i expand to no words at all, not to --icon followed
    // by an empty argument.
    for (const auto& [icon, expected] : cases)
        EXPECT_EQ(ExecCommandLine::arguments("app %i --x", {"App", icon, "/x.desktop"}), expected);
}

TEST(ExecCommandLine, ProgramNameIsWhatTheEntryRunsAs) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/usr/bin/player %U", "player"},
        {"player", "player"},
        {"\"/opt/My Apps/player\" --x", "player"},
        {"env GDK_BACKEND=x11 LANG=C /usr/bin/player %u", "player"},
        {"env -u FOO player", "player"},
        {"python3 /usr/share/app/app.py %F", "app.py"},
        {"/usr/bin/python3.11 -O /usr/share/app/main.py", "main.py"},
        {"python3 -m mytool", "mytool"},
        {"sh -c \"exec player\"", "sh"},
        {"bash %f", "bash"},
        {"\"unterminated", std::nullopt},
        {"", std::nullopt},
        {"env A=1", std::nullopt},
    };
    // The program name is the base name of the first word, found after env is skipped along with
    // its VAR=value words, its options and the argument of -u. For an interpreter the name is the
    // script's base name or the -m module. A shell run with -c, or an interpreter whose only
    // argument was a field code, is named by itself. Nothing left after env, or a line that does
    // not parse, gives nullopt.
    for (const auto& [exec, expected] : cases) EXPECT_EQ(ExecCommandLine::programName(exec), expected) << exec;
}

TEST(ProgramName, KnowsInterpretersByFamily) {
    const std::pair<const char*, bool> cases[] = {
        {"python3", true}, {"python3.11", true}, {"python", true}, {"perl5.36", true}, {"bash", true},
        {"sh", true},      {"pythonic", false},  {"python3x", false}, {"player", false}, {"shell", false},
    };
    // A name counts when it is a known family name, optionally followed by a version of digits and
    // dots: python3.11 and perl5.36 qualify, while python3x, pythonic and shell do not.
    for (const auto& [name, expected] : cases) EXPECT_EQ(isInterpreter(name), expected) << name;
}

}  // namespace
}  // namespace tembrel

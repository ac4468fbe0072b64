#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/system/DesktopEntry.h"

namespace tembrel {
namespace {

TEST(DesktopEntry, ExecQuotesArgumentsThenEscapesTheStringValue) {
    struct Case {
        std::vector<std::string> command;
        const char* expected;  // as it stands in the file after "Exec="
    };
    const Case cases[] = {
        {{"/usr/bin/tembrel"}, R"x(/usr/bin/tembrel)x"},
        {{"/usr/bin/tembrel", "--demo"}, R"x(/usr/bin/tembrel --demo)x"},
        {{"/opt/My Apps/tembrel"}, R"x("/opt/My Apps/tembrel")x"},
        {{"/opt/tembrel", ""}, R"x(/opt/tembrel "")x"},
        {{"/opt/tab\there"}, R"x("/opt/tab\there")x"},
        {{"/opt/line\nbreak"}, R"x("/opt/line\nbreak")x"},
        // Inside quotes `$` is escaped with a backslash, which the string escaping doubles.
        {{"/opt/$HOME/x"}, R"x("/opt/\\$HOME/x")x"},
        {{"/opt/back\\slash"}, R"x("/opt/back\\\\slash")x"},
        {{"/opt/\"quoted\""}, R"x("/opt/\\"quoted\\"")x"},
        {{"/opt/tick`cmd`"}, R"x("/opt/tick\\`cmd\\`")x"},
        {{"/opt/it's"}, R"x("/opt/it's")x"},
        {{"/opt/a;b|c&d>e<f"}, R"x("/opt/a;b|c&d>e<f")x"},
        {{"/opt/~x*?#(y)"}, R"x("/opt/~x*?#(y)")x"},
        // A percent sign never starts a field code; launchers look the program
        // up before undoing `%%`, so a program with one starts through env.
        {{"/opt/tembrel", "100%u"}, R"x(/opt/tembrel 100%%u)x"},
        {{"/opt/100%u"}, R"x(/usr/bin/env /opt/100%%u)x"},
        {{"/opt/50 %f", "%"}, R"x(/usr/bin/env "/opt/50 %%f" %%)x"},
        {{"/opt/émigré/tembrel"}, "/opt/émigré/tembrel"},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopEntryExecValue(c.command), c.expected) << c.command[0];
}

TEST(DesktopEntry, ACommandThatCannotBeWrittenSoThatItStartsHasNoExec) {
    const std::vector<std::vector<std::string>> commands{
        {"/opt/caf\xe9/tembrel"},       // an entry is UTF-8 throughout
        {"/opt/tembrel", "--name=\xff"},
        {"/opt/a=b%/tembrel"},           // env would take it for a variable to set
        {"-x%"},                         // or for an option of its own
    };
    for (const auto& command : commands) EXPECT_EQ(desktopEntryExecValue(command), std::nullopt) << command.back();
}

TEST(DesktopEntry, ReadsTheDesktopEntryGroup) {
    using Group = std::map<std::string, std::string, std::less<>>;
    struct Case {
        const char* name;
        const char* text;
        std::optional<Group> expected;
    };
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nName=Tembrel\nHidden=true\n", Group{{"Name", "Tembrel"}, {"Hidden", "true"}}},
        {"comments, blank lines and spaces around =", "# made by hand\n\n[Desktop Entry]\n  Name = Tembrel  \n",
         Group{{"Name", "Tembrel"}}},
        {"other groups skipped", "[Desktop Action x]\nName=X\n[Desktop Entry]\nName=T\n[Other]\nHidden=true\n",
         Group{{"Name", "T"}}},
        {"first of duplicate keys", "[Desktop Entry]\nName=First\nName=Second\n", Group{{"Name", "First"}}},
        {"a repeated group adds nothing", "[Desktop Entry]\nName=A\n[Desktop Entry]\nHidden=true\n",
         Group{{"Name", "A"}}},
        {"escapes", "[Desktop Entry]\nExec=\\s\\\\a\\nb\\tc\\q\n", Group{{"Exec", " \\a\nb\tc\\q"}}},
        {"CRLF lines", "[Desktop Entry]\r\nName=T\r\n", Group{{"Name", "T"}}},
        {"lines without =", "[Desktop Entry]\ngarbage\nName=T", Group{{"Name", "T"}}},
        {"no group", "Name=T\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopEntryGroup(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace tembrel

/*
 * Tests DesktopLocale, which turns a locale name into the localized key suffixes to try, best
 * first, and DesktopEntry::parse, which reads an application's main group into a DesktopEntry.
 * parse chooses the localized Name through those suffixes. Rows are rejected when the type is not
 * Application, the name is missing or no main group exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/workspace/linux/DesktopEntry.h"
#include "platform/workspace/linux/DesktopLocale.h"

namespace tembrel {
namespace {

// The encoding suffix is dropped, and the territory and modifier are then removed one at a time:
// de_AT.UTF-8@euro gives de_AT@euro, de_AT, de@euro, de. C, POSIX, their UTF-8 forms and the empty
// name give none, leaving only the plain key.
TEST(DesktopLocale, NamesTheLocalizedKeysBestFirst) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"de_AT.UTF-8@euro", {"de_AT@euro", "de_AT", "de@euro", "de"}},
        {"de_AT.UTF-8", {"de_AT", "de"}},
        {"sr@latin", {"sr@latin", "sr"}},
        {"fr", {"fr"}},
        {"C", {}},
        {"C.UTF-8", {}},
        {"POSIX", {}},
        {"", {}},
    };
    for (const auto& [locale, expected] : cases) EXPECT_EQ(DesktopLocale(locale).candidates(), expected) << locale;
}

const char* const kEditor = R"([Desktop Entry]
Type=Application
Name=Editor
Name[de]=Bearbeiter
Name[de_AT]=Bearbeiter (AT)
Name[sr@latin]=Urednik
Icon=accessories-text-editor
Exec=editor %F
)";

// sr_RS@latin tries sr_RS@latin, sr_RS, sr@latin, sr and matches sr@latin. sr_RS tries only sr_RS
// and sr, neither of which is present, so it falls back to the plain Name. de_CH falls back to
// Name[de].
TEST(DesktopEntry, NameFollowsTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_AT.UTF-8", "Bearbeiter (AT)"}, {"de_CH.UTF-8", "Bearbeiter"}, {"de", "Bearbeiter"},
        {"sr_RS@latin", "Urednik"},         {"sr_RS", "Editor"},           {"fr_FR.UTF-8", "Editor"},
        {"C", "Editor"},
    };
    for (const auto& [locale, name] : cases) {
        auto entry = DesktopEntry::parse(kEditor, DesktopLocale(locale));
        ASSERT_TRUE(entry) << locale;
        EXPECT_EQ(entry->name, name) << locale;
        EXPECT_EQ(entry->icon, "accessories-text-editor");
        EXPECT_EQ(entry->exec, "editor %F");
    }
}

TEST(DesktopEntry, ReadsTheKeysItUses) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<DesktopEntry> expected;  // id and location are left empty by parse
    };
    // Builds an expected entry: it sets the name, then applies each setter in order through the
    // fold. Fields that no setter touches keep their default values.
    auto entry = [](std::string name, auto&&... setters) {
        DesktopEntry e;
        e.name = std::move(name);
        (setters(e), ...);
        return std::optional<DesktopEntry>(e);
    };
    const Case cases[] = {
        {"blanks around '=' and comments",
         "# comment\n[Desktop Entry]\n  Type = Application\nName = Player  \nIcon= player\n", entry("Player", [](auto& e) {
             e.icon = "player";
         })},
        {"string escapes",
         "[Desktop Entry]\nType=Application\nName=A\\sB\\tC\\\\D\\nE\\qF\nExec=sh -c \"echo \\\\\"hi\\\\\"\"\n",
         entry("A B\tC\\D\nE\\qF", [](auto& e) { e.exec = "sh -c \"echo \\\"hi\\\"\""; })},
        {"flags and extra keys",
         "[Desktop Entry]\nType=Application\nName=Tool\nNoDisplay=true\nTryExec=/opt/tool/bin/tool\n"
         "StartupWMClass=ToolWin\nX-Flatpak=org.example.Tool\nPath=/opt/tool\n",
         entry("Tool", [](auto& e) {
             e.noDisplay = true;
             e.tryExec = "/opt/tool/bin/tool";
             e.startupWMClass = "ToolWin";
             e.flatpakId = "org.example.Tool";
             e.path = "/opt/tool";
         })},
        {"the first of a repeated key wins", "[Desktop Entry]\nType=Application\nName=First\nName=Second\n",
         entry("First")},
        {"action groups do not override", "[Desktop Entry]\nType=Application\nName=Main\nExec=main\n"
                                          "[Desktop Action new]\nName=New Window\nExec=main --new\n",
         entry("Main", [](auto& e) { e.exec = "main"; })},
        {"a second main group is ignored", "[Desktop Entry]\nType=Application\nName=One\n[Desktop Entry]\nName=Two\n",
         entry("One")},
        {"keys before the group are ignored", "Name=Stray\n[Desktop Entry]\nType=Application\nName=Real\n",
         entry("Real")},
        {"CRLF line ends", "[Desktop Entry]\r\nType=Application\r\nName=Windows\r\nIcon=win\r\n",
         entry("Windows", [](auto& e) { e.icon = "win"; })},
        {"empty values are absent", "[Desktop Entry]\nType=Application\nName=Bare\nIcon=\nExec=\n", entry("Bare")},
        {"text that is not UTF-8", "[Desktop Entry]\nType=Application\nName=Caf\xe9 \xff\nIcon=ic\xc3\n",
         entry("Caf\uFFFD \uFFFD", [](auto& e) { e.icon = "ic\uFFFD"; })},
        {"Hidden without a name still deletes", "[Desktop Entry]\nType=Application\nHidden=true\n",
         entry("", [](auto& e) { e.hidden = true; })},
        {"boolean 1", "[Desktop Entry]\nType=Application\nName=N\nNoDisplay=1\nHidden=false\n",
         entry("N", [](auto& e) { e.noDisplay = true; })},
        {"a link is no application", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n",
         std::nullopt},
        {"no type", "[Desktop Entry]\nName=Untyped\n", std::nullopt},
        {"no name", "[Desktop Entry]\nType=Application\nExec=nameless\n", std::nullopt},
        {"no main group", "[Other]\nType=Application\nName=Elsewhere\n", std::nullopt},
        {"empty file", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // The C locale yields no suffixes, so only the plain keys count.
        auto parsed = DesktopEntry::parse(c.text, DesktopLocale("C"));
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.what;
        // A row that was expected to be rejected has no fields to compare.
        if (!parsed) continue;
        EXPECT_EQ(parsed->name, c.expected->name) << c.what;
        EXPECT_EQ(parsed->icon, c.expected->icon) << c.what;
        EXPECT_EQ(parsed->exec, c.expected->exec) << c.what;
        EXPECT_EQ(parsed->tryExec, c.expected->tryExec) << c.what;
        EXPECT_EQ(parsed->startupWMClass, c.expected->startupWMClass) << c.what;
        EXPECT_EQ(parsed->flatpakId, c.expected->flatpakId) << c.what;
        EXPECT_EQ(parsed->path, c.expected->path) << c.what;
        EXPECT_EQ(parsed->noDisplay, c.expected->noDisplay) << c.what;
        EXPECT_EQ(parsed->hidden, c.expected->hidden) << c.what;
    }
}

}  // namespace
}  // namespace tembrel

/*
 * Checks how the desktop-entry search folders and the message locale are derived from environment
 * variables. Each table case runs inside a ScopedEnvironment, which sets or unsets the variables
 * the case relies on and restores them afterwards. The case then calls the static entry point that
 * reads those variables and compares the result with the expected list, streaming the case text
 * into any failure message. All cases share the process environment, so they run one after another
 * and each leaves it as it found it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace/linux/DesktopEntryCatalog.h"
#include "platform/workspace/linux/DesktopLocale.h"

namespace tembrel {
namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    // Records the prior value of each name before overwriting it; a variable absent beforehand is
    // saved as nullopt, so the destructor unsets it instead of setting it to an empty string.
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = ::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment() {
        // Restores from saved_; map keys are unique, so each variable is put back exactly once.
        for (const auto& [name, value] : saved_) set(name, value);
    }
    // Copying is deleted so that only one object restores the saved values; a copy would write
    // them back a second time when it died.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // nullopt means unset, which lets a case tell an empty value ("") from an absent one; setenv's
    // last argument 1 overwrites an existing value.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    // Values found at construction, keyed by variable name; nullopt marks a variable that was not
    // set.
    std::map<std::string, std::optional<std::string>> saved_;
};

using Paths = std::vector<std::filesystem::path>;

// The cases trace these rules. An unset XDG_DATA_HOME falls back to HOME/.local/share, and an
// unset or empty XDG_DATA_DIRS falls back to /usr/local/share then /usr/share. Each folder gains
// /applications, relative and empty list items are dropped and a trailing slash is folded away.
// The user and system Flatpak export folders are appended unless already listed.
TEST(DesktopEntryCatalog, SearchesTheXdgAndFlatpakApplicationFoldersInOrder) {
    struct Case {
        const char* what;
        std::optional<std::string> dataHome, dataDirs;
        Paths expected;
    };
    const Case cases[] = {
        {"defaults",
         std::nullopt,
         std::nullopt,
         {"/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications",
          "/home/u/.local/share/flatpak/exports/share/applications", "/var/lib/flatpak/exports/share/applications"}},
        {"set folders, relative ones ignored",
         "/data/home",
         "/opt/share:relative/share::/usr/share/",
         {"/data/home/applications", "/opt/share/applications", "/usr/share/applications",
          "/home/u/.local/share/flatpak/exports/share/applications", "/var/lib/flatpak/exports/share/applications"}},
        {"Flatpak exports already listed keep their place",
         "relative",
         "/var/lib/flatpak/exports/share:/usr/share",
         {"/home/u/.local/share/applications", "/var/lib/flatpak/exports/share/applications",
          "/usr/share/applications", "/home/u/.local/share/flatpak/exports/share/applications"}},
        {"empty XDG_DATA_DIRS means the default",
         std::nullopt,
         "",
         {"/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications",
          "/home/u/.local/share/flatpak/exports/share/applications", "/var/lib/flatpak/exports/share/applications"}},
    };
    for (const Case& c : cases) {
        // HOME is pinned to /home/u so the fallbacks are predictable. In the third case the
        // relative XDG_DATA_HOME is rejected for /home/u/.local/share, and the listed system
        // export keeps second place rather than being appended again.
        ScopedEnvironment env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", c.dataHome}, {"XDG_DATA_DIRS", c.dataDirs}});
        EXPECT_EQ(DesktopEntryCatalog::defaultDirectories(), c.expected) << c.what;
    }
}

TEST(DesktopLocale, ComesFromTheMessageLocaleVariables) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        std::vector<std::string> expected;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset. The
    // encoding suffix is dropped, and candidates run from language_territory to bare language, so
    // fr_FR.UTF-8 gives fr_FR then fr. The C locale, like no locale at all, gives no candidates.
    const Case cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", {"fr_FR", "fr"}},
        {std::nullopt, "de_DE.UTF-8", "it_IT.UTF-8", {"de_DE", "de"}},
        {"", "", "it_IT.UTF-8", {"it_IT", "it"}},
        {std::nullopt, std::nullopt, std::nullopt, {}},
        {std::nullopt, std::nullopt, "C.UTF-8", {}},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env({{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}});
        // Only LC_ALL and LC_MESSAGES are printed on failure, with '-' for an unset one.
        EXPECT_EQ(DesktopLocale::fromEnvironment().candidates(), c.expected) << c.all.value_or("-") << " "
                                                                          << c.messages.value_or("-");
    }
}

}  // namespace
}  // namespace tembrel

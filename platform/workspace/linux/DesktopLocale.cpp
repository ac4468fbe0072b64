/*
 * Parses a POSIX locale string into the Name[...] keys a desktop entry may carry, best first, and
 * picks that string from the environment. Parsing peels off the modifier, then the codeset, then
 * splits language from country, and builds every combination that has the language.
 */
#include "platform/workspace/linux/DesktopLocale.h"

#include <cstdlib>

namespace tembrel {

DesktopLocale::DesktopLocale(std::string_view locale) {
    std::string_view modifier;
    // The modifier is cut first because it follows the codeset: "de_AT.UTF-8@euro" becomes
    // "de_AT.UTF-8" with modifier "euro", and the dot step then drops "UTF-8".
    if (auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    std::string_view lang = locale;
    std::string_view country;
    if (auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        lang = locale.substr(0, underscore);
        country = locale.substr(underscore + 1);
    }
    // An empty, "C" or "POSIX" language leaves candidates_ empty, so no localized key applies.
    if (lang.empty() || lang == "C" || lang == "POSIX") return;

    const std::string base(lang);
    const std::string withCountry = country.empty() ? std::string() : base + "_" + std::string(country);
    const std::string suffix = modifier.empty() ? std::string() : "@" + std::string(modifier);
    if (!withCountry.empty() && !suffix.empty()) candidates_.push_back(withCountry + suffix);
    if (!withCountry.empty()) candidates_.push_back(withCountry);
    if (!suffix.empty()) candidates_.push_back(base + suffix);
    candidates_.push_back(base);
}

DesktopLocale DesktopLocale::fromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset, so LANG still applies when LC_ALL is
        // "".
        if (value && *value) return DesktopLocale(value);
    }
    return DesktopLocale();
}

}  // namespace tembrel

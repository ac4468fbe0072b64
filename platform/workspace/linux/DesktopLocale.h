#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tembrel {

// The message locale as desktop entries use it: which Name[...] keys apply,
// best first. "de_AT.UTF-8@euro" gives de_AT@euro, de_AT, de@euro, de.
class DesktopLocale {
public:
    DesktopLocale() = default;
    explicit DesktopLocale(std::string_view locale);

    // LC_ALL, else LC_MESSAGES, else LANG; "C" and "POSIX" localize nothing.
    static DesktopLocale fromEnvironment();

    const std::vector<std::string>& candidates() const { return candidates_; }

private:
    std::vector<std::string> candidates_;
};

}  // namespace tembrel

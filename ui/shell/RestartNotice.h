#pragma once

#include <optional>
#include <string>

#include "app/system/Relaunch.h"

namespace tembrel {

// What the user is told when "Restart Tembrel" cannot restart: the program
// keeps running, and without a word the click would seem to do nothing.
struct RestartNotice {
    std::string title;
    std::string message;
    std::string buttonTitle;

    bool operator==(const RestartNotice&) const = default;
};

// None while the restart is under way.
std::optional<RestartNotice> restartNotice(const RestartOutcome& outcome);

}  // namespace tembrel

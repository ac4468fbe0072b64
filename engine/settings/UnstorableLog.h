#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Strings.h"

namespace tembrel {

// Logs each setting that a store had to leave out of its document once per
// run, not at every save.
class UnstorableLog {
public:
    // `what` names the kind of entry, e.g. "settings of application".
    void report(const std::vector<std::string>& names, std::string_view what) {
        for (const auto& name : names) {
            if (!reported_.insert(name).second) continue;
            logLine("Tembrel: " + std::string(what) + " " + makeValidUtf8(name) +
                    " cannot be stored and is left out");
        }
    }

private:
    std::set<std::string> reported_;
};

}  // namespace tembrel

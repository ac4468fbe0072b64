#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tembrel {

// An ordered record of calls, shared by the stand-ins for parts of the shell
// that later views provide, so the order they were reached in can be read back.
class CallJournal {
public:
    void record(std::string entry) { entries_.push_back(std::move(entry)); }
    const std::vector<std::string>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<std::string> entries_;
};

}  // namespace tembrel

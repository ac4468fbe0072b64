#pragma once

#include <functional>
#include <string>

namespace tembrel {

// Names a file copy, e.g. the suffix of a preferences file moved aside.
// Injected so tests get fixed names.
using FileStamp = std::function<std::string()>;

// UTC date and time such as "20240131T235959Z". The wall clock is read only
// here, and only to name a file for the user; nothing is timed with it.
std::string wallClockFileStamp();

}  // namespace tembrel

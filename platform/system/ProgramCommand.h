#pragma once

#include <string>
#include <vector>

namespace tembrel {

// How this process was started, to start it again: its executable's absolute
// path (from /proc/self/exe; a rebuilt file's " (deleted)" dropped when the
// path exists again) followed by its arguments after argv[0]. Empty when
// /proc cannot be read.
std::vector<std::string> currentProgramCommand();

}  // namespace tembrel

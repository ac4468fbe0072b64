#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tembrel {

// The last path component.
std::string baseName(std::string_view path);

// Shells and script interpreters: a process or desktop entry that runs one of
// these is known by its script, never by the interpreter.
bool isInterpreter(std::string_view name);

// The name a command runs as: the program's file name, past a leading "env"
// and its assignments; for an interpreter, its script's file name (the first
// argument that is not an option; "-m module" gives the module), unless the
// code is given inline (-c, -e). Empty for an empty command.
std::string programName(const std::vector<std::string>& argv);

}  // namespace tembrel

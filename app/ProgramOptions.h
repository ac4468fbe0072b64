#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tembrel {

// The command line of the `tembrel` program.
struct ProgramOptions {
    bool demo = false;
    bool help = false;

    // Nullopt with error set for an argument it does not know.
    static std::optional<ProgramOptions> parse(const std::vector<std::string>& arguments, std::string& error);
    static const char* usage();
};

}  // namespace tembrel

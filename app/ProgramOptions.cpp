/*
 * Turns the command-line arguments into ProgramOptions and supplies the usage text. Parsing stops
 * at the first argument it does not know and reports that argument through the error string.
 */
#include "app/ProgramOptions.h"

namespace tembrel {

// Each argument must match a known option exactly and may come in any order. Repeats are accepted,
// so "--demo --demo" just sets demo, and an empty list leaves both flags false. A joined value
// such as "--demo=1" counts as unknown.
std::optional<ProgramOptions> ProgramOptions::parse(const std::vector<std::string>& arguments, std::string& error) {
    ProgramOptions options;
    for (const std::string& argument : arguments) {
        if (argument == "--demo") {
            options.demo = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            // The error string is written only on this path.
            error = "unknown option: " + argument;
            return std::nullopt;
        }
    }
    return options;
}

const char* ProgramOptions::usage() {
    return "Usage: tembrel [--demo] [--help]\n"
           "\n"
           "A per-application volume mixer: taps the applications playing through\n"
           "PipeWire and plays each one back with its own volume, mute and tone.\n"
           "\n"
           "  --demo   play the built-in demo applications on simulated audio hardware\n"
           "           (also what runs when no PipeWire daemon answers)\n"
           "  --help   show this text and exit\n"
           "\n"
           "Starting it while it runs brings the running one forward.\n"
           "Preferences are kept in $XDG_CONFIG_HOME/tembrel/.\n";
}

}  // namespace tembrel

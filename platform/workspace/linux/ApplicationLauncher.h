#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tembrel {

// Starts a program from an argument vector (looked up in PATH), directly and
// never through a shell, in the given folder (else this process's), detached:
// in a session of its own, with default
// signal handling, no inherited descriptors beyond stdin (/dev/null), stdout
// and stderr. A watcher thread reaps it when it ends. False when it could not
// be started.
bool launchDetached(const std::vector<std::string>& argv,
                    const std::optional<std::string>& workingDirectory = std::nullopt);

}  // namespace tembrel

#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"

namespace tembrel::test {

// A process started by a test in its own process group; killed (the whole
// group) and reaped when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    // Runs argv with the extra environment entries; stdout goes to the file when one is given,
    // and stderr to its own file (appended) when one is given.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& output = {}, const std::filesystem::path& errors = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    // Signals the group and reaps the child; returns its wait status.
    int stop(int sig = 15);
    // Waits for the child to end by itself; returns its wait status.
    int wait();

private:
    pid_t pid_ = -1;
};

// How long a (re)started daemon may take to be ready, and a recorder to write its
// first frames: bounds for a loaded two-core machine running a sanitizer build
// beside, not for a quiet one; a daemon that misses it fails the test with a message.
inline constexpr std::chrono::seconds daemonReadyLimit{45};
inline constexpr std::chrono::seconds recorderLimit{30};
// How long the metadata monitor alone is trusted to show the chosen default sink
// before fresh reads look as well.
inline constexpr std::chrono::milliseconds monitorTrusted{500};

// Waits on inotify events in a folder until done() holds or the time is up.
bool waitInFolder(const std::filesystem::path& folder, const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A private PipeWire daemon for one test: pipewire with WirePlumber and
// pipewire-pulse under their own session bus, everything (runtime, state,
// configuration, home) in a temporary folder, so tests may run side by side.
// Two null sinks stand in for devices: "speakers" (the default) and
// "headphones" (Bluetooth). The constructor returns once the session manager
// has chosen the default sink and the pulse socket is up; start() (and so the
// constructor and restart()) throws when that takes longer than daemonReadyLimit.
// With TEMBREL_PIPEWIRE_LOGS naming a folder, what the daemon, the session manager
// and the pulse server print goes there, one file per start (at the levels
// TEMBREL_PIPEWIRE_DEBUG and TEMBREL_WIREPLUMBER_DEBUG give, else 2 and 3), and a
// start that fails leaves the graph and the metadata beside its file.
class PipeWireDaemon {
public:
    explicit PipeWireDaemon(int quantum = 1024);
    ~PipeWireDaemon();
    PipeWireDaemon(const PipeWireDaemon&) = delete;
    PipeWireDaemon& operator=(const PipeWireDaemon&) = delete;

    void start();
    void stop();
    // Stops every daemon process and starts them again on the same socket and state.
    void restart();

    const std::filesystem::path& folder() const { return dir_.path(); }
    // XDG_RUNTIME_DIR=…, XDG_STATE_HOME=…, XDG_CONFIG_HOME=…, HOME=…, PIPEWIRE_REMOTE unset.
    std::vector<std::string> environment() const;
    // Points this process's own libpipewire and pulse clients at the daemon.
    void exportEnvironment() const;
    // Runs a tool to its end with the daemon's environment and returns what it printed.
    std::string run(const std::vector<std::string>& argv) const;
    ChildProcess spawn(const std::vector<std::string>& argv, const std::filesystem::path& output = {}) const;
    // The session manager's process; 0 when it does not run.
    pid_t sessionManager() const;

private:
    void writeConfiguration(int quantum) const;
    void waitUntilReady();
    // The log file of this start, empty when logs are not kept.
    std::filesystem::path logFile(const std::string& suffix) const;
    void keepGraph() const;

    TemporaryDirectory dir_;
    ChildProcess session_;
    // Bound to the "default" metadata until the daemon stops (see waitUntilReady).
    ChildProcess monitor_;
    ChildProcess reader_;
    int starts_ = 0;
};

}  // namespace tembrel::test

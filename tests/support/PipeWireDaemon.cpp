/*
 * Runs a private PipeWire daemon for one test and the child processes the tests start beside it.
 * ChildProcess spawns each program as the leader of a new process group, with the caller's
 * environment merged with extra entries; stopping one signals the whole group and waits until
 * every member has exited. waitInFolder blocks on inotify events until a condition holds, and
 * PipeWireDaemon uses it to learn when the daemon is ready. The constructor creates the folders,
 * writes the configuration and calls start, which launches the daemon under dbus-run-session and
 * then waits for the PipeWire socket, a chosen default sink and the pulse socket, all within one
 * deadline.
 */
#include "support/PipeWireDaemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tembrel::test {

namespace fs = std::filesystem;

namespace {

// Inherited entries are keyed by the text before '=', so an extra entry replaces an inherited one
// with the same key (HOME=/root becomes HOME=<folder>/home). Inherited entries without '=' are
// dropped. The std::map leaves the result sorted by key.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry;
    }
    for (const std::string& entry : extra) env[entry.substr(0, entry.find('='))] = entry;
    // These are erased after the merge, so no caller can pass them on, not even through extra.
    env.erase("PIPEWIRE_REMOTE");
    env.erase("PULSE_SERVER");
    env.erase("DBUS_SESSION_BUS_ADDRESS");
    std::vector<std::string> result;
    for (auto& [key, entry] : env) result.push_back(entry);
    return result;
}

// A file that cannot be opened, or one that vanished from /proc, yields an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A missing path gives false rather than an error.
bool isSocket(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Processes of a process group, from /proc.
std::vector<pid_t> groupMembers(pid_t group) {
    // If /proc cannot be listed, the error code ends the loop and the list is empty.
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile(entry.path() / "stat");
        // The command name in parentheses may itself contain spaces or ')', so the last ')' is
        // searched for. For "1234 (sh) S 1 1234 …" the rest gives state S, parent 1 and group
        // 1234.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // The +2 skips the ") " before the state field.
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (pgrp == group && state != 'Z') pids.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return pids;
}

// Waits until each process has exited (a zombie counts as exited: not every PID 1 reaps).
void waitForExit(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) {
        // A pidfd becomes readable when its process exits. This also works for members that are
        // not our children, which waitpid cannot wait on. Each member is given up to 5 s.
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) continue;  // already gone
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 5000);
        ::close(fd);
    }
}

}  // namespace

// --- ChildProcess ---

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const fs::path& output, const fs::path& errors) {
    // The char pointers point into env and args, so both vectors must outlive the posix_spawnp
    // call below.
    std::vector<std::string> env = mergedEnvironment(environment);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin is always /dev/null. stdout is truncated on each start, while stderr is appended, so
    // repeated runs keep earlier errors.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of 0 makes the child the leader of a new group whose id equals its pid. stop
    // relies on that for kill(-pid_) and groupMembers(pid_).
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // posix_spawnp searches PATH and returns an error number instead of setting errno. On failure
    // pid_ stays -1, so the destructor does nothing.
    const int rc = ::posix_spawnp(&pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) throw std::runtime_error("could not start " + argv[0] + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) stop(SIGKILL);
}

// The moved-from object gets -1, so only one object ever stops the group.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // start() assigns a fresh session_ here. After stop() the old pid_ is already -1, so
        // nothing is killed twice.
        if (pid_ > 0) stop(SIGKILL);
        pid_ = other.pid_;
        other.pid_ = -1;
    }
    return *this;
}

void ChildProcess::signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

int ChildProcess::stop(int sig) {
    if (pid_ <= 0) return 0;
    // Members are listed before the signal, while they still appear in /proc. The leader is reaped
    // with waitpid, and the rest are watched through pidfds.
    const std::vector<pid_t> members = groupMembers(pid_);
    ::kill(-pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waitForExit(members);
    pid_ = -1;
    return status;
}

// Only the direct child is awaited, and nothing is signalled: other members of its group may keep
// running.
int ChildProcess::wait() {
    if (pid_ <= 0) return 0;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

// --- waiting ---

bool waitInFolder(const fs::path& folder, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Non-blocking, so the drain loop below stops once the queue is empty.
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) {
        // Out of inotify instances (they are counted per user, and busy machines run
        // many tests at once): look every 10 ms instead.
        for (;;) {
            // done() is checked before the deadline, so a zero timeout still reports a condition
            // that already holds.
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            ::poll(nullptr, 0, 10);
        }
    }
    ::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB);
    bool result = false;
    for (;;) {
        // The watch exists before this first check, so a change made after the check always
        // produces an event. Events only wake the loop; done() alone decides.
        if (done()) {
            result = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char buffer[4096];
            // All queued events are drained so that the next poll blocks until new ones arrive.
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        }
    }
    ::close(fd);
    return result;
}

// --- PipeWireDaemon ---

PipeWireDaemon::PipeWireDaemon(int quantum) {
    for (const char* sub : {"run", "state", "config/pipewire/pipewire.conf.d", "config/wireplumber/main.lua.d",
                            "config/wireplumber/bluetooth.lua.d", "home"})
        fs::create_directories(folder() / sub);
    // XDG runtime directories are expected to be accessible to their owner only.
    fs::permissions(folder() / "run", fs::perms::owner_all);
    // The configuration must exist before the daemon starts, because it is read at launch.
    writeConfiguration(quantum);
    start();
}

PipeWireDaemon::~PipeWireDaemon() { stop(); }

void PipeWireDaemon::writeConfiguration(int quantum) const {
    // Equal quantum, min-quantum and max-quantum fix the period: 1024 frames at 48000 Hz is about
    // 21.3 ms. Speakers have the higher session priority (1100 against 1000), so they become the
    // default. context.exec starts wireplumber and pipewire-pulse as descendants of the daemon,
    // inside session_'s process group.
    std::ofstream conf(folder() / "config/pipewire/pipewire.conf.d/50-tembrel-test.conf");
    conf << "context.properties = {\n"
            "    default.clock.rate = 48000\n"
            "    default.clock.quantum = " << quantum << "\n"
            "    default.clock.min-quantum = " << quantum << "\n"
            "    default.clock.max-quantum = " << quantum << "\n"
            "    support.dbus = false\n"
            "}\n"
            "context.objects = [\n"
            "    { factory = adapter args = { factory.name = support.null-audio-sink node.name = \"speakers\"\n"
            "        node.description = \"Speakers\" media.class = Audio/Sink audio.position = [ FL FR ]\n"
            "        priority.session = 1100 priority.driver = 1100 object.linger = true\n"
            "        monitor.channel-volumes = true } }\n"
            "    { factory = adapter args = { factory.name = support.null-audio-sink node.name = \"headphones\"\n"
            "        node.description = \"Headphones\" media.class = Audio/Sink audio.position = [ FL FR ]\n"
            "        priority.session = 1000 priority.driver = 1000 object.linger = true\n"
            "        device.api = bluez5 device.bus = bluetooth monitor.channel-volumes = true } }\n"
            "]\n"
            "context.exec = [\n"
            "    { path = \"wireplumber\" args = \"\" }\n"
            "    { path = \"pipewire-pulse\" args = \"\" }\n"
            "]\n";
    // No sound cards, cameras or Bluetooth: only the null sinks above.
    std::ofstream(folder() / "config/wireplumber/main.lua.d/60-tembrel-test.lua")
        << "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n";
    std::ofstream(folder() / "config/wireplumber/bluetooth.lua.d/60-tembrel-test.lua")
        << "bluez_monitor.enabled = false\n";
}

std::vector<std::string> PipeWireDaemon::environment() const {
    return {"XDG_RUNTIME_DIR=" + (folder() / "run").string(), "XDG_STATE_HOME=" + (folder() / "state").string(),
            "XDG_CONFIG_HOME=" + (folder() / "config").string(), "HOME=" + (folder() / "home").string()};
}

// Only XDG_RUNTIME_DIR is set here; the remote variables are removed so that this process's
// clients look for sockets under it.
void PipeWireDaemon::exportEnvironment() const {
    ::setenv("XDG_RUNTIME_DIR", (folder() / "run").c_str(), 1);
    ::unsetenv("PIPEWIRE_REMOTE");
    ::unsetenv("PULSE_SERVER");
}

fs::path PipeWireDaemon::logFile(const std::string& suffix) const {
    const char* logs = std::getenv("TEMBREL_PIPEWIRE_LOGS");
    // An unset or empty variable means no logs are kept.
    if (!logs || !*logs) return {};
    fs::create_directories(logs);
    // For example, pid 4321 on its second start with ".log" gives daemon-4321-2.log.
    return fs::path(logs) / ("daemon-" + std::to_string(::getpid()) + "-" + std::to_string(starts_) + suffix);
}

void PipeWireDaemon::start() {
    // Incremented first, so the first start is numbered 1, and the files keepGraph writes carry
    // the number of the start that failed.
    ++starts_;
    std::vector<std::string> env = environment();
    const fs::path log = logFile(".log");
    if (!log.empty()) {
        const auto level = [](const char* name, const char* otherwise) {
            const char* value = std::getenv(name);
            return std::string(value && *value ? value : otherwise);
        };
        env.push_back("PIPEWIRE_DEBUG=" + level("TEMBREL_PIPEWIRE_DEBUG", "2"));
        env.push_back("WIREPLUMBER_DEBUG=" + level("TEMBREL_WIREPLUMBER_DEBUG", "3"));
    }
    // The daemon's stderr goes to the log (empty means /dev/null). The debug levels are only set
    // when a log is kept.
    session_ = ChildProcess({"dbus-run-session", "--", "pipewire"}, env, {}, log);
    try {
        waitUntilReady();
    } catch (...) {
        // The graph is dumped before rethrowing, while session_ still runs and can answer pw-dump.
        keepGraph();
        throw;
    }
}

void PipeWireDaemon::keepGraph() const {
    const fs::path dump = logFile("-failed-pw-dump.json");
    if (dump.empty()) return;
    std::error_code ec;
    // Copy errors are ignored; a missing monitor file just leaves no copy.
    fs::copy_file(folder() / "metadata.txt", logFile("-failed-monitor.txt"), fs::copy_options::overwrite_existing, ec);
    ChildProcess({"timeout", "10", "pw-dump"}, environment(), dump).wait();
    // awk keeps the ps rows whose group id column ($3) is the session's pid. timeout bounds each
    // tool to 10 s.
    ChildProcess({"sh", "-c",
                  "timeout 10 pw-metadata; ps -eo pid,ppid,pgid,stat,etime,args | awk '$3 == " +
                      std::to_string(session_.pid()) + "'"},
                 environment(), logFile("-failed-state.txt"))
        .wait();
}

void PipeWireDaemon::stop() {
    // The daemon first: the metadata readers are then no longer bound to anything.
    session_.stop(SIGTERM);
    monitor_.stop(SIGTERM);
    reader_.stop(SIGTERM);
}

void PipeWireDaemon::restart() {
    // The folder is unchanged, so the restarted daemon uses the same socket path, state and
    // configuration.
    stop();
    start();
}

void PipeWireDaemon::waitUntilReady() {
    // One bound for the whole start: the steps share what a slow machine needs.
    const auto deadline = std::chrono::steady_clock::now() + daemonReadyLimit;
    // Clamped at zero, so late steps still check their condition once instead of passing a
    // negative timeout.
    const auto left = [&] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    const auto late = [&](const std::string& what) {
        return std::runtime_error("PipeWireDaemon: " + what + " within " +
                                  std::to_string(daemonReadyLimit.count()) + " s of the start");
    };
    const fs::path run = folder() / "run";
    // The socket appears in run, which is why that folder is watched.
    if (!waitInFolder(run, [&] { return isSocket(run / "pipewire-0"); }, left())) throw late("no socket");
    // Ready when the session manager has chosen the default sink; one long-lived
    // monitor writing to a file shows it at once (a pipe would hold its output back).
    // It tries again when it comes before the daemon takes connections.
    const fs::path metadata = folder() / "metadata.txt";
    // The monitor retries every 50 ms until pw-metadata -m connects. It writes into folder(),
    // which is why folder() is watched for it.
    monitor_ = ChildProcess({"sh", "-c", "until pw-metadata -m; do sleep 0.05; done"}, environment(), metadata);
    const auto chosen = [&] { return readFile(metadata).find("default.audio.sink") != std::string::npos; };
    // With the 45 s bound, the monitor alone gets at most 0.5 s before the fresh read joins in.
    bool ready = waitInFolder(folder(), chosen, std::min(left(), monitorTrusted));
    if (!ready) {
        // The daemon stops passing metadata changes on to the clients bound before when
        // a client goes while its own binding of that metadata is unanswered (seen with
        // the session manager busy at its start and players reconnecting): the monitor
        // then hears nothing more although the default sink was chosen. A fresh read sees
        // the current entries. Each read runs to its end: a reader killed mid-bind would
        // deafen the others, the program under test among them.
        const fs::path read = folder() / "metadata-read.txt";
        // $0 is the read path. The result goes to a .part file and is only renamed after grep
        // finds the entry, so the final file existing means a complete, successful read.
        reader_ = ChildProcess({"sh", "-c",
                                "until pw-metadata 0 default.audio.sink > \"$0.part\" 2>/dev/null &&"
                                " grep -q default.audio.sink \"$0.part\"; do sleep 0.25; done; mv \"$0.part\" \"$0\"",
                                read.string()},
                               environment());
        ready = waitInFolder(folder(), [&] { return chosen() || fs::exists(read); }, left());
        if (ready && !chosen())
            std::fprintf(stderr,
                         "PipeWireDaemon: the metadata monitor missed the default sink (the daemon did not pass "
                         "the change on); a fresh read found it %.2f s after the start, later than it was chosen\n",
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - (deadline - daemonReadyLimit))
                             .count());
    }
    if (!ready) throw late("no default sink");
    // inotify cannot watch a folder that does not exist yet, so run is watched for pulse first,
    // then pulse for its socket.
    if (!waitInFolder(run, [&] { return fs::exists(run / "pulse"); }, left()) ||
        !waitInFolder(run / "pulse", [&] { return isSocket(run / "pulse/native"); }, left()))
        throw late("no pulse socket");
}

// Every call truncates and then reads the same file. The tool's stderr is discarded.
std::string PipeWireDaemon::run(const std::vector<std::string>& argv) const {
    const fs::path output = folder() / "tool-output.txt";
    ChildProcess tool(argv, environment(), output);
    tool.wait();
    return readFile(output);
}

pid_t PipeWireDaemon::sessionManager() const {
    for (pid_t pid : groupMembers(session_.pid())) {
        // comm ends in a newline, which is cut off before comparing. Only processes in the
        // session's group are considered.
        std::string name = readFile(fs::path("/proc") / std::to_string(pid) / "comm");
        if (name.substr(0, name.find('\n')) == "wireplumber") return pid;
    }
    return 0;
}

// The child's stdout goes to output, or to /dev/null when output is empty. The caller owns the
// process, and its group is killed when the object goes.
ChildProcess PipeWireDaemon::spawn(const std::vector<std::string>& argv, const fs::path& output) const {
    return ChildProcess(argv, environment(), output);
}

}  // namespace tembrel::test

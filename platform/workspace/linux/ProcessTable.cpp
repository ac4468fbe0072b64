/*
 * Builds the list of running processes from a /proc tree, one ProcessRecord each, in ascending pid
 * order. refresh() collects the numeric directory entries, then parses each process's stat file
 * and reads its exe link. A pid whose start time, exe link and kernel name all match the previous
 * refresh keeps its old record and serial, with only parent and session taken anew. Any other pid
 * is read in full: cmdline, Flatpak info or cgroup. byPid_ indexes the rebuilt vector, so pointers
 * from process() hold only until the next refresh().
 */
#include "platform/workspace/linux/ProcessTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/core/ProcessFiles.h"
#include "platform/core/Strings.h"
#include "platform/core/WholeNumber.h"
#include "platform/workspace/linux/ProgramName.h"

namespace fs = std::filesystem;

namespace tembrel {

namespace {

constexpr std::uint64_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
// Longer command lines are read only up to this many bytes, so later arguments are lost; the names
// come from the first ones.
constexpr std::size_t kMaxCommandLine = 8192;            // enough for a program and its script

// Small reads into a caller's buffer; the steady refresh allocates nothing for them.
std::string_view readInto(const std::string& path, char* buffer, std::size_t size) {
    // One read call, repeated only when interrupted by a signal; a file longer than size comes
    // back cut to size bytes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    // Failure to open or read, and an empty file, all give an empty view, which parseStat rejects
    // because it holds no '('.
    return n > 0 ? std::string_view(buffer, static_cast<std::size_t>(n)) : std::string_view();
}

std::string_view readLinkInto(const std::string& path, char* buffer, std::size_t size) {
    // readlink writes no terminator, so the length it returns bounds the view; an unreadable or
    // vanished link gives an empty view.
    const ssize_t n = ::readlink(path.c_str(), buffer, size);
    return n > 0 ? std::string_view(buffer, static_cast<std::size_t>(n)) : std::string_view();
}

// comm is a view into the caller's stat buffer, so it is valid only until that buffer is filled
// for the next pid.
struct Stat {
    std::string_view comm;
    char state = 0;
    std::int64_t threads = 0;
    std::int32_t parentPid = 0;
    std::int32_t sessionId = 0;
    std::uint64_t flags = 0;
    std::uint64_t startTime = 0;
};

// On failure out keeps its previous value; the caller returns nullopt in that case, so the partly
// filled Stat is dropped.
template <typename T>
bool parseNumber(std::string_view text, T& out) {
    const std::optional<T> number = wholeNumber<T>(text);
    if (number) out = *number;
    return number.has_value();
}

// "pid (comm) state ppid pgrp session tty tpgid flags ... starttime(22nd)"; the
// name may hold blanks and parentheses, so the fields start after the last ')'.
std::optional<Stat> parseStat(std::string_view text) {
    const std::size_t open = text.find('(');
    // Searching for the last ')' keeps a name with parentheses whole: in "7 (a) b) S 1 …" comm is
    // "a) b" and the fields start at "S".
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    Stat stat;
    stat.comm = text.substr(open + 1, close - open - 1);
    // fields[0] is the state (field 3 of the file); only the first 20 are needed.
    std::string_view fields[20];
    // fields[k] is field k+3 of the file: [1] parent pid (4), [3] session (6), [6] flags (9), [17]
    // thread count (20), [19] start time (22).
    std::size_t count = 0;
    std::string_view rest = text.substr(close + 1);
    while (!rest.empty() && count < 20) {
        // Fields are split on blanks and the trailing newline; this is safe here because the only
        // field that may hold blanks, the name, has already been cut off.
        const std::size_t start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = rest.find_first_of(" \n");
        fields[count++] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    // Fewer than 20 fields, as in a truncated read, rejects the whole line instead of leaving
    // defaults in place.
    if (count < 20) return std::nullopt;
    if (fields[0].empty() || !parseNumber(fields[1], stat.parentPid) || !parseNumber(fields[3], stat.sessionId) ||
        !parseNumber(fields[6], stat.flags) || !parseNumber(fields[17], stat.threads) ||
        !parseNumber(fields[19], stat.startTime))
        return std::nullopt;
    // Only the state's first character is kept; isDead compares it with 'Z' and 'X'.
    stat.state = fields[0].front();
    return stat;
}

// Exited and not yet reaped: nothing of it runs any more. A main thread that
// ended while others go on shows the same state, but not as the only thread.
bool isDead(const Stat& stat) { return (stat.state == 'Z' || stat.state == 'X') && stat.threads <= 1; }

// Arguments are NUL-separated. "a\0b\0" gives {"a","b"} with no empty last argument, because start
// passes the end. "a\0\0b" keeps an empty middle argument, and empty data gives no arguments.
std::vector<std::string> splitCommandLine(const std::string& data) {
    std::vector<std::string> argv;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\0', start);
        if (end == std::string::npos) end = data.size();
        argv.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return argv;
}

// The application of a Flatpak scope, "app-flatpak-<id>-<number>.scope".
std::optional<std::string> flatpakScopeName(std::string_view cgroups) {
    // Example: "0::/user.slice/app-flatpak-org.example.Editor-4711.scope\n" is cut at the next '/'
    // or newline. ".scope" is removed, then everything from the last '-' on, which gives
    // "org.example.Editor"; a scope with no dash, or one starting with a dash, gives no id.
    constexpr std::string_view prefix = "app-flatpak-";
    const std::size_t at = cgroups.find(prefix);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view scope = cgroups.substr(at + prefix.size());
    scope = scope.substr(0, scope.find_first_of("/\n"));
    if (!scope.ends_with(".scope")) return std::nullopt;
    scope.remove_suffix(std::string_view(".scope").size());
    const std::size_t dash = scope.rfind('-');
    if (dash == std::string_view::npos || dash == 0) return std::nullopt;
    return std::string(scope.substr(0, dash));
}

std::string exeName(std::string_view exeLink) {
    // An executable replaced since it started (an upgrade) reads "<path> (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    // An empty link, as for a process whose exe cannot be read, yields an empty name, which
    // namesOf leaves out.
    if (exeLink.ends_with(deleted)) exeLink.remove_suffix(deleted.size());
    return exeLink.empty() ? std::string() : baseName(exeLink);
}

// Example: argv {"/usr/bin/python3","/opt/t/tool.py"}, exe "/usr/bin/python3.11", comm "python3".
// argv[0]'s base "python3" is an interpreter, so runsAs is "tool.py", and names become
// {"tool.py","python3.11","python3"}.
std::vector<std::string> namesOf(const Stat& stat, std::string_view exeLink, const std::vector<std::string>& argv) {
    const std::string exe = makeValidUtf8(exeName(exeLink));
    const std::string comm = makeValidUtf8(stat.comm);
    std::vector<std::string> argvText;
    for (const std::string& arg : argv) argvText.push_back(makeValidUtf8(arg));

    std::string runsAs;
    // An argv[0] holding a blank or tab is not taken as a path, so runsAs stays empty and only the
    // exe and kernel names remain.
    const bool blankFree = !argvText.empty() && argvText[0].find_first_of(" \t") == std::string::npos;
    if (blankFree) {
        const std::string argv0 = baseName(argvText[0]);
        if (isInterpreter(argv0) || isInterpreter(exe)) {
            runsAs = programName(argvText);
        } else if (!comm.empty() && argv0.starts_with(comm)) {
            // Started through a link to a shared executable: the kernel's name
            // agrees with argv[0], so that is the name it was started by.
            runsAs = argv0;
        }
    }
    std::vector<std::string> names;
    // Order gives priority (runsAs, exe, comm); empty names and repeats are dropped, so a process
    // whose three names agree has one name.
    for (const std::string* name : std::initializer_list<const std::string*>{&runsAs, &exe, &comm})
        if (!name->empty() && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
    return names;
}

// The parts of a process that are read only when it is new or runs a new program.
ProcessRecord readProcess(std::int32_t pid, const Stat& stat, std::string_view exeLink, const std::string& dir) {
    ProcessRecord record;
    record.pid = pid;
    record.parentPid = stat.parentPid;
    record.sessionId = stat.sessionId;
    const std::string cmdline = readFileUpTo(dir + "cmdline", kMaxCommandLine).value_or("");
    record.names = namesOf(stat, exeLink, splitCommandLine(cmdline));
    // The sandbox's info file wins over the cgroup; the cgroup, read up to 65536 bytes, is
    // consulted only when no info is found.
    if (auto info = readFlatpakInfo(dir)) {
        record.flatpakId = flatpakInfoName(*info);
    } else if (auto cgroups = readFileUpTo(dir + "cgroup", 65536)) {
        record.flatpakId = flatpakScopeName(*cgroups);
    }
    // The id is made valid UTF-8 here, as the names were in namesOf, so every text in a record is
    // valid UTF-8.
    if (record.flatpakId) record.flatpakId = makeValidUtf8(*record.flatpakId);
    return record;
}

}  // namespace

ProcessTable::ProcessTable(fs::path procRoot) : root_(std::move(procRoot)) {}

void ProcessTable::refresh() {
    std::vector<std::int32_t> pids;
    pids.reserve(processes_.size() + 64);
    std::error_code ec;
    // With an error_code, an unreadable root or a failing step ends the scan quietly with the pids
    // found so far; nothing throws.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        // Entries that processIdIn does not turn into a pid are skipped.
        if (const auto pid = processIdIn(it->path().filename().native())) pids.push_back(*pid);
    }
    // Sorting makes processes() ascend by pid, whatever order the directory listed.
    std::sort(pids.begin(), pids.end());

    // The old records and Known entries are moved aside so carried-over records can be moved out
    // of them without copying; both new containers are then filled from empty.
    std::vector<ProcessRecord> previous = std::move(processes_);
    std::unordered_map<std::int32_t, Known> previouslyKnown = std::move(known_);
    processes_.clear();
    processes_.reserve(pids.size());
    known_.clear();
    known_.reserve(pids.size());
    byPid_.clear();
    byPid_.reserve(pids.size());

    const std::string rootPrefix = root_.native() + "/";
    std::string dir, path;
    // Fixed stack buffers serve every pid; the views they back are copied into Known strings
    // before the next pid overwrites them.
    char statBuffer[2048];
    char linkBuffer[PATH_MAX];
    for (std::int32_t pid : pids) {
        dir.assign(rootPrefix).append(std::to_string(pid)).push_back('/');
        path.assign(dir).append("stat");
        auto stat = parseStat(readInto(path, statBuffer, sizeof statBuffer));
        // A vanished process fails to parse and is skipped like a kernel thread; it then appears
        // neither in processes_ nor in known_.
        if (!stat || (stat->flags & kKernelThreadFlag) != 0) continue;  // gone meanwhile, or a kernel thread
        // A zombie with one thread left is skipped, but a process whose main thread ended while
        // others run stays listed.
        if (isDead(*stat)) continue;
        path.assign(dir).append("exe");
        const std::string_view exeLink = readLinkInto(path, linkBuffer, sizeof linkBuffer);

        ProcessRecord record;
        auto old = previouslyKnown.find(pid);
        // The start time tells a reused pid from the old process. A changed exe link or kernel
        // name marks an exec. Any mismatch reads the process afresh and gives it a new serial.
        if (old != previouslyKnown.end() && old->second.startTime == stat->startTime &&
            old->second.exeLink == exeLink && old->second.comm == stat->comm) {
            // Each pid occurs once in pids, so each old index is moved from at most once.
            record = std::move(previous[old->second.index]);
            // Reparenting changes the parent, setsid the session; both are taken anew.
            record.parentPid = stat->parentPid;
            record.sessionId = stat->sessionId;
            // The Known entry moves to the new map with its index pointing at the record's new
            // place in processes_.
            Known& known = known_.emplace(pid, std::move(old->second)).first->second;
            known.index = processes_.size();
        } else {
            record = readProcess(pid, *stat, exeLink, dir);
            // A new process with no name and no Flatpak id is left out of known_ as well, so it is
            // read in full again on the next refresh.
            if (record.names.empty() && !record.flatpakId) continue;
            // Serials start at 1 and only grow, so no record read here has serial 0.
            record.serial = nextSerial_++;
            known_.emplace(pid, Known{stat->startTime, std::string(exeLink), std::string(stat->comm), processes_.size()});
        }
        byPid_.emplace(pid, processes_.size());
        processes_.push_back(std::move(record));
    }
}

// Null for a pid not in the last refresh; the pointer refers into processes_, which the next
// refresh() rebuilds.
const ProcessRecord* ProcessTable::process(std::int32_t pid) const {
    auto it = byPid_.find(pid);
    return it == byPid_.end() ? nullptr : &processes_[it->second];
}

}  // namespace tembrel

#include "platform/workspace/linux/ProcessTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>

#include "platform/core/Strings.h"
#include "platform/workspace/linux/ProgramName.h"

namespace fs = std::filesystem;

namespace tembrel {

namespace {

constexpr std::uint64_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
constexpr std::size_t kMaxCommandLine = 8192;            // enough for a program and its script

// Reads at most limit bytes; none when the file cannot be opened.
std::optional<std::string> readFile(const fs::path& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buffer[4096];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

std::string readLink(const fs::path& path) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

struct Stat {
    std::string comm;
    std::int32_t parentPid = 0;
    std::int32_t sessionId = 0;
    std::uint64_t flags = 0;
    std::uint64_t startTime = 0;
};

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "pid (comm) state ppid pgrp session tty tpgid flags ... starttime(22nd)"; the
// name may hold blanks and parentheses, so the fields start after the last ')'.
std::optional<Stat> parseStat(std::string_view text) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    Stat stat;
    stat.comm = std::string(text.substr(open + 1, close - open - 1));
    std::vector<std::string_view> fields;
    std::string_view rest = text.substr(close + 1);
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = rest.find_first_of(" \n");
        fields.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    // fields[0] is the state (field 3 of the file).
    if (fields.size() < 20) return std::nullopt;
    if (!parseNumber(fields[1], stat.parentPid) || !parseNumber(fields[3], stat.sessionId) ||
        !parseNumber(fields[6], stat.flags) || !parseNumber(fields[19], stat.startTime))
        return std::nullopt;
    return stat;
}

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

// The "name=" key of the [Application] group of a sandbox's .flatpak-info.
std::optional<std::string> flatpakInfoName(std::string_view text) {
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[')) {
            inGroup = line == "[Application]";
        } else if (inGroup && line.starts_with("name=") && line.size() > 5) {
            return std::string(line.substr(5));
        }
    }
    return std::nullopt;
}

// The application of a Flatpak scope, "app-flatpak-<id>-<number>.scope".
std::optional<std::string> flatpakScopeName(std::string_view cgroups) {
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

std::string exeName(std::string exeLink) {
    // An executable replaced since it started (an upgrade) reads "<path> (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    if (std::string_view(exeLink).ends_with(deleted)) exeLink.resize(exeLink.size() - deleted.size());
    return exeLink.empty() ? std::string() : baseName(exeLink);
}

std::vector<std::string> namesOf(const Stat& stat, const std::string& exeLink, const std::vector<std::string>& argv) {
    const std::string exe = makeValidUtf8(exeName(exeLink));
    const std::string comm = makeValidUtf8(stat.comm);
    std::vector<std::string> argvText;
    for (const std::string& arg : argv) argvText.push_back(makeValidUtf8(arg));

    std::string runsAs;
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
    for (const std::string* name : std::initializer_list<const std::string*>{&runsAs, &exe, &comm})
        if (!name->empty() && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
    return names;
}

}  // namespace

ProcessTable::ProcessTable(fs::path procRoot) : root_(std::move(procRoot)) {}

std::optional<ProcessRecord> ProcessTable::read(const fs::path& dir) {
    std::int32_t pid = 0;
    if (!parseNumber(dir.filename().string(), pid) || pid <= 0) return std::nullopt;
    auto statText = readFile(dir / "stat", 4096);
    if (!statText) return std::nullopt;
    auto stat = parseStat(*statText);
    if (!stat || (stat->flags & kKernelThreadFlag) != 0) return std::nullopt;
    const std::string exeLink = readLink(dir / "exe");
    const std::vector<std::string> argv = splitCommandLine(readFile(dir / "cmdline", kMaxCommandLine).value_or(""));

    ProcessRecord record;
    record.pid = pid;
    record.parentPid = stat->parentPid;
    record.sessionId = stat->sessionId;
    record.names = namesOf(*stat, exeLink, argv);
    if (auto info = readFile(dir / "root/.flatpak-info", 65536)) {
        record.flatpakId = flatpakInfoName(*info);
    } else if (auto cgroups = readFile(dir / "cgroup", 65536)) {
        record.flatpakId = flatpakScopeName(*cgroups);
    }
    if (record.flatpakId) record.flatpakId = makeValidUtf8(*record.flatpakId);
    if (record.names.empty() && !record.flatpakId) return std::nullopt;
    return record;
}

void ProcessTable::refresh() {
    std::vector<std::int32_t> pids;
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        std::int32_t pid = 0;
        const std::string name = it->path().filename().string();
        if (parseNumber(name, pid) && pid > 0) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());

    std::unordered_map<std::int32_t, Cached> cache;
    cache.reserve(pids.size());
    processes_.clear();
    byPid_.clear();
    for (std::int32_t pid : pids) {
        const fs::path dir = root_ / std::to_string(pid);
        auto statText = readFile(dir / "stat", 4096);
        if (!statText) continue;  // gone meanwhile
        auto stat = parseStat(*statText);
        if (!stat || (stat->flags & kKernelThreadFlag) != 0) continue;
        const std::string exeLink = readLink(dir / "exe");

        auto old = cache_.find(pid);
        if (old != cache_.end() && old->second.startTime == stat->startTime && old->second.exeLink == exeLink &&
            old->second.comm == stat->comm) {
            Cached& kept = cache.emplace(pid, std::move(old->second)).first->second;
            // Reparenting changes the parent, setsid the session; both are cheap to take anew.
            kept.record.parentPid = stat->parentPid;
            kept.record.sessionId = stat->sessionId;
        } else {
            auto record = read(dir);
            if (!record) continue;
            cache.emplace(pid, Cached{stat->startTime, exeLink, stat->comm, std::move(*record)});
        }
        byPid_.emplace(pid, processes_.size());
        processes_.push_back(cache.at(pid).record);
    }
    cache_ = std::move(cache);
}

const ProcessRecord* ProcessTable::process(std::int32_t pid) const {
    auto it = byPid_.find(pid);
    return it == byPid_.end() ? nullptr : &processes_[it->second];
}

}  // namespace tembrel

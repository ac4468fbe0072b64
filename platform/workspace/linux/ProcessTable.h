#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tembrel {

// One process as read from /proc; all text valid UTF-8.
struct ProcessRecord {
    std::int32_t pid = 0;
    std::int32_t parentPid = 0;
    std::int32_t sessionId = 0;
    // The names it goes by, best first (no duplicates): the name it runs as
    // (the script of an interpreter, the name it was started by through a
    // symbolic link), the executable's file name, the kernel's short name.
    std::vector<std::string> names;
    std::optional<std::string> flatpakId;  // the Flatpak application it belongs to
    // New with every fresh read of a process (a new process, or an exec);
    // unchanged while the record is carried over, so callers can cache by it.
    std::uint64_t serial = 0;
};

// The processes under a /proc root (a fake tree in tests), in ascending pid
// order, kernel threads left out. What a process runs as is read once per
// process and executable: a refresh reads /proc/<pid>/stat and the exe link
// of each process, and more only for new ones.
class ProcessTable {
public:
    explicit ProcessTable(std::filesystem::path procRoot = "/proc");

    void refresh();
    const std::vector<ProcessRecord>& processes() const { return processes_; }
    const ProcessRecord* process(std::int32_t pid) const;

private:
    // What tells that a pid still runs the program it was read with.
    struct Known {
        std::uint64_t startTime = 0;
        std::string exeLink;
        std::string comm;
        std::size_t index = 0;  // into processes_
    };

    std::filesystem::path root_;
    std::vector<ProcessRecord> processes_;
    std::unordered_map<std::int32_t, Known> known_;
    std::unordered_map<std::int32_t, std::size_t> byPid_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace tembrel

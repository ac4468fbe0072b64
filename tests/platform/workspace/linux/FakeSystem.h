/*
 * Builds a fake /proc tree and the three application folders a LinuxWorkspace scans inside a
 * TemporaryDirectory, so tests can describe processes and desktop entries as data. The constructor
 * creates every folder. addProcess writes a process's stat, cmdline and cgroup files, plus an
 * optional exe link and Flatpak info, in the formats the kernel uses. options() then points a
 * workspace at this tree.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace/linux/LinuxWorkspace.h"
#include "support/TemporaryDirectory.h"

namespace tembrel::test {

// A fake /proc tree and application folders in a temporary directory.
class FakeSystem {
public:
    // One process as a test describes it; the defaults give a user process whose parent is pid 1,
    // leading its own session, with a fixed start time.
    struct Process {
        std::int32_t pid = 0;
        std::int32_t parentPid = 1;
        std::int32_t sessionId = 0;  // 0: its own pid
        std::string comm;
        std::string exe;  // link target; empty: no link (unreadable)
        std::vector<std::string> argv;
        std::optional<std::string> flatpakInfo;  // contents of root/.flatpak-info
        // Written to cgroup as given; nullopt writes a default line for a plain user session
        // scope.
        std::optional<std::string> cgroup;
        // Selects which of two fixed flags words goes into stat; the kernel-thread word is the one
        // the workspace test expects to exclude at pid 2.
        bool kernelThread = false;
        // Written as stat field 22, the process start time.
        std::uint64_t startTime = 1000;
    };

    FakeSystem() {
        for (const auto& dir : {proc(), userApplications(), systemApplications(), flatpakApplications()})
            std::filesystem::create_directories(dir);
    }

    std::filesystem::path proc() const { return dir_.path() / "proc"; }
    std::filesystem::path userApplications() const { return dir_.path() / "home/.local/share/applications"; }
    std::filesystem::path systemApplications() const { return dir_.path() / "usr/share/applications"; }
    std::filesystem::path flatpakApplications() const {
        return dir_.path() / "var/lib/flatpak/exports/share/applications";
    }
    const std::filesystem::path& root() const { return dir_.path(); }

    void addProcess(const Process& p) {
        const auto dir = proc() / std::to_string(p.pid);
        // Removes any earlier folder for this pid first, so adding a pid again replaces the
        // process instead of mixing old and new files; one test uses this to model an exec under
        // the same pid.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // 0 stands for the process's own pid; the process group is always the pid itself.
        const std::int32_t session = p.sessionId ? p.sessionId : p.pid;
        const unsigned flags = p.kernelThread ? 0x00208040u : 0x00400100u;
        // Fields appear in stat order: pid, comm in parentheses, state S, parent, process group,
        // session, the flags word as field 9 and the start time as field 22. For pid 100, comm
        // player and session 0, the line begins "100 (player) S 1 100 100".
        write(dir / "stat", std::to_string(p.pid) + " (" + p.comm + ") S " + std::to_string(p.parentPid) + " " +
                                std::to_string(p.pid) + " " + std::to_string(session) + " 0 -1 " +
                                std::to_string(flags) + " 0 0 0 0 0 0 0 0 20 0 1 0 " + std::to_string(p.startTime) +
                                " 1000 100 18446744073709551615\n");
        // create_symlink does not need the target to exist, so paths like /usr/bin/player need not
        // exist on the test machine.
        if (!p.exe.empty()) std::filesystem::create_symlink(p.exe, dir / "exe");
        std::string cmdline;
        // Every argument ends in a NUL, including the last, as in the kernel's cmdline; an empty
        // argv writes an empty file.
        for (const std::string& arg : p.argv) cmdline += arg + '\0';
        write(dir / "cmdline", cmdline);
        if (p.flatpakInfo) {
            // The info file goes under the process's root folder, mirroring
            // /proc/<pid>/root/.flatpak-info.
            std::filesystem::create_directories(dir / "root");
            write(dir / "root/.flatpak-info", *p.flatpakInfo);
        }
        write(dir / "cgroup", p.cgroup.value_or("0::/user.slice/user-1000.slice/session-2.scope\n"));
    }
    void removeProcess(std::int32_t pid) { std::filesystem::remove_all(proc() / std::to_string(pid)); }

    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        // Parent folders are created first; binary mode keeps NUL bytes and non-UTF-8 text
        // exactly, and trunc replaces any earlier file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // The defaults are the C locale and an empty display; the X11 tests pass the Xvfb display name
    // instead. ownPid 999 marks which fake pid is this program, which the parent-chain test relies
    // on.
    LinuxWorkspace::Options options(std::string locale = "C", std::optional<std::string> display = "") const {
        LinuxWorkspace::Options o;
        o.procRoot = proc();
        // The folder order is user, system, Flatpak, which gives the user's entries precedence in
        // the workspace tests.
        o.applicationDirectories = {userApplications(), systemApplications(), flatpakApplications()};
        o.locale = DesktopLocale(locale);
        o.display = std::move(display);
        o.ownPid = 999;
        return o;
    }

private:
    TemporaryDirectory dir_;
};

}  // namespace tembrel::test

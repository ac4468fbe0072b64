/*
 * Builds a /proc-shaped tree in a temporary directory and checks that findSandboxedProcess matches
 * both the application named in a process's .flatpak-info and that process's pid inside the
 * sandbox.
 */
#include "platform/audio/pipewire/SandboxedProcess.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

// A /proc tree: each process with its NSpid line and, in a sandbox, the .flatpak-info at its root.
struct FakeProc {
    test::TemporaryDirectory dir;

    void add(int pid, const std::string& nspid, const std::optional<std::string>& app) {
        const auto folder = dir.path() / std::to_string(pid);
        std::filesystem::create_directories(folder / "root");
        // The NSpid line lists the pid as seen from each nested pid namespace, tab-separated; a
        // single entry means the process has no pid namespace of its own.
        std::ofstream(folder / "status") << "Name:\tplayer\nTgid:\t" << pid << "\nNSpid:\t" << nspid << "\nPPid:\t1\n";
        if (app) std::ofstream(folder / "root/.flatpak-info") << "[Application]\nname=" << *app << "\n\n[Instance]\n";
    }
};

TEST(SandboxedProcess, IsTheApplicationsProcessWithThatPidInsideItsSandbox) {
    FakeProc proc;
    proc.add(100, "100\t2", "org.example.A");
    proc.add(90, "90\t2", "org.example.B");
    proc.add(80, "80", "org.example.A");  // no pid namespace of its own
    proc.add(120, "120\t5", "org.example.A");
    proc.add(70, "70\t2", std::nullopt);
    struct Case {
        const char* app;
        std::optional<std::int32_t> inner;
        std::optional<std::int32_t> found;
    };
    // Traced: A with inner 2 is 100, not 70, because 70 has no .flatpak-info. Inner 80 finds
    // nothing, since 80's only NSpid entry is its host pid. Without an inner pid, A resolves to
    // 80.
    const Case cases[] = {
        {"org.example.A", 2, 100}, {"org.example.A", 5, 120},          {"org.example.B", 2, 90},
        {"org.example.A", 80, std::nullopt}, {"org.example.C", 2, std::nullopt}, {"org.example.A", std::nullopt, 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findSandboxedProcess(c.app, c.inner, proc.dir.path()), c.found)
            << c.app << " " << c.inner.value_or(0);
}

}  // namespace
}  // namespace tembrel

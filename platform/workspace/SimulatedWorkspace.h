/*
 * An in-memory Workspace. Tests fill it through addRunningApplication, install and setFrontmost,
 * then inspect what the code under test did through activated and opened. Lookups go through
 * indexes that each add or remove rebuilds.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/workspace/Workspace.h"

namespace tembrel {

// An in-memory workspace for tests and the demo: applications are added and
// removed by hand, and activations and launches are recorded.
class SimulatedWorkspace final : public Workspace {
public:
    // An installed application as tests describe it; location doubles as the key for displayName
    // and icon.
    struct InstalledApplication {
        std::string location;
        std::string displayName;
        std::optional<AppIcon> icon;
    };

    // The pid the program reports as its own; it defaults to 1 unless a test passes another.
    explicit SimulatedWorkspace(std::int32_t ownPid = 1) : ownPid_(ownPid) {}

    void addRunningApplication(RunningApplication app);
    void removeRunningApplication(std::int32_t pid);
    // The pid is not checked against the running list; if it is not running, frontmostApplication
    // returns nullopt.
    void setFrontmost(std::optional<std::int32_t> pid) { frontmost_ = pid; }
    void install(const std::string& bundleIdentifier, InstalledApplication app);

    const std::vector<RunningApplication>& activated() const { return activated_; }
    const std::vector<std::string>& opened() const { return opened_; }

    std::vector<RunningApplication> runningApplications() const override { return running_; }
    std::optional<RunningApplication> runningApplication(std::int32_t pid) const override;
    std::optional<RunningApplication> runningApplication(const std::string& bundleIdentifier) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<std::string> applicationLocation(const std::string& bundleIdentifier) const override;
    std::string displayName(const std::string& location) const override;
    std::optional<AppIcon> icon(const std::string& location) const override;
    bool activate(const RunningApplication& app) override;
    void openApplication(const std::string& location) override;
    std::int32_t ownProcessIdentifier() const override { return ownPid_; }

private:
    void reindex();

    std::int32_t ownPid_;
    std::vector<RunningApplication> running_;
    // Positions in running_, valid only until the next add or remove, which rebuild them.
    std::unordered_map<std::int32_t, std::size_t> byPid_;
    std::unordered_map<std::string, std::size_t> byBundle_;  // first in list order
    std::optional<std::int32_t> frontmost_;
    // Keyed by application id; an ordered map, so location scans run in id order.
    std::map<std::string, InstalledApplication> installed_;
    std::vector<RunningApplication> activated_;
    std::vector<std::string> opened_;
};

}  // namespace tembrel

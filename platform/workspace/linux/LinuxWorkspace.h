#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/workspace/Responsibility.h"
#include "platform/workspace/Workspace.h"
#include "platform/workspace/linux/DesktopEntryCatalog.h"
#include "platform/workspace/linux/DesktopLocale.h"
#include "platform/workspace/linux/EwmhWindows.h"
#include "platform/workspace/linux/ProcessTable.h"

namespace tembrel {

// The workspace of a Linux desktop: every process under /proc is a running
// application, known by its desktop entry when it has one.
//
// A process's entry: a Flatpak process (the sandbox's .flatpak-info, else its
// "app-flatpak-<id>-N.scope" cgroup) is its Flatpak application, with that id
// whether or not an entry was exported. Any other process is matched by the
// names it goes by (see ProcessTable) against the entries' Exec and TryExec
// programs, StartupWMClass and ids (see DesktopEntryCatalog). With an entry,
// the application id is the desktop file id, the name the entry's localized
// Name and the icon its Icon; without one, id and name are the name the
// process runs as, and it has no icon.
//
// The list is read again when a lookup finds it older than half a second, so
// the engine's 2 s refresh sees fresh processes, and all lookups within one
// refresh see the same list. Main thread only.
//
// The front application and activation go through EWMH on X11 (none without
// a reachable X server). Opening an application starts its entry's Exec
// command (see ExecCommandLine) as an argument vector, never through a shell,
// and only for an entry of the installed list.
class LinuxWorkspace final : public Workspace {
public:
    struct Options {
        std::filesystem::path procRoot = "/proc";
        std::vector<std::filesystem::path> applicationDirectories;
        DesktopLocale locale;
        std::optional<std::string> display;  // X11 display; none: $DISPLAY
        std::int32_t ownPid = 0;

        // The real system: /proc, the XDG and Flatpak application folders,
        // the message locale, $DISPLAY and this process.
        static Options fromEnvironment();
    };

    LinuxWorkspace(Options options, const Clock& clock);

    // Reads /proc (and changed application folders) now.
    void refresh();

    // The application responsible for a helper process: a process with an
    // entry (or Flatpak id) answers for itself; any other answers with its
    // nearest ancestor that has a shown entry (or a Flatpak id), without
    // leaving its session (so nothing started from a terminal is credited to
    // the terminal) and never past this program; 0 when there is none.
    // NoDisplay entries (desktop shells, panels, services) answer for no other
    // process, so what a desktop shell starts is not credited to it. The
    // function refers to this workspace and must not outlive it.
    std::int32_t responsibleProcess(std::int32_t pid) const;
    ResponsibilityFunction responsibilityFunction() const;

    std::vector<RunningApplication> runningApplications() const override;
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
    void refreshIfStale() const;
    void reload() const;
    void rebuild() const;

    const Clock& clock_;
    std::int32_t ownPid_;
    mutable ProcessTable processes_;
    mutable DesktopEntryCatalog catalog_;
    mutable EwmhWindows windows_;
    mutable std::optional<TimePoint> refreshedAt_;

    // What a process was found to be, kept while neither it nor the entries change.
    struct Described {
        std::uint64_t serial = 0;
        std::uint64_t catalogGeneration = 0;
        RunningApplication app;
        bool hasEntry = false;
        bool answersForHelpers = false;
    };
    Described describe(const ProcessRecord& record) const;

    mutable std::unordered_map<std::int32_t, Described> described_;
    mutable std::vector<RunningApplication> running_;
    // Beside running_: known by an entry or a Flatpak id; and whether it
    // answers for helpers under it.
    mutable std::vector<bool> hasEntry_;
    mutable std::vector<bool> answersForHelpers_;
    mutable std::unordered_map<std::int32_t, std::size_t> byPid_;
    mutable std::unordered_map<std::string, std::size_t> byBundle_;  // first in list order
};

}  // namespace tembrel

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/settings/AppAudioPrefsStore.h"
#include "engine/settings/AppSettings.h"
#include "engine/taps/AudioProcess.h"
#include "engine/taps/HelperNameResolver.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/settings/Preset.h"
#include "engine/taps/TappedProcess.h"
#include "platform/audio/AudioHardware.h"
#include "platform/core/Log.h"
#include "platform/core/Published.h"
#include "platform/core/RunLoop.h"
#include "platform/prefs/Preferences.h"
#include "platform/workspace/Responsibility.h"
#include "platform/workspace/Workspace.h"

namespace tembrel {

// Owns every process tap: finds the applications that play audio, taps each
// one through a private aggregate device, publishes the application list and
// the pinned drawer, applies the per-application controls and ducks the others
// during calls. Main thread only; only the taps' I/O blocks run elsewhere.
//
// The implementation is split by concern: ProcessTapManager.cpp (lifecycle),
// ProcessTapManagerTaps.cpp (one tap's chain), ProcessTapManagerList.cpp
// (discovery and the lists), ProcessTapManagerControls.cpp and
// ProcessTapManagerDucking.cpp and ProcessTapManagerRecovery.cpp (the taps
// through a loss of the audio server).
class ProcessTapManager : public std::enable_shared_from_this<ProcessTapManager> {
public:
    static constexpr const char* pinnedKey = "Tembrel.pinnedBundleIDs";
    static constexpr const char* orderKey = "Tembrel.appOrder";
    static constexpr double refreshInterval = 2.0;
    static constexpr double duckInterval = 0.2;
    static constexpr double aliveTimeout = 1.0;
    // After the audio server is back, its applications reconnect one by one: for this
    // long, those whose taps died are looked for at this pace, not at the refresh's.
    static constexpr double recoveryWindow = 5.0;
    static constexpr double recoveryInterval = 0.05;

    // Builds the manager with no taps and no timers and cleans the stored lists.
    static std::shared_ptr<ProcessTapManager> create(
        std::shared_ptr<MasterVolumeStore> masterVolumeStore, std::shared_ptr<OutputDeviceStore> outputDeviceStore,
        const AppSettings& settings, AudioHardware& hardware, Workspace& workspace, Preferences& defaults,
        RunLoop& loop = RunLoop::main(), ResponsibilityFunction responsibility = lookUpResponsibilityFunction());
    ~ProcessTapManager();
    ProcessTapManager(const ProcessTapManager&) = delete;
    ProcessTapManager& operator=(const ProcessTapManager&) = delete;

    // --- published state ---
    const Published<std::vector<AudioProcess>>& processes() const { return processes_; }
    const Published<std::vector<PinnedApp>>& pinnedInactive() const { return pinnedInactive_; }
    const std::map<std::int32_t, TappedProcess>& taps() const { return taps_; }
    const AppAudioPrefsStore& prefsStore() const { return prefsStore_; }
    // When call audio was last heard; none: never (the distant past).
    std::optional<TimePoint> lastCallActivity() const { return lastCallActivity_; }

    // --- lifecycle ---
    void start();   // first refresh, then the refresh and ducking timers; follows the audio server
    void stop();    // ends the timers and tears down every tap
    void rebuildAllTaps();
    // Whether every tap plays to the device it would be made on now: a rebuild would
    // change nothing but cost every application a moment of silence.
    bool tapsOnTheirDevices() const;

    // --- one tap's chain ---
    struct TapRequest {
        std::int32_t pid = 0;
        std::string name;
        std::optional<std::string> bundleID;
        // Known already: a process whose tap died with the audio server, tapped again before its
        // streams are back. Its tap may fail quietly (it is made again once the process plays).
        std::optional<AudioObjectID> process;
    };
    void createTap(std::int32_t pid, const std::string& name, const std::optional<std::string>& bundleID);
    // Builds the chains side by side: every aggregate is made first, then all are
    // waited for together (one deadline), then each is started. A chain that replaces
    // a tapped pid's takes its place at once, so its application goes straight over.
    void createTaps(const std::vector<TapRequest>& requests);
    void teardownTap(std::int32_t pid);
    std::optional<AudioObjectID> processObjectID(std::int32_t pid) const;
    std::optional<AudioObjectID> createAggregateDevice(const std::string& name, const std::string& tapUUID,
                                                       const std::string& deviceUID) const;
    bool waitUntilAlive(AudioObjectID device, double timeoutSeconds) const;
    // Which of the devices became alive before one shared deadline.
    std::vector<bool> waitUntilAllAlive(const std::vector<AudioObjectID>& devices, double timeoutSeconds) const;

    // --- discovery and the lists ---
    void refreshProcesses();
    // Pids whose audio output runs, ascending, without duplicates.
    std::vector<std::int32_t> audioOutputPIDs() const;
    // Marks the pinned rows and sorts: pinned first, then the stored order, then by name.
    std::vector<AudioProcess> orderedProcesses(std::vector<AudioProcess> rows) const;
    std::optional<PinnedApp> pinnedApp(const std::string& bundleID);
    std::optional<std::string> bundleID(std::int32_t pid) const;
    void togglePin(std::int32_t pid);
    void unpin(const std::string& bundleID);
    void moveProcess(std::int32_t from, std::int32_t to);
    void movePinnedApp(const std::string& from, const std::string& to);
    void openApp(const std::string& bundleID);

    // --- display names ---
    std::optional<RunningApplication> responsibleApplication(std::int32_t pid) const;
    DisplayInfo displayInfo(const RunningApplication& app) const;

    // --- per-application controls ---
    std::vector<std::int32_t> relatedPIDs(std::int32_t pid) const;
    void setVolume(std::int32_t pid, float volume);
    void setMuted(bool muted, std::int32_t pid);
    void setEQ(std::int32_t pid, float bass, float treble, float voice);
    void setOutputDevice(const std::optional<std::string>& uid, std::int32_t pid);
    void applyPresetLevels(const PresetLevels& levels);
    PresetLevels currentLevels() const;
    std::optional<AudioProcess> frontmostProcess() const;

    // --- call ducking ---
    void updateDucking();
    static bool isCallApplication(const std::optional<std::string>& bundleID);

private:
    ProcessTapManager(std::shared_ptr<MasterVolumeStore> masterVolumeStore,
                      std::shared_ptr<OutputDeviceStore> outputDeviceStore, const AppSettings& settings,
                      AudioHardware& hardware, Workspace& workspace, Preferences& defaults, RunLoop& loop,
                      ResponsibilityFunction responsibility);

    void cleanStoredLists();
    // Settings or lists stored from outside: the taps and rows take them as at start.
    void reloadStored();
    static void applyPref(TapControl& control, const AppAudioPref& pref);
    // The audio server went away (its taps died: they go now) or is back (they are made again).
    void audioServerChanged(bool running);
    void recoverDeadTaps();
    // The request for a tap of a running application: its name and id are those of the
    // application responsible for it.
    TapRequest tapRequest(std::int32_t pid, const RunningApplication& app) const;
    void endRecovery();
    // A chain made up to its aggregate device, waiting for the device to come alive.
    struct PendingTap {
        TapRequest request;
        AppAudioPref pref;
        AudioObjectID process = kUnknownObject;
        AudioObjectID tap = kUnknownObject;
        AudioObjectID aggregate = kUnknownObject;
        std::string deviceUID;
    };
    // The device a tap made now for an application with this preference plays to.
    std::optional<std::string> deviceUIDFor(const AppAudioPref& pref) const;
    std::optional<PendingTap> beginTap(const TapRequest& request);
    // Starts the I/O block on a chain whose device is alive; none (undone) on failure.
    std::optional<TappedProcess> finishTap(const PendingTap& pending);
    // The refresh; a rebuild replaces every tap of a process that plays.
    void refresh(bool rebuild);
    void teardownAllTaps();
    // The text elements of a stored array; anything else reads as absent.
    std::vector<std::string> storedTextArray(const char* key) const;
    // The stored pinned identifiers without duplicates, in stored order.
    std::vector<std::string> pinnedSet() const;
    void storeTextArray(const char* key, const std::vector<std::string>& values);
    void publishDrawer(const std::vector<AudioProcess>& rows);
    // Applies a change to the first row whose id is pid and publishes it.
    template <typename Change>
    void changeRow(std::int32_t pid, Change change);
    template <typename Change>
    void storePref(std::int32_t pid, Change change);

    Published<std::vector<AudioProcess>> processes_;
    Published<std::vector<PinnedApp>> pinnedInactive_;
    std::unordered_map<std::string, DisplayInfo> pinnedInfoCache_;
    std::shared_ptr<MasterVolumeStore> masterVolumeStore_;
    std::shared_ptr<OutputDeviceStore> outputDeviceStore_;
    const AppSettings& settings_;
    AppAudioPrefsStore prefsStore_;
    Logger logger_{"com.orsalin.tembrel", "ProcessTapManager"};
    std::map<std::int32_t, TappedProcess> taps_;  // ordered: rows are built in ascending pid order
    std::shared_ptr<Timer> refreshTimer_;
    std::shared_ptr<Timer> duckTimer_;
    std::optional<TimePoint> lastCallActivity_;
    Preferences& defaults_;
    std::unordered_map<std::int32_t, DisplayInfo> displayInfoCache_;
    // Processes whose taps died with the audio server, until they are tapped again or exit,
    // with their process objects.
    std::map<std::int32_t, AudioObjectID> awaitedPIDs_;
    Cancellable serverSubscription_;
    std::shared_ptr<Timer> recoveryTimer_;
    TimePoint recoveryUntil_{};

    AudioHardware& hardware_;
    Workspace& workspace_;
    RunLoop& loop_;
    HelperNameResolver names_;
    Cancellable reloading_;
};

}  // namespace tembrel

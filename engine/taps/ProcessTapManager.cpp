// Construction, start, stop and rebuild of the tap manager.
#include "engine/taps/ProcessTapManager.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace tembrel {

namespace {

// Helper processes of an embedded web engine were once stored by identifier;
// they are never applications of their own.
constexpr std::string_view kWebKitPrefix = "com.apple.WebKit.";

bool isWebKitHelper(const std::string& id) { return id.starts_with(kWebKitPrefix); }

}  // namespace

std::shared_ptr<ProcessTapManager> ProcessTapManager::create(
    std::shared_ptr<MasterVolumeStore> masterVolumeStore, std::shared_ptr<OutputDeviceStore> outputDeviceStore,
    const AppSettings& settings, AudioHardware& hardware, Workspace& workspace, Preferences& defaults,
    RunLoop& loop, ResponsibilityFunction responsibility) {
    return std::shared_ptr<ProcessTapManager>(
        new ProcessTapManager(std::move(masterVolumeStore), std::move(outputDeviceStore), settings, hardware,
                              workspace, defaults, loop, std::move(responsibility)));
}

ProcessTapManager::ProcessTapManager(std::shared_ptr<MasterVolumeStore> masterVolumeStore,
                                     std::shared_ptr<OutputDeviceStore> outputDeviceStore,
                                     const AppSettings& settings, AudioHardware& hardware, Workspace& workspace,
                                     Preferences& defaults, RunLoop& loop, ResponsibilityFunction responsibility)
    : masterVolumeStore_(std::move(masterVolumeStore)),
      outputDeviceStore_(std::move(outputDeviceStore)),
      settings_(settings),
      prefsStore_(defaults),
      defaults_(defaults),
      hardware_(hardware),
      workspace_(workspace),
      loop_(loop),
      names_(workspace, std::move(responsibility)),
      reloading_(defaults.whenChangedOutside({AppAudioPrefsStore::prefsKey, pinnedKey, orderKey}, [this] {
          // On the loop's next turn: the taps are not remade from inside a write of the preferences.
          loop_.async([weak = weak_from_this()] {
              if (auto self = weak.lock()) self->reloadStored();
          });
      })) {
    cleanStoredLists();
}

void ProcessTapManager::reloadStored() {
    prefsStore_.reload();
    // Before the start nothing is tapped, and the start reads what is stored.
    if (!refreshTimer_) return;
    for (auto& [pid, tap] : taps_) applyPref(*tap.control, prefsStore_.pref(tap.bundleID));
    // Rows, drawer and order are built from what is stored; a tap whose
    // application now has another device is made again there.
    if (tapsOnTheirDevices())
        refreshProcesses();
    else
        rebuildAllTaps();
}

ProcessTapManager::~ProcessTapManager() {
    // The hardware objects would otherwise outlive their owner.
    if (refreshTimer_) refreshTimer_->invalidate();
    if (duckTimer_) duckTimer_->invalidate();
    endRecovery();
    teardownAllTaps();
}

void ProcessTapManager::cleanStoredLists() {
    const std::vector<std::string> pinned = pinnedSet();
    if (std::any_of(pinned.begin(), pinned.end(), isWebKitHelper)) {
        std::vector<std::string> kept;
        std::copy_if(pinned.begin(), pinned.end(), std::back_inserter(kept),
                     [](const std::string& id) { return !isWebKitHelper(id); });
        storeTextArray(pinnedKey, kept);
    }
    const std::vector<std::string> order = storedTextArray(orderKey);
    if (std::any_of(order.begin(), order.end(), isWebKitHelper)) {
        std::vector<std::string> kept;
        std::copy_if(order.begin(), order.end(), std::back_inserter(kept),
                     [](const std::string& id) { return !isWebKitHelper(id); });
        storeTextArray(orderKey, kept);
    }
}

void ProcessTapManager::start() {
    // A second start would orphan the first pair of timers, which stop() could
    // then no longer end.
    if (refreshTimer_ || duckTimer_) return;
    refreshProcesses();
    std::weak_ptr<ProcessTapManager> weak = weak_from_this();
    refreshTimer_ = loop_.scheduleRepeating(
        seconds(refreshInterval),
        [weak] {
            if (auto self = weak.lock()) self->refreshProcesses();
        },
        TimerMode::defaultMode);
    duckTimer_ = loop_.scheduleRepeating(
        seconds(duckInterval),
        [weak] {
            if (auto self = weak.lock()) self->updateDucking();
        },
        TimerMode::defaultMode);
    serverSubscription_ =
        outputDeviceStore_->audioServerRunning().publisher().removeDuplicates().dropFirst().sink([weak](bool running) {
            if (auto self = weak.lock()) self->audioServerChanged(running);
        });
}

void ProcessTapManager::stop() {
    if (refreshTimer_) refreshTimer_->invalidate();
    refreshTimer_.reset();
    if (duckTimer_) duckTimer_->invalidate();
    duckTimer_.reset();
    serverSubscription_.cancel();
    endRecovery();
    teardownAllTaps();
}

void ProcessTapManager::rebuildAllTaps() {
    // The new taps are built while the old ones still play; each application then goes
    // straight from its old tap to its new one, and whatever is silent loses its tap.
    refresh(true);
}

void ProcessTapManager::teardownAllTaps() {
    std::vector<std::int32_t> pids;
    pids.reserve(taps_.size());
    for (const auto& [pid, tap] : taps_) pids.push_back(pid);
    for (std::int32_t pid : pids) teardownTap(pid);
}

std::vector<std::string> ProcessTapManager::storedTextArray(const char* key) const {
    std::vector<std::string> result;
    if (auto array = defaults_.arrayValue(key)) {
        result.reserve(array->size());
        for (const PreferenceValue& value : *array)
            if (const auto* text = value.getIf<std::string>()) result.push_back(*text);
    }
    return result;
}

std::vector<std::string> ProcessTapManager::pinnedSet() const {
    std::vector<std::string> ids = storedTextArray(pinnedKey);
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> unique;
    unique.reserve(ids.size());
    for (const std::string& id : ids)
        if (seen.insert(id).second) unique.push_back(id);
    return unique;
}

void ProcessTapManager::storeTextArray(const char* key, const std::vector<std::string>& values) {
    PreferenceArray array;
    array.reserve(values.size());
    for (const std::string& value : values) array.emplace_back(value);
    defaults_.setArray(key, std::move(array));
}

}  // namespace tembrel

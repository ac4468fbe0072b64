// One tap's chain: process object, process tap, aggregate device, I/O block.
#include <algorithm>
#include <cmath>

#include "engine/taps/ProcessTapManager.h"
#include "engine/settings/AppAudioPrefsCoding.h"
#include "engine/taps/TapIOBlock.h"
#include "platform/audio/AudioPropertyAccess.h"
#include "platform/core/Uuid.h"

namespace tembrel {

namespace {

// Used when the aggregate's nominal rate cannot be read or is not positive, including NaN, which
// fails rate > 0.
constexpr double kFallbackSampleRate = 48000;
constexpr std::string_view kAggregateNamePrefix = "Tembrel – ";

}  // namespace

void ProcessTapManager::createTap(std::int32_t pid, const std::string& name,
                                  const std::optional<std::string>& bundleID) {
    // A second chain for one pid would replace the first in the table and leave
    // it playing, out of reach of every control and of stop().
    if (taps_.contains(pid)) return;
    createTaps({TapRequest{pid, name, bundleID, std::nullopt}});
}

// Runs in three phases. Every chain is begun, then all aggregates are awaited under one shared
// deadline instead of one timeout each, then each live chain is finished. The alive flags line up
// with pending by index. A request that fails at any phase is skipped, leaving the pid to a later
// refresh.
void ProcessTapManager::createTaps(const std::vector<TapRequest>& requests) {
    std::vector<PendingTap> pending;
    pending.reserve(requests.size());
    for (const TapRequest& request : requests)
        if (std::optional<PendingTap> chain = beginTap(request)) pending.push_back(std::move(*chain));
    std::vector<AudioObjectID> devices;
    devices.reserve(pending.size());
    for (const PendingTap& chain : pending) devices.push_back(chain.aggregate);
    const std::vector<bool> alive = waitUntilAllAlive(devices, aliveTimeout);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const PendingTap& chain = pending[i];
        if (!alive[i]) {
            logger_.error("Aggregate device never became ready for " + chain.request.name);
            hardware_.destroyAggregateDevice(chain.aggregate);
            hardware_.destroyProcessTap(chain.tap);
            continue;
        }
        std::optional<TappedProcess> entry = finishTap(chain);
        if (!entry) continue;
        // The chain it replaces goes only now: its application moves straight into the new one.
        teardownTap(chain.request.pid);
        taps_[chain.request.pid] = std::move(*entry);
    }
}

// A request carrying a process object, as from audio server recovery, fails silently where a
// logged error would otherwise be written. When no device can be found, such a request also leaves
// the output selection alone.
std::optional<ProcessTapManager::PendingTap> ProcessTapManager::beginTap(const TapRequest& request) {
    const std::string& name = request.name;
    const AppAudioPref pref = prefsStore_.pref(request.bundleID);

    // A tap made ahead of its process's streams is made again the ordinary way should it fail.
    const bool ahead = request.process.has_value();

    // Without a usable device, an ordinary request also reverts the output selection to the
    // default.
    const std::optional<std::string> deviceUID = deviceUIDFor(pref);
    if (!deviceUID) {
        if (ahead) return std::nullopt;
        logger_.error("No target output device available — skipping tap for " + name);
        outputDeviceStore_->revertSelectionToDefault();
        return std::nullopt;
    }

    const std::optional<AudioObjectID> process = ahead ? request.process : processObjectID(request.pid);
    if (!process) {
        logger_.error("Could not resolve process object for " + name);
        return std::nullopt;
    }

    ProcessTapDescription description;
    description.process = *process;
    description.isPrivate = true;
    description.muteBehavior = TapMuteBehavior::mutedWhenTapped;
    // The same UUID goes into the aggregate's tapUUIDs, which is what joins the aggregate to this
    // tap.
    description.uuid = Uuid::random().toString();
    AudioObjectID tap = kUnknownObject;
    if (hardware_.createProcessTap(description, tap) != kAudioOK) {
        if (ahead) return std::nullopt;
        logger_.error("Failed to create tap for " + name);
        return std::nullopt;
    }

    const std::optional<AudioObjectID> aggregate =
        createAggregateDevice(std::string(kAggregateNamePrefix) + name, description.uuid, *deviceUID);
    if (!aggregate) {
        if (!ahead) logger_.error("Failed to create aggregate device for " + name);
        // The tap is destroyed when its aggregate fails, so a failed begin holds no objects.
        hardware_.destroyProcessTap(tap);
        return std::nullopt;
    }
    return PendingTap{request, pref, *process, tap, *aggregate, *deviceUID};
}

// Picks the application's stored device if it is still available. Otherwise it uses the current
// target device's UID, and with no target it returns nothing.
std::optional<std::string> ProcessTapManager::deviceUIDFor(const AppAudioPref& pref) const {
    if (pref.outputDeviceUID && outputDeviceStore_->isDeviceAvailable(*pref.outputDeviceUID))
        return pref.outputDeviceUID;
    if (auto target = outputDeviceStore_->targetDeviceID()) return outputDeviceStore_->deviceUID(*target);
    return std::nullopt;
}

// True when each tap's recorded device equals what deviceUIDFor would choose now. An empty table
// gives true.
bool ProcessTapManager::tapsOnTheirDevices() const {
    return std::all_of(taps_.begin(), taps_.end(), [this](const auto& entry) {
        return deviceUIDFor(prefsStore_.pref(entry.second.bundleID)) == entry.second.deviceUID;
    });
}

// Only the EQ is sanitized here. Volume is stored as given, so stored prefs are trusted to hold
// sanitized volumes.
void ProcessTapManager::applyPref(TapControl& control, const AppAudioPref& pref) {
    control.gain.store(pref.volume, std::memory_order_relaxed);
    control.isMuted.store(pref.isMuted, std::memory_order_relaxed);
    const AppEQ eq = sanitizedEQ(pref.eq);
    control.updateEQ(eq.bass, eq.treble, eq.voice);
}

std::optional<TappedProcess> ProcessTapManager::finishTap(const PendingTap& chain) {
    const AudioObjectID aggregate = chain.aggregate;
    double rate = 0;
    if (readFloat64(hardware_, aggregate, {kNominalSampleRateProperty}, rate) != kAudioOK || !(rate > 0))
        rate = kFallbackSampleRate;

    // This control is shared with the I/O block, which is how later gain, mute and EQ changes
    // reach the audio.
    auto control = std::make_shared<TapControl>(rate);
    applyPref(*control, chain.pref);

    AudioDeviceIOProcID proc = kNoIOProc;
    const AudioStatus created =
        hardware_.createIOProcIDWithBlock(aggregate, TapIOBlock{control, masterVolumeStore_->realtimeGain()}, proc);
    // Short-circuit order: deviceStart runs only after the IOProc was created. Any failure
    // releases the IOProc, aggregate and tap in reverse order of creation.
    if (created != kAudioOK || proc == kNoIOProc || hardware_.deviceStart(aggregate, proc) != kAudioOK) {
        logger_.error("IOProc failed to start for " + chain.request.name +
                      " — tearing down tap so audio isn't silently lost");
        // Never started, so there is nothing to stop.
        if (proc != kNoIOProc) hardware_.destroyIOProcID(aggregate, proc);
        hardware_.destroyAggregateDevice(aggregate);
        hardware_.destroyProcessTap(chain.tap);
        return std::nullopt;
    }
    return TappedProcess{chain.process, chain.tap, aggregate, proc,
                         chain.request.bundleID, std::move(control), chain.deviceUID};
}

void ProcessTapManager::teardownTap(std::int32_t pid) {
    auto it = taps_.find(pid);
    if (it == taps_.end()) return;
    // Out of the table before the device stops; released in reverse order of creation.
    TappedProcess entry = std::move(it->second);
    taps_.erase(it);
    // A chain without an IOProc skips stop and destroy, and only its aggregate and tap are
    // released.
    if (entry.ioProcID) {
        hardware_.deviceStop(entry.aggregateDeviceID, *entry.ioProcID);
        hardware_.destroyIOProcID(entry.aggregateDeviceID, *entry.ioProcID);
    }
    hardware_.destroyAggregateDevice(entry.aggregateDeviceID);
    hardware_.destroyProcessTap(entry.tapID);
}

// The pid goes in as the property qualifier. A failed read or an unknown object gives nothing.
std::optional<AudioObjectID> ProcessTapManager::processObjectID(std::int32_t pid) const {
    std::uint32_t object = kUnknownObject;
    if (readUInt32(hardware_, kSystemObject, {kTranslatePIDToProcessProperty}, object, bytesOf(pid)) != kAudioOK ||
        object == kUnknownObject)
        return std::nullopt;
    return object;
}

std::optional<AudioObjectID> ProcessTapManager::createAggregateDevice(const std::string& name,
                                                                      const std::string& tapUUID,
                                                                      const std::string& deviceUID) const {
    AggregateDeviceDescription description;
    description.name = name;
    description.uid = Uuid::random().toString();
    description.mainSubDeviceUID = deviceUID;
    description.isPrivate = true;
    description.tapAutoStart = true;
    // The chosen device is both the main and the only sub-device, so the tap's audio comes out
    // there.
    description.subDeviceUIDs = {deviceUID};
    description.tapUUIDs = {tapUUID};
    AudioObjectID device = kUnknownObject;
    if (hardware_.createAggregateDevice(description, device) != kAudioOK) return std::nullopt;
    return device;
}

bool ProcessTapManager::waitUntilAlive(AudioObjectID device, double timeoutSeconds) const {
    // A wrapper over the batch wait for one device.
    return waitUntilAllAlive({device}, timeoutSeconds).front();
}

std::vector<bool> ProcessTapManager::waitUntilAllAlive(const std::vector<AudioObjectID>& devices,
                                                       double timeoutSeconds) const {
    // On the run loop's clock: a virtual clock moves forward instead of blocking.
    Clock& clock = loop_.clock();
    const TimePoint deadline = clock.now() + seconds(timeoutSeconds);
    std::vector<bool> alive(devices.size(), false);
    for (;;) {
        // The deadline is checked before polling, so a zero timeout still gets one round of reads.
        if (clock.now() > deadline) return alive;
        bool all = true;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // Devices already seen alive are not read again. Each round polls only the rest, 20 ms
            // apart, and whatever flags stand at the deadline are returned.
            if (alive[i]) continue;
            std::uint32_t flag = 0;
            alive[i] = readUInt32(hardware_, devices[i], {kDeviceIsAliveProperty}, flag) == kAudioOK && flag != 0;
            all = all && alive[i];
        }
        if (all) return alive;
        clock.sleepFor(milliseconds(20));
    }
}

}  // namespace tembrel

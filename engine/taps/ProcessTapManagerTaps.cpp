// One tap's chain: process object, process tap, aggregate device, I/O block.
#include <cmath>

#include "engine/taps/ProcessTapManager.h"
#include "engine/settings/AppAudioPrefsCoding.h"
#include "engine/taps/TapIOBlock.h"
#include "platform/audio/AudioPropertyAccess.h"
#include "platform/core/Uuid.h"

namespace tembrel {

namespace {

constexpr double kFallbackSampleRate = 48000;
constexpr std::string_view kAggregateNamePrefix = "Tembrel – ";

}  // namespace

void ProcessTapManager::createTap(std::int32_t pid, const std::string& name,
                                  const std::optional<std::string>& bundleID) {
    // A second chain for one pid would replace the first in the table and leave
    // it playing, out of reach of every control and of stop().
    if (taps_.contains(pid)) return;
    const AppAudioPref pref = prefsStore_.pref(bundleID);

    std::optional<std::string> deviceUID;
    if (pref.outputDeviceUID && outputDeviceStore_->isDeviceAvailable(*pref.outputDeviceUID)) {
        deviceUID = pref.outputDeviceUID;
    } else if (auto target = outputDeviceStore_->targetDeviceID()) {
        deviceUID = outputDeviceStore_->deviceUID(*target);
    }
    if (!deviceUID) {
        logger_.error("No target output device available — skipping tap for " + name);
        outputDeviceStore_->revertSelectionToDefault();
        return;
    }

    const std::optional<AudioObjectID> process = processObjectID(pid);
    if (!process) {
        logger_.error("Could not resolve process object for " + name);
        return;
    }

    ProcessTapDescription description;
    description.process = *process;
    description.isPrivate = true;
    description.muteBehavior = TapMuteBehavior::mutedWhenTapped;
    description.uuid = Uuid::random().toString();
    AudioObjectID tap = kUnknownObject;
    if (hardware_.createProcessTap(description, tap) != kAudioOK) {
        logger_.error("Failed to create tap for " + name);
        return;
    }

    const std::optional<AudioObjectID> aggregate =
        createAggregateDevice(std::string(kAggregateNamePrefix) + name, description.uuid, *deviceUID);
    if (!aggregate) {
        logger_.error("Failed to create aggregate device for " + name);
        hardware_.destroyProcessTap(tap);
        return;
    }

    if (!waitUntilAlive(*aggregate, aliveTimeout)) {
        logger_.error("Aggregate device never became ready for " + name);
        hardware_.destroyAggregateDevice(*aggregate);
        hardware_.destroyProcessTap(tap);
        return;
    }

    double rate = 0;
    if (readFloat64(hardware_, *aggregate, {kNominalSampleRateProperty}, rate) != kAudioOK || !(rate > 0))
        rate = kFallbackSampleRate;

    auto control = std::make_shared<TapControl>(rate);
    control->gain.store(pref.volume, std::memory_order_relaxed);
    control->isMuted.store(pref.isMuted, std::memory_order_relaxed);
    const AppEQ eq = sanitizedEQ(pref.eq);
    control->updateEQ(eq.bass, eq.treble, eq.voice);

    AudioDeviceIOProcID proc = kNoIOProc;
    const AudioStatus created =
        hardware_.createIOProcIDWithBlock(*aggregate, TapIOBlock{control, masterVolumeStore_->realtimeGain()}, proc);
    if (created != kAudioOK || proc == kNoIOProc || hardware_.deviceStart(*aggregate, proc) != kAudioOK) {
        logger_.error("IOProc failed to start for " + name + " — tearing down tap so audio isn't silently lost");
        // Never started, so there is nothing to stop.
        if (proc != kNoIOProc) hardware_.destroyIOProcID(*aggregate, proc);
        hardware_.destroyAggregateDevice(*aggregate);
        hardware_.destroyProcessTap(tap);
        return;
    }

    taps_[pid] = TappedProcess{tap, *aggregate, proc, bundleID, std::move(control)};
}

void ProcessTapManager::teardownTap(std::int32_t pid) {
    auto it = taps_.find(pid);
    if (it == taps_.end()) return;
    // Out of the table before the device stops; released in reverse order of creation.
    TappedProcess entry = std::move(it->second);
    taps_.erase(it);
    if (entry.ioProcID) {
        hardware_.deviceStop(entry.aggregateDeviceID, *entry.ioProcID);
        hardware_.destroyIOProcID(entry.aggregateDeviceID, *entry.ioProcID);
    }
    hardware_.destroyAggregateDevice(entry.aggregateDeviceID);
    hardware_.destroyProcessTap(entry.tapID);
}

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
    description.subDeviceUIDs = {deviceUID};
    description.tapUUIDs = {tapUUID};
    AudioObjectID device = kUnknownObject;
    if (hardware_.createAggregateDevice(description, device) != kAudioOK) return std::nullopt;
    return device;
}

bool ProcessTapManager::waitUntilAlive(AudioObjectID device, double timeoutSeconds) const {
    // On the run loop's clock: a virtual clock moves forward instead of blocking.
    Clock& clock = loop_.clock();
    const TimePoint deadline = clock.now() + seconds(timeoutSeconds);
    for (;;) {
        if (clock.now() > deadline) return false;
        std::uint32_t alive = 0;
        if (readUInt32(hardware_, device, {kDeviceIsAliveProperty}, alive) == kAudioOK && alive != 0) return true;
        clock.sleepFor(milliseconds(20));
    }
}

}  // namespace tembrel

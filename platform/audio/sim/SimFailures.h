#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "platform/audio/AudioTypes.h"

namespace tembrel {

// The calls of AudioHardware, for failure injection.
enum class SimCall {
    hasProperty,
    isPropertySettable,
    getPropertyDataSize,
    getPropertyData,
    setPropertyData,
    addPropertyListener,
    removePropertyListener,
    createProcessTap,
    destroyProcessTap,
    createAggregateDevice,
    destroyAggregateDevice,
    createIOProcID,
    deviceStart,
    deviceStop,
    destroyIOProcID,
};

// Chosen failures: the next n calls of a kind, or every access to a property
// (of one object or of all) until cleared. Not thread-safe; the simulated
// hardware guards it.
class SimFailures {
public:
    void failNext(SimCall call, AudioStatus status, int times);
    void failProperty(std::uint32_t selector, AudioStatus status, AudioObjectID object);
    void clearProperty(std::uint32_t selector, AudioObjectID object);
    void clear();

    // The status the call must fail with, counting it as used; kAudioOK when none.
    AudioStatus takeCallFailure(SimCall call);
    AudioStatus propertyFailure(AudioObjectID object, std::uint32_t selector) const;

private:
    std::map<SimCall, std::pair<AudioStatus, int>> calls_;
    // kUnknownObject as the object: every object.
    std::map<std::pair<std::uint32_t, AudioObjectID>, AudioStatus> properties_;
};

}  // namespace tembrel

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AggregateDeviceDescription.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/sim/SimDeviceIO.h"
#include "platform/audio/sim/SimDeviceRunner.h"
#include "platform/audio/sim/SimPlayedAudio.h"
#include "platform/core/Clock.h"

namespace tembrel {

// One element of a device's volume scalar ('volm', output scope).
struct SimVolumeControl {
    std::uint32_t element = 0;
    bool settable = true;
    float value = 1.0f;
};

// A simulated hardware device, as a test or the demo describes it.
struct SimDeviceSpec {
    std::string uid;
    std::string name;
    std::uint32_t transportType = kTransportBuiltIn;
    std::vector<std::uint32_t> outputBuffers{2};  // channels per output buffer; empty: input only
    std::uint32_t inputChannels = 0;
    double nominalSampleRate = 48000;
    std::uint32_t bufferFrames = 512;
    std::vector<SimVolumeControl> volumeControls;  // none: no hardware volume
    // Replaces the bytes of the output stream configuration, for malformed-data tests.
    std::optional<std::vector<std::byte>> rawOutputStreamConfiguration;
};

// A device as the simulated hardware keeps it: a hardware device or an aggregate.
struct SimDevice {
    AudioObjectID id = kUnknownObject;
    SimDeviceSpec spec;  // for an aggregate: uid, name and the layout of its main sub-device
    std::optional<AggregateDeviceDescription> aggregate;
    TimePoint createdAt{};
    std::uint64_t sampleTime = 0;    // frames played so far (hardware devices)
    std::uint64_t ioSampleTime = 0;  // frames of I/O cycles run so far
    SimPlayedAudio played;
    std::vector<float> pendingMix;  // what aggregates sent here during the current step
    std::shared_ptr<SimDeviceIO> io;  // buffers of its I/O cycles, while an I/O proc exists
    std::unique_ptr<SimDeviceRunner> runner;  // real-time thread while started

    std::uint32_t outputChannels() const {
        std::uint32_t n = 0;
        for (std::uint32_t c : spec.outputBuffers) n += c;
        return n;
    }
};

}  // namespace tembrel

/*
 * Wraps simulated hardware on a virtual clock and builds each link of a chain with one call that
 * returns the new id. The links refer to each other by different keys: a tap takes the process's
 * object id and a uuid, an aggregate names its device by uid and its tap by uuid, and startProc
 * takes the aggregate's id. Failures are reported with non-fatal expectations, so a test goes on
 * with whatever id the call left, which is kUnknownObject or kNoIOProc when it wrote none.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioPropertyAccess.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "support/VirtualTime.h"

namespace tembrel::test {

// Simulated hardware on virtual time, with helpers to build the usual chain:
// a process, its tap, an aggregate on a device, an I/O proc.
struct SimTestRig {
    // Declared before hw, so the loop that hw is built on already exists when hw's constructor
    // runs.
    VirtualTime vt;
    SimulatedAudioHardware hw;

    explicit SimTestRig(SimRunMode mode = SimRunMode::stepped) : hw(vt.loop, mode) {}

    // Four frames per cycle by default, so one cycle of a stereo device is eight samples.
    AudioObjectID addSpeakers(std::string uid = "speakers", std::uint32_t bufferFrames = 4) {
        SimDeviceSpec spec;
        spec.uid = uid;
        spec.name = "Speakers " + uid;
        spec.bufferFrames = bufferFrames;
        return hw.addDevice(spec);
    }

    AudioObjectID addProcess(std::int32_t pid, SimSignal signal, bool playing = true) {
        SimProcessSpec spec;
        spec.pid = pid;
        spec.playing = playing;
        spec.signal = std::move(signal);
        return hw.addProcess(spec);
    }

    AudioObjectID tap(AudioObjectID process, const std::string& uuid,
                      TapMuteBehavior mute = TapMuteBehavior::mutedWhenTapped) {
        ProcessTapDescription d;
        d.process = process;
        d.muteBehavior = mute;
        d.uuid = uuid;
        AudioObjectID id = kUnknownObject;
        EXPECT_EQ(hw.createProcessTap(d, id), kAudioOK);
        return id;
    }

    static AggregateDeviceDescription aggregateOn(const std::string& deviceUID, const std::string& tapUUID,
                                                  const std::string& uid = "agg-1") {
        AggregateDeviceDescription d;
        d.name = "Tembrel – Test";
        d.uid = uid;
        d.mainSubDeviceUID = deviceUID;
        d.subDeviceUIDs = {deviceUID};
        d.tapUUIDs = {tapUUID};
        return d;
    }

    AudioObjectID aggregate(const std::string& deviceUID, const std::string& tapUUID,
                            const std::string& uid = "agg-1") {
        AudioObjectID id = kUnknownObject;
        EXPECT_EQ(hw.createAggregateDevice(aggregateOn(deviceUID, tapUUID, uid), id), kAudioOK);
        return id;
    }

    // An I/O block that copies its input, scaled, into its output.
    static AudioDeviceIOBlock scalingBlock(float scale) {
        return [scale](const AudioTimeStamp&, const AudioBufferList& in, const AudioTimeStamp&,
                       AudioBufferList& out, const AudioTimeStamp&) {
            // Only buffers present on both sides are copied, each up to the shorter sample count;
            // the rest of the output is left as it was.
            for (std::uint32_t b = 0; b < out.numberBuffers && b < in.numberBuffers; ++b) {
                const std::size_t n = std::min(in.buffers[b].sampleCount(), out.buffers[b].sampleCount());
                for (std::size_t i = 0; i < n; ++i)
                    out.buffers[b].samples()[i] = in.buffers[b].samples()[i] * scale;
            }
        };
    }

    AudioDeviceIOProcID startProc(AudioObjectID device, AudioDeviceIOBlock block) {
        AudioDeviceIOProcID proc = kNoIOProc;
        EXPECT_EQ(hw.createIOProcIDWithBlock(device, std::move(block), proc), kAudioOK);
        EXPECT_EQ(hw.deviceStart(device, proc), kAudioOK);
        return proc;
    }
};

}  // namespace tembrel::test

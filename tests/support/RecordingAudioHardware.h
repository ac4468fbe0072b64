/*
 * A test wrapper around the AudioHardware interface. Every method except setPropertyData hands its
 * arguments straight to the wrapped object and returns its status. setPropertyData also appends a
 * Write to the public writes vector, so tests can compare that vector against expected Write
 * values. The wrapped hardware is held by reference, not owned.
 */
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "platform/audio/AudioHardware.h"

namespace tembrel::test {

// Passes every call to another AudioHardware and keeps a record of the
// property writes, in order, with their statuses.
class RecordingAudioHardware final : public AudioHardware {
public:
    // One recorded setPropertyData call. The defaulted operator== compares object, selector, value
    // and status member by member.
    struct Write {
        AudioObjectID object = kUnknownObject;
        std::uint32_t selector = 0;
        std::uint32_t value = 0;  // the first four bytes written
        AudioStatus status = kAudioOK;

        bool operator==(const Write&) const = default;
    };

    explicit RecordingAudioHardware(AudioHardware& inner) : inner_(inner) {}

    // Filled only by setPropertyData, in call order, with failed writes included; tests may read
    // or clear it directly.
    std::vector<Write> writes;

    AudioStatus hasProperty(AudioObjectID o, const PropertyAddress& a, bool& has) override {
        return inner_.hasProperty(o, a, has);
    }
    AudioStatus isPropertySettable(AudioObjectID o, const PropertyAddress& a, bool& settable) override {
        return inner_.isPropertySettable(o, a, settable);
    }
    AudioStatus getPropertyDataSize(AudioObjectID o, const PropertyAddress& a, std::span<const std::byte> q,
                                    std::uint32_t& size) override {
        return inner_.getPropertyDataSize(o, a, q, size);
    }
    AudioStatus getPropertyData(AudioObjectID o, const PropertyAddress& a, std::span<const std::byte> q,
                                std::uint32_t& ioSize, void* data) override {
        return inner_.getPropertyData(o, a, q, ioSize, data);
    }
    AudioStatus setPropertyData(AudioObjectID o, const PropertyAddress& a, std::span<const std::byte> data) override {
        Write w{o, a.selector, 0, kAudioOK};
        // Data shorter than four bytes leaves value at 0. For an eight-byte write only the first
        // four bytes are copied, in the host's byte order.
        if (data.size() >= sizeof w.value) std::memcpy(&w.value, data.data(), sizeof w.value);
        // The inner write runs before the record is pushed, so the stored status is the one the
        // inner hardware returned.
        w.status = inner_.setPropertyData(o, a, data);
        writes.push_back(w);
        return w.status;
    }
    AudioStatus addPropertyListener(AudioObjectID o, const PropertyAddress& a, PropertyListenerBlock block,
                                    PropertyListenerToken& token) override {
        // The listener block is moved through, so the inner hardware is the one that holds it.
        return inner_.addPropertyListener(o, a, std::move(block), token);
    }
    AudioStatus removePropertyListener(AudioObjectID o, const PropertyAddress& a,
                                       PropertyListenerToken token) override {
        return inner_.removePropertyListener(o, a, token);
    }
    AudioStatus createProcessTap(const ProcessTapDescription& d, AudioObjectID& tap) override {
        return inner_.createProcessTap(d, tap);
    }
    AudioStatus destroyProcessTap(AudioObjectID tap) override { return inner_.destroyProcessTap(tap); }
    AudioStatus createAggregateDevice(const AggregateDeviceDescription& d, AudioObjectID& device) override {
        return inner_.createAggregateDevice(d, device);
    }
    AudioStatus destroyAggregateDevice(AudioObjectID device) override {
        return inner_.destroyAggregateDevice(device);
    }
    AudioStatus createIOProcIDWithBlock(AudioObjectID device, AudioDeviceIOBlock block,
                                        AudioDeviceIOProcID& procID) override {
        return inner_.createIOProcIDWithBlock(device, std::move(block), procID);
    }
    AudioStatus deviceStart(AudioObjectID device, AudioDeviceIOProcID procID) override {
        return inner_.deviceStart(device, procID);
    }
    AudioStatus deviceStop(AudioObjectID device, AudioDeviceIOProcID procID) override {
        return inner_.deviceStop(device, procID);
    }
    AudioStatus destroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID) override {
        return inner_.destroyIOProcID(device, procID);
    }

private:
    // The wrapped hardware must outlive this recorder.
    AudioHardware& inner_;
};

}  // namespace tembrel::test

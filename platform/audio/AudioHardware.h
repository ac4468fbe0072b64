#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/audio/AggregateDeviceDescription.h"
#include "platform/audio/AudioBufferList.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/ProcessTapDescription.h"
#include "platform/audio/PropertyAddress.h"

namespace tembrel {

// Runs once per I/O cycle on the device's real-time thread.
using AudioDeviceIOBlock =
    std::function<void(const AudioTimeStamp& now, const AudioBufferList& inputData,
                       const AudioTimeStamp& inputTime, AudioBufferList& outputData,
                       const AudioTimeStamp& outputTime)>;

// Told which properties changed; runs on the main queue.
using PropertyListenerBlock = std::function<void(std::span<const PropertyAddress> changed)>;

// Names one added listener so that exactly that one can be removed; 0 names none.
using PropertyListenerToken = std::uint64_t;
inline constexpr PropertyListenerToken kNoListener = 0;

// The object/property hardware layer the engine talks to. Called from the main
// thread; only I/O blocks run elsewhere. Every call returns a status.
//
// Data travels as raw bytes: scalars in native byte order, id lists as packed
// uint32 arrays, text as UTF-8 bytes without terminator (ask the size, then
// read that many bytes), the stream configuration as a serialized buffer list
// (BufferListLayout.h). A read takes the capacity of `data` in ioDataSize and
// returns the number of bytes written there; an id list is cut to the whole
// entries that fit, any other value needs room for all of it.
class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    virtual AudioStatus hasProperty(AudioObjectID object, const PropertyAddress& address,
                                    bool& has) = 0;
    virtual AudioStatus isPropertySettable(AudioObjectID object, const PropertyAddress& address,
                                           bool& settable) = 0;
    virtual AudioStatus getPropertyDataSize(AudioObjectID object, const PropertyAddress& address,
                                            std::span<const std::byte> qualifier,
                                            std::uint32_t& dataSize) = 0;
    virtual AudioStatus getPropertyData(AudioObjectID object, const PropertyAddress& address,
                                        std::span<const std::byte> qualifier,
                                        std::uint32_t& ioDataSize, void* data) = 0;
    virtual AudioStatus setPropertyData(AudioObjectID object, const PropertyAddress& address,
                                        std::span<const std::byte> data) = 0;

    // Listeners are delivered on the main queue, never inside the call that
    // caused the change.
    virtual AudioStatus addPropertyListener(AudioObjectID object, const PropertyAddress& address,
                                            PropertyListenerBlock block,
                                            PropertyListenerToken& token) = 0;
    virtual AudioStatus removePropertyListener(AudioObjectID object, const PropertyAddress& address,
                                               PropertyListenerToken token) = 0;

    virtual AudioStatus createProcessTap(const ProcessTapDescription& description,
                                         AudioObjectID& tap) = 0;
    virtual AudioStatus destroyProcessTap(AudioObjectID tap) = 0;

    virtual AudioStatus createAggregateDevice(const AggregateDeviceDescription& description,
                                              AudioObjectID& device) = 0;
    virtual AudioStatus destroyAggregateDevice(AudioObjectID device) = 0;

    // The block runs on the device's own thread between deviceStart and deviceStop.
    virtual AudioStatus createIOProcIDWithBlock(AudioObjectID device, AudioDeviceIOBlock block,
                                                AudioDeviceIOProcID& procID) = 0;
    virtual AudioStatus deviceStart(AudioObjectID device, AudioDeviceIOProcID procID) = 0;
    // Returns only after a cycle in flight has finished; the block never runs afterwards.
    virtual AudioStatus deviceStop(AudioObjectID device, AudioDeviceIOProcID procID) = 0;
    virtual AudioStatus destroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID) = 0;
};

}  // namespace tembrel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioHardware.h"

namespace tembrel {

// The device and system-default queries the engine makes, on top of the typed
// property reads. Each answers "none" (nullopt / false) when the hardware call
// fails; the callers skip and try again at their next occasion.

// The system's device list ('dev#'); nullopt when the size or the read fails.
std::optional<std::vector<AudioObjectID>> readDeviceList(AudioHardware& hw);

// Whether any buffer of the output stream configuration has channels. A
// failed read or an empty configuration is not an output device.
bool isOutputDevice(AudioHardware& hw, AudioObjectID device);

std::optional<std::string> readDeviceUID(AudioHardware& hw, AudioObjectID device);
std::optional<std::string> readDeviceName(AudioHardware& hw, AudioObjectID device);

// Transport 'blue' or 'blea'; a failed read counts as not Bluetooth.
bool isBluetoothDevice(AudioHardware& hw, AudioObjectID device);

// 'uidd' on the system object; nullopt on failure or when no device has the UID.
std::optional<AudioObjectID> translateUIDToDevice(AudioHardware& hw, const std::string& uid);

// 'dOut' or 'sOut' on the system object. Object 0 names no device, so it
// reads as none.
std::optional<AudioObjectID> readSystemDefaultDevice(AudioHardware& hw, std::uint32_t selector);
AudioStatus writeSystemDefaultDevice(AudioHardware& hw, std::uint32_t selector, AudioObjectID device);

// 'srun' on the system object: whether the audio server answers. Hardware
// that cannot tell (the read fails) is running.
bool readServerIsRunning(AudioHardware& hw);

// Whether the device has a settable volume scalar on the output scope for the
// element; a failing call counts as no.
bool hasSettableOutputVolume(AudioHardware& hw, AudioObjectID device, std::uint32_t element);

}  // namespace tembrel

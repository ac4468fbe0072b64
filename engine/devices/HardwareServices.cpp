/*
 * Thin wrappers that each make one or two typed property calls and turn any status other than
 * kAudioOK into nullopt or false. readServerIsRunning is the exception: there a failed read reads
 * as running. No state is kept between calls.
 */
#include "engine/devices/HardwareServices.h"

#include "platform/audio/AudioPropertyAccess.h"

namespace tembrel {

std::optional<std::vector<AudioObjectID>> readDeviceList(AudioHardware& hw) {
    std::vector<AudioObjectID> ids;
    // Returning nullopt on failure lets callers tell a failed read from an empty device list.
    if (readObjectIDs(hw, kSystemObject, {kDevicesProperty}, ids) != kAudioOK) return std::nullopt;
    return ids;
}

bool isOutputDevice(AudioHardware& hw, AudioObjectID device) {
    std::uint64_t channels = 0;
    // Needs both a successful read and a nonzero count; a device reporting 0 channels is treated
    // like one whose read failed.
    return readOutputChannelCount(hw, device, channels) == kAudioOK && channels > 0;
}

std::optional<std::string> readDeviceUID(AudioHardware& hw, AudioObjectID device) {
    std::string uid;
    if (readText(hw, device, {kDeviceUIDProperty}, uid) != kAudioOK) return std::nullopt;
    return uid;
}

std::optional<std::string> readDeviceName(AudioHardware& hw, AudioObjectID device) {
    std::string name;
    if (readText(hw, device, {kNameProperty}, name) != kAudioOK) return std::nullopt;
    return name;
}

bool isBluetoothDevice(AudioHardware& hw, AudioObjectID device) {
    std::uint32_t transport = 0;
    if (readUInt32(hw, device, {kTransportTypeProperty}, transport) != kAudioOK) return false;
    // Two transport values count as Bluetooth; every other value is not.
    return transport == kTransportBluetooth || transport == kTransportBluetoothLE;
}

std::optional<AudioObjectID> translateUIDToDevice(AudioHardware& hw, const std::string& uid) {
    std::uint32_t device = kUnknownObject;
    // The UID's bytes are passed as the qualifier of the read. A successful read can still return
    // kUnknownObject, which also becomes nullopt.
    if (readUInt32(hw, kSystemObject, {kTranslateUIDToDeviceProperty}, device, textBytes(uid)) != kAudioOK ||
        device == kUnknownObject)
        return std::nullopt;
    return device;
}

std::optional<AudioObjectID> readSystemDefaultDevice(AudioHardware& hw, std::uint32_t selector) {
    std::uint32_t device = kUnknownObject;
    if (readUInt32(hw, kSystemObject, {selector}, device) != kAudioOK || device == kUnknownObject)
        return std::nullopt;
    return device;
}

AudioStatus writeSystemDefaultDevice(AudioHardware& hw, std::uint32_t selector, AudioObjectID device) {
    return writeUInt32(hw, kSystemObject, {selector}, device);
}

bool readServerIsRunning(AudioHardware& hw) {
    // running starts at 1 and any failed read returns true, so only a successful read of 0 reports
    // the server as down.
    std::uint32_t running = 1;
    return readUInt32(hw, kSystemObject, {kServerIsRunningProperty}, running) != kAudioOK || running != 0;
}

bool hasSettableOutputVolume(AudioHardware& hw, AudioObjectID device, std::uint32_t element) {
    const PropertyAddress address{kVolumeScalarProperty, kScopeOutput, element};
    bool has = false;
    // Existence is checked before settability; a device without the property returns false without
    // the second call.
    if (hw.hasProperty(device, address, has) != kAudioOK || !has) return false;
    bool settable = false;
    return hw.isPropertySettable(device, address, settable) == kAudioOK && settable;
}

}  // namespace tembrel

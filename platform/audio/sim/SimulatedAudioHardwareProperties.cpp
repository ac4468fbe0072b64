// Property reads and writes of the simulated hardware.
#include <algorithm>
#include <cstring>

#include "platform/audio/BufferListLayout.h"
#include "platform/audio/PropertyBytes.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"

namespace tembrel {

namespace {

using namespace property_bytes;

// Linear search by element number; returns the first control with that element, or nullptr when
// the device has none for it.
const SimVolumeControl* volumeControl(const SimDevice& device, std::uint32_t element) {
    for (const SimVolumeControl& c : device.spec.volumeControls)
        if (c.element == element) return &c;
    return nullptr;
}

}  // namespace

// Answers whether an address exists on an object without any failure injection. A tap object gets
// false here, even though preflight accepts it. Stream configuration is the only property with
// output or input scope. Volume scalar accepts any element that has a control, but only in output
// scope. Every other property needs the global scope and main element checked by isGlobalMain.
bool SimulatedAudioHardware::hasPropertyLocked(AudioObjectID object, const PropertyAddress& a) const {
    const std::uint32_t s = a.selector;
    if (object == kSystemObject) {
        return isGlobalMain(a) &&
               (s == kProcessObjectListProperty || s == kTranslatePIDToProcessProperty ||
                s == kDevicesProperty || s == kTranslateUIDToDeviceProperty ||
                s == kDefaultOutputDeviceProperty || s == kDefaultSystemOutputDeviceProperty ||
                s == kServerIsRunningProperty);
    }
    if (findProcess(object))
        return isGlobalMain(a) && (s == kProcessPIDProperty || s == kProcessIsRunningOutputProperty);
    if (const SimDevice* device = findDevice(object)) {
        if (s == kStreamConfigurationProperty)
            return (a.scope == kScopeOutput || a.scope == kScopeInput) && a.element == kElementMain;
        if (s == kVolumeScalarProperty)
            return a.scope == kScopeOutput && volumeControl(*device, a.element) != nullptr;
        return isGlobalMain(a) && (s == kDeviceUIDProperty || s == kNameProperty ||
                                   s == kTransportTypeProperty || s == kNominalSampleRateProperty ||
                                   s == kDeviceIsAliveProperty);
    }
    return false;
}

// Does not check that the property exists; each caller runs hasPropertyLocked first. For volume,
// only the element is checked, not the scope, so it relies on that earlier check for output scope.
bool SimulatedAudioHardware::isSettableLocked(AudioObjectID object, const PropertyAddress& a) const {
    if (object == kSystemObject)
        return a.selector == kDefaultOutputDeviceProperty || a.selector == kDefaultSystemOutputDeviceProperty;
    if (const SimDevice* device = findDevice(object); device && a.selector == kVolumeScalarProperty) {
        const SimVolumeControl* c = volumeControl(*device, a.element);
        return c && c->settable;
    }
    return false;
}

// Checks run in a fixed order: an injected failure for this kind of call, then whether the object
// exists, then an injected failure for this object and selector. An unknown object therefore
// reports kAudioBadObject only if no call failure came first. Every caller in this file holds
// mutex_ when calling it.
AudioStatus SimulatedAudioHardware::preflight(SimCall call, AudioObjectID object,
                                              const PropertyAddress& address) {
    if (AudioStatus s = failures_.takeCallFailure(call); s != kAudioOK) return s;
    if (object != kSystemObject && !findProcess(object) && !findDevice(object) && !taps_.count(object))
        return kAudioBadObject;
    return failures_.propertyFailure(object, address.selector);
}

// Builds the complete serialized value in bytes. fit tells getPropertyData whether a short buffer
// may receive a truncated copy (Fit::entries) or must fail (Fit::whole). On kAudioUnknownProperty
// from the first check, fit and bytes are left untouched.
AudioStatus SimulatedAudioHardware::valueLocked(AudioObjectID object, const PropertyAddress& a,
                                                std::span<const std::byte> qualifier,
                                                std::vector<std::byte>& bytes, Fit& fit) const {
    if (!hasPropertyLocked(object, a)) return kAudioUnknownProperty;
    fit = Fit::whole;
    const std::uint32_t s = a.selector;

    if (object == kSystemObject) {
        std::vector<AudioObjectID> ids;
        // Both ID lists come in the iteration order of their maps. They are the only values that
        // may be truncated.
        if (s == kProcessObjectListProperty || s == kDevicesProperty) {
            if (s == kProcessObjectListProperty)
                for (const auto& [id, p] : processes_) ids.push_back(id);
            else
                for (const auto& [id, d] : devices_) ids.push_back(id);
            putIDs(bytes, ids);
            fit = Fit::entries;
        } else if (s == kTranslatePIDToProcessProperty) {
            // The qualifier must be exactly one int32 process ID; any other size fails before a
            // lookup.
            if (qualifier.size() != sizeof(std::int32_t)) return kAudioBadPropertySize;
            std::int32_t pid = 0;
            std::memcpy(&pid, qualifier.data(), sizeof pid);
            AudioObjectID found = kUnknownObject;
            // No early exit, so if several processes share the PID, the last one in map order
            // wins. With no match, kUnknownObject is returned.
            for (const auto& [id, p] : processes_)
                if (p.spec.pid == pid) found = id;
            putValue(bytes, found);
        } else if (s == kTranslateUIDToDeviceProperty) {
            // The qualifier bytes are taken verbatim as the UID, with no terminator stripped, so a
            // trailing NUL makes the lookup miss.
            const std::string uid(reinterpret_cast<const char*>(qualifier.data()), qualifier.size());
            const SimDevice* device = deviceWithUID(uid);
            putValue(bytes, device ? device->id : kUnknownObject);
        } else if (s == kServerIsRunningProperty) {
            putValue(bytes, static_cast<std::uint32_t>(serverRunning_ ? 1 : 0));
        } else if (s == kDefaultOutputDeviceProperty) {
            putValue(bytes, defaultOutput_);
        } else {
            // Only the default system output device selector is left that hasPropertyLocked allows
            // here.
            putValue(bytes, defaultSystemOutput_);
        }
        return kAudioOK;
    }

    if (const SimProcess* process = findProcess(object)) {
        if (s == kProcessPIDProperty)
            putValue(bytes, process->spec.pid);
        else
            putValue(bytes, static_cast<std::uint32_t>(process->spec.playing ? 1 : 0));
        return kAudioOK;
    }

    // hasPropertyLocked answers true only for the system object, a process or a device, so at this
    // point findDevice finds a device.
    const SimDevice& device = *findDevice(object);
    switch (s) {
        case kStreamConfigurationProperty: {
            // A raw output configuration set in the spec is returned byte for byte, bypassing the
            // layout built below.
            if (a.scope == kScopeOutput && device.spec.rawOutputStreamConfiguration) {
                bytes = *device.spec.rawOutputStreamConfiguration;
                return kAudioOK;
            }
            std::vector<StreamBufferInfo> buffers;
            // Each buffer's byte size is frames × channels × 4. For example, 512 frames with 2
            // channels gives 4096 bytes. Output gets one buffer per entry of outputBuffers. Input
            // gets a single buffer, or an empty list when inputChannels is 0.
            const std::uint32_t frames = device.spec.bufferFrames;
            if (a.scope == kScopeOutput) {
                for (std::uint32_t ch : device.spec.outputBuffers)
                    buffers.push_back({ch, static_cast<std::uint32_t>(frames * ch * sizeof(float))});
            } else if (device.spec.inputChannels > 0) {
                const std::uint32_t ch = device.spec.inputChannels;
                buffers.push_back({ch, static_cast<std::uint32_t>(frames * ch * sizeof(float))});
            }
            bytes = BufferListLayout::serialize(buffers);
            return kAudioOK;
        }
        case kDeviceUIDProperty: putText(bytes, device.spec.uid); return kAudioOK;
        case kNameProperty: putText(bytes, device.spec.name); return kAudioOK;
        case kTransportTypeProperty: putValue(bytes, device.spec.transportType); return kAudioOK;
        case kNominalSampleRateProperty: putValue(bytes, device.spec.nominalSampleRate); return kAudioOK;
        case kDeviceIsAliveProperty:
            putValue(bytes, static_cast<std::uint32_t>(isAlive(device) ? 1 : 0));
            return kAudioOK;
        case kVolumeScalarProperty: {
            const SimVolumeControl* control = volumeControl(device, a.element);
            if (!control) return kAudioUnknownProperty;
            putValue(bytes, control->value);
            return kAudioOK;
        }
        default: return kAudioUnknownProperty;
    }
}

AudioStatus SimulatedAudioHardware::setLocked(AudioObjectID object, const PropertyAddress& a,
                                              std::span<const std::byte> data) {
    // Errors are reported in this order: unknown property, not settable, then a payload that is
    // not 4 bytes. Both settable kinds are 4-byte values.
    if (!hasPropertyLocked(object, a)) return kAudioUnknownProperty;
    if (!isSettableLocked(object, a)) return kAudioNotSettable;
    if (data.size() != 4) return kAudioBadPropertySize;

    if (object == kSystemObject) {
        AudioObjectID id = kUnknownObject;
        std::memcpy(&id, data.data(), sizeof id);
        const SimDevice* device = findDevice(id);
        // A new default must name an existing device with at least one output channel; otherwise
        // nothing changes and kAudioBadParameter is returned.
        if (!device || device->outputChannels() == 0) return kAudioBadParameter;
        setDefaultLocked(a.selector, id);
        return kAudioOK;
    }
    float value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    // NaN fails every comparison, so NaN and negative values both become 0. The min below then
    // caps the value at 1; for example, -0.2 becomes 0 and 1.5 becomes 1.
    if (!(value >= 0.0f)) value = 0.0f;  // also a value that is not a number
    // Every control with this element is updated, not only the first one that volumeControl would
    // find.
    for (SimVolumeControl& c : findDevice(object)->spec.volumeControls)
        if (c.element == a.element) c.value = std::min(value, 1.0f);
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::hasProperty(AudioObjectID object, const PropertyAddress& address,
                                                bool& has) {
    std::lock_guard lock(mutex_);
    // The result is cleared first so that any failing return leaves it false.
    has = false;
    if (AudioStatus s = preflight(SimCall::hasProperty, object, address); s != kAudioOK) return s;
    has = hasPropertyLocked(object, address);
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::isPropertySettable(AudioObjectID object,
                                                       const PropertyAddress& address, bool& settable) {
    std::lock_guard lock(mutex_);
    settable = false;
    if (AudioStatus s = preflight(SimCall::isPropertySettable, object, address); s != kAudioOK) return s;
    // A missing property is an error here rather than a settable value of false.
    if (!hasPropertyLocked(object, address)) return kAudioUnknownProperty;
    settable = isSettableLocked(object, address);
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::getPropertyDataSize(AudioObjectID object,
                                                        const PropertyAddress& address,
                                                        std::span<const std::byte> qualifier,
                                                        std::uint32_t& dataSize) {
    std::lock_guard lock(mutex_);
    if (AudioStatus s = preflight(SimCall::getPropertyDataSize, object, address); s != kAudioOK) return s;
    std::vector<std::byte> bytes;
    Fit fit;
    // The size comes from building the whole value, so qualifier errors such as a bad PID size
    // surface here as well.
    if (AudioStatus s = valueLocked(object, address, qualifier, bytes, fit); s != kAudioOK) return s;
    dataSize = static_cast<std::uint32_t>(bytes.size());
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::getPropertyData(AudioObjectID object, const PropertyAddress& address,
                                                    std::span<const std::byte> qualifier,
                                                    std::uint32_t& ioDataSize, void* data) {
    std::lock_guard lock(mutex_);
    if (AudioStatus s = preflight(SimCall::getPropertyData, object, address); s != kAudioOK) return s;
    // A null buffer is accepted only when the caller asks for zero bytes.
    if (data == nullptr && ioDataSize > 0) return kAudioBadParameter;
    std::vector<std::byte> bytes;
    Fit fit;
    if (AudioStatus s = valueLocked(object, address, qualifier, bytes, fit); s != kAudioOK) return s;
    std::size_t n = bytes.size();
    // A short buffer fails for a whole value. An ID list is cut to whole IDs instead; for example,
    // with 4-byte IDs, a 10-byte buffer receives 8 bytes, which is two IDs.
    if (ioDataSize < n) {
        if (fit == Fit::whole) return kAudioBadPropertySize;
        n = ioDataSize / sizeof(AudioObjectID) * sizeof(AudioObjectID);
    }
    if (n > 0) std::memcpy(data, bytes.data(), n);
    // Reports the number of bytes actually copied, which may be fewer than the full value.
    ioDataSize = static_cast<std::uint32_t>(n);
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::setPropertyData(AudioObjectID object, const PropertyAddress& address,
                                                    std::span<const std::byte> data) {
    // The lock is released before flushNotifications, so notification handlers run without mutex_
    // held. The flush happens whether or not the set succeeded.
    AudioStatus status;
    {
        std::lock_guard lock(mutex_);
        status = preflight(SimCall::setPropertyData, object, address);
        if (status == kAudioOK) status = setLocked(object, address, data);
    }
    flushNotifications();
    return status;
}

}  // namespace tembrel

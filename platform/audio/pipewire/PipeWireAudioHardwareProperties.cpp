// Property reads and writes of the PipeWire hardware layer, answered from the registry mirror.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/BufferListLayout.h"
#include "platform/audio/PropertyBytes.h"
#include "platform/audio/pipewire/PipeWireAudioHardware.h"

namespace tembrel {

namespace {

constexpr std::uint32_t kAggregateChannels = 2;
constexpr std::uint32_t kNominalFrames = 1024;

using namespace property_bytes;

// Builds a stream configuration of one buffer for the given channel count, sized for
// kNominalFrames interleaved floats. With 4-byte floats and 2 channels that is 1024 × 2 × 4 = 8192
// bytes. Zero channels gives an empty buffer list, which is how a scope without streams is
// reported.
std::vector<std::byte> configuration(std::uint32_t channels) {
    std::vector<StreamBufferInfo> buffers;
    if (channels > 0) buffers.push_back({channels, static_cast<std::uint32_t>(kNominalFrames * channels * sizeof(float))});
    return BufferListLayout::serialize(buffers);
}

// The user-facing scalar of linear channel volumes: the cube root (element 0: of the loudest channel).
float scalarOf(const std::vector<float>& volumes, std::uint32_t element) {
    // Starts at zero, so an empty volume list reads as cbrt(0) = 0.
    float linear = 0;
    if (element == kElementMain) {
        for (float v : volumes) linear = std::max(linear, v);
    } else {
        // Elements past the main one are 1-based channel numbers. Callers only get here after
        // hasVolumeElement admitted the element.
        linear = volumes[element - 1];
    }
    // Negative volumes are clamped before the root. For example, {0.125, 0.008} gives 0.5 for the
    // main element (the loudest channel) and 0.2 for element 2.
    return std::cbrt(std::max(linear, 0.0f));
}

// Element 0 passes whenever volumes are known. Element n needs at least n channels.
bool hasVolumeElement(const GraphNode& sink, std::uint32_t element) {
    return sink.channelVolumesKnown && element <= sink.channelVolumes.size();
}

}  // namespace

// Sorts the object as the system object, then a process, then a device (sink or aggregate).
// Aggregates answer the same device selectors as sinks, except the volume scalar, which needs a
// sink and its output scope.
bool PipeWireAudioHardware::hasPropertyLocked(AudioObjectID object, const PropertyAddress& a) const {
    const std::uint32_t s = a.selector;
    if (object == kSystemObject) {
        return isGlobalMain(a) &&
               (s == kProcessObjectListProperty || s == kTranslatePIDToProcessProperty || s == kDevicesProperty ||
                s == kTranslateUIDToDeviceProperty || s == kDefaultOutputDeviceProperty ||
                s == kDefaultSystemOutputDeviceProperty || s == kServerIsRunningProperty);
    }
    if (pidOfProcessLocked(object))
        return isGlobalMain(a) && (s == kProcessPIDProperty || s == kProcessIsRunningOutputProperty);
    const GraphNode* sink = sinkLocked(object);
    if (sink || aggregateLocked(object)) {
        if (s == kStreamConfigurationProperty)
            return (a.scope == kScopeOutput || a.scope == kScopeInput) && a.element == kElementMain;
        if (s == kVolumeScalarProperty) return sink && a.scope == kScopeOutput && hasVolumeElement(*sink, a.element);
        return isGlobalMain(a) && (s == kDeviceUIDProperty || s == kNameProperty || s == kTransportTypeProperty ||
                                   s == kNominalSampleRateProperty || s == kDeviceIsAliveProperty);
    }
    return false;
}

// Does not check scope or element itself. Every caller has already passed hasPropertyLocked, which
// does.
bool PipeWireAudioHardware::isSettableLocked(AudioObjectID object, const PropertyAddress& a) const {
    if (object == kSystemObject)
        return a.selector == kDefaultOutputDeviceProperty || a.selector == kDefaultSystemOutputDeviceProperty;
    return a.selector == kVolumeScalarProperty && sinkLocked(object) != nullptr;
}

// Builds the whole value as bytes. A fit of entries marks a list of object ids that
// getPropertyData may cut to fewer whole entries; whole means the caller's buffer must hold
// everything.
AudioStatus PipeWireAudioHardware::valueLocked(AudioObjectID object, const PropertyAddress& a,
                                               std::span<const std::byte> qualifier, std::vector<std::byte>& bytes,
                                               Fit& fit) const {
    // The object is checked before the property, so an unknown object reports a bad object rather
    // than an unknown property.
    if (object != kSystemObject && !pidOfProcessLocked(object) && !sinkLocked(object) && !aggregateLocked(object))
        return kAudioBadObject;
    if (!hasPropertyLocked(object, a)) return kAudioUnknownProperty;
    fit = Fit::whole;
    const std::uint32_t s = a.selector;
    const PipeWireGraph& graph = connection_->graph();

    if (object == kSystemObject) {
        switch (s) {
            case kProcessObjectListProperty:
                // Lists what listeners were last told, not the live mirror, so a read agrees with
                // the notifications sent so far.
                putIDs(bytes, lastProcesses_);
                fit = Fit::entries;
                return kAudioOK;
            case kDevicesProperty:
                putIDs(bytes, lastDevices_);
                fit = Fit::entries;
                return kAudioOK;
            case kTranslatePIDToProcessProperty: {
                // The qualifier must be exactly one int32 pid.
                if (qualifier.size() != sizeof(std::int32_t)) return kAudioBadPropertySize;
                std::int32_t pid = 0;
                std::memcpy(&pid, qualifier.data(), sizeof pid);
                const std::vector<std::int32_t> playing = playingPIDsLocked();
                AudioObjectID found = kUnknownObject;
                // A pid seen before but not playing now translates to the unknown object.
                // binary_search relies on playingPIDsLocked returning the pids sorted.
                if (auto it = processIDs_.find(pid);
                    it != processIDs_.end() && std::binary_search(playing.begin(), playing.end(), pid))
                    found = it->second;
                putValue(bytes, found);
                return kAudioOK;
            }
            case kTranslateUIDToDeviceProperty: {
                // The UID is the qualifier's bytes taken as they are; no terminator is looked for.
                const std::string uid(reinterpret_cast<const char*>(qualifier.data()), qualifier.size());
                putValue(bytes, deviceForUIDLocked(uid));
                return kAudioOK;
            }
            case kServerIsRunningProperty:
                putValue(bytes, static_cast<std::uint32_t>(connection_->isConnected() ? 1 : 0));
                return kAudioOK;
            // hasPropertyLocked leaves only the two default-output selectors for this branch.
            default:  // both defaults: the system sounds play where everything else does
                putValue(bytes, defaultDeviceLocked());
                return kAudioOK;
        }
    }

    if (auto pid = pidOfProcessLocked(object)) {
        if (s == kProcessPIDProperty) {
            putValue(bytes, *pid);
        } else {
            // A stream refused a tap does not count: the engine would retry it at every refresh.
            // One our own move left idle for a moment still does, and so does a process whose
            // streams wait in a replaced tap.
            const TimePoint now = mainQueue_.now();
            // A process whose streams still sit in a retired aggregate not yet restored keeps
            // running output while a tap is rebuilt.
            bool running = std::any_of(retired_.begin(), retired_.end(), [&](const Retired& r) {
                return r.pid == *pid && !r.restored && !r.moved.empty();
            });
            // Only this pid's output streams count. Our own streams and those refused a tap are
            // left out.
            for (const auto& [id, node] : graph.nodes) {
                if (!node.isOutputStream() || graph.isOwn(node) || graph.pidOf(node) != pid ||
                    refused_.contains(node.serial))
                    continue;
                const auto grace = graceUntil_.find(node.serial);
                // Either state suffices: a stream that is running, or one inside the grace period
                // our own target write gave it.
                if (node.state == GraphNode::State::running || (grace != graceUntil_.end() && now < grace->second))
                    running = true;
            }
            putValue(bytes, static_cast<std::uint32_t>(running ? 1 : 0));
        }
        return kAudioOK;
    }

    if (const Aggregate* aggregate = aggregateLocked(object)) {
        switch (s) {
            case kStreamConfigurationProperty: bytes = configuration(kAggregateChannels); return kAudioOK;
            case kDeviceUIDProperty: putText(bytes, aggregate->description.uid); return kAudioOK;
            case kNameProperty: putText(bytes, aggregate->description.name); return kAudioOK;
            case kTransportTypeProperty: putValue(bytes, kTransportAggregate); return kAudioOK;
            case kNominalSampleRateProperty: putValue(bytes, graph.sampleRate); return kAudioOK;
            case kDeviceIsAliveProperty: {
                // Alive once both streams are up and the application's streams were moved in.
                const bool alive = aggregate->streams && aggregate->streams->isAlive() && aggregate->captureSerial;
                putValue(bytes, static_cast<std::uint32_t>(alive ? 1 : 0));
                return kAudioOK;
            }
            default: return kAudioUnknownProperty;
        }
    }

    // Past the earlier branches the object passed the first check and is not the system object, a
    // process or an aggregate, so it is a sink.
    const GraphNode& sink = *sinkLocked(object);
    switch (s) {
        case kStreamConfigurationProperty: {
            // A sink reporting no channels is described as stereo.
            const std::uint32_t channels = sink.channelCount() > 0 ? sink.channelCount() : 2;
            // Sinks report a buffer only on the output scope; the input scope gets an empty list.
            bytes = configuration(a.scope == kScopeOutput ? channels : 0);
            return kAudioOK;
        }
        case kDeviceUIDProperty: putText(bytes, sink.name()); return kAudioOK;
        case kNameProperty: {
            const std::string description = sink.prop("node.description");
            // Falls back to node.name when the sink has no description.
            putText(bytes, description.empty() ? sink.name() : description);
            return kAudioOK;
        }
        case kTransportTypeProperty: putValue(bytes, graph.transportOf(sink)); return kAudioOK;
        case kNominalSampleRateProperty: putValue(bytes, graph.sampleRate); return kAudioOK;
        // A sink kept from before a loss of the daemon stays listed but reads as not alive until
        // it returns or expires.
        case kDeviceIsAliveProperty: putValue(bytes, std::uint32_t{isRetainedLocked(sink) ? 0u : 1u}); return kAudioOK;
        case kVolumeScalarProperty: putValue(bytes, scalarOf(sink.channelVolumes, a.element)); return kAudioOK;
        default: return kAudioUnknownProperty;
    }
}

// Checks run in order: known object, known property, settable, then size. Every settable value
// here is 4 bytes: an object id or a float.
AudioStatus PipeWireAudioHardware::setLocked(AudioObjectID object, const PropertyAddress& a,
                                             std::span<const std::byte> data) {
    if (object != kSystemObject && !pidOfProcessLocked(object) && !sinkLocked(object) && !aggregateLocked(object))
        return kAudioBadObject;
    if (!hasPropertyLocked(object, a)) return kAudioUnknownProperty;
    if (!isSettableLocked(object, a)) return kAudioNotSettable;
    if (data.size() != 4) return kAudioBadPropertySize;

    if (object == kSystemObject) {
        AudioObjectID id = kUnknownObject;
        std::memcpy(&id, data.data(), sizeof id);
        const GraphNode* sink = sinkLocked(id);
        // A default must name a listed sink; any other id is a bad parameter.
        if (!sink) return kAudioBadParameter;
        // System sounds have no output of their own here: accepted, nothing to do.
        if (a.selector == kDefaultSystemOutputDeviceProperty) return kAudioOK;
        // Writes the configured default on metadata subject 0. The default read back follows
        // default.audio.sink, so it changes only once the daemon updates that key.
        if (!connection_->setMetadata(0, "default.configured.audio.sink", "Spa:String:JSON",
                                      jsonNameObject(sink->name())))
            return kAudioUnspecifiedError;
        return kAudioOK;
    }

    float value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    // A comparison with NaN is false, so NaN and negative values both become 0; the next line caps
    // the value at 1.
    if (!(value >= 0.0f)) value = 0.0f;  // also a value that is not a number
    value = std::min(value, 1.0f);
    const GraphNode& sink = *sinkLocked(object);
    std::vector<float> volumes = sink.channelVolumes;
    // Inverse of scalarOf: a scalar of 0.5 becomes 0.125 linear.
    const float linear = value * value * value;
    // The main element sets every channel to the same volume; element n changes only channel n-1.
    if (a.element == kElementMain)
        std::fill(volumes.begin(), volumes.end(), linear);
    else
        volumes[a.element - 1] = linear;
    return connection_->setNodeVolumes(sink.id, volumes) ? kAudioOK : kAudioUnspecifiedError;
}

AudioStatus PipeWireAudioHardware::hasProperty(AudioObjectID object, const PropertyAddress& address, bool& has) {
    PipeWireLock lock(*connection_);
    // Cleared first so a caller sees false on any error return.
    has = false;
    if (object != kSystemObject && !pidOfProcessLocked(object) && !sinkLocked(object) && !aggregateLocked(object))
        return kAudioBadObject;
    has = hasPropertyLocked(object, address);
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::isPropertySettable(AudioObjectID object, const PropertyAddress& address,
                                                      bool& settable) {
    PipeWireLock lock(*connection_);
    // Cleared first so a caller sees false on any error return.
    settable = false;
    if (object != kSystemObject && !pidOfProcessLocked(object) && !sinkLocked(object) && !aggregateLocked(object))
        return kAudioBadObject;
    if (!hasPropertyLocked(object, address)) return kAudioUnknownProperty;
    settable = isSettableLocked(object, address);
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::getPropertyDataSize(AudioObjectID object, const PropertyAddress& address,
                                                       std::span<const std::byte> qualifier,
                                                       std::uint32_t& dataSize) {
    PipeWireLock lock(*connection_);
    std::vector<std::byte> bytes;
    Fit fit;
    // The size is found by building the full value, so it always matches what getPropertyData
    // would return.
    if (AudioStatus s = valueLocked(object, address, qualifier, bytes, fit); s != kAudioOK) return s;
    dataSize = static_cast<std::uint32_t>(bytes.size());
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::getPropertyData(AudioObjectID object, const PropertyAddress& address,
                                                   std::span<const std::byte> qualifier, std::uint32_t& ioDataSize,
                                                   void* data) {
    // Marked before the lock is taken, so time spent waiting for the lock also counts as the
    // engine being busy.
    EngineCall call(*this);
    PipeWireLock lock(*connection_);
    // A null buffer is accepted only with a size of zero; a list then reports 0 bytes, while a
    // whole value fails below.
    if (data == nullptr && ioDataSize > 0) return kAudioBadParameter;
    std::vector<std::byte> bytes;
    Fit fit;
    if (AudioStatus s = valueLocked(object, address, qualifier, bytes, fit); s != kAudioOK) return s;
    std::size_t n = bytes.size();
    if (ioDataSize < n) {
        if (fit == Fit::whole) return kAudioBadPropertySize;
        // A list is cut to whole ids. With 4-byte ids, three ids (12 bytes) read into 10 bytes
        // copy 10 / 4 × 4 = 8 bytes, which is two ids.
        n = ioDataSize / sizeof(AudioObjectID) * sizeof(AudioObjectID);
    }
    if (n > 0) std::memcpy(data, bytes.data(), n);
    // Reports the bytes actually copied, which may be fewer than the value's full size.
    ioDataSize = static_cast<std::uint32_t>(n);
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::setPropertyData(AudioObjectID object, const PropertyAddress& address,
                                                   std::span<const std::byte> data) {
    PipeWireLock lock(*connection_);
    return setLocked(object, address, data);
}

}  // namespace tembrel

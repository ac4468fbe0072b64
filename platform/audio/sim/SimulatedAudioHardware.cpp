/*
 * Keeps the simulated object model: devices, processes, taps, aggregates and listeners live in
 * maps guarded by mutex_, and devices, taps and processes draw their IDs from one counter. The
 * mutating calls shown take the lock, consume any injected failure, then validate and change
 * state. A change of a listened property is queued by notifyLocked as a closure and handed to the
 * main run loop by flushNotifications only after the lock is released, so no listener block runs
 * under the lock. Stopping device threads and releasing I/O blocks happen outside the lock,
 * because device cycles take mutex_ themselves.
 */
#include "platform/audio/sim/SimulatedAudioHardware.h"

#include <algorithm>
#include <utility>

namespace tembrel {

namespace {

// Only these selectors on the system object accept listeners; addPropertyListener refuses any
// other with kAudioBadParameter.
bool isSystemSelector(std::uint32_t selector) {
    return selector == kDevicesProperty || selector == kProcessObjectListProperty ||
           selector == kDefaultOutputDeviceProperty || selector == kDefaultSystemOutputDeviceProperty ||
           selector == kServerIsRunningProperty;
}

}  // namespace

// The clock comes from the run loop, so the alive delay and real-time pacing follow that loop's
// time.
SimulatedAudioHardware::SimulatedAudioHardware(RunLoop& mainQueue, SimRunMode mode)
    : mainQueue_(mainQueue), clock_(mainQueue.clock()), mode_(mode) {}

SimulatedAudioHardware::~SimulatedAudioHardware() {
    // Device threads take mutex_ in their cycles, so they are joined without it.
    std::vector<std::unique_ptr<SimDeviceRunner>> runners;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, device] : devices_)
            if (device.runner) runners.push_back(std::move(device.runner));
    }
    for (auto& runner : runners) runner->stop();
}

// --- object model ---

SimDevice* SimulatedAudioHardware::findDevice(AudioObjectID id) {
    // The pointer is into a std::map, so it stays valid until that device is erased.
    auto it = devices_.find(id);
    return it == devices_.end() ? nullptr : &it->second;
}

const SimDevice* SimulatedAudioHardware::findDevice(AudioObjectID id) const {
    auto it = devices_.find(id);
    return it == devices_.end() ? nullptr : &it->second;
}

const SimDevice* SimulatedAudioHardware::deviceWithUID(const std::string& uid) const {
    // A linear scan in ID order; the first device whose UID matches wins, aggregates included.
    for (const auto& [id, device] : devices_)
        if (device.spec.uid == uid) return &device;
    return nullptr;
}

const SimProcess* SimulatedAudioHardware::findProcess(AudioObjectID id) const {
    auto it = processes_.find(id);
    return it == processes_.end() ? nullptr : &it->second;
}

AudioObjectID SimulatedAudioHardware::firstOutputDevice() const {
    // The lowest-ID non-aggregate device with output channels, or kUnknownObject when there is
    // none, which leaves a default unset.
    for (const auto& [id, device] : devices_)
        if (!device.aggregate && device.outputChannels() > 0) return id;
    return kUnknownObject;
}

// Hardware devices are always alive. An aggregate is alive only while its main sub-device exists
// and a delay is set and has passed: with a delay of 200 ms and creation at 1 s, it is alive from
// 1.2 s on.
bool SimulatedAudioHardware::isAlive(const SimDevice& device) const {
    if (!device.aggregate) return true;
    if (!deviceWithUID(device.aggregate->mainSubDeviceUID) || !aliveDelay_) return false;
    return clock_.now() >= device.createdAt + *aliveDelay_;
}

void SimulatedAudioHardware::setDefaultLocked(std::uint32_t selector, AudioObjectID device) {
    // Any selector other than the default output writes the default system output.
    AudioObjectID& current =
        selector == kDefaultOutputDeviceProperty ? defaultOutput_ : defaultSystemOutput_;
    // An unchanged value notifies nothing, so setting the same default twice gives one
    // notification.
    if (current == device) return;
    current = device;
    notifyLocked(selector);
}

void SimulatedAudioHardware::notifyLocked(std::uint32_t selector) {
    const PropertyAddress changed{selector, kScopeGlobal, kElementMain};
    // Only listeners on the system object whose address is exactly the selector with global scope
    // and main element get a delivery.
    for (const auto& [token, listener] : listeners_) {
        if (listener.object != kSystemObject || !(listener.address == changed)) continue;
        // The closure holds the cell, so its block lives until the delivery has run even if the
        // listener is removed first.
        pendingNotifications_.push_back([cell = listener.cell, changed] {
            // Removed after this was queued: nothing is delivered.
            if (cell->active.load(std::memory_order_acquire))
                cell->block(std::span<const PropertyAddress>(&changed, 1));
        });
    }
}

void SimulatedAudioHardware::flushNotifications() {
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock hands over each queued delivery exactly once; posting is done
        // after unlock, and the blocks run later when the main run loop takes them.
        pending.swap(pendingNotifications_);
    }
    for (auto& fn : pending) mainQueue_.post(std::move(fn));
}

// --- listeners ---

AudioStatus SimulatedAudioHardware::addPropertyListener(AudioObjectID object,
                                                        const PropertyAddress& address,
                                                        PropertyListenerBlock block,
                                                        PropertyListenerToken& token) {
    std::lock_guard lock(mutex_);
    // The injected failure is consumed before any check, so it fires even on a call that would
    // fail for its arguments.
    if (AudioStatus s = failures_.takeCallFailure(SimCall::addPropertyListener); s != kAudioOK) return s;
    if (object != kSystemObject) return kAudioBadObject;
    if (!block || !isSystemSelector(address.selector)) return kAudioBadParameter;
    auto cell = std::make_shared<ListenerCell>();
    cell->block = std::move(block);
    // Tokens start at 1 and only grow, so a removed token is never handed out again.
    token = nextToken_++;
    listeners_[token] = Listener{object, address, std::move(cell)};
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::removePropertyListener(AudioObjectID object,
                                                           const PropertyAddress& address,
                                                           PropertyListenerToken token) {
    std::shared_ptr<ListenerCell> removed;  // its block is released outside the lock
    {
        std::lock_guard lock(mutex_);
        if (AudioStatus s = failures_.takeCallFailure(SimCall::removePropertyListener); s != kAudioOK)
            return s;
        auto it = listeners_.find(token);
        // The object and address must equal those given when adding; on a mismatch the listener
        // stays registered.
        if (it == listeners_.end() || it->second.object != object || !(it->second.address == address))
            return kAudioBadParameter;
        removed = std::move(it->second.cell);
        // Clearing the flag turns deliveries already queued into no-ops; release pairs with the
        // acquire in the queued closure.
        removed->active.store(false, std::memory_order_release);
        listeners_.erase(it);
    }
    return kAudioOK;
}

// --- taps ---

AudioStatus SimulatedAudioHardware::createProcessTap(const ProcessTapDescription& description,
                                                     AudioObjectID& tap) {
    std::lock_guard lock(mutex_);
    if (AudioStatus s = failures_.takeCallFailure(SimCall::createProcessTap); s != kAudioOK) return s;
    // The process must exist, and the UUID must be non-empty and not used by any other tap.
    if (!findProcess(description.process)) return kAudioBadObject;
    if (description.uuid.empty()) return kAudioBadParameter;
    for (const auto& [id, t] : taps_)
        if (t.description.uuid == description.uuid) return kAudioBadParameter;
    // Taps take their IDs from the same counter as devices and processes.
    const AudioObjectID id = newObjectID();
    taps_[id] = Tap{id, description};
    tap = id;
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::destroyProcessTap(AudioObjectID tap) {
    std::lock_guard lock(mutex_);
    if (AudioStatus s = failures_.takeCallFailure(SimCall::destroyProcessTap); s != kAudioOK) return s;
    // The tap's entry is dropped from taps_; aggregates that list its UUID keep it, and their
    // input for it stays silent from then on.
    return taps_.erase(tap) == 1 ? kAudioOK : kAudioBadObject;
}

// --- aggregates ---

AudioStatus SimulatedAudioHardware::createAggregateDevice(const AggregateDeviceDescription& description,
                                                          AudioObjectID& device) {
    {
        std::lock_guard lock(mutex_);
        if (AudioStatus s = failures_.takeCallFailure(SimCall::createAggregateDevice); s != kAudioOK)
            return s;
        // Every check comes before any state changes, so a refused call creates nothing. The UID
        // must be non-empty and unused by any device.
        if (description.uid.empty() || deviceWithUID(description.uid)) return kAudioBadParameter;
        const SimDevice* main = deviceWithUID(description.mainSubDeviceUID);
        // The main sub-device must exist and must not itself be an aggregate.
        if (!main || main->aggregate) return kAudioBadParameter;
        for (const std::string& uid : description.subDeviceUIDs)
            if (!deviceWithUID(uid)) return kAudioBadParameter;
        for (const std::string& uuid : description.tapUUIDs) {
            const bool found = std::any_of(taps_.begin(), taps_.end(),
                                           [&](const auto& t) { return t.second.description.uuid == uuid; });
            if (!found) return kAudioBadParameter;
        }

        SimDevice aggregate;
        aggregate.id = newObjectID();
        aggregate.spec.uid = description.uid;
        aggregate.spec.name = description.name;
        aggregate.spec.transportType = kTransportAggregate;
        // Layout, rate and buffer size are copied from the main sub-device at creation;
        // deliverLocked later compares the layout again each cycle.
        aggregate.spec.outputBuffers = main->spec.outputBuffers;
        // One stereo input stream per tap, in the order of the tap list.
        aggregate.spec.inputChannels = static_cast<std::uint32_t>(2 * description.tapUUIDs.size());
        aggregate.spec.nominalSampleRate = main->spec.nominalSampleRate;
        aggregate.spec.bufferFrames = main->spec.bufferFrames;
        aggregate.aggregate = description;
        // isAlive measures the alive delay from this time.
        aggregate.createdAt = clock_.now();
        device = aggregate.id;
        devices_.emplace(aggregate.id, std::move(aggregate));
        notifyLocked(kDevicesProperty);
    }
    // The device-list notification is posted only after the lock is released.
    flushNotifications();
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::destroyAggregateDevice(AudioObjectID device) {
    {
        std::lock_guard lock(mutex_);
        if (AudioStatus s = failures_.takeCallFailure(SimCall::destroyAggregateDevice); s != kAudioOK)
            return s;
        const SimDevice* d = findDevice(device);
        // Only aggregates are accepted here; the ID of a hardware device gives kAudioBadObject.
        if (!d || !d->aggregate) return kAudioBadObject;
    }
    // Called after the lock is released, because removeDevice stops procs and takes the lock
    // itself.
    removeDevice(device);
    return kAudioOK;
}

// --- the world outside the program ---

AudioObjectID SimulatedAudioHardware::addDevice(SimDeviceSpec spec) {
    // No failure can be injected here; a device is always added.
    AudioObjectID id;
    {
        std::lock_guard lock(mutex_);
        SimDevice device;
        device.id = id = newObjectID();
        device.spec = std::move(spec);
        // The recorder is sized to the output channels and gets the current played-audio limit.
        device.played = SimPlayedAudio(device.outputChannels());
        device.played.setLimit(playedLimitFrames_);
        const bool isOutput = device.outputChannels() > 0;
        devices_.emplace(id, std::move(device));
        // Only an output device can fill an unset default; later devices leave the defaults as
        // they are. Adding an input-only device then an output device makes the second one both
        // defaults.
        if (isOutput && defaultOutput_ == kUnknownObject) setDefaultLocked(kDefaultOutputDeviceProperty, id);
        if (isOutput && defaultSystemOutput_ == kUnknownObject)
            setDefaultLocked(kDefaultSystemOutputDeviceProperty, id);
        notifyLocked(kDevicesProperty);
    }
    flushNotifications();
    return id;
}

void SimulatedAudioHardware::removeDevice(AudioObjectID device) {
    // Procs are stopped first, without the lock, so a cycle in flight ends before its blocks are
    // taken; for an unknown ID nothing is stopped and the function returns below.
    stopProcs(device, kNoIOProc);
    std::vector<std::shared_ptr<AudioDeviceIOBlock>> blocks;  // released outside the lock
    {
        std::lock_guard lock(mutex_);
        if (!findDevice(device)) return;
        // Every proc of the device is removed; its block is moved out so that its destructor runs
        // after the lock is released.
        for (auto it = procs_.begin(); it != procs_.end();) {
            if (it->second.device == device) {
                blocks.push_back(std::move(it->second.block));
                it = procs_.erase(it);
            } else {
                ++it;
            }
        }
        devices_.erase(device);
        // The device is erased before the new default is picked, so it cannot be picked again;
        // with no output device left the default becomes kUnknownObject.
        if (defaultOutput_ == device) setDefaultLocked(kDefaultOutputDeviceProperty, firstOutputDevice());
        if (defaultSystemOutput_ == device)
            setDefaultLocked(kDefaultSystemOutputDeviceProperty, firstOutputDevice());
        notifyLocked(kDevicesProperty);
    }
    flushNotifications();
}

AudioObjectID SimulatedAudioHardware::addProcess(SimProcessSpec spec) {
    AudioObjectID id;
    {
        std::lock_guard lock(mutex_);
        id = newObjectID();
        processes_[id] = SimProcess{id, std::move(spec)};
        notifyLocked(kProcessObjectListProperty);
    }
    flushNotifications();
    return id;
}

void SimulatedAudioHardware::removeProcess(AudioObjectID process) {
    {
        std::lock_guard lock(mutex_);
        // An unknown ID changes nothing and notifies nobody. Taps on the process are not removed.
        if (processes_.erase(process) == 0) return;
        notifyLocked(kProcessObjectListProperty);
    }
    flushNotifications();
}

void SimulatedAudioHardware::setProcessPlaying(AudioObjectID process, bool playing) {
    std::lock_guard lock(mutex_);
    // These setters notify no one; the change shows in the next cycle that renders the process.
    // Unknown IDs are ignored.
    if (auto it = processes_.find(process); it != processes_.end()) it->second.spec.playing = playing;
}

void SimulatedAudioHardware::setProcessSignal(AudioObjectID process, SimSignal signal) {
    std::lock_guard lock(mutex_);
    if (auto it = processes_.find(process); it != processes_.end()) it->second.spec.signal = std::move(signal);
}

void SimulatedAudioHardware::setProcessOutputDevice(AudioObjectID process, std::string deviceUID) {
    std::lock_guard lock(mutex_);
    if (auto it = processes_.find(process); it != processes_.end())
        it->second.spec.outputDeviceUID = std::move(deviceUID);
}

void SimulatedAudioHardware::userSetDefaultOutput(AudioObjectID device) {
    {
        std::lock_guard lock(mutex_);
        // The ID is not checked, so any value, kUnknownObject included, becomes the default.
        setDefaultLocked(kDefaultOutputDeviceProperty, device);
    }
    flushNotifications();
}

void SimulatedAudioHardware::setServerRunning(bool running) {
    {
        std::lock_guard lock(mutex_);
        // Setting the same state again notifies nobody.
        if (serverRunning_ == running) return;
        serverRunning_ = running;
        notifyLocked(kServerIsRunningProperty);
        notifyLocked(kDevicesProperty);
    }
    flushNotifications();
}

void SimulatedAudioHardware::userSetDefaultSystemOutput(AudioObjectID device) {
    {
        std::lock_guard lock(mutex_);
        setDefaultLocked(kDefaultSystemOutputDeviceProperty, device);
    }
    flushNotifications();
}

AudioObjectID SimulatedAudioHardware::defaultOutputDevice() const {
    std::lock_guard lock(mutex_);
    return defaultOutput_;
}

AudioObjectID SimulatedAudioHardware::defaultSystemOutputDevice() const {
    std::lock_guard lock(mutex_);
    return defaultSystemOutput_;
}

void SimulatedAudioHardware::setAggregateAliveDelay(std::optional<Duration> delay) {
    std::lock_guard lock(mutex_);
    // With no delay, every aggregate stays not alive, and deviceStart on it fails with
    // kAudioDeviceUnavailable.
    aliveDelay_ = delay;
}

// --- failure injection ---

void SimulatedAudioHardware::failNext(SimCall call, AudioStatus status, int times) {
    std::lock_guard lock(mutex_);
    // Each failure setter takes the lock because the calls under test consume failures while
    // holding it.
    failures_.failNext(call, status, times);
}

void SimulatedAudioHardware::failProperty(std::uint32_t selector, AudioStatus status, AudioObjectID object) {
    std::lock_guard lock(mutex_);
    failures_.failProperty(selector, status, object);
}

void SimulatedAudioHardware::clearPropertyFailure(std::uint32_t selector, AudioObjectID object) {
    std::lock_guard lock(mutex_);
    failures_.clearProperty(selector, object);
}

void SimulatedAudioHardware::clearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

// --- observing ---

SimObjectCounts SimulatedAudioHardware::liveObjects() const {
    // Counts are taken under one lock, so they agree with each other; aggregates are counted among
    // the devices and runningIOProcs counts the started procs.
    std::lock_guard lock(mutex_);
    SimObjectCounts counts;
    counts.taps = taps_.size();
    for (const auto& [id, device] : devices_)
        if (device.aggregate) ++counts.aggregates;
    counts.ioProcs = procs_.size();
    for (const auto& [id, proc] : procs_)
        if (proc.started) ++counts.runningIOProcs;
    counts.listeners = listeners_.size();
    return counts;
}

std::vector<AudioObjectID> SimulatedAudioHardware::aggregateDevices() const {
    std::lock_guard lock(mutex_);
    std::vector<AudioObjectID> ids;
    // In ascending ID order.
    for (const auto& [id, device] : devices_)
        if (device.aggregate) ids.push_back(id);
    return ids;
}

std::optional<AggregateDeviceDescription> SimulatedAudioHardware::aggregateDescription(
    AudioObjectID device) const {
    std::lock_guard lock(mutex_);
    const SimDevice* d = findDevice(device);
    if (!d || !d->aggregate) return std::nullopt;
    // A copy of the description, so the caller holds nothing inside the lock.
    return d->aggregate;
}

std::optional<ProcessTapDescription> SimulatedAudioHardware::tapDescription(AudioObjectID tap) const {
    std::lock_guard lock(mutex_);
    auto it = taps_.find(tap);
    if (it == taps_.end()) return std::nullopt;
    return it->second.description;
}

}  // namespace tembrel

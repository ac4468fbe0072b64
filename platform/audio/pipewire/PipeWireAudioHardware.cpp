#include "platform/audio/pipewire/PipeWireAudioHardware.h"

#include <algorithm>
#include <set>

#include "platform/core/Log.h"

namespace tembrel {

namespace {

bool isSystemSelector(std::uint32_t selector) {
    return selector == kDevicesProperty || selector == kProcessObjectListProperty ||
           selector == kDefaultOutputDeviceProperty || selector == kDefaultSystemOutputDeviceProperty ||
           selector == kServerIsRunningProperty;
}

}  // namespace

std::unique_ptr<PipeWireAudioHardware> PipeWireAudioHardware::connect(RunLoop& mainQueue) {
    std::unique_ptr<PipeWireAudioHardware> hardware(new PipeWireAudioHardware(mainQueue));
    std::unique_ptr<PipeWireConnection> connection = PipeWireConnection::open(*hardware);
    if (!connection) {
        logLine("No PipeWire daemon answered");
        return nullptr;
    }
    PipeWireLock lock(*connection);
    hardware->connection_ = std::move(connection);
    PipeWireAudioHardware* self = hardware.get();
    hardware->settleTimer_ =
        std::make_unique<PipeWireLoopTimer>(hardware->connection_->context(), [self] { self->settleRetiredLocked(); });
    hardware->assignIDsLocked();
    return hardware;
}

PipeWireAudioHardware::PipeWireAudioHardware(RunLoop& mainQueue) : mainQueue_(mainQueue) {}

PipeWireAudioHardware::~PipeWireAudioHardware() {
    alive_.reset();
    if (retainedExpiry_) retainedExpiry_->cancel();
    if (!connection_) return;
    // Every application goes back where it was before we disconnect.
    std::vector<AudioObjectID> devices;
    {
        PipeWireLock lock(*connection_);
        for (const auto& [id, aggregate] : aggregates_) devices.push_back(id);
    }
    for (AudioObjectID device : devices) destroyAggregateDevice(device);
    // Nothing of the program's runs any more: the queue is left alone.
    waitForPutBack(mainQueue_.now() + std::chrono::seconds(1), false);
    {
        PipeWireLock lock(*connection_);
        retired_.clear();
        settleTimer_.reset();
        connection_->roundTrip();
        listeners_.clear();
    }
    // The loop thread reads connection_ in its callbacks: it stops before the pointer changes.
    connection_->close();
    connection_.reset();
}

void PipeWireAudioHardware::putBackApplications(std::chrono::milliseconds budget) {
    waitForPutBack(mainQueue_.now() + budget, true);
    PipeWireLock lock(*connection_);
    connection_->roundTrip();
}

void PipeWireAudioHardware::waitForPutBack(TimePoint deadline, bool turnQueue) {
    for (;;) {
        {
            PipeWireLock lock(*connection_);
            for (Retired& r : retired_) r.turnOver = true;
            settleRetiredLocked();
            // Done once every stream has left our streams and the daemon has every target we wrote.
            const bool pending = std::any_of(ownWrites_.begin(), ownWrites_.end(),
                                             [](const auto& w) { return !w.second.empty(); });
            if (!connection_->isConnected() || (retired_.empty() && !pending)) break;
        }
        if (mainQueue_.now() > deadline) break;
        if (turnQueue) mainQueue_.runUntilIdle();
        mainQueue_.clock().sleepFor(std::chrono::milliseconds(5));
    }
}

bool PipeWireAudioHardware::isConnected() const {
    PipeWireLock lock(*connection_);
    return connection_->isConnected();
}

bool PipeWireAudioHardware::canCaptureOtherApplications() const {
    PipeWireLock lock(*connection_);
    const PipeWireGraph& graph = connection_->graph();
    return connection_->isConnected() && graph.hasDefaultMetadata && graph.defaultMetadataWritable;
}

bool PipeWireAudioHardware::roundTrip() {
    PipeWireLock lock(*connection_);
    return connection_->roundTrip();
}

// --- object model ---

std::vector<std::int32_t> PipeWireAudioHardware::playingPIDsLocked() const {
    std::vector<std::int32_t> pids;
    const PipeWireGraph& graph = connection_->graph();
    for (const auto& [id, node] : graph.nodes) {
        if (!node.isOutputStream() || graph.isOwn(node)) continue;
        if (auto pid = graph.pidOf(node)) pids.push_back(*pid);
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

std::vector<const GraphNode*> PipeWireAudioHardware::sinksLocked() const {
    std::vector<const GraphNode*> sinks;
    std::set<std::string> live;
    for (const auto& [id, node] : connection_->graph().nodes) {
        if (!node.isSink() || node.name().empty()) continue;
        sinks.push_back(&node);
        live.insert(node.name());
    }
    for (const GraphNode& node : retainedSinks_)
        if (!live.contains(node.name())) sinks.push_back(&node);
    return sinks;
}

bool PipeWireAudioHardware::isRetainedLocked(const GraphNode& sink) const {
    return std::any_of(retainedSinks_.begin(), retainedSinks_.end(),
                       [&](const GraphNode& kept) { return &kept == &sink; });
}

const GraphNode* PipeWireAudioHardware::sinkLocked(AudioObjectID device) const {
    for (const auto& [uid, id] : deviceIDs_) {
        if (id != device) continue;
        for (const GraphNode* sink : sinksLocked())
            if (sink->name() == uid) return sink;
        return nullptr;
    }
    return nullptr;
}

std::optional<std::int32_t> PipeWireAudioHardware::knownPidOfProcessLocked(AudioObjectID process) const {
    for (const auto& [pid, id] : processIDs_)
        if (id == process) return pid;
    return std::nullopt;
}

std::optional<std::int32_t> PipeWireAudioHardware::pidOfProcessLocked(AudioObjectID process) const {
    const std::optional<std::int32_t> pid = knownPidOfProcessLocked(process);
    if (!pid) return std::nullopt;
    const std::vector<std::int32_t> playing = playingPIDsLocked();
    return std::binary_search(playing.begin(), playing.end(), *pid) ? pid : std::nullopt;
}

AudioObjectID PipeWireAudioHardware::deviceForUIDLocked(const std::string& uid) const {
    for (const auto& [id, aggregate] : aggregates_)
        if (aggregate.description.uid == uid) return id;
    auto it = deviceIDs_.find(uid);
    if (it == deviceIDs_.end()) return kUnknownObject;
    return sinkLocked(it->second) ? it->second : kUnknownObject;
}

AudioObjectID PipeWireAudioHardware::defaultDeviceLocked() const {
    // Until the daemon is back and has named its default, the one it had stands.
    std::optional<std::string> name = connection_->graph().defaultSinkName();
    if (!name) name = retainedDefault_;
    return name ? deviceForUIDLocked(*name) : kUnknownObject;
}

PipeWireAudioHardware::Aggregate* PipeWireAudioHardware::aggregateLocked(AudioObjectID device) {
    auto it = aggregates_.find(device);
    return it == aggregates_.end() ? nullptr : &it->second;
}

const PipeWireAudioHardware::Aggregate* PipeWireAudioHardware::aggregateLocked(AudioObjectID device) const {
    auto it = aggregates_.find(device);
    return it == aggregates_.end() ? nullptr : &it->second;
}

void PipeWireAudioHardware::assignIDsLocked() {
    std::vector<AudioObjectID> processes;
    for (std::int32_t pid : playingPIDsLocked()) {
        auto [it, added] = processIDs_.try_emplace(pid, nextObjectID_);
        if (added) ++nextObjectID_;
        processes.push_back(it->second);
    }
    std::vector<AudioObjectID> devices;
    for (const GraphNode* sink : sinksLocked()) {
        auto [it, added] = deviceIDs_.try_emplace(sink->name(), nextObjectID_);
        if (added) ++nextObjectID_;
        devices.push_back(it->second);
    }
    for (const auto& [id, aggregate] : aggregates_) devices.push_back(id);
    std::sort(processes.begin(), processes.end());
    std::sort(devices.begin(), devices.end());

    if (devices != lastDevices_) {
        lastDevices_ = devices;
        notifyLocked(kDevicesProperty);
    }
    if (processes != lastProcesses_) {
        lastProcesses_ = processes;
        notifyLocked(kProcessObjectListProperty);
    }
    const AudioObjectID defaultDevice = defaultDeviceLocked();
    if (defaultDevice != lastDefault_) {
        lastDefault_ = defaultDevice;
        notifyLocked(kDefaultOutputDeviceProperty);
        notifyLocked(kDefaultSystemOutputDeviceProperty);
    }
}

void PipeWireAudioHardware::notifyLocked(std::uint32_t selector) {
    const PropertyAddress changed{selector, kScopeGlobal, kElementMain};
    for (const auto& [token, listener] : listeners_) {
        if (listener.object != kSystemObject || !(listener.address == changed)) continue;
        mainQueue_.post([cell = listener.cell, changed] {
            // Removed after this was queued: nothing is delivered.
            if (cell->active.load(std::memory_order_acquire))
                cell->block(std::span<const PropertyAddress>(&changed, 1));
        });
    }
}

// --- graph events ---

void PipeWireAudioHardware::graphChanged() {
    if (!connection_) return;
    const PipeWireGraph& graph = connection_->graph();
    for (auto it = ownWrites_.begin(); it != ownWrites_.end();)
        it = graph.node(it->first.first) ? std::next(it) : ownWrites_.erase(it);
    // A stream that went is forgotten, so that a node given its id later is a stranger.
    const auto gone = [&](const auto& entry) {
        const GraphNode* node = graph.node(entry.second.node);
        return !node || node->serial != entry.first;
    };
    for (auto& [device, aggregate] : aggregates_) std::erase_if(aggregate.moved, gone);
    for (Retired& r : retired_) std::erase_if(r.moved, gone);
    std::erase_if(refused_, [&](std::uint64_t serial) { return !graph.nodeWithSerial(serial); });
    assignIDsLocked();
}

void PipeWireAudioHardware::nodeReady(std::uint32_t id) {
    if (!connection_) return;
    const PipeWireGraph& graph = connection_->graph();
    const GraphNode* node = graph.node(id);
    if (!node) return;
    // Our own playback stream is in: its sink goes into the metadata too, where it
    // outranks a target the session manager restores for streams of our application id.
    for (auto& [device, aggregate] : aggregates_) {
        if (aggregate.streams && node->name() == aggregate.streams->captureName() + ".out") {
            if (const GraphNode* sink = graph.nodeWithName(aggregate.description.mainSubDeviceUID))
                writeTargetLocked(id, "target.object", "Spa:Id", std::to_string(sink->serial));
            return;
        }
    }
    // Our own capture stream is in: its serial is what the application's streams are moved to.
    for (auto& [device, aggregate] : aggregates_) {
        if (aggregate.streams && !aggregate.captureSerial && node->name() == aggregate.streams->captureName()) {
            aggregate.captureSerial = node->serial;
            aggregate.captureNode = id;
            // Taking over from a tap of the same process: its streams wait, silent, in the
            // old one until the session manager can link them here (else it falls back to
            // the default sink: heard untapped).
            const std::int32_t pid = aggregate.pid;
            const bool handOver = std::any_of(retired_.begin(), retired_.end(),
                                              [pid](const Retired& r) { return r.pid == pid && !r.moved.empty(); });
            // A tap built beside the one it replaces (a rebuild) takes the streams when that one goes.
            const Aggregate* self = &aggregate;
            const bool held = std::any_of(aggregates_.begin(), aggregates_.end(), [self, pid](const auto& other) {
                return &other.second != self && other.second.pid == pid && !other.second.moved.empty();
            });
            if (handOver) {
                aggregate.handOverSince = mainQueue_.now();
                if (settleTimer_) settleTimer_->start(10);
            } else if (!held) {
                moveStreamsIntoLocked(aggregate);
            }
            return;
        }
    }
    if (!node->isOutputStream() || graph.isOwn(*node)) return;
    // A new stream of a tapped application (a second stream, or one restarted) joins its tap.
    const std::optional<std::int32_t> pid = graph.pidOf(*node);
    for (auto& [device, aggregate] : aggregates_) {
        if (pid && aggregate.pid == *pid && aggregate.captureSerial) {
            moveStreamLocked(aggregate, *node);
            return;
        }
    }
    releaseStrangerLocked(id);
}

void PipeWireAudioHardware::linkAdded(std::uint32_t output, std::uint32_t input) {
    if (!connection_) return;
    const PipeWireGraph& graph = connection_->graph();
    // Something linked into a tap that was not moved there: a stream of the tapped
    // application is remembered; any other is let go, whatever target it was given,
    // but for a stream of another tap, which is put back into its own.
    for (auto& [device, aggregate] : aggregates_) {
        if (!aggregate.captureSerial || input != aggregate.captureNode || isMovedLocked(aggregate.moved, output))
            continue;
        const GraphNode* node = graph.node(output);
        if (!node || !node->isOutputStream() || graph.isOwn(*node)) continue;
        if (graph.pidOf(*node) == aggregate.pid) {
            aggregate.moved[node->serial] = MovedStream{output, std::nullopt};
        } else if (!isTappedLocked(output)) {
            writeTargetLocked(output, "target.object", {}, std::nullopt);
            writeTargetLocked(output, "target.node", {}, std::nullopt);
        }
    }
    // A stream moved into a tap but linked elsewhere: the session manager looked for
    // our capture stream before it knew it and fell back to a sink. Writing the
    // target again makes it look once more.
    // Only a stream of the tap's own process is sent back there.
    const GraphNode* stream = graph.node(output);
    for (auto& [device, aggregate] : aggregates_) {
        if (!aggregate.captureSerial || !isMovedLocked(aggregate.moved, output) || input == aggregate.captureNode)
            continue;
        if (!stream || graph.pidOf(*stream) != aggregate.pid) continue;
        if (graph.isLinked(output, aggregate.captureNode)) continue;
        // Whatever happens next, the graph is looked at again: still out then, it is put back.
        watchLocked(*stream);
        // Linked there on its way out before our put-back: that one is on its way.
        if (auto p = putBacks_.find(stream->serial);
            p != putBacks_.end() && p->second.last && mainQueue_.now() - *p->second.last < kPutBackInterval)
            continue;
        writeTargetLocked(output, "target.object", "Spa:Id", std::to_string(*aggregate.captureSerial));
    }
    // Once the session manager has settled, a tapped stream should have no other way to a sink.
    for (const auto& [device, aggregate] : aggregates_) {
        if (isMovedLocked(aggregate.moved, output)) {
            connection_->checkLater(300);
            break;
        }
    }
}

void PipeWireAudioHardware::linkActive(std::uint32_t output, std::uint32_t input) {
    if (!connection_) return;
    const PipeWireGraph& graph = connection_->graph();
    // A stream of a tapped process that waited until its link to a sink was active (a Pulse
    // client's) goes into its tap now.
    const GraphNode* sink = graph.node(input);
    if (const GraphNode* stream = graph.node(output);
        sink && sink->isSink() && stream && stream->isOutputStream() && !graph.isOwn(*stream)) {
        const std::optional<std::int32_t> pid = graph.pidOf(*stream);
        const bool retiring = std::any_of(retired_.begin(), retired_.end(),
                                          [&](const Retired& r) { return isMovedLocked(r.moved, output); });
        for (auto& [device, aggregate] : aggregates_) {
            if (!pid || aggregate.pid != *pid || !aggregate.captureSerial || retiring || isTappedLocked(output))
                continue;
            moveStreamLocked(aggregate, *stream);
            break;
        }
    }
}

void PipeWireAudioHardware::checkDue() {
    if (connection_) removeStrayLinksLocked();
}

void PipeWireAudioHardware::metadataChanged(std::uint32_t subject, const std::string& key) {
    if (!connection_ || (key != "target.object" && key != "target.node")) return;
    // Our own writes coming back tell nothing new (and may arrive after a newer write of ours).
    if (consumeOwnEchoLocked(subject, key)) return;
    if (key == "target.object") takeBackLocked(subject);
    releaseStrangerLocked(subject);
}

void PipeWireAudioHardware::metadataReloaded() {
    // Every write of ours is in the entries now: what they hold is the target, not what we wrote.
    ownWrites_.clear();
}

void PipeWireAudioHardware::connectionLost() {
    if (!connection_) return;
    // However long the daemon stays away its devices stay listed as they were, not alive:
    // an outage is no device change (nothing new when it is back, nothing lost meanwhile).
    // Those kept from an earlier loss and not back yet are kept again.
    const PipeWireGraph& graph = connection_->graph();
    std::vector<GraphNode> kept;
    for (const GraphNode* sink : sinksLocked()) {
        GraphNode copy = *sink;
        // The transport comes from the parent device, which goes with the mirror.
        if (const std::optional<std::uint32_t> device = sink->deviceID()) {
            if (auto it = graph.devices.find(*device); it != graph.devices.end())
                for (const char* key : {"device.api", "device.bus", "api.bluez5.profile"})
                    if (auto value = it->second.find(key); value != it->second.end())
                        copy.props.try_emplace(key, value->second);
            copy.props.erase("device.id");
        }
        kept.push_back(std::move(copy));
    }
    retainedSinks_ = std::move(kept);
    if (std::optional<std::string> name = graph.defaultSinkName()) retainedDefault_ = std::move(name);
    mainQueue_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        if (retainedExpiry_) retainedExpiry_->cancel();
        retainedExpiry_.reset();
    });
    notifyLocked(kServerIsRunningProperty);
    notifyLocked(kDevicesProperty);  // listed as before, but no longer alive
    // The streams die with the core; the procs stay until the engine destroys them. What
    // each stream's own device was stays, for its tap once it is back.
    for (const auto& [id, aggregate] : aggregates_) keepDevicesLocked(aggregate.pid, aggregate.moved);
    for (const Retired& r : retired_) keepDevicesLocked(r.pid, r.moved);
    for (auto& [id, aggregate] : aggregates_) {
        if (aggregate.streams) aggregate.streams->setBlock(nullptr);
        aggregate.streams.reset();
        aggregate.captureSerial.reset();
        aggregate.moved.clear();
    }
    retired_.clear();
    if (settleTimer_) settleTimer_->stop();
    ownWrites_.clear();
}

void PipeWireAudioHardware::expireRetainedDevices() {
    PipeWireLock lock(*connection_);
    // Gone again meanwhile: they stay until it is back.
    if (!connection_->isConnected() || (retainedSinks_.empty() && !retainedDefault_)) return;
    for (const GraphNode& sink : retainedSinks_)
        if (!connection_->graph().nodeWithName(sink.name()))
            logLine("PipeWire: " + sink.name() + " did not come back with the daemon");
    retainedSinks_.clear();
    retainedDefault_.reset();
    assignIDsLocked();
}

void PipeWireAudioHardware::connectionRestored() {
    if (!connection_) return;
    // The mirror is complete again: the live devices count from here on. A device the session
    // manager has not brought back yet stays listed a while; then it goes as any device would.
    notifyLocked(kServerIsRunningProperty);
    notifyLocked(kDevicesProperty);
    mainQueue_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        if (retainedExpiry_) retainedExpiry_->cancel();
        retainedExpiry_ = mainQueue_.asyncAfter(seconds(kRetainedDevicesSeconds), [this, alive] {
            if (!alive.expired()) expireRetainedDevices();
        });
    });
}

// --- listeners ---

AudioStatus PipeWireAudioHardware::addPropertyListener(AudioObjectID object, const PropertyAddress& address,
                                                       PropertyListenerBlock block, PropertyListenerToken& token) {
    PipeWireLock lock(*connection_);
    if (object != kSystemObject) return kAudioBadObject;
    if (!block || !isSystemSelector(address.selector)) return kAudioBadParameter;
    auto cell = std::make_shared<ListenerCell>();
    cell->block = std::move(block);
    token = nextToken_++;
    listeners_[token] = Listener{object, address, std::move(cell)};
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::removePropertyListener(AudioObjectID object, const PropertyAddress& address,
                                                          PropertyListenerToken token) {
    std::shared_ptr<ListenerCell> removed;  // its block is released outside the lock
    PipeWireLock lock(*connection_);
    auto it = listeners_.find(token);
    if (it == listeners_.end() || it->second.object != object || !(it->second.address == address))
        return kAudioBadParameter;
    removed = std::move(it->second.cell);
    removed->active.store(false, std::memory_order_release);
    listeners_.erase(it);
    return kAudioOK;
}

}  // namespace tembrel

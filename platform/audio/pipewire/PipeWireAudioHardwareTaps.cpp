// Taps, aggregate devices, I/O procs and the moves of the applications' streams.
#include <algorithm>

#include "platform/audio/pipewire/PipeWireAudioHardware.h"
#include "platform/core/Log.h"
#include "platform/core/WholeNumber.h"

namespace tembrel {

namespace {

constexpr const char* kTargetKey = "target.object";
constexpr const char* kNodeKey = "target.node";
constexpr const char* kIdType = "Spa:Id";

}  // namespace

// --- taps ---

AudioStatus PipeWireAudioHardware::createProcessTap(const ProcessTapDescription& description, AudioObjectID& tap) {
    EngineCall call(*this);
    PipeWireLock lock(*connection_);
    // A process seen before may be tapped while its streams are away (the daemon restarted):
    // they go into the tap as they come back.
    const std::optional<std::int32_t> pid = knownPidOfProcessLocked(description.process);
    if (!pid) return kAudioBadObject;
    if (description.uuid.empty()) return kAudioBadParameter;
    for (const auto& [id, t] : taps_)
        if (t.description.uuid == description.uuid) return kAudioBadParameter;
    // A stream that asks not to be moved cannot be tapped. The engine logs that; the stream
    // then no longer counts as playing, so it is said once per stream, not at every refresh.
    const PipeWireGraph& graph = connection_->graph();
    bool pinned = false;
    for (const auto& [id, node] : graph.nodes)
        if (node.isOutputStream() && graph.pidOf(node) == pid && node.prop("node.dont-reconnect") == "true")
            pinned = true;
    if (pinned) {
        for (const auto& [id, node] : graph.nodes)
            if (node.isOutputStream() && graph.pidOf(node) == pid) refused_.insert(node.serial);
        return kAudioDeviceUnavailable;
    }
    const AudioObjectID id = nextObjectID_++;
    taps_[id] = Tap{*pid, description};
    tap = id;
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::destroyProcessTap(AudioObjectID tap) {
    EngineCall call(*this);
    PipeWireLock lock(*connection_);
    return taps_.erase(tap) == 1 ? kAudioOK : kAudioBadObject;
}

// --- aggregates ---

AudioStatus PipeWireAudioHardware::createAggregateDevice(const AggregateDeviceDescription& description,
                                                         AudioObjectID& device) {
    EngineCall call(*this);
    PipeWireLock lock(*connection_);
    if (!connection_->isConnected()) return kAudioDeviceUnavailable;
    if (description.uid.empty() || deviceForUIDLocked(description.uid) != kUnknownObject) return kAudioBadParameter;
    const GraphNode* sink = sinkLocked(deviceForUIDLocked(description.mainSubDeviceUID));
    if (!sink) return kAudioBadParameter;
    for (const std::string& uid : description.subDeviceUIDs)
        if (!sinkLocked(deviceForUIDLocked(uid))) return kAudioBadParameter;
    // One tap per aggregate: its streams stand for that one process.
    if (description.tapUUIDs.size() != 1) return kAudioBadParameter;
    const auto tap = std::find_if(taps_.begin(), taps_.end(), [&](const auto& t) {
        return t.second.description.uuid == description.tapUUIDs.front();
    });
    if (tap == taps_.end()) return kAudioBadParameter;

    // A name never used before: the session manager remembers targets by name.
    std::unique_ptr<PipeWireTapStreams> streams =
        PipeWireTapStreams::create(connection_->core(), "tembrel.tap." + description.uid, description.name,
                                   sink->name(), connection_->graph().sampleRate);
    if (!streams) return kAudioUnspecifiedError;

    const AudioObjectID id = nextObjectID_++;
    Aggregate& aggregate = aggregates_[id];
    aggregate.description = description;
    aggregate.pid = tap->second.pid;
    aggregate.created = mainQueue_.now();
    aggregate.streams = std::move(streams);
    device = id;
    assignIDsLocked();
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::destroyAggregateDevice(AudioObjectID device) {
    EngineCall call(*this);
    {
        PipeWireLock lock(*connection_);
        if (!aggregateLocked(device)) return kAudioBadObject;
    }
    stopProcs(device, kNoIOProc);
    std::vector<std::shared_ptr<AudioDeviceIOBlock>> blocks;  // released outside the lock
    bool retired = false;
    {
        PipeWireLock lock(*connection_);
        Aggregate* aggregate = aggregateLocked(device);
        if (!aggregate) return kAudioBadObject;
        for (auto it = procs_.begin(); it != procs_.end();) {
            if (it->second.device == device) {
                blocks.push_back(std::move(it->second.block));
                it = procs_.erase(it);
            } else {
                ++it;
            }
        }
        // The applications' streams stay in our silent capture stream for now: a new tap
        // of the process in this turn takes them from there, else they are put back and
        // our streams go once they have left.
        if (aggregate->streams && aggregate->captureSerial && !aggregate->moved.empty()) {
            Retired r;
            r.pid = aggregate->pid;
            r.streams = std::move(aggregate->streams);
            r.captureSerial = *aggregate->captureSerial;
            r.captureNode = aggregate->captureNode;
            r.moved = std::move(aggregate->moved);
            retired_.push_back(std::move(r));
            if (settleTimer_) settleTimer_->start(10);
            retired = true;
        }
        // A tap destroyed before it took the streams of the one it replaced: those wait
        // for the next tap of this turn instead.
        for (Retired& r : retired_) {
            if (r.pid != aggregate->pid || r.restored) continue;
            r.turnOver = false;
            retired = true;
        }
        const std::int32_t pid = aggregate->pid;
        std::unique_ptr<PipeWireTapStreams> streams = std::move(aggregate->streams);
        aggregates_.erase(device);
        streams.reset();
        // A tap already built for the process takes its streams straight away.
        for (auto& [id, successor] : aggregates_)
            if (successor.pid == pid && successor.captureSerial && !successor.handOverSince) handOverLocked(successor);
        assignIDsLocked();
    }
    if (retired) {
        mainQueue_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
            if (alive.expired()) return;
            PipeWireLock lock(*connection_);
            for (Retired& r : retired_) r.turnOver = true;
        });
    }
    return kAudioOK;
}

// --- I/O procs ---

AudioStatus PipeWireAudioHardware::createIOProcIDWithBlock(AudioObjectID device, AudioDeviceIOBlock block,
                                                           AudioDeviceIOProcID& procID) {
    EngineCall call(*this);
    PipeWireLock lock(*connection_);
    if (!aggregateLocked(device)) return sinkLocked(device) ? kAudioUnspecifiedError : kAudioBadObject;
    if (!block) return kAudioBadParameter;
    // One block runs per aggregate: its streams have one output.
    for (const auto& [id, proc] : procs_)
        if (proc.device == device) return kAudioUnspecifiedError;
    const AudioDeviceIOProcID id = nextProcID_++;
    procs_[id] = IOProc{device, std::make_shared<AudioDeviceIOBlock>(std::move(block)), false};
    procID = id;
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::deviceStart(AudioObjectID device, AudioDeviceIOProcID procID) {
    EngineCall call(*this);
    PipeWireLock lock(*connection_);
    Aggregate* aggregate = aggregateLocked(device);
    if (!aggregate) return kAudioBadObject;
    auto it = procs_.find(procID);
    if (it == procs_.end() || it->second.device != device) return kAudioBadParameter;
    if (!aggregate->streams || !aggregate->streams->isAlive()) return kAudioDeviceUnavailable;
    it->second.started = true;
    aggregate->streams->setBlock(it->second.block.get());
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::deviceStop(AudioObjectID device, AudioDeviceIOProcID procID) {
    EngineCall call(*this);
    {
        PipeWireLock lock(*connection_);
        if (!aggregateLocked(device)) return kAudioBadObject;
        auto it = procs_.find(procID);
        if (it == procs_.end() || it->second.device != device) return kAudioBadParameter;
    }
    stopProcs(device, procID);
    return kAudioOK;
}

AudioStatus PipeWireAudioHardware::destroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID) {
    EngineCall call(*this);
    {
        PipeWireLock lock(*connection_);
        if (!aggregateLocked(device)) return kAudioBadObject;
        auto it = procs_.find(procID);
        if (it == procs_.end() || it->second.device != device) return kAudioBadParameter;
    }
    // A proc destroyed while running is stopped first, so its block never outlives it.
    stopProcs(device, procID);
    std::shared_ptr<AudioDeviceIOBlock> block;  // released outside the lock
    PipeWireLock lock(*connection_);
    if (auto it = procs_.find(procID); it != procs_.end()) {
        block = std::move(it->second.block);
        procs_.erase(it);
    }
    return kAudioOK;
}

bool PipeWireAudioHardware::replacedLocked(AudioObjectID device) const {
    const Aggregate* aggregate = aggregateLocked(device);
    if (!aggregate || !aggregate->streams || aggregate->moved.empty()) return false;
    for (const auto& [id, other] : aggregates_) {
        if (id == device || other.pid != aggregate->pid || !other.streams || !other.streams->isAlive()) continue;
        for (const auto& [procID, proc] : procs_)
            if (proc.device == id && proc.started) return true;
    }
    return false;
}

void PipeWireAudioHardware::stopProcs(AudioObjectID device, AudioDeviceIOProcID procID) {
    {
        PipeWireLock lock(*connection_);
        for (auto& [id, proc] : procs_)
            if (proc.device == device && (procID == kNoIOProc || id == procID)) proc.started = false;
        Aggregate* aggregate = aggregateLocked(device);
        if (aggregate && aggregate->streams && replacedLocked(device)) {
            // A replaced tap plays on until its application has moved over: its streams
            // keep the block for as long as they live.
            for (auto& [id, proc] : procs_)
                if (proc.device == device && proc.block) aggregate->streams->holdBlock(proc.block);
            return;
        }
        if (aggregate && aggregate->streams) aggregate->streams->setBlock(nullptr);
    }
    // A cycle that already loaded the block finishes before this returns.
    connection_->dataLoopBarrier();
}

// --- moves ---

bool PipeWireAudioHardware::isOwnCaptureSerialLocked(const std::string& value) const {
    const std::optional<std::uint64_t> serial = wholeNumber<std::uint64_t>(value);
    if (!serial) return false;
    for (const auto& [id, aggregate] : aggregates_)
        if (aggregate.captureSerial == serial) return true;
    for (const Retired& r : retired_)
        if (r.captureSerial == *serial) return true;
    return false;
}

bool PipeWireAudioHardware::isMovedLocked(const MovedStreams& moved, std::uint32_t id) const {
    const GraphNode* node = connection_->graph().node(id);
    if (!node) return false;
    auto it = moved.find(node->serial);
    return it != moved.end() && it->second.node == id;
}

bool PipeWireAudioHardware::isTappedLocked(std::uint32_t id) const {
    return std::any_of(aggregates_.begin(), aggregates_.end(),
                       [&](const auto& a) { return isMovedLocked(a.second.moved, id); });
}

void PipeWireAudioHardware::moveStreamsIntoLocked(Aggregate& aggregate) {
    const PipeWireGraph& graph = connection_->graph();
    std::vector<const GraphNode*> streams;
    for (const auto& [id, node] : graph.nodes)
        if (node.isOutputStream() && !graph.isOwn(node) && graph.pidOf(node) == aggregate.pid) streams.push_back(&node);
    for (const GraphNode* node : streams) moveStreamLocked(aggregate, *node);
}

void PipeWireAudioHardware::moveStreamLocked(Aggregate& aggregate, const GraphNode& node) {
    if (!aggregate.captureSerial || aggregate.moved.contains(node.serial)) return;
    const PipeWireGraph& graph = connection_->graph();
    MovedStream stream(node.id, std::nullopt);
    bool handedOn = false;
    // Straight from the tap this one replaces: the target it had before that one stays.
    for (Retired& r : retired_) {
        if (r.pid != aggregate.pid) continue;
        if (auto it = r.moved.find(node.serial); it != r.moved.end()) {
            stream = std::move(it->second);
            r.moved.erase(it);
            handedOn = true;
            break;
        }
    }
    // The Pulse server answers a client's new stream only once it has seen it linked to a
    // sink, and plays nothing of it until then: moved before that, it would stay silent for
    // good. It is moved once that link is active (linkActive): the server has seen it then.
    if (!handedOn && graph.isPulseStream(node) && !graph.hasActiveLinkFrom(node.id)) return;
    if (!handedOn) {
        if (std::optional<MetadataEntry> current = targetLocked(node.id, kTargetKey)) {
            // A target naming a node that is gone, or one of ours (a tap being replaced,
            // say), is not worth keeping.
            const std::optional<std::uint64_t> serial = wholeNumber<std::uint64_t>(current->value);
            const GraphNode* target = serial ? graph.nodeWithSerial(*serial) : nullptr;
            const bool stale = serial && (!target || graph.isOwn(*target) || isOwnCaptureSerialLocked(current->value));
            if (!stale) stream.previous = std::move(current);
        }
        // Its own device: the target it has, else the one it had when the daemon went away,
        // else the one the session manager restored for it.
        if (stream.previous) {
            stream.ownDevice = targetNameLocked(kTargetKey, *stream.previous);
        } else if (std::optional<std::string> kept = keptDeviceLocked(aggregate.pid, node)) {
            stream.ownDevice = std::move(kept);
        } else if (std::optional<MetadataEntry> restored = targetLocked(node.id, kNodeKey)) {
            stream.ownDevice = targetNameLocked(kNodeKey, *restored);
        }
    }
    stream.node = node.id;
    aggregate.moved[node.serial] = std::move(stream);
    writeTargetLocked(node.id, kTargetKey, kIdType, std::to_string(*aggregate.captureSerial));
}

void PipeWireAudioHardware::restoreStreamsLocked(MovedStreams& moved) {
    const PipeWireGraph& graph = connection_->graph();
    for (const auto& [serial, stream] : moved) {
        const GraphNode* node = graph.node(stream.node);
        if (!node || node->serial != serial) continue;
        // Ours goes first: the session manager saves the target written last.
        if (stream.ownDeviceSaved) writeTargetLocked(stream.node, kNodeKey, {}, std::nullopt);
        // By name: a daemon restarted meanwhile gave the device another serial.
        const GraphNode* own = stream.ownDevice ? graph.nodeWithName(*stream.ownDevice) : nullptr;
        if (own)
            writeTargetLocked(stream.node, kTargetKey, kIdType, std::to_string(own->serial));
        else if (stream.previous)
            writeTargetLocked(stream.node, kTargetKey, stream.previous->type, stream.previous->value);
        else
            writeTargetLocked(stream.node, kTargetKey, {}, std::nullopt);
    }
    moved.clear();
}

std::optional<std::string> PipeWireAudioHardware::targetNameLocked(const std::string& key,
                                                                   const MetadataEntry& entry) const {
    const PipeWireGraph& graph = connection_->graph();
    const GraphNode* target = nullptr;
    if (key == kTargetKey) {
        const std::optional<std::uint64_t> serial = wholeNumber<std::uint64_t>(entry.value);
        target = serial ? graph.nodeWithSerial(*serial) : graph.nodeWithName(entry.value);
    } else if (const std::optional<std::uint32_t> id = wholeNumber<std::uint32_t>(entry.value)) {
        target = graph.node(*id);
    }
    if (!target || graph.isOwn(*target) || target->name().empty()) return std::nullopt;
    return target->name();
}

namespace {

// A stream as it comes back after the daemon restarted: same name, same media.
std::string streamKey(const GraphNode& node) { return node.name() + '\n' + node.prop("media.name"); }

}  // namespace

std::optional<std::string> PipeWireAudioHardware::keptDeviceLocked(std::int32_t pid, const GraphNode& node) {
    auto it = keptDevices_.find(pid);
    if (it == keptDevices_.end()) return std::nullopt;
    std::vector<KeptDevice>& kept = it->second;
    auto match = std::find_if(kept.begin(), kept.end(), [&](const KeptDevice& k) { return k.stream == streamKey(node); });
    // A process with one stream: that one, whatever it calls its media now.
    if (match == kept.end() && kept.size() == 1) match = kept.begin();
    if (match == kept.end()) return std::nullopt;
    std::optional<std::string> device = std::move(match->ownDevice);
    kept.erase(match);
    if (kept.empty()) keptDevices_.erase(it);
    return device;
}

void PipeWireAudioHardware::keepDevicesLocked(std::int32_t pid, const MovedStreams& moved) {
    const PipeWireGraph& graph = connection_->graph();
    for (const auto& [serial, stream] : moved) {
        const GraphNode* node = graph.node(stream.node);
        if (!node || node->serial != serial || !stream.ownDevice) continue;
        std::vector<KeptDevice>& kept = keptDevices_[pid];
        const std::string key = streamKey(*node);
        std::erase_if(kept, [&](const KeptDevice& k) { return k.stream == key; });
        kept.push_back(KeptDevice{key, *stream.ownDevice});
    }
}

void PipeWireAudioHardware::saveOwnDeviceLocked(std::uint32_t id) {
    const PipeWireGraph& graph = connection_->graph();
    for (auto& [device, aggregate] : aggregates_) {
        if (!isMovedLocked(aggregate.moved, id)) continue;
        MovedStream& stream = aggregate.moved[graph.node(id)->serial];
        const GraphNode* own = stream.ownDevice ? graph.nodeWithName(*stream.ownDevice) : nullptr;
        if (stream.ownDevice && !own) return;
        // Without a device of its own it is saved as having none: else the session manager would
        // give the application's next stream our capture stream, linked there before the Pulse
        // server has seen it linked to a sink, which it then never answers.
        // The session manager saves only a change: the same value again (a mixer's move
        // writes both keys) is written anew.
        const std::string value = own ? std::to_string(own->id) : "-1";
        if (const std::optional<MetadataEntry> current = targetLocked(id, kNodeKey); current && current->value == value)
            writeTargetLocked(id, kNodeKey, {}, std::nullopt);
        writeTargetLocked(id, kNodeKey, kIdType, value);
        stream.ownDeviceSaved = true;
        return;
    }
}

PipeWireAudioHardware::EngineCall::EngineCall(PipeWireAudioHardware& hardware) : hardware_(hardware) {
    hardware_.engineCalls_.fetch_add(1);
    hardware_.lastEngineCall_.store(hardware_.mainQueue_.now().count());
}

PipeWireAudioHardware::EngineCall::~EngineCall() {
    hardware_.lastEngineCall_.store(hardware_.mainQueue_.now().count());
    hardware_.engineCalls_.fetch_sub(1);
}

bool PipeWireAudioHardware::engineBusy(TimePoint now) const {
    using namespace std::chrono_literals;
    return engineCalls_.load() > 0 || now - TimePoint(lastEngineCall_.load()) < 1000ms;
}

bool PipeWireAudioHardware::playbackLinkedLocked(const Aggregate& aggregate) const {
    const PipeWireGraph& graph = connection_->graph();
    const GraphNode* playback = aggregate.streams ? graph.nodeWithName(aggregate.streams->captureName() + ".out") : nullptr;
    if (!playback) return false;
    for (const auto& [link, ends] : graph.links)
        if (ends.first == playback->id) return true;
    return false;
}

bool PipeWireAudioHardware::readyForHandOverLocked(const Aggregate& aggregate, TimePoint now) const {
    using namespace std::chrono_literals;
    // Linked is not enough: the daemon starts new taps one after another, and a stream
    // moved into a tap before all of them run is silent until they all do.
    if (!aggregate.streams || !aggregate.streams->hasRun() || !playbackLinkedLocked(aggregate)) return false;
    return std::none_of(aggregates_.begin(), aggregates_.end(), [&](const auto& a) {
        const Aggregate& other = a.second;
        return other.streams && !other.streams->hasRun() && now - other.created < 3000ms;
    });
}

bool PipeWireAudioHardware::handOverSpacedLocked(const Aggregate& next, TimePoint now) {
    // One application at a time: the session manager relinks the streams it is told to move
    // together all at once, and each of them is silent until the last one is linked. One that
    // is behind gathers moves written apart as well: the next waits until the streams of the
    // last one are linked in their new tap (judged from the graph), or for kHandOverWait.
    if (lastHandOver_) {
        if (now - *lastHandOver_ < kHandOverSpacing) return false;
        const PipeWireGraph& graph = connection_->graph();
        const bool linked = std::all_of(aggregates_.begin(), aggregates_.end(), [&](const auto& entry) {
            const Aggregate& a = entry.second;
            return a.pid != lastHandOverPid_ || !a.captureSerial ||
                   std::all_of(a.moved.begin(), a.moved.end(),
                               [&](const auto& m) { return graph.isLinked(m.second.node, a.captureNode); });
        });
        if (!linked && now - *lastHandOver_ < kHandOverWait) return false;
    }
    lastHandOver_ = now;
    lastHandOverPid_ = next.pid;
    return true;
}

void PipeWireAudioHardware::handOverLocked(Aggregate& successor) {
    const TimePoint now = mainQueue_.now();
    if (readyForHandOverLocked(successor, now) && handOverSpacedLocked(successor, now)) {
        moveStreamsIntoLocked(successor);
        return;
    }
    // Until then the application stays in its old tap, still heard.
    successor.handOverSince = mainQueue_.now();
    if (settleTimer_) settleTimer_->start(10);
}

void PipeWireAudioHardware::settleRetiredLocked() {
    using namespace std::chrono_literals;
    const PipeWireGraph& graph = connection_->graph();
    const TimePoint now = mainQueue_.now();
    // A new tap is ready for the streams of the one it replaces once the session manager
    // has linked its playback stream (it knows both of our streams by then) and the graph
    // runs every new tap. Until then they stay in the old tap, which on a busy system can take long;
    // moved earlier, they would be linked to the default sink instead, heard untapped, or
    // be silent in a tap that does not run yet.
    for (auto& [device, aggregate] : aggregates_) {
        if (!aggregate.handOverSince || !aggregate.streams) continue;
        if (!readyForHandOverLocked(aggregate, now) && now - *aggregate.handOverSince < 3000ms) continue;
        if (!handOverSpacedLocked(aggregate, now)) break;
        aggregate.handOverSince.reset();
        moveStreamsIntoLocked(aggregate);
    }
    for (auto it = retired_.begin(); it != retired_.end();) {
        Retired& r = *it;
        if (!r.restored) {
            const auto successor = std::find_if(aggregates_.begin(), aggregates_.end(),
                                                [&](const auto& a) { return a.second.pid == r.pid; });
            if (successor != aggregates_.end()) {
                // Its capture stream is on the way; then it takes the streams itself.
                Aggregate& next = successor->second;
                if (next.handOverSince || (!next.captureSerial && now - next.created < 1500ms)) {
                    ++it;
                    continue;
                }
                // Straight into the tap that replaces it, never back onto a sink in between.
                if (next.captureSerial && next.streams) moveStreamsIntoLocked(next);
            } else if (!r.turnOver && engineBusy(now)) {
                // The engine's turn is not over (a rebuild taps one process after another;
                // a loaded machine can leave long gaps between its calls).
                ++it;
                continue;
            }
            restoreStreamsLocked(r.moved);
            r.restored = now;
        }
        // Our streams go once nothing plays into them any more: they play the application on
        // until the session manager has linked it elsewhere, which a loaded machine can delay
        // by a second or more (gone earlier, it would be silent until then). One it never
        // moves keeps them no longer than kRetiredPlaysOn.
        bool linked = false;
        for (const auto& [link, ends] : graph.links)
            if (ends.second == r.captureNode) linked = true;
        if (linked && now - *r.restored < kRetiredPlaysOn) {
            ++it;
            continue;
        }
        it = retired_.erase(it);
    }
    putBackDueLocked(now);
    const bool waiting = std::any_of(aggregates_.begin(), aggregates_.end(),
                                     [](const auto& a) { return a.second.handOverSince.has_value(); }) ||
                         std::any_of(putBacks_.begin(), putBacks_.end(),
                                     [](const auto& p) { return p.second.due.has_value(); });
    if (retired_.empty() && !waiting && settleTimer_) settleTimer_->stop();
}

void PipeWireAudioHardware::takeBackLocked(std::uint32_t id) {
    const PipeWireGraph& graph = connection_->graph();
    const GraphNode* node = graph.node(id);
    if (!node) return;
    std::optional<MetadataEntry> entry;
    if (auto s = graph.metadata.find(id); s != graph.metadata.end())
        if (auto k = s->second.find(kTargetKey); k != s->second.end()) entry = k->second;
    for (auto& [device, aggregate] : aggregates_) {
        if (!aggregate.captureSerial || !isMovedLocked(aggregate.moved, id)) continue;
        if (entry && aggregateTargetedLocked(kTargetKey, entry->value) == &aggregate) continue;
        // Moved elsewhere by a mixer or by the application itself: that choice is where the
        // stream goes when we let go of it; until then its tap holds it.
        MovedStream& stream = aggregate.moved[node->serial];
        if (!entry || !isOwnCaptureSerialLocked(entry->value)) {
            stream.previous = entry;
            stream.ownDevice = entry ? targetNameLocked(kTargetKey, *entry) : std::nullopt;
        }
        putBackLocked(aggregate, *node);
    }
}

void PipeWireAudioHardware::putBackLocked(const Aggregate& aggregate, const GraphNode& node) {
    const TimePoint now = mainQueue_.now();
    PutBack& putBack = putBacks_[node.serial];
    // A new move from outside: the tries start over.
    putBack.tries = 0;
    putBack.gaveUp = false;
    if (putBack.last && now - *putBack.last < kPutBackInterval) {
        // Moved again at once: something keeps moving it. No fight: at most one put-back per
        // interval, but the last move always gets one.
        if (!putBack.warned)
            logLine("PipeWire: something keeps moving " + node.name() +
                    " out of its tap; putting it back at most once a second");
        putBack.warned = true;
        putBack.movedAgain = true;
        putBack.due = *putBack.last + kPutBackInterval;
        if (settleTimer_) settleTimer_->start(10);
        return;
    }
    writePutBackLocked(putBack, aggregate, node, now);
}

void PipeWireAudioHardware::watchLocked(const GraphNode& node) {
    PutBack& putBack = putBacks_[node.serial];
    const TimePoint at = mainQueue_.now() + kPutBackBound;
    if (!putBack.due || *putBack.due > at) putBack.due = at;
    if (settleTimer_) settleTimer_->start(10);
}

void PipeWireAudioHardware::writePutBackLocked(PutBack& putBack, const Aggregate& aggregate, const GraphNode& node,
                                               TimePoint now) {
    putBack.last = now;
    putBack.movedAgain = false;
    ++putBack.tries;
    // Whether the daemon acted on it is seen in the graph after the bound.
    putBack.due = now + kPutBackBound;
    if (settleTimer_) settleTimer_->start(10);
    writeTargetLocked(node.id, kTargetKey, kIdType, std::to_string(*aggregate.captureSerial));
}

bool PipeWireAudioHardware::inTapLocked(const Aggregate& aggregate, const GraphNode& node) {
    const PipeWireGraph& graph = connection_->graph();
    if (!graph.isLinked(node.id, aggregate.captureNode)) return false;
    const std::optional<std::string> target = graph.metadataValue(node.id, kTargetKey);
    return !target || aggregateTargetedLocked(kTargetKey, *target) == &aggregate;
}

void PipeWireAudioHardware::putBackDueLocked(TimePoint now) {
    const PipeWireGraph& graph = connection_->graph();
    for (auto it = putBacks_.begin(); it != putBacks_.end();) {
        const GraphNode* node = graph.nodeWithSerial(it->first);
        if (!node) {
            it = putBacks_.erase(it);
            continue;
        }
        PutBack& putBack = it->second;
        ++it;
        if (!putBack.due || *putBack.due > now) continue;
        putBack.due.reset();
        for (const auto& [device, aggregate] : aggregates_) {
            if (!aggregate.captureSerial || !isMovedLocked(aggregate.moved, node->id)) continue;
            if (inTapLocked(aggregate, *node)) {
                putBack.tries = 0;
                continue;
            }
            if (putBack.movedAgain && putBack.last && now - *putBack.last < kPutBackInterval) {
                putBack.due = *putBack.last + kPutBackInterval;
                continue;
            }
            if (putBack.tries >= kPutBackTries) {
                if (!putBack.gaveUp)
                    logLine("PipeWire: " + node->name() + " does not go back into its tap; leaving it where it is");
                putBack.gaveUp = true;
                continue;
            }
            writePutBackLocked(putBack, aggregate, *node, now);
        }
    }
}

PipeWireAudioHardware::Aggregate* PipeWireAudioHardware::aggregateTargetedLocked(const std::string& key,
                                                                                 const std::string& value) {
    const std::optional<std::uint64_t> number = wholeNumber<std::uint64_t>(value);
    for (auto& [device, aggregate] : aggregates_) {
        if (!aggregate.captureSerial) continue;
        if (aggregate.streams && value == aggregate.streams->captureName()) return &aggregate;
        if (key == kTargetKey && number == aggregate.captureSerial) return &aggregate;
        if (key == kNodeKey && number == aggregate.captureNode) return &aggregate;
    }
    return nullptr;
}

void PipeWireAudioHardware::releaseStrangerLocked(std::uint32_t id) {
    const PipeWireGraph& graph = connection_->graph();
    const GraphNode* node = graph.node(id);
    if (!node || graph.isOwn(*node)) return;
    // A stream in a tap of its own, sent into another one, goes back into its own
    // (takeBackLocked): clearing its target would leave it on a sink, untapped.
    const bool tapped = isTappedLocked(id);
    // The session manager restores, by role, a target it saw us write for another
    // application (as target.object or target.node): that stream is let go at once.
    for (const char* key : {kTargetKey, kNodeKey}) {
        const std::optional<std::string> target = graph.metadataValue(id, key);
        if (!target || (tapped && std::string(key) == kTargetKey)) continue;
        Aggregate* aggregate = aggregateTargetedLocked(key, *target);
        if (!aggregate || isMovedLocked(aggregate->moved, id)) continue;
        const std::optional<std::int32_t> pid = graph.pidOf(*node);
        if (pid && *pid == aggregate->pid)
            aggregate->moved[node->serial] = MovedStream{id, std::nullopt};  // already where it belongs
        else
            writeTargetLocked(id, key, {}, std::nullopt);
    }
}

void PipeWireAudioHardware::writeTargetLocked(std::uint32_t node, const std::string& key, const std::string& type,
                                              const std::optional<std::string>& value) {
    if (!connection_->setMetadata(node, key, type, value)) return;
    // Moving a playing stream leaves it idle for a moment; it still plays.
    const TimePoint now = mainQueue_.now();
    std::erase_if(graceUntil_, [&](const auto& entry) { return entry.second <= now; });
    if (const GraphNode* n = connection_->graph().node(node)) {
        // Running, or left idle by our previous move a moment ago.
        const auto grace = graceUntil_.find(n->serial);
        if (n->state == GraphNode::State::running || grace != graceUntil_.end())
            graceUntil_[n->serial] = now + std::chrono::milliseconds(500);
    }
    std::deque<std::optional<MetadataEntry>>& writes = ownWrites_[{node, key}];
    writes.push_back(value ? std::optional<MetadataEntry>(MetadataEntry{type, *value}) : std::nullopt);
    // A write the daemon never echoes (removing an entry that was not there) must not pile up.
    if (writes.size() > 8) writes.pop_front();
    if (key == kTargetKey && value && isOwnCaptureSerialLocked(*value)) saveOwnDeviceLocked(node);
}

std::optional<MetadataEntry> PipeWireAudioHardware::targetLocked(std::uint32_t node, const std::string& key) const {
    if (auto it = ownWrites_.find({node, key}); it != ownWrites_.end() && !it->second.empty()) return it->second.back();
    const PipeWireGraph& graph = connection_->graph();
    if (auto s = graph.metadata.find(node); s != graph.metadata.end())
        if (auto k = s->second.find(key); k != s->second.end()) return k->second;
    return std::nullopt;
}

bool PipeWireAudioHardware::consumeOwnEchoLocked(std::uint32_t node, const std::string& key) {
    auto it = ownWrites_.find({node, key});
    if (it == ownWrites_.end()) return false;
    const std::optional<std::string> value = connection_->graph().metadataValue(node, key);
    std::deque<std::optional<MetadataEntry>>& writes = it->second;
    const auto echo = std::find_if(writes.begin(), writes.end(), [&](const std::optional<MetadataEntry>& w) {
        return w ? value == w->value : !value;
    });
    if (echo == writes.end()) return false;
    writes.erase(writes.begin(), echo + 1);
    if (writes.empty()) ownWrites_.erase(it);
    return true;
}

void PipeWireAudioHardware::removeStrayLinksLocked() {
    // Replacing a tap while the session manager is still linking the stream into it can
    // leave the stream linked both to the new tap and to a sink (heard twice), a link
    // the session manager no longer tracks. Only links into sinks are ours to judge:
    // a recorder linked to the stream is left alone.
    const PipeWireGraph& graph = connection_->graph();
    std::vector<std::uint32_t> stray;
    for (const auto& [device, aggregate] : aggregates_) {
        if (!aggregate.captureSerial) continue;
        for (const auto& [serial, moved] : aggregate.moved) {
            const std::uint32_t stream = moved.node;
            if (!graph.isLinked(stream, aggregate.captureNode)) continue;
            for (const auto& [link, ends] : graph.links) {
                const GraphNode* input = graph.node(ends.second);
                if (ends.first == stream && ends.second != aggregate.captureNode && input && input->isSink())
                    stray.push_back(link);
            }
        }
    }
    for (std::uint32_t link : stray) connection_->destroyGlobal(link);
    if (!stray.empty())
        logLine("PipeWire: removed " + std::to_string(stray.size()) + " stray link(s) of a tapped stream");
}

}  // namespace tembrel

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioHardware.h"
#include "platform/audio/pipewire/PipeWireConnection.h"
#include "platform/audio/pipewire/PipeWireLoopTimer.h"
#include "platform/audio/pipewire/PipeWireTapStreams.h"
#include "platform/core/RunLoop.h"

namespace tembrel {

// The hardware layer on a PipeWire graph.
//
// - Processes are the pids of the applications' playback streams (our own
//   streams left out); a process "runs output" while one of its streams runs.
// - Devices are the sinks: UID = node.name, name = node.description, volume =
//   the cube root of the linear channel volumes. The default output is the
//   "default" metadata's default.audio.sink; setting it sets
//   default.configured.audio.sink. The system-sound output has no counterpart:
//   it reads as the default and a write is accepted and ignored.
// - A tap is a record of the process; its aggregate device is a pair of
//   streams (PipeWireTapStreams). Creating it moves every playback stream of
//   the process into the capture stream through the "default" metadata
//   (target.object), as a user's move in a mixer would, and destroying it
//   writes back each stream's earlier target, unless a new tap of the process
//   follows in the same turn (a rebuild): that one takes the streams straight
//   from the old one. Should this process die, the session manager puts the
//   streams back on a sink by itself.
// - Object ids are our own and never reused; PipeWire's ids are.
//
// Called on the main thread; listener blocks are posted to the main queue.
// The daemon going away is survived: the connection retries and the taps'
// streams are gone until the engine rebuilds them. Meanwhile, however long it
// stays away, the sinks and the default last seen stay listed, not alive, so
// that an outage does not look like every device being unplugged and plugged
// in again; once it is back, one that has not come back with it goes after
// kRetainedDevicesSeconds. kServerIsRunningProperty tells whether it answers.
class PipeWireAudioHardware final : public AudioHardware, private PipeWireGraphObserver {
public:
    // Connects to the user's daemon; nullptr, after one log line, when none answers.
    static std::unique_ptr<PipeWireAudioHardware> connect(RunLoop& mainQueue = RunLoop::main());
    ~PipeWireAudioHardware() override;
    PipeWireAudioHardware(const PipeWireAudioHardware&) = delete;
    PipeWireAudioHardware& operator=(const PipeWireAudioHardware&) = delete;

    // How long after the daemon is back a device it had before stays listed, not alive,
    // while the session manager brings its devices back.
    static constexpr int kRetainedDevicesSeconds = 5;

    bool isConnected() const;
    // Connected, and allowed to see other applications' streams and to move
    // them (the "default" metadata is visible and writable): the audio-recording
    // permission of this platform.
    bool canCaptureOtherApplications() const;
    // Waits until the daemon has handled every request made so far (tests, shutdown).
    bool roundTrip();
    // Puts every application whose tap is gone back where it was before we tapped it,
    // and waits until the daemon has done so, for up to the budget, turning the main
    // queue meanwhile (the process is about to end: no tap follows).
    void putBackApplications(std::chrono::milliseconds budget);

    // --- AudioHardware ---
    AudioStatus hasProperty(AudioObjectID object, const PropertyAddress& address, bool& has) override;
    AudioStatus isPropertySettable(AudioObjectID object, const PropertyAddress& address,
                                   bool& settable) override;
    AudioStatus getPropertyDataSize(AudioObjectID object, const PropertyAddress& address,
                                    std::span<const std::byte> qualifier, std::uint32_t& dataSize) override;
    AudioStatus getPropertyData(AudioObjectID object, const PropertyAddress& address,
                                std::span<const std::byte> qualifier, std::uint32_t& ioDataSize,
                                void* data) override;
    AudioStatus setPropertyData(AudioObjectID object, const PropertyAddress& address,
                                std::span<const std::byte> data) override;
    AudioStatus addPropertyListener(AudioObjectID object, const PropertyAddress& address,
                                    PropertyListenerBlock block, PropertyListenerToken& token) override;
    AudioStatus removePropertyListener(AudioObjectID object, const PropertyAddress& address,
                                       PropertyListenerToken token) override;
    AudioStatus createProcessTap(const ProcessTapDescription& description, AudioObjectID& tap) override;
    AudioStatus destroyProcessTap(AudioObjectID tap) override;
    AudioStatus createAggregateDevice(const AggregateDeviceDescription& description,
                                      AudioObjectID& device) override;
    AudioStatus destroyAggregateDevice(AudioObjectID device) override;
    AudioStatus createIOProcIDWithBlock(AudioObjectID device, AudioDeviceIOBlock block,
                                        AudioDeviceIOProcID& procID) override;
    AudioStatus deviceStart(AudioObjectID device, AudioDeviceIOProcID procID) override;
    AudioStatus deviceStop(AudioObjectID device, AudioDeviceIOProcID procID) override;
    AudioStatus destroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID) override;

private:
    struct Tap {
        std::int32_t pid = 0;
        ProcessTapDescription description;
    };
    struct MovedStream {
        MovedStream() = default;
        MovedStream(std::uint32_t id, std::optional<MetadataEntry> earlier) : node(id), previous(std::move(earlier)) {}
        std::uint32_t node = 0;
        std::optional<MetadataEntry> previous;  // the target it had before
        // The node.name of the device that target named: it outlives the daemon, serials do not.
        std::optional<std::string> ownDevice;
        bool ownDeviceSaved = false;  // our target.node naming it (or none) is in the metadata
    };
    // The devices of the streams of one process that were tapped when the daemon went away:
    // each stream's own device, by the stream's name, until it is back and tapped again.
    struct KeptDevice {
        std::string stream;
        std::string ownDevice;
    };
    // The application's streams moved in, by serial: PipeWire reuses ids, and a
    // node that got a gone node's id is another node.
    using MovedStreams = std::map<std::uint64_t, MovedStream>;
    struct Aggregate {
        AggregateDeviceDescription description;
        std::int32_t pid = 0;
        std::unique_ptr<PipeWireTapStreams> streams;  // none once the daemon went away
        std::optional<std::uint64_t> captureSerial;   // known once the capture node is in the registry
        std::uint32_t captureNode = 0;
        MovedStreams moved;
        TimePoint created{};
        std::optional<TimePoint> handOverSince;  // the streams of a replaced tap wait to come in
    };
    // A destroyed aggregate whose streams stay, silent, until a new tap of the same
    // process has taken its application's streams (a rebuild), or until they were
    // put back and have left it: the application is never heard untapped between
    // two taps, nor silenced while it goes back.
    struct Retired {
        std::int32_t pid = 0;
        std::unique_ptr<PipeWireTapStreams> streams;
        std::uint64_t captureSerial = 0;
        std::uint32_t captureNode = 0;
        MovedStreams moved;
        bool turnOver = false;  // the main queue turned since
        std::optional<TimePoint> restored;
    };
    // The put-backs of one tapped stream moved out of its tap from outside, or seen linked
    // elsewhere. Whether it is back is judged from the graph: where it is linked, and the
    // daemon's own target entry (not the one we last wrote).
    struct PutBack {
        std::optional<TimePoint> last;  // our latest put-back
        std::optional<TimePoint> due;   // look again then; put it back if it is still out
        bool movedAgain = false;        // moved from outside since our latest put-back
        int tries = 0;                  // put-backs since it was last seen in its tap
        bool warned = false;            // said once that something keeps moving it
        bool gaveUp = false;
    };
    // A stream moved again within the interval of a put-back waits for the interval's end; one
    // the daemon did not act on within the bound (nothing moved it since) is tried again, this often.
    static constexpr std::chrono::milliseconds kPutBackInterval{1000};
    static constexpr std::chrono::milliseconds kPutBackBound{250};
    static constexpr int kPutBackTries = 10;
    struct IOProc {
        AudioObjectID device = kUnknownObject;
        std::shared_ptr<AudioDeviceIOBlock> block;
        bool started = false;
    };
    struct ListenerCell {
        PropertyListenerBlock block;
        // Cleared on removal (main thread); checked by deliveries already queued.
        std::atomic<bool> active{true};
    };
    struct Listener {
        AudioObjectID object = kUnknownObject;
        PropertyAddress address;
        std::shared_ptr<ListenerCell> cell;
    };
    enum class Fit { whole, entries };

    explicit PipeWireAudioHardware(RunLoop& mainQueue);

    // --- PipeWireGraphObserver (loop thread, lock held) ---
    void graphChanged() override;
    void nodeReady(std::uint32_t node) override;
    void linkAdded(std::uint32_t output, std::uint32_t input) override;
    void linkActive(std::uint32_t output, std::uint32_t input) override;
    void metadataChanged(std::uint32_t subject, const std::string& key) override;
    void metadataReloaded() override;
    void connectionLost() override;
    void connectionRestored() override;
    void checkDue() override;

    // Object model; all with the lock held.
    std::vector<std::int32_t> playingPIDsLocked() const;
    std::vector<const GraphNode*> sinksLocked() const;
    const GraphNode* sinkLocked(AudioObjectID device) const;
    // Whether a listed sink is one kept from before a loss of the daemon.
    bool isRetainedLocked(const GraphNode& sink) const;
    std::optional<std::int32_t> pidOfProcessLocked(AudioObjectID process) const;
    // The process's pid while it is known, playing or not (its streams may be away).
    std::optional<std::int32_t> knownPidOfProcessLocked(AudioObjectID process) const;
    AudioObjectID deviceForUIDLocked(const std::string& uid) const;
    AudioObjectID defaultDeviceLocked() const;
    Aggregate* aggregateLocked(AudioObjectID device);
    const Aggregate* aggregateLocked(AudioObjectID device) const;
    void assignIDsLocked();
    void notifyLocked(std::uint32_t selector);
    // Lets go of the devices kept from before a loss of the daemon that are not back (main thread).
    void expireRetainedDevices();

    // Properties (PipeWireAudioHardwareProperties.cpp); lock held.
    bool hasPropertyLocked(AudioObjectID object, const PropertyAddress& address) const;
    bool isSettableLocked(AudioObjectID object, const PropertyAddress& address) const;
    AudioStatus valueLocked(AudioObjectID object, const PropertyAddress& address,
                            std::span<const std::byte> qualifier, std::vector<std::byte>& bytes, Fit& fit) const;
    AudioStatus setLocked(AudioObjectID object, const PropertyAddress& address, std::span<const std::byte> data);

    // Moves (PipeWireAudioHardwareTaps.cpp); lock held.
    void moveStreamsIntoLocked(Aggregate& aggregate);
    void moveStreamLocked(Aggregate& aggregate, const GraphNode& node);
    void restoreStreamsLocked(MovedStreams& moved);
    // The node.name of the node a target entry names (target.object: serial; target.node: id).
    std::optional<std::string> targetNameLocked(const std::string& key, const MetadataEntry& entry) const;
    // The stream's own device as it was when the daemon went away (consumed).
    std::optional<std::string> keptDeviceLocked(std::int32_t pid, const GraphNode& node);
    // Keeps the own devices of a process's moved streams through a loss of the daemon.
    void keepDevicesLocked(std::int32_t pid, const MovedStreams& moved);
    // Follows our move of a stream into its tap with a target.node naming its own device, or
    // none (-1): the session manager saves the target that changed last while its routing
    // follows target.object, so what it restores after a restart or crash of ours, or for
    // the application's next stream, is that device and never one of our streams.
    void saveOwnDeviceLocked(std::uint32_t node);
    // Whether the node is the stream an entry was made for (not a node that got its id since).
    bool isMovedLocked(const MovedStreams& moved, std::uint32_t node) const;
    // Whether the node is a stream moved into one of our taps.
    bool isTappedLocked(std::uint32_t node) const;
    // Until every stream is back and our target writes are in, or the deadline (main thread).
    void waitForPutBack(TimePoint deadline, bool turnQueue);
    // Puts back, or hands on, the streams of destroyed aggregates and lets theirs go (loop thread).
    void settleRetiredLocked();
    // Takes the streams of the process's replaced tap now, or once our playback stream is linked
    // and the graph runs every new tap (moved earlier, they would be silent until it does).
    void handOverLocked(Aggregate& successor);
    // Whether the hand-over of `next` may go now (and then it counts as the last one).
    bool handOverSpacedLocked(const Aggregate& next, TimePoint now);
    static constexpr std::chrono::milliseconds kHandOverSpacing{50};
    // How long a hand-over waits at most for the streams of the last one to be linked in their new tap.
    static constexpr std::chrono::milliseconds kHandOverWait{1000};
    // How long replaced streams play on at most while something still plays into them.
    static constexpr std::chrono::milliseconds kRetiredPlaysOn{3000};
    bool playbackLinkedLocked(const Aggregate& aggregate) const;
    bool readyForHandOverLocked(const Aggregate& aggregate, TimePoint now) const;
    // Marks a call of the engine's (before the lock is taken: waiting for it is busy too):
    // while the engine keeps calling, it is still in the turn that may replace a tap it destroyed.
    class EngineCall {
    public:
        explicit EngineCall(PipeWireAudioHardware& hardware);
        ~EngineCall();
        EngineCall(const EngineCall&) = delete;
        EngineCall& operator=(const EngineCall&) = delete;

    private:
        PipeWireAudioHardware& hardware_;
    };
    bool engineBusy(TimePoint now) const;
    void releaseStrangerLocked(std::uint32_t node);
    // A tapped stream whose target was changed from outside goes back into its tap.
    void takeBackLocked(std::uint32_t node);
    void putBackLocked(const Aggregate& aggregate, const GraphNode& node);
    // Looks at the stream again after the bound (it was seen linked elsewhere).
    void watchLocked(const GraphNode& node);
    void writePutBackLocked(PutBack& putBack, const Aggregate& aggregate, const GraphNode& node, TimePoint now);
    // Whether the graph has the stream in the tap: linked to its capture stream, and the
    // daemon's target entry naming that (or none).
    bool inTapLocked(const Aggregate& aggregate, const GraphNode& node);
    void putBackDueLocked(TimePoint now);
    // Writes a stream's target entry, remembered until the daemon echoes it back.
    void writeTargetLocked(std::uint32_t node, const std::string& key, const std::string& type,
                           const std::optional<std::string>& value);
    // The entry as it will be once our writes in flight are in.
    std::optional<MetadataEntry> targetLocked(std::uint32_t node, const std::string& key) const;
    // Whether the entry's latest change is the echo of one of our writes (consumed).
    bool consumeOwnEchoLocked(std::uint32_t node, const std::string& key);
    // Removes links the session manager left from a tapped stream to elsewhere.
    void removeStrayLinksLocked();
    bool isOwnCaptureSerialLocked(const std::string& value) const;
    // The aggregate whose capture stream a target entry names (target.object: serial or
    // name; target.node: id or name).
    Aggregate* aggregateTargetedLocked(const std::string& key, const std::string& value);
    // Stops every started proc of a device and waits for the data thread (call without the lock).
    void stopProcs(AudioObjectID device, AudioDeviceIOProcID procID);
    // Whether a started tap of the same process stands ready to take this one's place.
    bool replacedLocked(AudioObjectID device) const;

    RunLoop& mainQueue_;
    std::unique_ptr<PipeWireConnection> connection_;

    // Guarded by the connection's lock.
    AudioObjectID nextObjectID_ = kSystemObject + 1;
    AudioDeviceIOProcID nextProcID_ = 1;
    PropertyListenerToken nextToken_ = 1;
    std::map<std::int32_t, AudioObjectID> processIDs_;  // pid -> object, kept for the session
    std::map<std::string, AudioObjectID> deviceIDs_;    // sink node.name -> object, kept for the session
    std::map<AudioObjectID, Tap> taps_;
    std::map<AudioObjectID, Aggregate> aggregates_;
    std::vector<Retired> retired_;
    std::unique_ptr<PipeWireLoopTimer> settleTimer_;
    std::optional<TimePoint> lastHandOver_;
    std::int32_t lastHandOverPid_ = 0;
    std::atomic<int> engineCalls_{0};                  // calls in progress
    std::atomic<std::int64_t> lastEngineCall_{0};      // when one last began or ended, in ns
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);  // for work queued on the main queue
    // Streams our target writes may leave idle for a moment, by serial: still playing until then.
    std::map<std::uint64_t, TimePoint> graceUntil_;
    // Streams that asked not to be moved and were refused a tap, by serial: reported once.
    std::set<std::uint64_t> refused_;
    // Streams moved out of their taps from outside, by serial.
    std::map<std::uint64_t, PutBack> putBacks_;
    // Target entries we wrote that the daemon has not echoed yet, oldest first.
    std::map<std::pair<std::uint32_t, std::string>, std::deque<std::optional<MetadataEntry>>> ownWrites_;
    std::map<AudioDeviceIOProcID, IOProc> procs_;
    std::map<PropertyListenerToken, Listener> listeners_;
    // What the listeners were last told about.
    std::vector<AudioObjectID> lastDevices_;
    std::vector<AudioObjectID> lastProcesses_;
    AudioObjectID lastDefault_ = kUnknownObject;
    // The own devices of the tapped streams when the daemon went away, by pid.
    std::map<std::int32_t, std::vector<KeptDevice>> keptDevices_;
    // The sinks and the default as they were when the daemon went away; listed
    // beside the mirror's until the wait after its return runs out.
    std::vector<GraphNode> retainedSinks_;
    std::optional<std::string> retainedDefault_;

    // Main thread only.
    std::shared_ptr<WorkItem> retainedExpiry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for work posted to the main queue
};

}  // namespace tembrel

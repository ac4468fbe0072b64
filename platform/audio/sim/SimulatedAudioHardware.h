#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioHardware.h"
#include "platform/audio/sim/SimDevice.h"
#include "platform/audio/sim/SimFailures.h"
#include "platform/audio/sim/SimProcess.h"
#include "platform/core/RunLoop.h"

namespace tembrel {

enum class SimRunMode {
    stepped,   // started devices run only when step() is called, on the caller's thread
    realtime,  // every started device runs on a thread of its own
};

// Live objects, so tests can see that nothing leaks.
struct SimObjectCounts {
    std::size_t taps = 0;
    std::size_t aggregates = 0;
    std::size_t ioProcs = 0;
    std::size_t runningIOProcs = 0;
    std::size_t listeners = 0;

    bool operator==(const SimObjectCounts&) const = default;
};

// In-memory hardware for tests and the demo. Processes play generated audio
// to a device; a tap silences its process and hands the audio to the
// aggregates that list it; an aggregate's I/O blocks get that audio as input
// and their output is mixed into its main sub-device, which records what it
// played. Time (alive delay, real-time pacing) comes from the run loop's clock.
// Aggregates are devices like any other: they are listed in 'dev#', and making
// or destroying one notifies the device-list listeners.
//
// Everything but the I/O blocks is called on the main thread. I/O blocks run
// without the hardware's lock held, so they may take as long as they like
// and a stop simply waits for them. In real-time mode an aggregate's output is
// recorded on its main sub-device cycle by cycle; the direct output of
// untapped processes is only mixed in stepped mode.
class SimulatedAudioHardware final : public AudioHardware {
public:
    explicit SimulatedAudioHardware(RunLoop& mainQueue, SimRunMode mode = SimRunMode::stepped);
    ~SimulatedAudioHardware() override;
    SimulatedAudioHardware(const SimulatedAudioHardware&) = delete;
    SimulatedAudioHardware& operator=(const SimulatedAudioHardware&) = delete;

    // --- AudioHardware ---
    AudioStatus hasProperty(AudioObjectID object, const PropertyAddress& address, bool& has) override;
    AudioStatus isPropertySettable(AudioObjectID object, const PropertyAddress& address,
                                   bool& settable) override;
    AudioStatus getPropertyDataSize(AudioObjectID object, const PropertyAddress& address,
                                    std::span<const std::byte> qualifier,
                                    std::uint32_t& dataSize) override;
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

    // --- the world outside the program ---
    // A device appears ('dev#'). The first output device becomes both defaults.
    AudioObjectID addDevice(SimDeviceSpec spec);
    // A device disappears ('dev#'); a default it was moves to the first output device left.
    void removeDevice(AudioObjectID device);
    AudioObjectID addProcess(SimProcessSpec spec);  // 'prs#'
    void removeProcess(AudioObjectID process);      // the process exits ('prs#')
    void setProcessPlaying(AudioObjectID process, bool playing);
    void setProcessSignal(AudioObjectID process, SimSignal signal);
    void setProcessOutputDevice(AudioObjectID process, std::string deviceUID);
    // The user picks a default in the system settings ('dOut' / 'sOut').
    void userSetDefaultOutput(AudioObjectID device);
    void userSetDefaultSystemOutput(AudioObjectID device);
    AudioObjectID defaultOutputDevice() const;
    AudioObjectID defaultSystemOutputDevice() const;
    // The audio server stops or starts again ('srun', told to the 'dev#' listeners too); only the flag:
    // the devices and processes stay as they are.
    void setServerRunning(bool running);
    // How long after creation an aggregate reports alive; none: never. Default 0.
    void setAggregateAliveDelay(std::optional<Duration> delay);

    // --- failure injection ---
    void failNext(SimCall call, AudioStatus status, int times = 1);
    // Every access to the property fails (of one object, or kUnknownObject: of all).
    void failProperty(std::uint32_t selector, AudioStatus status,
                      AudioObjectID object = kUnknownObject);
    void clearPropertyFailure(std::uint32_t selector, AudioObjectID object = kUnknownObject);
    void clearFailures();

    // --- running and observing ---
    SimRunMode runMode() const { return mode_; }
    // Stepped mode: runs n cycles of every started device on this thread, then
    // each hardware device plays one buffer of its own. Does nothing in real-time mode.
    void step(std::size_t cycles = 1);
    // Interleaved over the device's output channels, oldest first.
    std::vector<float> playedAudio(AudioObjectID device) const;
    std::vector<float> lastCycleAudio(AudioObjectID device) const;
    std::uint64_t cyclesPlayed(AudioObjectID device) const;
    void clearPlayedAudio();
    void setPlayedAudioLimit(std::size_t frames);

    SimObjectCounts liveObjects() const;
    std::vector<AudioObjectID> aggregateDevices() const;
    std::optional<AggregateDeviceDescription> aggregateDescription(AudioObjectID device) const;
    std::optional<ProcessTapDescription> tapDescription(AudioObjectID tap) const;

private:
    struct Tap {
        AudioObjectID id = kUnknownObject;
        ProcessTapDescription description;
    };
    struct IOProc {
        AudioDeviceIOProcID id = kNoIOProc;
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
    enum class Fit { whole, entries };  // how a read into a short buffer is treated

    // Properties (SimulatedAudioHardwareProperties.cpp); all with mutex_ held.
    bool hasPropertyLocked(AudioObjectID object, const PropertyAddress& address) const;
    bool isSettableLocked(AudioObjectID object, const PropertyAddress& address) const;
    AudioStatus valueLocked(AudioObjectID object, const PropertyAddress& address,
                            std::span<const std::byte> qualifier, std::vector<std::byte>& bytes,
                            Fit& fit) const;
    AudioStatus setLocked(AudioObjectID object, const PropertyAddress& address,
                          std::span<const std::byte> data);
    AudioStatus preflight(SimCall call, AudioObjectID object, const PropertyAddress& address);

    // Object model (SimulatedAudioHardware.cpp); with mutex_ held.
    AudioObjectID newObjectID() { return nextObjectID_++; }
    SimDevice* findDevice(AudioObjectID id);
    const SimDevice* findDevice(AudioObjectID id) const;
    const SimDevice* deviceWithUID(const std::string& uid) const;
    const SimProcess* findProcess(AudioObjectID id) const;
    AudioObjectID firstOutputDevice() const;
    bool isAlive(const SimDevice& device) const;
    void setDefaultLocked(std::uint32_t selector, AudioObjectID device);
    void notifyLocked(std::uint32_t selector);
    void flushNotifications();

    // I/O (SimulatedAudioHardwareIO.cpp).
    void runCycle(AudioObjectID device, SimDeviceIO& io);
    void renderInputLocked(const SimDevice& device, SimDeviceIO& io) const;
    void deliverLocked(SimDevice& device, SimDeviceIO& io);
    void commitDeviceCycleLocked(SimDevice& device);
    AudioObjectID outputDeviceOfLocked(const SimProcess& process) const;
    bool isSilencedLocked(AudioObjectID process) const;
    // Stops the procs (one, or every one of the device when procID is kNoIOProc)
    // and waits until no cycle runs them. Call without mutex_ held.
    void stopProcs(AudioObjectID device, AudioDeviceIOProcID procID);

    RunLoop& mainQueue_;
    Clock& clock_;
    const SimRunMode mode_;

    mutable std::mutex mutex_;  // guards everything below
    AudioObjectID nextObjectID_ = kSystemObject + 1;
    AudioDeviceIOProcID nextProcID_ = 1;
    PropertyListenerToken nextToken_ = 1;
    std::map<AudioObjectID, SimProcess> processes_;
    std::map<AudioObjectID, SimDevice> devices_;
    std::map<AudioObjectID, Tap> taps_;
    std::map<AudioDeviceIOProcID, IOProc> procs_;
    std::map<PropertyListenerToken, Listener> listeners_;
    AudioObjectID defaultOutput_ = kUnknownObject;
    AudioObjectID defaultSystemOutput_ = kUnknownObject;
    bool serverRunning_ = true;
    std::optional<Duration> aliveDelay_ = Duration{0};
    std::size_t playedLimitFrames_ = 48000 * 10;
    SimFailures failures_;
    // Deliveries gathered under the lock and posted after it is released.
    std::vector<std::function<void()>> pendingNotifications_;
};

}  // namespace tembrel

// I/O procs, device threads, stepping and mixing of the simulated hardware.
#include <algorithm>

#include "platform/audio/sim/SimulatedAudioHardware.h"

namespace tembrel {

namespace {

// Puts back what a block may have changed in a buffer list and zeroes the samples.
void resetBuffers(OwnedAudioBufferList& owned) {
    // A block may repoint or resize the buffers it was given, so each buffer gets its own vector
    // and byte size back; an empty vector gets a null data pointer.
    AudioBufferList& list = owned.list();
    for (std::uint32_t i = 0; i < list.numberBuffers; ++i) {
        std::vector<float>& samples = owned.samples(i);
        std::fill(samples.begin(), samples.end(), 0.0f);
        AudioBuffer& buffer = owned.buffer(i);
        buffer.data = samples.empty() ? nullptr : samples.data();
        buffer.dataByteSize = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    }
}

std::size_t bufferCount(OwnedAudioBufferList& owned) { return owned.list().numberBuffers; }

}  // namespace

AudioStatus SimulatedAudioHardware::createIOProcIDWithBlock(AudioObjectID device, AudioDeviceIOBlock block,
                                                            AudioDeviceIOProcID& procID) {
    std::lock_guard lock(mutex_);
    if (AudioStatus s = failures_.takeCallFailure(SimCall::createIOProcID); s != kAudioOK) return s;
    SimDevice* d = findDevice(device);
    if (!d) return kAudioBadObject;
    if (!block) return kAudioBadParameter;
    // One SimDeviceIO is made for the first proc of a device and shared by every later proc. An
    // aggregate gets one 2-channel input buffer per tap (3 taps give {2, 2, 2}); a hardware device
    // gets one buffer with all its input channels, or none.
    if (!d->io) {
        std::vector<std::uint32_t> inputs;
        if (d->aggregate)
            inputs.assign(d->aggregate->tapUUIDs.size(), 2);
        else if (d->spec.inputChannels > 0)
            inputs.push_back(d->spec.inputChannels);
        d->io = std::make_shared<SimDeviceIO>(inputs, d->spec.outputBuffers, d->spec.bufferFrames);
    }
    // Proc IDs come from their own counter starting at 1 and only grow.
    const AudioDeviceIOProcID id = nextProcID_++;
    // The block sits behind a shared pointer so a running cycle can keep a copy of it while it
    // runs.
    procs_[id] = IOProc{id, device, std::make_shared<AudioDeviceIOBlock>(std::move(block)), false};
    procID = id;
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::deviceStart(AudioObjectID device, AudioDeviceIOProcID procID) {
    std::lock_guard lock(mutex_);
    if (AudioStatus s = failures_.takeCallFailure(SimCall::deviceStart); s != kAudioOK) return s;
    SimDevice* d = findDevice(device);
    if (!d) return kAudioBadObject;
    auto it = procs_.find(procID);
    if (it == procs_.end() || it->second.device != device) return kAudioBadParameter;
    // The check comes after the proc lookup; an aggregate that is not alive yet is refused and its
    // proc stays stopped.
    if (!isAlive(*d)) return kAudioDeviceUnavailable;
    it->second.started = true;
    // One runner per device, made by the first start; later starts of other procs on the device
    // reuse it.
    if (mode_ == SimRunMode::realtime && !d->runner) {
        // The period is bufferFrames over the rate: 512 frames at 48000 Hz give about 10.67 ms; a
        // rate not above 0 counts as 48000.
        const double rate = d->spec.nominalSampleRate > 0 ? d->spec.nominalSampleRate : 48000;
        const Duration period = seconds(d->spec.bufferFrames / rate);
        d->runner = std::make_unique<SimDeviceRunner>(
            [this, device, io = d->io] { runCycle(device, *io); }, clock_, period);
    }
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::deviceStop(AudioObjectID device, AudioDeviceIOProcID procID) {
    {
        std::lock_guard lock(mutex_);
        if (AudioStatus s = failures_.takeCallFailure(SimCall::deviceStop); s != kAudioOK) return s;
        if (!findDevice(device)) return kAudioBadObject;
        auto it = procs_.find(procID);
        if (it == procs_.end() || it->second.device != device) return kAudioBadParameter;
    }
    // Validation is done under the lock; the stop itself runs without it because it waits for the
    // cycle in flight.
    stopProcs(device, procID);
    return kAudioOK;
}

AudioStatus SimulatedAudioHardware::destroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID) {
    {
        std::lock_guard lock(mutex_);
        if (AudioStatus s = failures_.takeCallFailure(SimCall::destroyIOProcID); s != kAudioOK) return s;
        if (!findDevice(device)) return kAudioBadObject;
        auto it = procs_.find(procID);
        if (it == procs_.end() || it->second.device != device) return kAudioBadParameter;
    }
    // A proc destroyed while running is stopped first, so its block never outlives it.
    stopProcs(device, procID);
    // The block is destroyed when this pointer leaves scope, after the lock is released.
    std::shared_ptr<AudioDeviceIOBlock> block;  // released outside the lock
    {
        std::lock_guard lock(mutex_);
        auto it = procs_.find(procID);
        if (it != procs_.end()) {
            block = std::move(it->second.block);
            procs_.erase(it);
        }
    }
    return kAudioOK;
}

void SimulatedAudioHardware::stopProcs(AudioObjectID device, AudioDeviceIOProcID procID) {
    std::unique_ptr<SimDeviceRunner> runner;
    std::shared_ptr<SimDeviceIO> io;
    {
        std::lock_guard lock(mutex_);
        bool anyStarted = false;
        // Marks the chosen procs stopped; the device's runner is taken only when none of its procs
        // is left started.
        for (auto& [id, proc] : procs_) {
            if (proc.device != device) continue;
            if (procID == kNoIOProc || id == procID) proc.started = false;
            anyStarted = anyStarted || proc.started;
        }
        if (SimDevice* d = findDevice(device)) {
            // The I/O is copied out so the wait below works even if the device is erased
            // meanwhile.
            io = d->io;
            if (!anyStarted) runner = std::move(d->runner);
        }
    }
    // Both waits happen without mutex_, which the cycle in flight may need.
    if (runner) runner->stop();
    // Taking cycleMutex and releasing it at once waits for the cycle in flight; a cycle that
    // starts later sees the procs stopped and runs none of them.
    if (io) std::lock_guard wait(io->cycleMutex);
}

void SimulatedAudioHardware::runCycle(AudioObjectID deviceID, SimDeviceIO& io) {
    // cycleMutex is held for the whole cycle and always taken before mutex_; stopProcs never holds
    // mutex_ while it waits on cycleMutex, so the two cannot block each other.
    std::lock_guard cycle(io.cycleMutex);
    AudioTimeStamp stamp;
    {
        std::lock_guard lock(mutex_);
        const SimDevice* device = findDevice(deviceID);
        if (!device) return;
        // The started blocks are copied under the lock; with none, the cycle ends with no input
        // rendered and the sample time unchanged.
        io.blocks.clear();
        for (const auto& [id, proc] : procs_)
            if (proc.device == deviceID && proc.started) io.blocks.push_back(proc.block);
        if (io.blocks.empty()) return;
        renderInputLocked(*device, io);
        // All three stamps carry the device's I/O sample time before this cycle and the clock's
        // current count.
        stamp.sampleTime = static_cast<double>(device->ioSampleTime);
        stamp.hostTime = static_cast<std::uint64_t>(clock_.now().count());
    }

    // The blocks run without the hardware's lock: a stop waits on cycleMutex only.
    resetBuffers(io.mix);
    for (const auto& block : io.blocks) {
        resetBuffers(io.scratch);
        (*block)(stamp, io.input.list(), stamp, io.scratch.list(), stamp);
        for (std::size_t b = 0; b < bufferCount(io.mix); ++b) {
            const std::vector<float>& from = io.scratch.samples(b);
            std::vector<float>& to = io.mix.samples(b);
            for (std::size_t i = 0; i < to.size(); ++i) to[i] += from[i];
        }
    }
    // Drop the copies so the proc's owner holds the last reference to its block.
    io.blocks.clear();

    // The lock is taken again to deliver; a device removed while the blocks ran gets nothing.
    std::lock_guard lock(mutex_);
    if (SimDevice* device = findDevice(deviceID)) deliverLocked(*device, io);
}

void SimulatedAudioHardware::renderInputLocked(const SimDevice& device, SimDeviceIO& io) const {
    resetBuffers(io.input);
    // Inputs start as silence; a hardware device, or an aggregate without tapAutoStart, keeps them
    // silent.
    if (!device.aggregate || !device.aggregate->tapAutoStart) return;
    const std::vector<std::string>& uuids = device.aggregate->tapUUIDs;
    // Tap k fills input buffer k; a missing tap, a missing or not playing process, or a buffer
    // shorter than 2 × frames leaves that buffer silent.
    for (std::size_t k = 0; k < uuids.size() && k < bufferCount(io.input); ++k) {
        const auto tap = std::find_if(taps_.begin(), taps_.end(),
                                      [&](const auto& t) { return t.second.description.uuid == uuids[k]; });
        if (tap == taps_.end()) continue;
        const SimProcess* process = findProcess(tap->second.description.process);
        if (!process || !process->spec.playing) continue;
        std::vector<float>& samples = io.input.samples(k);
        if (samples.size() < 2 * io.frames) continue;
        // Rendering at the aggregate's I/O sample time makes consecutive cycles continue the
        // signal without a jump.
        process->spec.signal.addTo(samples.data(), device.ioSampleTime, io.frames,
                                   device.spec.nominalSampleRate);
    }
}

void SimulatedAudioHardware::deliverLocked(SimDevice& device, SimDeviceIO& io) {
    // The I/O sample time advances even when nothing is delivered below.
    device.ioSampleTime += io.frames;
    SimDevice* destination = &device;
    if (device.aggregate) {
        // An aggregate's output goes to its main sub-device, looked up by UID again on every
        // cycle.
        const SimDevice* main = deviceWithUID(device.aggregate->mainSubDeviceUID);
        destination = main ? findDevice(main->id) : nullptr;
    }
    // A main device that went away, or came back with another layout, gets nothing.
    if (!destination || destination->spec.outputBuffers != device.spec.outputBuffers) return;
    const std::uint32_t channels = destination->outputChannels();
    if (channels == 0) return;

    // The output buffers are flattened into one interleaved frame: layout {2, 1} puts buffer 0 in
    // channels 0 and 1, buffer 1 in channel 2, with 3 channels in all.
    std::vector<float> cycle(io.frames * channels, 0.0f);
    std::uint32_t base = 0;
    for (std::size_t b = 0; b < bufferCount(io.mix); ++b) {
        const std::uint32_t ch = device.spec.outputBuffers[b];
        const std::vector<float>& samples = io.mix.samples(b);
        for (std::size_t f = 0; f < io.frames && ch > 0; ++f)
            for (std::uint32_t c = 0; c < ch; ++c) cycle[f * channels + base + c] = samples[f * ch + c];
        base += ch;
    }
    // In real-time mode the cycle is recorded at once; in stepped mode it is summed into
    // pendingMix, which commitDeviceCycleLocked plays during step.
    if (mode_ == SimRunMode::realtime) {
        destination->played.append(cycle);
        return;
    }
    // When the size differs, pendingMix is reset to silence first; aggregates that share a main
    // device add into the same mix.
    if (destination->pendingMix.size() != cycle.size()) destination->pendingMix.assign(cycle.size(), 0.0f);
    for (std::size_t i = 0; i < cycle.size(); ++i) destination->pendingMix[i] += cycle[i];
}

AudioObjectID SimulatedAudioHardware::outputDeviceOfLocked(const SimProcess& process) const {
    // An explicit UID is used only while it names an existing non-aggregate device; otherwise the
    // default output, which may be kUnknownObject.
    if (!process.spec.outputDeviceUID.empty())
        if (const SimDevice* d = deviceWithUID(process.spec.outputDeviceUID); d && !d->aggregate) return d->id;
    return defaultOutput_;
}

bool SimulatedAudioHardware::isSilencedLocked(AudioObjectID process) const {
    // Only a tap with mutedWhenTapped silences its process; taps with other mute behaviors leave
    // it audible.
    return std::any_of(taps_.begin(), taps_.end(), [&](const auto& t) {
        return t.second.description.process == process &&
               t.second.description.muteBehavior == TapMuteBehavior::mutedWhenTapped;
    });
}

void SimulatedAudioHardware::commitDeviceCycleLocked(SimDevice& device) {
    const std::uint32_t channels = device.outputChannels();
    // Only hardware devices with output channels play. The cycle starts from pendingMix when its
    // size matches, otherwise from silence, and pendingMix is emptied either way.
    if (device.aggregate || channels == 0) return;
    const std::size_t frames = device.spec.bufferFrames;
    std::vector<float> cycle(frames * channels, 0.0f);
    if (device.pendingMix.size() == cycle.size()) cycle = device.pendingMix;
    device.pendingMix.clear();

    std::vector<float> stereo(2 * frames);
    for (const auto& [id, process] : processes_) {
        // The direct output of each playing process that no muting tap silences and that routes to
        // this device is added.
        if (!process.spec.playing || isSilencedLocked(id) || outputDeviceOfLocked(process) != device.id)
            continue;
        std::fill(stereo.begin(), stereo.end(), 0.0f);
        process.spec.signal.addTo(stereo.data(), device.sampleTime, frames, device.spec.nominalSampleRate);
        for (std::size_t f = 0; f < frames; ++f) {
            // A mono device gets the mean of left and right; a device with two or more channels
            // gets left and right in its first two channels and silence in the rest.
            if (channels == 1) {
                cycle[f] += 0.5f * (stereo[2 * f] + stereo[2 * f + 1]);
            } else {
                cycle[f * channels] += stereo[2 * f];
                cycle[f * channels + 1] += stereo[2 * f + 1];
            }
        }
    }
    // sampleTime paces the direct output apart from ioSampleTime, which paces the I/O cycles.
    device.sampleTime += frames;
    device.played.append(cycle);
}

void SimulatedAudioHardware::step(std::size_t cycles) {
    if (mode_ != SimRunMode::stepped) return;
    for (std::size_t n = 0; n < cycles; ++n) {
        // Each pass first lists the devices with a started proc and I/O buffers, under the lock.
        std::vector<std::pair<AudioObjectID, std::shared_ptr<SimDeviceIO>>> running;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [deviceID, device] : devices_) {
                const AudioObjectID id = deviceID;  // a structured binding cannot be captured before C++20 in clang 14
                const bool started = std::any_of(procs_.begin(), procs_.end(), [&](const auto& p) {
                    return p.second.device == id && p.second.started;
                });
                if (started && device.io) running.emplace_back(id, device.io);
            }
        }
        // Cycles run without the lock, since runCycle takes it itself around the blocks.
        for (auto& [id, io] : running) runCycle(id, *io);
        std::lock_guard lock(mutex_);
        // Every device is committed, so hardware outputs play a buffer on each step even with no
        // procs.
        for (auto& [id, device] : devices_) commitDeviceCycleLocked(device);
    }
}

std::vector<float> SimulatedAudioHardware::playedAudio(AudioObjectID device) const {
    std::lock_guard lock(mutex_);
    const SimDevice* d = findDevice(device);
    // A copy of the recording; an unknown device gives an empty vector.
    return d ? d->played.samples() : std::vector<float>{};
}

std::vector<float> SimulatedAudioHardware::lastCycleAudio(AudioObjectID device) const {
    std::lock_guard lock(mutex_);
    const SimDevice* d = findDevice(device);
    return d ? d->played.lastCycle() : std::vector<float>{};
}

std::uint64_t SimulatedAudioHardware::cyclesPlayed(AudioObjectID device) const {
    std::lock_guard lock(mutex_);
    const SimDevice* d = findDevice(device);
    return d ? d->played.cycles() : 0;
}

void SimulatedAudioHardware::clearPlayedAudio() {
    std::lock_guard lock(mutex_);
    for (auto& [id, device] : devices_) device.played.clear();
}

void SimulatedAudioHardware::setPlayedAudioLimit(std::size_t frames) {
    std::lock_guard lock(mutex_);
    playedLimitFrames_ = frames;
    // The limit is applied to every present device and kept for devices added later.
    for (auto& [id, device] : devices_) device.played.setLimit(frames);
}

}  // namespace tembrel

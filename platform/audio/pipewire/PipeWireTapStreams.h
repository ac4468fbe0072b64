#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioHardware.h"

struct pw_core;

namespace tembrel {

// What one tap's aggregate device is on PipeWire: a capture stream that the
// tapped application's streams are moved into, and a playback stream to the
// chosen sink, in one node group. The I/O block runs in the capture stream's
// process callback on PipeWire's data thread, in place on the two streams'
// buffers, and then triggers the playback stream, so no quantum is added.
//
// Everything but the process callback runs with the connection's lock held.
class PipeWireTapStreams {
public:
    // Stereo 32-bit float at the graph's rate. nullptr when a stream cannot be made.
    static std::unique_ptr<PipeWireTapStreams> create(pw_core* core, const std::string& nodeName,
                                                      const std::string& description, const std::string& sinkName,
                                                      double sampleRate);
    ~PipeWireTapStreams();
    PipeWireTapStreams(const PipeWireTapStreams&) = delete;
    PipeWireTapStreams& operator=(const PipeWireTapStreams&) = delete;

    // Both streams are at least paused (connected and negotiable).
    bool isAlive() const;
    bool hasFailed() const;
    // The graph has run a cycle of the capture stream (it is given buffers, silent ones
    // while nothing plays into it): a stream moved in now is heard at once.
    bool hasRun() const;
    // The node name of the capture stream (unique per tap, never reused).
    const std::string& captureName() const;

    // The block the process callback runs; nullptr plays silence. The caller
    // waits for the data thread (a barrier) before it frees a block it cleared.
    void setBlock(const AudioDeviceIOBlock* block);
    // Runs the block from now on and keeps it as long as the streams live.
    void holdBlock(std::shared_ptr<const AudioDeviceIOBlock> block);

    struct Data;

private:
    explicit PipeWireTapStreams(std::unique_ptr<Data> data);
    std::unique_ptr<Data> data_;
};

}  // namespace tembrel

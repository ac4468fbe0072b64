// libpipewire's macros and SPA's headers use C casts and partial initializers.
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wpedantic"

#include "platform/audio/pipewire/PipeWireTapStreams.h"

#include "platform/audio/pipewire/PipeWireConnection.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tembrel {

namespace {

constexpr std::uint32_t kChannels = 2;
// 8 bytes per interleaved stereo float frame; sizes are rounded down to whole frames with it.
constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);

}  // namespace

// Shared by the main thread and the data thread. Its address is the user data of both listeners,
// so it lives behind a unique_ptr and never moves.
struct PipeWireTapStreams::Data {
    std::string captureName;
    // Kept for the barrier in the destructor.
    pw_loop* dataLoop = nullptr;
    pw_stream* capture = nullptr;
    pw_stream* playback = nullptr;
    spa_hook captureListener{};
    spa_hook playbackListener{};
    // Written by the state_changed callbacks, read by isAlive and hasFailed.
    pw_stream_state captureState = PW_STREAM_STATE_UNCONNECTED;
    pw_stream_state playbackState = PW_STREAM_STATE_UNCONNECTED;
    // release by the main thread when set, acquire once per cycle by the data thread.
    std::atomic<const AudioDeviceIOBlock*> block{nullptr};
    std::atomic<bool> ran{false};  // set once by the data thread
    std::shared_ptr<const AudioDeviceIOBlock> heldBlock;  // released after the streams (Data outlives them)

    // Data thread only: the lists handed to the block, pointing into the streams' buffers.
    AudioBuffer inputBuffer;
    AudioBuffer outputBuffer;
    AudioBufferList inputList;
    AudioBufferList outputList;
    // Frames that have passed through the callback; the block's timestamp.
    double sampleTime = 0;

    // Only the new state is kept; the old one and the error text are dropped.
    static void onCaptureState(void* data, pw_stream_state, pw_stream_state state, const char*) {
        static_cast<Data*>(data)->captureState = state;
    }
    static void onPlaybackState(void* data, pw_stream_state, pw_stream_state state, const char*) {
        static_cast<Data*>(data)->playbackState = state;
    }

    // Real-time: no allocation, no locks, no logging.
    static void onCaptureProcess(void* data) {
        // Without a capture buffer nothing is done this cycle. Without a playback buffer the
        // capture buffer goes back unread, but playback is still triggered.
        auto* self = static_cast<Data*>(data);
        pw_buffer* in = pw_stream_dequeue_buffer(self->capture);
        if (!in) return;
        pw_buffer* out = pw_stream_dequeue_buffer(self->playback);
        if (out) {
            spa_data& source = in->buffer->datas[0];
            spa_data& target = out->buffer->datas[0];
            std::uint32_t offset = 0;
            std::uint32_t bytes = 0;
            // A buffer without data or chunk counts as empty. Offset and size are clamped to
            // maxsize: with maxsize 4096, offset 4000 and size 512, bytes becomes 96.
            if (source.data && source.chunk) {
                offset = std::min(source.chunk->offset, source.maxsize);
                bytes = std::min(source.chunk->size, source.maxsize - offset);
            }
            // The count is cut to the target's size and whole frames: 100 bytes gives 96 (12
            // frames).
            bytes = std::min(bytes, target.maxsize) / kFrameBytes * kFrameBytes;
            // The relaxed load lets only the first non-empty cycle do the release store that
            // hasRun pairs with.
            if (bytes > 0 && !self->ran.load(std::memory_order_relaxed))
                self->ran.store(true, std::memory_order_release);
            if (target.data && bytes > 0) {
                // The acquire pairs with the release in setBlock and holdBlock, so the block is
                // seen complete.
                const AudioDeviceIOBlock* block = self->block.load(std::memory_order_acquire);
                if (block) {
                    // One interleaved stereo buffer each way, the same byte count, pointing
                    // straight into the two streams' buffers.
                    self->inputBuffer = AudioBuffer{kChannels, bytes, static_cast<std::uint8_t*>(source.data) + offset};
                    self->outputBuffer = AudioBuffer{kChannels, bytes, target.data};
                    self->inputList = AudioBufferList{1, &self->inputBuffer};
                    self->outputList = AudioBufferList{1, &self->outputBuffer};
                    // The same stamp is passed for all three times; only its sampleTime is set.
                    AudioTimeStamp stamp;
                    stamp.sampleTime = self->sampleTime;
                    (*block)(stamp, self->inputList, stamp, self->outputList, stamp);
                } else {
                    // Without a block the output is silence.
                    std::memset(target.data, 0, bytes);
                }
            }
            // Time advances with or without a block or target data, but not when no playback
            // buffer was dequeued.
            self->sampleTime += bytes / kFrameBytes;
            // The chunk tells the graph what was written: from offset 0, 8-byte frames, and size 0
            // when the buffer is not mapped.
            if (target.chunk) {
                target.chunk->offset = 0;
                target.chunk->stride = kFrameBytes;
                target.chunk->size = target.data ? bytes : 0;
            }
            pw_stream_queue_buffer(self->playback, out);
        }
        pw_stream_queue_buffer(self->capture, in);
        // Playback has the TRIGGER flag, so this call is what makes it run each cycle.
        pw_stream_trigger_process(self->playback);
    }
};

std::unique_ptr<PipeWireTapStreams> PipeWireTapStreams::create(pw_core* core, const std::string& nodeName,
                                                                const std::string& description,
                                                                const std::string& sinkName, double sampleRate) {
    if (!core) return nullptr;
    auto data = std::make_unique<Data>();
    data->captureName = nodeName;
    // The data loop of the core's context, kept for the destructor's barrier.
    data->dataLoop = pw_data_loop_get_loop(pw_context_get_data_loop(pw_core_get_context(core)));
    // Both nodes share this group name.
    const std::string group = nodeName + ".group";

    // No node.latency: it would set the quantum of the whole graph.
    pw_properties* captureProps = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_CLASS, "Stream/Input/Audio",
        PW_KEY_NODE_NAME, nodeName.c_str(), PW_KEY_NODE_DESCRIPTION, description.c_str(), PW_KEY_NODE_GROUP,
        group.c_str(), PW_KEY_NODE_AUTOCONNECT, "false", PW_KEY_APP_ID, "tembrel", PW_KEY_APP_NAME, "Tembrel",
        nullptr);
    // Not pinned to its sink: if the sink goes, the session manager moves this to the default.
    const std::string playbackName = nodeName + ".out";
    // The playback stream targets sinkName; with dont-reconnect false it may be moved elsewhere.
    pw_properties* playbackProps = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_CLASS, "Stream/Output/Audio",
        PW_KEY_NODE_NAME, playbackName.c_str(), PW_KEY_NODE_DESCRIPTION, description.c_str(), PW_KEY_NODE_GROUP,
        group.c_str(), PW_KEY_TARGET_OBJECT, sinkName.c_str(), PW_KEY_NODE_DONT_RECONNECT, "false", PW_KEY_APP_ID,
        "tembrel", PW_KEY_APP_NAME, "Tembrel", nullptr);

    data->capture = pw_stream_new(core, description.c_str(), captureProps);
    data->playback = pw_stream_new(core, description.c_str(), playbackProps);
    // The owning object exists before any check, so an early nullptr return runs the destructor on
    // whichever stream was made.
    std::unique_ptr<PipeWireTapStreams> streams(new PipeWireTapStreams(std::move(data)));
    Data& d = *streams->data_;
    if (!d.capture || !d.playback) return nullptr;

    // Built once and shared by every instance; the Data pointer given as user data tells them
    // apart.
    static const pw_stream_events captureEvents = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = &Data::onCaptureState;
        e.process = &Data::onCaptureProcess;
        return e;
    }();
    static const pw_stream_events playbackEvents = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = &Data::onPlaybackState;
        return e;
    }();
    // Listeners are added before connecting, so no state change is missed.
    pw_stream_add_listener(d.capture, &d.captureListener, &captureEvents, &d);
    pw_stream_add_listener(d.playback, &d.playbackListener, &playbackEvents, &d);

    // The format pod lives in this stack buffer; it is only needed during the connect calls.
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.channels = kChannels;
    // A rate of 0 or less falls back to 48000; 44100.0 becomes 44100, with any fraction truncated.
    info.rate = static_cast<std::uint32_t>(sampleRate > 0 ? sampleRate : 48000);
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};

    // Only playback autoconnects. Capture has no AUTOCONNECT and node.autoconnect false, so it
    // stays unlinked until something is linked to it.
    const auto playbackFlags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                            PW_STREAM_FLAG_RT_PROCESS | PW_STREAM_FLAG_TRIGGER);
    const auto captureFlags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    // Playback connects first. A failure of either returns nullptr, and the destructor tears down
    // what exists.
    if (pw_stream_connect(d.playback, PW_DIRECTION_OUTPUT, PW_ID_ANY, playbackFlags, params, 1) < 0) return nullptr;
    if (pw_stream_connect(d.capture, PW_DIRECTION_INPUT, PW_ID_ANY, captureFlags, params, 1) < 0) return nullptr;
    return streams;
}

PipeWireTapStreams::PipeWireTapStreams(std::unique_ptr<Data> data) : data_(std::move(data)) {}

PipeWireTapStreams::~PipeWireTapStreams() {
    // Removing a hook does not wait for the data thread, which could still be in the
    // process callback: the streams stop first, and a cycle in flight ends.
    if (data_->capture) pw_stream_set_active(data_->capture, false);
    if (data_->playback) pw_stream_set_active(data_->playback, false);
    // Cleared so that no later cycle can run a block. The barrier then lets a cycle in flight
    // finish before the hooks and streams go.
    data_->block.store(nullptr, std::memory_order_release);
    if (data_->dataLoop) loopBarrier(data_->dataLoop);
    // A hook that was never added has no links.
    if (data_->capture) {
        if (data_->captureListener.link.next) spa_hook_remove(&data_->captureListener);
        pw_stream_destroy(data_->capture);
    }
    if (data_->playback) {
        if (data_->playbackListener.link.next) spa_hook_remove(&data_->playbackListener);
        pw_stream_destroy(data_->playback);
    }
}

// True only when both streams are paused or streaming; a stream still connecting counts as not
// alive.
bool PipeWireTapStreams::isAlive() const {
    auto ready = [](pw_stream_state s) { return s == PW_STREAM_STATE_PAUSED || s == PW_STREAM_STATE_STREAMING; };
    return ready(data_->captureState) && ready(data_->playbackState);
}

bool PipeWireTapStreams::hasFailed() const {
    return data_->captureState == PW_STREAM_STATE_ERROR || data_->playbackState == PW_STREAM_STATE_ERROR;
}

// The acquire pairs with the data thread's release store of ran.
bool PipeWireTapStreams::hasRun() const { return data_->ran.load(std::memory_order_acquire); }

const std::string& PipeWireTapStreams::captureName() const { return data_->captureName; }

void PipeWireTapStreams::holdBlock(std::shared_ptr<const AudioDeviceIOBlock> block) {
    // The shared_ptr is stored before the raw pointer is published, so the pointer the data thread
    // sees is owned.
    data_->heldBlock = std::move(block);
    data_->block.store(data_->heldBlock.get(), std::memory_order_release);
}

// heldBlock is left as it is; a held block stays alive after another is set.
void PipeWireTapStreams::setBlock(const AudioDeviceIOBlock* block) {
    data_->block.store(block, std::memory_order_release);
}

}  // namespace tembrel

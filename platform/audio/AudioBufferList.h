#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tembrel {

// One buffer of an I/O cycle: interleaved 32-bit float samples.
struct AudioBuffer {
    std::uint32_t numberChannels = 0;
    std::uint32_t dataByteSize = 0;
    void* data = nullptr;

    std::size_t sampleCount() const { return dataByteSize / sizeof(float); }
    float* samples() const { return static_cast<float*>(data); }
};

// The buffers handed to an I/O block: a count, then that many buffers.
struct AudioBufferList {
    std::uint32_t numberBuffers = 0;
    AudioBuffer* buffers = nullptr;
};

// Host time stamps of an I/O cycle; the engine does not use them.
struct AudioTimeStamp {
    double sampleTime = 0;
    std::uint64_t hostTime = 0;
};

// Owns the buffers and the sample memory of a buffer list (tests, simulated hardware).
class OwnedAudioBufferList {
public:
    OwnedAudioBufferList() = default;
    // One buffer per entry of channelsPerBuffer, each holding frames × channels samples.
    OwnedAudioBufferList(const std::vector<std::uint32_t>& channelsPerBuffer, std::size_t frames) {
        storage_.reserve(channelsPerBuffer.size());
        for (std::uint32_t ch : channelsPerBuffer) addBuffer(ch, frames * (ch == 0 ? 1 : ch));
    }
    OwnedAudioBufferList(const OwnedAudioBufferList&) = delete;
    OwnedAudioBufferList& operator=(const OwnedAudioBufferList&) = delete;

    // Adds a buffer of the given channel count and sample count (not frames).
    void addBuffer(std::uint32_t channels, std::size_t samples) {
        storage_.emplace_back(samples, 0.0f);
        buffers_.push_back(AudioBuffer{channels, static_cast<std::uint32_t>(samples * sizeof(float)), nullptr});
        relink();
    }
    // Adds a buffer with no data pointer.
    void addNullBuffer(std::uint32_t channels, std::size_t samples) {
        storage_.emplace_back();
        buffers_.push_back(AudioBuffer{channels, static_cast<std::uint32_t>(samples * sizeof(float)), nullptr});
        relink();
    }

    AudioBufferList& list() { return list_; }
    const AudioBufferList& list() const { return list_; }
    std::vector<float>& samples(std::size_t buffer) { return storage_[buffer]; }
    AudioBuffer& buffer(std::size_t i) { return buffers_[i]; }

private:
    void relink() {
        for (std::size_t i = 0; i < buffers_.size(); ++i)
            buffers_[i].data = storage_[i].empty() ? nullptr : storage_[i].data();
        list_.numberBuffers = static_cast<std::uint32_t>(buffers_.size());
        list_.buffers = buffers_.data();
    }

    std::vector<std::vector<float>> storage_;
    std::vector<AudioBuffer> buffers_;
    AudioBufferList list_;
};

}  // namespace tembrel

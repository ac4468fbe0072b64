#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioBufferList.h"

namespace tembrel {

// The per-tap control block shared by the main thread and the tap's I/O
// thread: gain, mute, duck target and the three-band EQ as the main thread
// sets them; duck ramp, recent peak and filter memory kept by the audio thread.
class TapControl {
public:
    static constexpr int bankCount = 2;
    static constexpr int stageCount = 3;  // 0 = bass, 1 = treble, 2 = voice
    static constexpr int recordSize = 5;  // b0, b1, b2, a1, a2 with a0 = 1
    static constexpr int bankSize = stageCount * recordSize;
    static constexpr int memoryChannels = 8;

    using Record = std::array<float, recordSize>;
    static constexpr Record identity{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    // The rate given when it is greater than 0, else 48000 (also for NaN).
    explicit TapControl(double sampleRate);
    TapControl(const TapControl&) = delete;
    TapControl& operator=(const TapControl&) = delete;

    // Main thread: designs the three stages into the inactive bank and makes it
    // active; all three gains exactly 0 switch the EQ off and change nothing else.
    void updateEQ(float bass, float treble, float voice);

    // Audio thread: one I/O cycle. Never allocates, locks or waits.
    void process(const AudioBufferList& input, AudioBufferList& output, float masterGain);

    // Main thread: stores a record at (bank × 3 + stage) × 5. Only the inactive
    // bank may be written; updateEQ brackets its writes so readers can tell.
    // A bank or stage out of range writes nothing.
    void writeStage(const Record& record, int bank, int stage);

    // Audio EQ Cookbook designs, computed in double, normalised by a0. A band
    // not below the Nyquist frequency, or a design that would not be stable,
    // gives the identity stage.
    static Record lowShelf(double frequency, double gainDB, double sampleRate);
    static Record highShelf(double frequency, double gainDB, double sampleRate);
    static Record peaking(double frequency, double gainDB, double q, double sampleRate);

    // relaxed: each of these is a self-contained value read once per cycle.
    std::atomic<float> gain{1.0f};
    std::atomic<bool> isMuted{false};
    std::atomic<float> duckTarget{1.0f};
    // relaxed: raised by the audio thread, reset by the ducking tick; a raise
    // between the tick's read and its reset is lost, which the tick tolerates.
    std::atomic<float> recentPeak{0.0f};
    // relaxed: written only by the audio thread; atomic so others may look.
    std::atomic<float> duckCurrent{1.0f};

    // 2 banks × 3 stages × (b0, b1, b2, a1, a2). Written (release) by the main
    // thread into the inactive bank only, read (acquire) by the audio thread
    // from the active bank once per cycle inside the bank's version check.
    std::array<std::atomic<float>, bankCount * bankSize> coefficients;
    // 8 channels × 3 stages × (z1, z2). relaxed: the audio thread loads a pair
    // at the start of a stage run and stores it at the end; the main thread
    // only zeroes it when the EQ is switched on from off (see updateEQ).
    std::array<std::atomic<float>, memoryChannels * stageCount * 2> state;
    // release after the bank is written, acquire once per cycle (eqEnabled
    // first, so a cycle that sees the EQ on sees the bank it was switched on with).
    std::atomic<std::int32_t> activeBank{0};
    std::atomic<bool> eqEnabled{false};

    const double sampleRate;

private:
    bool copyBank(int bank, float (&out)[bankSize]) const noexcept;

    // Per-bank write version: odd while updateEQ rewrites the bank. The audio
    // thread checks it around its copy (a sequence lock) and never waits.
    std::array<std::atomic<std::uint32_t>, bankCount> bankVersion_{};

    // Audio thread only: the coefficients of the cycle, kept from the last
    // consistent copy and reused when a copy overlapped a rewrite.
    float cycleBank_[bankSize];
};

}  // namespace tembrel

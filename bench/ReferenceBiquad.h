#pragma once

// A plain tap processor as a typical audio library writes it: scalar scaling,
// then each channel through each stage in turn (transposed direct form II),
// then a scalar peak search. The benchmark measures against it and the tests
// check that the engine's processing gives the same samples.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tembrel::reference {

class ReferenceBiquad {
public:
    static constexpr int stages = 3;
    static constexpr int channels = 8;

    // b0, b1, b2, a1, a2 per stage; a stage of exactly (1, 0, 0, 0, 0) is skipped.
    std::array<std::array<float, 5>, stages> coefficients{{{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}};
    float memory[channels][stages][2] = {};

    // One interleaved buffer; channel numbering starts at channelBase. Returns the peak.
    float process(const float* input, float* output, std::size_t count, std::uint32_t channelCount, float scale,
                  bool eq, std::size_t channelBase = 0) {
        for (std::size_t i = 0; i < count; ++i) output[i] = input[i] * scale;
        if (eq && scale != 0.0f) {
            const std::size_t frames = count / channelCount;
            for (std::uint32_t c = 0; c < channelCount && channelBase + c < channels; ++c) {
                for (int s = 0; s < stages; ++s) {
                    const auto& k = coefficients[static_cast<std::size_t>(s)];
                    if (k[0] == 1.0f && k[1] == 0.0f && k[2] == 0.0f && k[3] == 0.0f && k[4] == 0.0f) continue;
                    float* z = memory[channelBase + c][s];
                    float z1 = z[0];
                    float z2 = z[1];
                    for (std::size_t f = 0; f < frames; ++f) {
                        float& sample = output[f * channelCount + c];
                        const float x = sample;
                        const float y = k[0] * x + z1;
                        sample = y;
                        z1 = (k[1] * x - k[3] * y) + z2;
                        z2 = k[2] * x - k[4] * y;
                    }
                    z[0] = std::fabs(z1) < 1e-15f ? 0.0f : z1;
                    z[1] = std::fabs(z2) < 1e-15f ? 0.0f : z2;
                }
            }
        }
        float peak = 0.0f;
        for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(output[i]));
        return peak;
    }
};

}  // namespace tembrel::reference

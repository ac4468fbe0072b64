#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tembrel::biquad {

// Up to four channels of one interleaved buffer, one per lane. GCC/Clang
// vector arithmetic: SSE on x86-64, NEON on ARM, scalar code elsewhere.
using Lanes = float __attribute__((vector_size(16)));

struct Stage {
    float b0, b1, b2, a1, a2;
};

// Partial loads and stores touch only Count floats. On x86 they are single
// moves: building the vector through memory would stall store forwarding.
template <int Count>
inline Lanes loadLanes(const float* p) noexcept {
#if defined(__SSE2__)
    const auto pair = [](const float* q) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q))); };
    if constexpr (Count == 1) return _mm_load_ss(p);
    if constexpr (Count == 2) return pair(p);
    if constexpr (Count == 3) return _mm_movelh_ps(pair(p), _mm_load_ss(p + 2));
    if constexpr (Count == 4) return _mm_loadu_ps(p);
#else
    Lanes v{};
    std::memcpy(&v, p, Count * sizeof(float));
    return v;
#endif
}

template <int Count>
inline void storeLanes(float* p, Lanes v) noexcept {
#if defined(__SSE2__)
    const auto pair = [](float* q, Lanes w) { _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_castps_si128(w)); };
    if constexpr (Count == 1) _mm_store_ss(p, v);
    if constexpr (Count == 2) pair(p, v);
    if constexpr (Count == 3) {
        pair(p, v);
        _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
    }
    if constexpr (Count == 4) _mm_storeu_ps(p, v);
#else
    std::memcpy(p, &v, Count * sizeof(float));
#endif
}

// Runs StageCount transposed-direct-form-II stages in series over `frames`
// frames of LaneCount adjacent channels (samples at p, p + stride, ...), in
// place, one pass per frame. Each lane computes exactly what a per-channel,
// per-stage loop computes:
//   y = b0·x + z1;  z1 = (b1·x − a1·y) + z2;  z2 = b2·x − a2·y
// Running the stages in one pass lets the CPU overlap their recurrences.
template <int StageCount, int LaneCount>
void runCascade(float* p, std::size_t frames, std::size_t stride, const Stage* stages, Lanes* z1, Lanes* z2) noexcept {
    static_assert(StageCount >= 1 && StageCount <= 3 && LaneCount >= 1 && LaneCount <= 4);
    Lanes b0[StageCount], b1[StageCount], b2[StageCount], a1[StageCount], a2[StageCount];
    Lanes m1[StageCount], m2[StageCount];
    for (int s = 0; s < StageCount; ++s) {
        b0[s] = Lanes{} + stages[s].b0;
        b1[s] = Lanes{} + stages[s].b1;
        b2[s] = Lanes{} + stages[s].b2;
        a1[s] = Lanes{} + stages[s].a1;
        a2[s] = Lanes{} + stages[s].a2;
        m1[s] = z1[s];
        m2[s] = z2[s];
    }
    auto step = [&]<std::size_t... S>(Lanes x, std::index_sequence<S...>) {
        (
            [&] {
                const Lanes y = b0[S] * x + m1[S];
                m1[S] = (b1[S] * x - a1[S] * y) + m2[S];
                m2[S] = b2[S] * x - a2[S] * y;
                x = y;
            }(),
            ...);
        return x;
    };
    for (std::size_t f = 0; f < frames; ++f, p += stride)
        storeLanes<LaneCount>(p, step(loadLanes<LaneCount>(p), std::make_index_sequence<StageCount>{}));
    for (int s = 0; s < StageCount; ++s) {
        z1[s] = m1[s];
        z2[s] = m2[s];
    }
}

}  // namespace tembrel::biquad

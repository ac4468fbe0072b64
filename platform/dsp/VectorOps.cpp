#include "platform/dsp/VectorOps.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tembrel::dsp {

void multiplyByScalar(const float* input, float scalar, float* output, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 s = _mm_set1_ps(scalar);
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_loadu_ps(input + i);
        const __m128 b = _mm_loadu_ps(input + i + 4);
        _mm_storeu_ps(output + i, _mm_mul_ps(a, s));
        _mm_storeu_ps(output + i + 4, _mm_mul_ps(b, s));
    }
    for (; i + 4 <= count; i += 4) _mm_storeu_ps(output + i, _mm_mul_ps(_mm_loadu_ps(input + i), s));
#endif
    for (; i < count; ++i) output[i] = input[i] * scalar;
}

void multiplyFiniteByScalar(const float* input, float scalar, float* output, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // |x| < infinity is false for NaN and for both infinities; the mask keeps the rest.
    const __m128 s = _mm_set1_ps(scalar);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const auto finite = [&](__m128 x) { return _mm_and_ps(x, _mm_cmplt_ps(_mm_and_ps(x, absMask), infinity)); };
    for (; i + 8 <= count; i += 8) {
        const __m128 a = finite(_mm_loadu_ps(input + i));
        const __m128 b = finite(_mm_loadu_ps(input + i + 4));
        _mm_storeu_ps(output + i, _mm_mul_ps(a, s));
        _mm_storeu_ps(output + i + 4, _mm_mul_ps(b, s));
    }
    for (; i + 4 <= count; i += 4) _mm_storeu_ps(output + i, _mm_mul_ps(finite(_mm_loadu_ps(input + i)), s));
#endif
    for (; i < count; ++i) output[i] = std::isfinite(input[i]) ? input[i] * scalar : 0.0f;
}

float maximumMagnitude(const float* data, std::size_t count) {
    float best = 0.0f;
    std::size_t i = 0;
#if defined(__SSE2__)
    // _mm_max_ps(a, b) returns b when either is NaN; keeping the running
    // maximum as b is what drops NaN samples.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 m0 = _mm_setzero_ps();
    __m128 m1 = _mm_setzero_ps();
    for (; i + 8 <= count; i += 8) {
        m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i), absMask), m0);
        m1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i + 4), absMask), m1);
    }
    for (; i + 4 <= count; i += 4) m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i), absMask), m0);
    m0 = _mm_max_ps(m0, m1);
    m0 = _mm_max_ps(m0, _mm_movehl_ps(m0, m0));
    m0 = _mm_max_ss(m0, _mm_shuffle_ps(m0, m0, 1));
    best = _mm_cvtss_f32(m0);
#endif
    for (; i < count; ++i) {
        const float a = std::fabs(data[i]);
        if (a > best) best = a;  // false for NaN
    }
    return best;
}

}  // namespace tembrel::dsp

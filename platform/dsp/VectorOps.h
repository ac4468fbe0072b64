#pragma once

#include <cstddef>

namespace tembrel::dsp {

// output[i] = input[i] * scalar for i < count. input and output may be the
// same array. Plain IEEE multiplication: a NaN sample gives NaN, a NaN scalar
// gives NaN everywhere, and 0 times an infinity is NaN.
void multiplyByScalar(const float* input, float scalar, float* output, std::size_t count);

// Like multiplyByScalar, but an input sample that is not finite (NaN or an
// infinity) counts as 0: output[i] = isfinite(input[i]) ? input[i] * scalar : 0.
void multiplyFiniteByScalar(const float* input, float scalar, float* output, std::size_t count);

// The largest |data[i]| for i < count; 0 when count is 0. NaN samples are
// ignored (the result is the largest magnitude of the other samples, 0 when
// all are NaN); an infinite sample gives infinity.
float maximumMagnitude(const float* data, std::size_t count);

}  // namespace tembrel::dsp

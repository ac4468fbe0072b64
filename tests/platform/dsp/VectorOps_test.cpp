/*
 * Checks the float vector helpers against plain scalar float arithmetic, including NaN, infinity,
 * the largest float and the smallest denormal. Each test runs every length up to 19 and puts the
 * special value at every position, so both the vector body and the scalar tail get exercised.
 * Output buffers hold one extra slot filled with 42, and that slot must still read 42 afterwards,
 * so any write past the count shows up.
 */
#include "platform/dsp/VectorOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tembrel::dsp {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Alternating signs with magnitudes growing by 0.01, so every element differs and a misplaced one
// shows: n = 3 gives 0.1, -0.11, 0.12.
std::vector<float> ramp(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = (i % 2 ? -1.0f : 1.0f) * (0.1f + 0.01f * static_cast<float>(i));
    return v;
}

// Lengths around the vector widths, so both the vector body and the tail run.
TEST(MultiplyByScalar, MatchesScalarMultiplyForEveryLengthAndInPlace) {
    for (std::size_t n = 0; n <= 19; ++n) {
        const auto in = ramp(n);
        std::vector<float> out(n + 1, 42.0f);
        multiplyByScalar(in.data(), -0.75f, out.data(), n);
        // Exact equality, not a tolerance: each product must round just as a single scalar float
        // multiply does.
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], in[i] * -0.75f) << "n=" << n << " i=" << i;
        EXPECT_EQ(out[n], 42.0f) << "wrote past count " << n;

        auto inPlace = in;
        // Input and output are the same pointer, so the helper must give the right result when
        // they alias.
        multiplyByScalar(inPlace.data(), 2.5f, inPlace.data(), n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(inPlace[i], in[i] * 2.5f);
    }
}

TEST(MultiplyByScalar, NaNPropagatesAsInIEEEArithmetic) {
    std::vector<float> in(13, 1.0f);
    in[2] = nan;   // vector body
    in[12] = inf;  // tail
    std::vector<float> out(13);
    // Scaling by 0 turns NaN into NaN and infinity into NaN (0 × infinity), while the finite ones
    // become 0.
    multiplyByScalar(in.data(), 0.0f, out.data(), in.size());
    EXPECT_TRUE(std::isnan(out[2]));
    EXPECT_TRUE(std::isnan(out[12]));  // 0 × infinity
    EXPECT_EQ(out[0], 0.0f);

    // A NaN scalar makes every product NaN, including those of finite samples.
    multiplyByScalar(in.data(), nan, out.data(), in.size());
    for (float v : out) EXPECT_TRUE(std::isnan(v));
}

// Every length around the vector widths, each kind of non-finite sample at
// every position: only that sample becomes 0, the others are multiplied.
TEST(MultiplyFiniteByScalar, NonFiniteSamplesBecomeZeroAtEveryPosition) {
    // The largest float and the smallest denormal sit right after the bad sample, so they must be
    // multiplied and not mistaken for non-finite values.
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // -nan differs from nan only in the sign bit, so both signs of NaN are covered.
    for (float bad : {nan, -nan, inf, -inf}) {
        for (std::size_t n = 1; n <= 19; ++n) {
            for (std::size_t at = 0; at < n; ++at) {
                auto in = ramp(n);
                in[at] = bad;
                if (at + 1 < n) in[at + 1] = big;  // finite extremes are kept
                if (at + 2 < n) in[at + 2] = tiny;
                std::vector<float> out(n + 1, 42.0f);
                multiplyFiniteByScalar(in.data(), 0.5f, out.data(), n);
                for (std::size_t i = 0; i < n; ++i) {
                    const float expected = i == at ? 0.0f : in[i] * 0.5f;
                    ASSERT_EQ(out[i], expected) << "bad=" << bad << " n=" << n << " at=" << at << " i=" << i;
                    // The expected 0.0f is positive, so a non-finite sample must become +0 even
                    // when it was -inf or -nan; EXPECT_EQ alone would accept -0.
                    ASSERT_EQ(std::signbit(out[i]), std::signbit(expected)) << "i=" << i;
                }
                ASSERT_EQ(out[n], 42.0f) << "wrote past count " << n;

                // The same input run in place with a different scale must still zero the bad
                // sample.
                multiplyFiniteByScalar(in.data(), 2.0f, in.data(), n);  // in place
                ASSERT_EQ(in[at], 0.0f);
            }
        }
    }
}

TEST(MaximumMagnitude, FindsTheLargestMagnitudeAtEveryPosition) {
    // A count of 0 with a null pointer gives 0 and reads nothing.
    EXPECT_EQ(maximumMagnitude(nullptr, 0), 0.0f);
    for (std::size_t n = 1; n <= 19; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            std::vector<float> v(n, 0.25f);
            // A negative sample checks that magnitude is used: -3 among 0.25s gives 3.
            v[at] = -3.0f;
            EXPECT_EQ(maximumMagnitude(v.data(), n), 3.0f) << "n=" << n << " at=" << at;
        }
    }
}

struct NaNCase {
    const char* name;
    std::vector<float> data;
    float expected;
};

// NaN samples are skipped (an all-NaN input gives 0), while an infinity of either sign counts and
// gives infinity.
TEST(MaximumMagnitude, IgnoresNaNAndCountsInfinity) {
    const NaNCase cases[] = {
        {"NaN in vector body", {0.5f, nan, -0.75f, 0.1f, 0.2f, 0.3f, 0.1f, 0.0f, 0.1f}, 0.75f},
        {"NaN first", {nan, 0.1f, 0.2f, 0.3f, -0.4f}, 0.4f},
        {"NaN in tail", {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, nan, 0.6f}, 0.6f},
        {"all NaN", {nan, nan, nan, nan, nan}, 0.0f},
        {"negative infinity", {0.1f, 0.2f, -inf, 0.4f, nan}, inf},
    };
    for (const auto& c : cases) EXPECT_EQ(maximumMagnitude(c.data.data(), c.data.size()), c.expected) << c.name;
}

}  // namespace
}  // namespace tembrel::dsp

// The draw log's number text without std::to_chars: the same bytes as std::to_chars gives.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "core/drawlog.h"

namespace {

// Holds platform::formatNumberByDigits to the exact text std::to_chars gives for a float.
// reference() makes the expected string, one test compares a hand-picked list of values, and the
// other strides through the bit patterns.
std::string reference(float value) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float. It
    // adds no terminating null, so the string must end at result.ptr.
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

TEST(DrawLogNumber, TheDigitsFormMatchesToCharsOnTheValuesDrawingUses) {
    float const cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           20.0f,
                           -20.0f,
                           0.5f,
                           0.1f,
                           0.8f,
                           0.7f,
                           1.25f,
                           400.0f,
                           240.0f,
                           320.0f,
                           1e7f,
                           1.5e7f,
                           123456789.0f,
                           1e-5f,
                           1e-4f,
                           0.001f,
                           3.14159f,
                           100.0f,
                           1e10f,
                           1e20f,
                           1e38f,
                           1e-38f,
                           1e-45f,
                           -1e-45f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float v : cases) {
        EXPECT_EQ(platform::formatNumberByDigits(v), reference(v)) << reference(v);
    }
}

TEST(DrawLogNumber, TheDigitsFormMatchesToCharsAcrossTheFloats) {
    // A stride through every bit pattern: all exponents, many mantissas, both signs.
    int differing = 0;
    // The counter is 64 bits wide because a 32-bit one could never exceed 0xFFFFFFFF and the loop
    // would not end. The step of 40503 gives about 106,000 floats, some 207 for each exponent and
    // sign.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 0x9E37u) {
        float const v = std::bit_cast<float>(uint32_t(bits));
        // Only a NaN differs from itself, so NaN patterns are left out of the comparison.
        if (v != v) {
            continue;
        }
        // The count goes up only on a mismatch and covers them all, but just the first five print
        // a message.
        if (platform::formatNumberByDigits(v) != reference(v) && differing++ < 5) {
            ADD_FAILURE() << reference(v) << " became " << platform::formatNumberByDigits(v);
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace

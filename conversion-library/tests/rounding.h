// Inputs that show the rounding mode in force, and a check that test_conv
// rounds them to nearest, for the rounding and the concurrency tests.
#pragma once

#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace rounding {

// Each of these rounds differently in at least one directed mode, in either
// output; 47 of them, for whole vector blocks and a scalar tail of 7.
inline std::vector<std::int32_t> inputs()
{
    std::vector<std::int32_t> v = {(1 << 24) + 1,  (1 << 24) + 3,   -(1 << 24) - 1, -(1 << 24) - 3,
                                   INT32_MAX,      -INT32_MAX,      (1 << 30) + 1,  -(1 << 30) - 1,
                                   (1 << 30) + 64, (1 << 30) + 192, 0x12345679,     -0x12345679,
                                   (1 << 25) + 3,  (1 << 23) + 1,   -(1 << 23) - 3, INT32_MIN + 1};
    // Large odd values.
    for (std::uint32_t k = 0; v.size() < 47; ++k) {
        v.push_back(static_cast<std::int32_t>((0x5BD1E995U * (2 * k + 1)) | 1U));
    }
    return v;
}

// One call on the whole input, every element compared with the model.
inline testing::AssertionResult rounds_to_nearest(const std::vector<std::int32_t> &input)
{
    const auto high = static_cast<std::int32_t>(input.size() - 1);
    std::vector<float> values(input.size());
    std::vector<float> doubles(input.size());
    if (test_conv(input.data(), high, values.data(), high, doubles.data(), high) != 1) {
        return testing::AssertionFailure() << "result false";
    }
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(values[i]) != reference::float_bits(input[i]) ||
            std::bit_cast<std::uint32_t>(doubles[i]) != reference::float_bits(reference::doubled(input[i]))) {
            return testing::AssertionFailure()
                   << "element " << i << " (" << input[i] << ") gives " << values[i] << " and " << doubles[i];
        }
    }
    return testing::AssertionSuccess();
}

} // namespace rounding

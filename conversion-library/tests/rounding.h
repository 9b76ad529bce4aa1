// Inputs that show the rounding mode in force, and a check that test_conv
// rounds them to nearest, for the rounding and the concurrency tests.
#pragma once

#include "reference.h"
#include "rounding_inputs.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace rounding {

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

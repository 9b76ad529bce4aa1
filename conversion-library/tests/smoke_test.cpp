#include "trelix.h"

#include <gtest/gtest.h>

#include <array>

TEST(TestConv, ConvertsTheProgramsArrays)
{
    std::array<std::int32_t, 1001> input{};
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = 1000 + static_cast<std::int32_t>(i);
    }
    std::array<float, 501> values{};
    std::array<float, 501> doubles{};
    EXPECT_EQ(test_conv(input.data(), 1000, values.data(), 500, doubles.data(), 500), 1);
    EXPECT_EQ(values[0], 1000.0F);
    EXPECT_EQ(doubles[500], 3000.0F);
}

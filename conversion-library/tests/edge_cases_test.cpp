// The routine's documented edge cases, each with its expected outputs written
// out rather than computed, so that they also check the reference model.
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t untouched = 0x7FC0DEADU; // a NaN that no conversion produces

struct EdgeCase {
    std::string name;
    std::vector<std::int32_t> input;
    bool null_input_and_doubles;
    std::int32_t input_high;
    std::int32_t values_high;
    std::int32_t doubles_high;
    bool values_on_input; // the first output takes the input's storage
    trelix_bool result;
    std::vector<float> values;  // expected prefix; the rest of the storage stays untouched
    std::vector<float> doubles; // likewise
};

std::vector<std::int32_t> counting(std::int32_t from, std::size_t count)
{
    std::vector<std::int32_t> v(count);
    for (std::size_t i = 0; i < count; ++i) {
        v[i] = from + static_cast<std::int32_t>(i);
    }
    return v;
}

std::vector<float> stepping(float from, float step, std::size_t count)
{
    std::vector<float> v(count);
    for (std::size_t i = 0; i < count; ++i) {
        v[i] = from + step * static_cast<float>(i);
    }
    return v;
}

constexpr float two_to(int n)
{
    return static_cast<float>(std::uint64_t{1} << n);
}

const std::vector<EdgeCase> edge_cases = {
    {"the program's call: 1001 in, 501 and 501 out", counting(1000, 1001), false, 1000, 500, 500, false, 1,
     stepping(1000.0F, 1.0F, 501), stepping(2000.0F, 2.0F, 501)},
    {"first output -1 with full arrays", counting(7, 4), false, 3, -1, 3, false, 1, {}, {}},
    {"first output -1 with null input and null second output", {}, true, 3, -1, 3, false, 1, {}, {}},
    {"first output -1 with the other indices below -1",
     counting(7, 4),
     false,
     -9,
     -1,
     INT32_MIN,
     false,
     1,
     {},
     {}},
    {"input -1 and first output -1", counting(7, 4), false, -1, -1, 3, false, 1, {}, {}},
    {"2^24 + 1", {(1 << 24) + 1}, false, 0, 0, 0, false, 1, {two_to(24)}, {two_to(25)}},
    {"2^30", {1 << 30}, false, 0, 0, 0, false, 1, {two_to(30)}, {-two_to(31)}},
    {"2^31 - 1", {INT32_MAX}, false, 0, 0, 0, false, 1, {two_to(31)}, {-2.0F}},
    {"-(2^30 + 1)", {-(1 << 30) - 1}, false, 0, 0, 0, false, 1, {-two_to(30)}, {two_to(31)}},
    {"-2^31", {INT32_MIN}, false, 0, 0, 0, false, 1, {-two_to(31)}, {0.0F}},
    {"first output on the input's storage",
     {1, -3, (1 << 24) + 1, INT32_MAX, 1 << 30, -(1 << 30) - 1, 40, -41, 1 << 24, (1 << 24) + 3, 5},
     false,
     10,
     10,
     10,
     true,
     1,
     {1.0F, -3.0F, two_to(24), two_to(31), two_to(30), -two_to(30), 40.0F, -41.0F, two_to(24),
      two_to(24) + 4.0F, 5.0F},
     {2.0F, -6.0F, two_to(25), -2.0F, -two_to(31), two_to(31), 80.0F, -82.0F, two_to(25), two_to(25) + 8.0F,
      10.0F}},
};

// Byte copies, because the first output may be the input's int32_t storage.
std::vector<std::uint32_t> bits_of(const void *p, std::size_t n)
{
    std::vector<std::uint32_t> bits(n);
    std::memcpy(bits.data(), p, n * sizeof(std::uint32_t));
    return bits;
}

// Expected bits for storage of the given size: the prefix, then untouched.
std::vector<std::uint32_t> expected_bits(const std::vector<float> &prefix, std::size_t size)
{
    std::vector<std::uint32_t> bits(size, untouched);
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        bits[i] = std::bit_cast<std::uint32_t>(prefix[i]);
    }
    return bits;
}

} // namespace

TEST(TestConv, EdgeCases)
{
    for (const EdgeCase &c : edge_cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> input = c.input;
        const std::vector<std::int32_t> entry = input;
        const std::size_t out_size = std::max<std::size_t>(c.values.size(), 4) + 3;
        std::vector<float> values(out_size, std::bit_cast<float>(untouched));
        std::vector<float> doubles(out_size, std::bit_cast<float>(untouched));
        float *values_at = c.values_on_input ? reinterpret_cast<float *>(input.data()) : values.data();

        const bool null = c.null_input_and_doubles;
        const trelix_bool result = test_conv(null ? nullptr : input.data(), c.input_high, values_at,
                                             c.values_high, null ? nullptr : doubles.data(), c.doubles_high);

        EXPECT_EQ(result, c.result);
        if (c.values_on_input) {
            EXPECT_EQ(bits_of(values_at, input.size()), expected_bits(c.values, input.size()));
        } else {
            EXPECT_EQ(input, entry);
            EXPECT_EQ(bits_of(values.data(), out_size), expected_bits(c.values, out_size));
        }
        EXPECT_EQ(bits_of(doubles.data(), out_size), expected_bits(c.doubles, out_size));
    }
}

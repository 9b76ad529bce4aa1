// The routine's documented edge cases, each with its expected outputs written
// out rather than computed, so that they also check the reference model, and
// the words before and after every array checked untouched.
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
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

constexpr std::size_t lead = 4; // untouched words before each array

// Expected bits for storage of the given size: the lead, the prefix, then untouched.
std::vector<std::uint32_t> expected_bits(const std::vector<float> &prefix, std::size_t size)
{
    std::vector<std::uint32_t> bits(lead + size, untouched);
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        bits[lead + i] = std::bit_cast<std::uint32_t>(prefix[i]);
    }
    return bits;
}

// The three arrays, each after lead untouched words, and the call on them.
struct Storage {
    std::vector<std::uint32_t> input;
    std::vector<std::uint32_t> values;
    std::vector<std::uint32_t> doubles;

    template <typename Routine> trelix_bool call(Routine routine, const EdgeCase &c)
    {
        auto *in = reinterpret_cast<std::int32_t *>(input.data() + lead);
        float *out = c.values_on_input ? reinterpret_cast<float *>(in)
                                       : reinterpret_cast<float *>(values.data() + lead);
        auto *twice = reinterpret_cast<float *>(doubles.data() + lead);
        const bool null = c.null_input_and_doubles;
        return routine(null ? nullptr : in, c.input_high, out, c.values_high, null ? nullptr : twice,
                       c.doubles_high);
    }
};

} // namespace

// The library and the reference model each on storage of their own.
TEST(TestConv, EdgeCases)
{
    for (const EdgeCase &c : edge_cases) {
        SCOPED_TRACE(c.name);
        const std::size_t out_size = std::max<std::size_t>(c.values.size(), 4) + 3;
        Storage real{std::vector<std::uint32_t>(lead + c.input.size(), untouched),
                     std::vector<std::uint32_t>(lead + out_size, untouched),
                     std::vector<std::uint32_t>(lead + out_size, untouched)};
        for (std::size_t i = 0; i < c.input.size(); ++i) {
            real.input[lead + i] = static_cast<std::uint32_t>(c.input[i]);
        }
        const std::vector<std::uint32_t> entry = real.input;
        Storage model = real;

        EXPECT_EQ(real.call(test_conv, c), c.result);
        EXPECT_EQ(model.call(reference::test_conv, c), c.result);

        if (c.values_on_input) {
            EXPECT_EQ(real.input, expected_bits(c.values, c.input.size()));
            EXPECT_EQ(real.values, expected_bits({}, out_size));
        } else {
            EXPECT_EQ(real.input, entry);
            EXPECT_EQ(real.values, expected_bits(c.values, out_size));
        }
        EXPECT_EQ(real.doubles, expected_bits(c.doubles, out_size));
        EXPECT_EQ(model.input, real.input);
        EXPECT_EQ(model.values, real.values);
        EXPECT_EQ(model.doubles, real.doubles);
    }
}

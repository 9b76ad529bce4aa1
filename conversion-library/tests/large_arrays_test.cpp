// Disjoint arrays of 32 MiB each, larger than the caches, where stores may
// bypass the cache: the head before the first aligned block and the tail after
// the last must be written too, and not one element further. Each array ends
// flush against an inaccessible page, which is page-aligned, so its length
// sets its alignment; or the outputs start one element past the inaccessible
// page below them, so that the aligned part begins after a scalar head.
#include "guarded_memory.h"
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

struct LargeCase {
    std::size_t n; // elements converted; the input holds this many
    // Elements that each output holds past n: they set where the output starts
    // and ends against the 16-byte blocks, and must stay untouched.
    std::size_t values_extra;
    std::size_t doubles_extra;
    bool outputs_after_lower_guard = false;
};

constexpr std::size_t base = std::size_t{1} << 23;
constexpr std::uint32_t untouched = 0x7FC0DEADU;

class LargeOutput {
public:
    LargeOutput(std::size_t n, std::size_t extra, bool after_lower_guard)
        : pages_((1 + n + extra) * sizeof(float)),
          data_(after_lower_guard ? reinterpret_cast<float *>(pages_.begin()) + 1
                                  : pages_.flush_end<float>(n + extra)),
          n_(n), extra_(extra), lead_(after_lower_guard ? 1 : 0)
    {
        std::fill_n(data_ - lead_, lead_, std::bit_cast<float>(untouched));
        std::fill_n(data_ + n, extra, std::bit_cast<float>(untouched));
    }
    float *data() const { return data_; }
    std::int32_t high() const { return static_cast<std::int32_t>(n_ + extra_ - 1); }
    bool rest_untouched() const
    {
        const auto is_untouched = [](float f) { return std::bit_cast<std::uint32_t>(f) == untouched; };
        return std::all_of(data_ - lead_, data_, is_untouched) &&
               std::all_of(data_ + n_, data_ + n_ + extra_, is_untouched);
    }

private:
    GuardedMemory pages_;
    float *data_;
    std::size_t n_;
    std::size_t extra_;
    std::size_t lead_; // untouched elements between the guard below and the output
};

} // namespace

TEST(LargeArrays, DisjointAtEveryAlignment)
{
    // Same alignment for both outputs, with every head and tail length around
    // the aligned blocks, then outputs aligned differently from each other.
    const std::vector<LargeCase> cases = {
        {base, 0, 0},     {base + 1, 0, 0},  {base + 3, 0, 0}, {base, 1, 1},     {base, 2, 2},
        {base + 1, 2, 2}, {base + 13, 3, 3}, {base + 5, 0, 1}, {base + 6, 2, 0}, {base + 13, 0, 0, true}};
    for (const LargeCase c : cases) {
        SCOPED_TRACE(testing::Message() << "n = 2^23 + " << c.n - base << ", outputs " << c.values_extra
                                        << " and " << c.doubles_extra << " longer"
                                        << (c.outputs_after_lower_guard ? ", one past the guard below" : ""));
        GuardedMemory input_pages(c.n * sizeof(std::int32_t));
        auto *input = input_pages.flush_end<std::int32_t>(c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            input[i] = static_cast<std::int32_t>(0x9E3779B9U * static_cast<std::uint32_t>(i));
        }
        const LargeOutput values(c.n, c.values_extra, c.outputs_after_lower_guard);
        const LargeOutput doubles(c.n, c.doubles_extra, c.outputs_after_lower_guard);

        // A first output longer than the input is converted only as far as the input goes.
        const trelix_bool complete = c.values_extra == 0 ? 1 : 0;
        ASSERT_EQ(test_conv(input, static_cast<std::int32_t>(c.n - 1), values.data(), values.high(),
                            doubles.data(), doubles.high()),
                  complete);

        std::size_t wrong = 0;
        for (std::size_t i = 0; i < c.n; ++i) {
            const auto x = static_cast<std::int32_t>(0x9E3779B9U * static_cast<std::uint32_t>(i));
            wrong += static_cast<std::size_t>(input[i] != x) +
                     static_cast<std::size_t>(std::bit_cast<std::uint32_t>(values.data()[i]) !=
                                              reference::float_bits(x)) +
                     static_cast<std::size_t>(std::bit_cast<std::uint32_t>(doubles.data()[i]) !=
                                              reference::float_bits(reference::doubled(x)));
        }
        EXPECT_EQ(wrong, 0U);
        EXPECT_TRUE(values.rest_untouched());
        EXPECT_TRUE(doubles.rest_untouched());
    }
}

// Disjoint arrays of 32 MiB each, larger than the caches, where stores may
// bypass the cache: the head before the first aligned block and the tail after
// the last must be written too, and not one element further. Each array ends
// flush against an inaccessible page, which is page-aligned, so its length
// sets its alignment.
#include "guarded_pages.h"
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
};

constexpr std::size_t base = std::size_t{1} << 23;
constexpr std::uint32_t untouched = 0x7FC0DEADU;

class LargeOutput {
public:
    LargeOutput(std::size_t n, std::size_t extra)
        : pages_((n + extra) * sizeof(float)), data_(pages_.flush_end<float>(n + extra)), n_(n), extra_(extra)
    {
        std::fill_n(data_ + n, extra, std::bit_cast<float>(untouched));
    }
    float *data() const { return data_; }
    std::int32_t high() const { return static_cast<std::int32_t>(n_ + extra_ - 1); }
    bool tail_untouched() const
    {
        return std::all_of(data_ + n_, data_ + n_ + extra_,
                           [](float f) { return std::bit_cast<std::uint32_t>(f) == untouched; });
    }

private:
    GuardedPages pages_;
    float *data_;
    std::size_t n_;
    std::size_t extra_;
};

} // namespace

TEST(LargeArrays, DisjointAtEveryAlignment)
{
    // Same alignment for both outputs, with every head and tail length around
    // the aligned blocks, then outputs aligned differently from each other.
    const std::vector<LargeCase> cases = {{base, 0, 0},      {base + 1, 0, 0}, {base + 3, 0, 0},
                                          {base, 1, 1},      {base, 2, 2},     {base + 1, 2, 2},
                                          {base + 13, 3, 3}, {base + 5, 0, 1}, {base + 6, 2, 0}};
    for (const LargeCase c : cases) {
        SCOPED_TRACE(testing::Message() << "n = 2^23 + " << c.n - base << ", outputs " << c.values_extra
                                        << " and " << c.doubles_extra << " longer");
        GuardedPages input_pages(c.n * sizeof(std::int32_t));
        auto *input = input_pages.flush_end<std::int32_t>(c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            input[i] = static_cast<std::int32_t>(0x9E3779B9U * static_cast<std::uint32_t>(i));
        }
        const LargeOutput values(c.n, c.values_extra);
        const LargeOutput doubles(c.n, c.doubles_extra);

        // A first output longer than the input is converted only as far as the input goes.
        const trelix_bool complete = c.values_extra == 0 ? 1 : 0;
        ASSERT_EQ(test_conv(input, static_cast<std::int32_t>(c.n - 1), values.data(), values.high(),
                            doubles.data(), doubles.high()),
                  complete);

        std::size_t wrong = 0;
        for (std::size_t i = 0; i < c.n; ++i) {
            wrong += static_cast<std::size_t>(std::bit_cast<std::uint32_t>(values.data()[i]) !=
                                              reference::float_bits(input[i])) +
                     static_cast<std::size_t>(std::bit_cast<std::uint32_t>(doubles.data()[i]) !=
                                              reference::float_bits(reference::doubled(input[i])));
        }
        EXPECT_EQ(wrong, 0U);
        EXPECT_TRUE(values.tail_untouched());
        EXPECT_TRUE(doubles.tail_untouched());
    }
}

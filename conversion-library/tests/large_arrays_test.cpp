// Disjoint arrays of 32 MiB each, larger than the caches, where stores may
// bypass the cache: the head before the first aligned block and the tail after
// the last must be written too, and not one element further. Each array ends
// flush against an inaccessible page, which is page-aligned, so its length
// sets its alignment.
#include "guarded_pages.h"
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

struct LargeCase {
    std::size_t n;             // elements converted; input and first output hold this many
    std::size_t doubles_extra; // the second output holds this many more, which shifts its alignment
};

constexpr std::size_t base = std::size_t{1} << 23;
constexpr std::uint32_t untouched = 0x7FC0DEADU;

} // namespace

TEST(LargeArrays, DisjointAtEveryAlignment)
{
    const std::vector<LargeCase> cases = {{base, 0},     {base + 1, 0},  {base + 2, 0}, {base + 3, 0},
                                          {base + 7, 0}, {base + 13, 0}, {base + 5, 1}, {base + 6, 2}};
    for (const LargeCase c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "n = 2^23 + " << c.n - base << ", second output " << c.doubles_extra << " longer");
        GuardedPages input_pages(c.n * sizeof(std::int32_t));
        GuardedPages values_pages(c.n * sizeof(float));
        GuardedPages doubles_pages((c.n + c.doubles_extra) * sizeof(float));
        auto *input = input_pages.flush_end<std::int32_t>(c.n);
        auto *values = values_pages.flush_end<float>(c.n);
        auto *doubles = doubles_pages.flush_end<float>(c.n + c.doubles_extra);
        for (std::size_t i = 0; i < c.n; ++i) {
            input[i] = static_cast<std::int32_t>(0x9E3779B9U * static_cast<std::uint32_t>(i));
        }
        std::fill_n(doubles + c.n, c.doubles_extra, std::bit_cast<float>(untouched));
        const auto high = static_cast<std::int32_t>(c.n - 1);

        ASSERT_EQ(
            test_conv(input, high, values, high, doubles, static_cast<std::int32_t>(high + c.doubles_extra)),
            1);

        std::size_t wrong = 0;
        for (std::size_t i = 0; i < c.n; ++i) {
            wrong += static_cast<std::size_t>(std::bit_cast<std::uint32_t>(values[i]) !=
                                              reference::float_bits(input[i])) +
                     static_cast<std::size_t>(std::bit_cast<std::uint32_t>(doubles[i]) !=
                                              reference::float_bits(reference::doubled(input[i])));
        }
        EXPECT_EQ(wrong, 0U);
        for (std::size_t i = c.n; i < c.n + c.doubles_extra; ++i) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(doubles[i]), untouched) << "element " << i;
        }
    }
}

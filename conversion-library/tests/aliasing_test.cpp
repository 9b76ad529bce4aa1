// Overlapping arrays. Every layout of the three arrays in one arena is run
// twice, once flush against the guard page below the arena and once against
// the one above it, and the whole arena is compared byte for byte with the
// reference run on an identical arena.
#include "guarded_memory.h"
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Placement {
    std::ptrdiff_t at; // in elements, from the input's element 0
    std::int32_t high;
};

struct Layout {
    Placement input;
    Placement values;
    Placement doubles;
};

std::ptrdiff_t length(Placement p)
{
    return p.high >= 0 ? std::ptrdiff_t{p.high} + 1 : 0;
}

std::string describe(const Layout &l)
{
    std::ostringstream out;
    out << "input at 0 high " << l.input.high << ", values at " << l.values.at << " high " << l.values.high
        << ", doubles at " << l.doubles.at << " high " << l.doubles.high;
    return out.str();
}

class Arena {
public:
    Arena() : pattern_(capacity)
    {
        // Distinct, mostly large words: a misplaced read or write shows, and most of them round.
        std::mt19937 gen(20240501U);
        std::generate(pattern_.begin(), pattern_.end(), [&] { return static_cast<std::uint32_t>(gen()); });
    }

    testing::AssertionResult matches_reference(const Layout &l) const
    {
        const std::ptrdiff_t lo = std::min({l.input.at, l.values.at, l.doubles.at});
        const std::ptrdiff_t hi = std::max(
            {l.input.at + length(l.input), l.values.at + length(l.values), l.doubles.at + length(l.doubles)});
        const auto count = static_cast<std::size_t>(hi - lo + margin);
        for (const bool flush_low : {true, false}) {
            std::byte *base = flush_low ? pages_.begin() : pages_.end() - count * sizeof(std::uint32_t);
            const std::ptrdiff_t first = (flush_low ? 0 : margin) - lo;
            std::memcpy(base, pattern_.data(), count * sizeof(std::uint32_t));
            std::vector<std::uint32_t> model(pattern_.begin(),
                                             pattern_.begin() + static_cast<std::ptrdiff_t>(count));
            auto *model_base = reinterpret_cast<std::byte *>(model.data());

            const auto at = [&](std::byte *b, Placement p) { return b + (first + p.at) * 4; };
            const trelix_bool result =
                test_conv(reinterpret_cast<const std::int32_t *>(at(base, l.input)), l.input.high,
                          reinterpret_cast<float *>(at(base, l.values)), l.values.high,
                          reinterpret_cast<float *>(at(base, l.doubles)), l.doubles.high);
            const trelix_bool expected = reference::test_conv(
                reinterpret_cast<const std::int32_t *>(at(model_base, l.input)), l.input.high,
                reinterpret_cast<float *>(at(model_base, l.values)), l.values.high,
                reinterpret_cast<float *>(at(model_base, l.doubles)), l.doubles.high);

            const char *side = flush_low ? " (flush below)" : " (flush above)";
            if (result != expected) {
                return testing::AssertionFailure()
                       << describe(l) << side << ": result " << int{result} << ", expected " << int{expected};
            }
            for (std::size_t i = 0; i < count; ++i) {
                std::uint32_t word = 0;
                std::memcpy(&word, base + i * sizeof word, sizeof word);
                if (word != model[i]) {
                    return testing::AssertionFailure()
                           << describe(l) << side << ": element " << static_cast<std::ptrdiff_t>(i) - first
                           << " holds " << std::hex << word << ", expected " << model[i];
                }
            }
        }
        return testing::AssertionSuccess();
    }

private:
    static constexpr std::size_t capacity = 4096; // elements
    static constexpr std::ptrdiff_t margin = 8;   // elements on the side away from the guard
    GuardedMemory pages_{capacity * sizeof(std::uint32_t)};
    std::vector<std::uint32_t> pattern_;
};

// Whole blocks of 8 and of 4, and every scalar tail, both shorter and longer than the shifts.
const std::vector<std::int32_t> lengths = {1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 15,
                                           16, 17, 23, 24, 25, 31, 33, 47, 64, 100};
constexpr std::ptrdiff_t max_shift = 40;

Placement at(std::ptrdiff_t offset, std::int32_t n)
{
    return {offset, n - 1};
}

// Offsets clear of the input and of anything shifted against it.
std::ptrdiff_t far_below(std::int32_t n)
{
    return -(max_shift + n + 8);
}
std::ptrdiff_t far_above(std::int32_t n)
{
    return max_shift + n + 8;
}

// Runs every layout; reports the first few that differ rather than thousands.
class Sweep {
public:
    void check(const Layout &l)
    {
        if (failures_ < 10) {
            const testing::AssertionResult r = arena_.matches_reference(l);
            if (!r) {
                ADD_FAILURE() << r.message();
                ++failures_;
            }
        }
    }

private:
    Arena arena_;
    int failures_ = 0;
};

} // namespace

TEST(Aliasing, OneOutputShiftedAgainstInput)
{
    Sweep sweep;
    for (const std::int32_t n : lengths) {
        for (std::ptrdiff_t s = -max_shift; s <= max_shift; ++s) {
            for (const std::ptrdiff_t away : {far_below(n), far_above(n)}) {
                sweep.check({at(0, n), at(s, n), at(away, n)});
                sweep.check({at(0, n), at(away, n), at(s, n)});
            }
        }
    }
}

// Includes outputs on opposite sides of the input, which no single walk can
// serve, and outputs that overlap each other as well as the input.
TEST(Aliasing, BothOutputsShiftedAgainstInput)
{
    Sweep sweep;
    for (const std::int32_t n : lengths) {
        for (std::ptrdiff_t s = -max_shift; s <= max_shift; ++s) {
            for (std::ptrdiff_t t = -max_shift; t <= max_shift; ++t) {
                sweep.check({at(0, n), at(s, n), at(t, n)});
            }
        }
    }
}

TEST(Aliasing, OutputsOverlapEachOtherAwayFromInput)
{
    Sweep sweep;
    for (const std::int32_t n : lengths) {
        for (std::ptrdiff_t u = -max_shift; u <= max_shift; ++u) {
            sweep.check({at(0, n), at(far_above(n), n), at(far_above(n) + u, n)});
            sweep.check({at(0, n), at(far_below(n), n), at(far_below(n) + u, n)});
        }
    }
}

TEST(Aliasing, ShortArraysThatOverlap)
{
    const std::vector<Layout> layouts = {
        {{0, 9}, {-3, 19}, {5, 19}},  // input shorter, outputs on either side of it
        {{0, 30}, {2, 9}, {-2, 4}},   // second output shorter, outputs on either side
        {{0, 19}, {0, 19}, {1, 2}},   // second output shorter, overlapping the first
        {{0, 7}, {-1, 15}, {1, 15}},  // input shorter, outputs overlapping each other and it
        {{0, 40}, {3, 20}, {-3, 33}}, // only the first output's length counts
        {{0, 9}, {3, -1}, {-2, 9}},   // first output empty: nothing written, true
        {{0, 9}, {-2, 9}, {2, -5}},   // second output below -1: nothing written, false
        {{0, -1}, {0, 9}, {1, 9}},    // input empty: nothing written, false
        {{0, INT32_MIN}, {1, 9}, {-1, 9}},
    };
    Sweep sweep;
    for (const Layout &l : layouts) {
        sweep.check(l);
    }
}

// test_conv rounds to nearest, ties to even, whatever rounding mode the calling
// thread has set, and hands the caller's mode back. Hosts change the mode
// through the C library (which sets both the x87 and the SSE control) or by
// writing MXCSR alone, so both are tried.
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace {

// Each of these rounds differently in at least one directed mode, in either output.
std::vector<std::int32_t> rounding_inputs()
{
    std::vector<std::int32_t> v = {(1 << 24) + 1,  (1 << 24) + 3,   -(1 << 24) - 1, -(1 << 24) - 3,
                                   INT32_MAX,      -INT32_MAX,      (1 << 30) + 1,  -(1 << 30) - 1,
                                   (1 << 30) + 64, (1 << 30) + 192, 0x12345679,     -0x12345679,
                                   (1 << 25) + 3,  (1 << 23) + 1,   -(1 << 23) - 3, INT32_MIN + 1};
    // Large odd values, enough for whole vector blocks and a scalar tail.
    for (std::uint32_t k = 0; k < 23; ++k) {
        v.push_back(static_cast<std::int32_t>((0x5BD1E995U * (2 * k + 1)) | 1U));
    }
    return v;
}

struct Mode {
    const char *name;
    int fe;              // for fesetround
    unsigned mxcsr_bits; // MXCSR's rounding-control field
};

const std::vector<Mode> modes = {{"to nearest", FE_TONEAREST, 0x0000U},
                                 {"downward", FE_DOWNWARD, 0x2000U},
                                 {"upward", FE_UPWARD, 0x4000U},
                                 {"toward zero", FE_TOWARDZERO, 0x6000U}};

constexpr unsigned mxcsr_rounding = 0x6000U;
constexpr unsigned mxcsr_flags = 0x003FU; // sticky exception flags, which conversions may raise
constexpr unsigned mxcsr_inexact = 0x0020U;

// The mode really is in force: the processor's own conversion here rounds as it says.
std::uint32_t converted_here(std::int32_t x)
{
    volatile std::int32_t v = x;
    return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

} // namespace

TEST(Rounding, EveryModeGivesRoundToNearestAndIsRestored)
{
    const std::vector<std::int32_t> input = rounding_inputs();
    const auto high = static_cast<std::int32_t>(input.size() - 1);
    for (const bool through_mxcsr : {false, true}) {
        for (const Mode &mode : modes) {
            SCOPED_TRACE(std::string(mode.name) + (through_mxcsr ? " set in MXCSR" : " set with fesetround"));
            const unsigned entry_mxcsr = _mm_getcsr();
            if (through_mxcsr) {
                _mm_setcsr((entry_mxcsr & ~mxcsr_rounding) | mode.mxcsr_bits);
            } else {
                ASSERT_EQ(std::fesetround(mode.fe), 0);
            }
            const int fe_before = std::fegetround();
            const unsigned mxcsr_before = _mm_getcsr() & ~mxcsr_flags;
            bool mode_shows = mode.mxcsr_bits == 0;
            for (const std::int32_t x : input) {
                mode_shows = mode_shows || converted_here(x) != reference::float_bits(x);
            }

            std::vector<float> values(input.size());
            std::vector<float> doubles(input.size());
            _mm_setcsr(_mm_getcsr() & ~mxcsr_flags);
            const trelix_bool result =
                test_conv(input.data(), high, values.data(), high, doubles.data(), high);
            const int fe_after = std::fegetround();
            const unsigned mxcsr_after = _mm_getcsr() & ~mxcsr_flags;
            const bool inexact_raised = (_mm_getcsr() & mxcsr_inexact) != 0;
            std::fesetround(FE_TONEAREST);
            _mm_setcsr(entry_mxcsr);

            EXPECT_TRUE(mode_shows);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(fe_after, fe_before);
            EXPECT_EQ(mxcsr_after, mxcsr_before);
            EXPECT_TRUE(inexact_raised) << "the rounded conversions leave their flag, in every mode";
            for (std::size_t i = 0; i < input.size(); ++i) {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), reference::float_bits(input[i]))
                    << "value of " << input[i];
                EXPECT_EQ(std::bit_cast<std::uint32_t>(doubles[i]),
                          reference::float_bits(reference::doubled(input[i])))
                    << "double of " << input[i];
            }
        }
    }
}

// test_conv rounds to nearest, ties to even, whatever rounding mode the calling
// thread has set, and hands the caller's mode back. Hosts change the mode
// through the C library (which sets both the x87 and the SSE control) or by
// writing MXCSR alone, so both are tried, and so is each unit in every mode
// unlike the other's.
#include "reference.h"
#include "rounding.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace {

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
    const std::vector<std::int32_t> input = rounding::inputs();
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

namespace {

// The rounding-control field has the same encoding in both units; it sits at
// bits 10-11 of the x87 control word and bits 13-14 of MXCSR.
struct UnitMode {
    const char *name;
    unsigned field;
};
const std::array<UnitMode, 4> unit_modes = {
    {{"to nearest", 0}, {"downward", 1}, {"upward", 2}, {"toward zero", 3}}};

unsigned short x87_control()
{
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

void set_x87_control(unsigned short word)
{
    __asm__ volatile("fldcw %0" : : "m"(word));
}

// Converts on the x87 unit, whatever the compiler would use.
std::uint32_t x87_converted(std::int32_t x)
{
    float f = 0;
    __asm__ volatile("fildl %1\n\tfstps %0" : "=m"(f) : "m"(x));
    return std::bit_cast<std::uint32_t>(f);
}

// Converts on the SSE unit, whatever the compiler would use.
std::uint32_t sse_converted(std::int32_t x)
{
    std::uint32_t out = 0;
    __asm__ volatile("cvtsi2ssl %1, %%xmm0\n\tmovd %%xmm0, %0" : "=r"(out) : "m"(x) : "xmm0");
    return out;
}

} // namespace

// The x87 and SSE units each in every mode, also unlike each other: a 32-bit
// build that converted on the x87 unit, or a guard that set one unit only,
// rounds wrongly here. Each element also goes alone, through the scalar code.
TEST(Rounding, EveryModeOfEitherUnitGivesRoundToNearest)
{
    const std::vector<std::int32_t> input = rounding::inputs();
    const unsigned short entry_x87 = x87_control();
    const unsigned entry_mxcsr = _mm_getcsr();
    for (const UnitMode &x87 : unit_modes) {
        for (const UnitMode &sse : unit_modes) {
            SCOPED_TRACE(std::string("x87 ") + x87.name + ", SSE " + sse.name);
            const auto x87_word = static_cast<unsigned short>((entry_x87 & ~0x0C00U) | (x87.field << 10));
            const unsigned mxcsr = (entry_mxcsr & ~mxcsr_rounding) | (sse.field << 13);
            set_x87_control(x87_word);
            _mm_setcsr(mxcsr);
            EXPECT_EQ(x87.field == 0,
                      x87_converted(INT32_MAX) == reference::float_bits(INT32_MAX) &&
                          x87_converted(-(1 << 24) - 3) == reference::float_bits(-(1 << 24) - 3));
            EXPECT_EQ(sse.field == 0,
                      sse_converted(INT32_MAX) == reference::float_bits(INT32_MAX) &&
                          sse_converted(-(1 << 24) - 3) == reference::float_bits(-(1 << 24) - 3));

            EXPECT_TRUE(rounding::rounds_to_nearest(input));
            for (const std::int32_t x : input) {
                EXPECT_TRUE(rounding::rounds_to_nearest({x}));
            }
            const unsigned short x87_after = x87_control();
            const unsigned mxcsr_after = _mm_getcsr();
            set_x87_control(entry_x87);
            _mm_setcsr(entry_mxcsr);
            EXPECT_EQ(x87_after, x87_word);
            EXPECT_EQ(mxcsr_after & ~mxcsr_flags, mxcsr & ~mxcsr_flags);
        }
    }
}

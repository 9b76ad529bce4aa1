// The x87 and SSE units each in every mode, also unlike each other: a 32-bit
// build that converted on the x87 unit, or a guard that set one unit only,
// rounds wrongly here. Each element also goes alone, through the scalar code.
#include "reference.h"
#include "rounding.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace {

constexpr unsigned mxcsr_rounding = 0x6000U;
constexpr unsigned mxcsr_flags = 0x003FU;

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

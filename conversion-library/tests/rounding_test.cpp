// test_conv rounds to nearest, ties to even, whatever rounding mode the calling
// thread has set, and hands the caller's mode back. Hosts change the mode
// through the C library or by writing the processor's control register alone
// (MXCSR on x86, where the C library also sets the x87 unit; FPCR on 64-bit
// ARM), so both are tried.
#include "float_control.h"
#include "reference.h"
#include "rounding.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Mode {
    const char *name;
    int fe; // for fesetround
    float_control::Rounding direct;
};

const std::vector<Mode> modes = {{"to nearest", FE_TONEAREST, float_control::Rounding::to_nearest},
                                 {"downward", FE_DOWNWARD, float_control::Rounding::downward},
                                 {"upward", FE_UPWARD, float_control::Rounding::upward},
                                 {"toward zero", FE_TOWARDZERO, float_control::Rounding::toward_zero}};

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
    for (const bool directly : {false, true}) {
        for (const Mode &mode : modes) {
            SCOPED_TRACE(std::string(mode.name) +
                         (directly ? " set in the control register" : " set with fesetround"));
            const std::uint64_t entry_control = float_control::control();
            if (directly) {
                float_control::set_control(float_control::with_rounding(entry_control, mode.direct));
            } else {
                ASSERT_EQ(std::fesetround(mode.fe), 0);
            }
            const int fe_before = std::fegetround();
            const std::uint64_t control_before = float_control::control();
            bool mode_shows = mode.fe == FE_TONEAREST;
            for (const std::int32_t x : input) {
                mode_shows = mode_shows || converted_here(x) != reference::float_bits(x);
            }

            std::vector<float> values(input.size());
            std::vector<float> doubles(input.size());
            float_control::clear_flags();
            const trelix_bool result =
                test_conv(input.data(), high, values.data(), high, doubles.data(), high);
            const int fe_after = std::fegetround();
            const std::uint64_t control_after = float_control::control();
            const bool inexact_raised = float_control::inexact_raised();
            std::fesetround(FE_TONEAREST);
            float_control::set_control(entry_control);

            EXPECT_TRUE(mode_shows);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(fe_after, fe_before);
            EXPECT_EQ(control_after, control_before);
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

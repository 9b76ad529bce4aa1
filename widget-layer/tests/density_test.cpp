// The one rounding rule by which designs scale from 96 pixels per inch.
#include "common/density.h"

#include <gtest/gtest.h>

namespace widgets {
namespace {

struct ScaleCase {
    int value;
    int pixelsPerInch;
    int scaled;
};

TEST(Density, ScalingRoundsHalvesAwayFromZero)
{
    const ScaleCase cases[] = {
        {284, 96, 284},
        {0, 144, 0},
        {11, 144, 17},
        {-11, 144, -17},
        {-15, 144, -23},
        {-15, 192, -30},
        {251, 144, 377},
        {31, 144, 47},
        {75, 120, 94},
        {25, 120, 31},
        {1, 48, 1},
        {-1, 48, -1},
        {1, 47, 0},
        {-1, 47, 0},
        {-3, 80, -3},
        {3, 80, 3},
        {22369620, 96, 22369620},
        {-22369620, 96, -22369620},
    };
    for (const ScaleCase &c : cases) {
        EXPECT_EQ(scaledToDensity(c.value, c.pixelsPerInch), c.scaled)
            << c.value << " at " << c.pixelsPerInch << " pixels per inch";
    }
}

// Width and height are rounded without regard to the position: 75 * 1.5 = 112.5 gives 113 whether
// left is 6 or -5. The negative left, -7.5, gives -8.
TEST(Density, SizesAndRectanglesScaleEachLengthOnItsOwn)
{
    EXPECT_EQ(scaledToDensity(Size{284, 282}, 144), (Size{426, 423}));
    EXPECT_EQ(scaledToDensity(Rect{6, 4, 75, 25}, 144), (Rect{9, 6, 113, 38}));
    EXPECT_EQ(scaledToDensity(Rect{-5, -3, 75, 25}, 144), (Rect{-8, -5, 113, 38}));
}

} // namespace
} // namespace widgets

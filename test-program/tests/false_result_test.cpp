// The handler against a test_conv that answers false with values of its
// own: the result line reads "0", and the lines show what came back.
#include "program_window.h"

#include "trelix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Holds a copy of the input, so a test can still read the elements after the call has returned,
// whatever became of the caller's buffer.
struct Call {
    std::vector<int32_t> input;
    int32_t inputHigh, valuesHigh, doublesHigh;
};
// Shared by the tests of this program and added to on each call, so a test that counts calls has
// to clear it first.
std::vector<Call> calls;

} // namespace

extern "C" trelix_bool TRELIX_CALL test_conv(const int32_t *input, int32_t input_high, float *values,
                                             int32_t values_high, float *doubles,
                                             int32_t doubles_high) noexcept
{
    // input_high is the last index, not a count, so the end of the range is one past it: 1000
    // copies 1001 elements.
    calls.push_back({{input, input + input_high + 1}, input_high, values_high, doubles_high});
    // Fills both arrays up to values_high inclusive, which relies on doubles being as long as
    // values. Index 2 gives -2 and 0.5. Quarters are exact in binary, so the expected text needs
    // no rounding.
    for (int32_t i = 0; i <= values_high; ++i) {
        values[i] = -static_cast<float>(i);
        doubles[i] = static_cast<float>(i) / 4;
    }
    return 0;
}

namespace {

using namespace kanvo_test;

TEST(KanvoRunWithAFailingLibrary, TheFirstLineIsZero)
{
    runProgram([] {
        press();
        const std::vector<std::string> lines = shownLines();
        // Stops the lambda here if the count is off, before lines[501] could be read past the end.
        ASSERT_EQ(lines.size(), oracle::pressLines(KANVO_PRESS_LINES).size())
            << "as many lines as a press gives";
        EXPECT_EQ(lines[0], "0");
        EXPECT_EQ(lines[1], "0    0");
        EXPECT_EQ(lines[2], "-1    0.25");
        EXPECT_EQ(lines[3], "-2    0.5");
        EXPECT_EQ(lines[501], "-500    125");
    });
}

TEST(KanvoRunWithAFailingLibrary, TheCallHandsOverTheWholeInputAndTheHighestIndices)
{
    calls.clear();
    runProgram([] { press(); });
    ASSERT_EQ(calls.size(), 1u);
    const Call &call = calls.front();
    EXPECT_EQ(call.inputHigh, 1000);
    EXPECT_EQ(call.valuesHigh, 500);
    EXPECT_EQ(call.doublesHigh, 500);
    for (int32_t i = 0; i <= 1000; ++i) {
        ASSERT_EQ(call.input[static_cast<std::size_t>(i)], 1000 + i) << "element " << i;
    }
}

} // namespace

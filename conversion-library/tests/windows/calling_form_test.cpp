// test_conv as a caller in another language sees it, through checked_call
// (checked_call.h), in calls that overlap the arrays as well as the program's
// own: the routine must work although the stack is not as its compiler
// prefers, and keep the registers that its vector code could clobber.
#include "checked_call.h"
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Scene {
    const char *name;
    std::int32_t input_high;
    std::int32_t values_high;
    std::int32_t doubles_high;
    std::ptrdiff_t values_at; // in words from the input; the second output follows the first
    std::ptrdiff_t doubles_at;
};

// The program's call; both outputs over the input on either side of it, which
// takes a private copy from the heap inside the call; a short input; and a
// call that converts nothing.
const Scene scenes[] = {
    {"the program's call", 1000, 500, 500, 1200, 1800},
    {"outputs over the input on either side", 600, 600, 600, -1, 1},
    {"input shorter", 99, 500, 500, 1200, 1800},
    {"first output -1", 1000, -1, 500, 1200, 1800},
};

std::uintptr_t word_of(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

std::uintptr_t word_of(std::int32_t x)
{
    return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(x));
}

} // namespace

TEST(CallingForm, RegistersAndStackAroundTheCall)
{
    const checked_routine routine = &test_conv;
    for (const Scene &scene : scenes) {
        for (const std::uint32_t misalignment : checked_call_misalignments) {
            SCOPED_TRACE(std::string(scene.name) + ", stack misaligned by " + std::to_string(misalignment));
            // The input sits in the middle of storage with room on either side.
            std::vector<std::uint32_t> storage(4096, 0xDEADBEEFU);
            std::vector<std::uint32_t> model_storage;
            constexpr std::ptrdiff_t origin = 1024;
            for (std::int32_t i = 0; i <= 1000; ++i) {
                storage[static_cast<std::size_t>(origin + i)] =
                    static_cast<std::uint32_t>((1 << 24) + 977 * i);
            }
            model_storage = storage;
            const auto at = [&](std::vector<std::uint32_t> &s, std::ptrdiff_t word) {
                return s.data() + origin + word;
            };

            const call_arguments arguments = {
                {word_of(at(storage, 0)), word_of(scene.input_high), word_of(at(storage, scene.values_at)),
                 word_of(scene.values_high), word_of(at(storage, scene.doubles_at)),
                 word_of(scene.doubles_high)}};
            call_record record{};
            const auto result = checked_call(routine, &arguments, misalignment, &record);
            const trelix_bool expected = reference::test_conv(
                reinterpret_cast<const std::int32_t *>(at(model_storage, 0)), scene.input_high,
                reinterpret_cast<float *>(at(model_storage, scene.values_at)), scene.values_high,
                reinterpret_cast<float *>(at(model_storage, scene.doubles_at)), scene.doubles_high);

            EXPECT_EQ(result, expected);
            EXPECT_EQ(storage, model_storage);
            EXPECT_EQ(record.sp_at_call % 16, (16 - misalignment) % 16);
#if defined(__i386__)
            EXPECT_EQ(record.sp_before - record.sp_at_call, 24U);
            EXPECT_EQ(record.sp_after, record.sp_before)
                << "the routine removed " << record.sp_after - record.sp_at_call << " bytes";
#else
            EXPECT_EQ(record.sp_after, record.sp_at_call);
            for (std::size_t i = 0; i < std::size(checked_call_xmm); ++i) {
                EXPECT_EQ(record.xmm[i][0], checked_call_xmm[i]) << "xmm" << i + 6;
                EXPECT_EQ(record.xmm[i][1], 0U) << "xmm" << i + 6;
            }
#endif
            for (std::size_t i = 0; i < std::size(checked_call_kept); ++i) {
                EXPECT_EQ(record.kept[i], checked_call_kept[i]) << "callee-saved register " << i;
            }
        }
    }
}

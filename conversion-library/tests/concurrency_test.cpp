// Many threads calling at once, each on its own arrays, each in its own
// rounding mode and overlap layout, so that any state shared between calls,
// or a rounding mode leaking from one thread to another, shows. These are the
// tests that ThreadSanitizer builds lean on.
#include "float_control.h"
#include "reference.h"
#include "rounding.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int thread_count = 8;
constexpr int rounds = 200;
const int rounding_modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

// Offsets, in elements, of the outputs from the input within one thread's arena.
struct Overlap {
    std::ptrdiff_t values;
    std::ptrdiff_t doubles;
};
const Overlap overlaps[] = {
    {1500, 3000}, // disjoint
    {0, 1500},    // first output on the input
    {-3, 5},      // outputs on either side of the input: a copy
    {-1, 2},      // outputs overlapping each other and the input
};

void run_thread(int index, std::latch &start, std::atomic<int> &wrong)
{
    const Overlap overlap = overlaps[index % 4];
    const auto n = 997 + 61 * static_cast<std::size_t>(index);
    const std::ptrdiff_t origin = 8;
    std::vector<std::uint32_t> entry(5000);
    for (std::size_t i = 0; i < entry.size(); ++i) {
        entry[i] = 0x2545F491U * static_cast<std::uint32_t>(i + 1) + static_cast<std::uint32_t>(index);
    }
    std::vector<std::uint32_t> expected = entry;
    const auto high = static_cast<std::int32_t>(n - 1);
    const auto place = [&](std::uint32_t *arena, std::ptrdiff_t at) { return arena + origin + at; };
    reference::test_conv(reinterpret_cast<const std::int32_t *>(place(expected.data(), 0)), high,
                         reinterpret_cast<float *>(place(expected.data(), overlap.values)), high,
                         reinterpret_cast<float *>(place(expected.data(), overlap.doubles)), high);

    std::fesetround(rounding_modes[index % 4]);
    std::vector<std::uint32_t> arena(entry.size());
    start.arrive_and_wait();
    for (int r = 0; r < rounds; ++r) {
        std::memcpy(arena.data(), entry.data(), entry.size() * sizeof(std::uint32_t));
        const trelix_bool result =
            test_conv(reinterpret_cast<const std::int32_t *>(place(arena.data(), 0)), high,
                      reinterpret_cast<float *>(place(arena.data(), overlap.values)), high,
                      reinterpret_cast<float *>(place(arena.data(), overlap.doubles)), high);
        if (result != 1 || arena != expected) {
            ++wrong;
        }
    }
    if (std::fegetround() != rounding_modes[index % 4]) {
        ++wrong;
    }
}

} // namespace

TEST(Concurrency, ThreadsConvertTheirOwnArraysAtOnce)
{
    std::latch start(thread_count);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    for (int i = 0; i < thread_count; ++i) {
        threads.emplace_back(run_thread, i, std::ref(start), std::ref(wrong));
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// The rounding mode is per thread, and so must the guard's state be: each
// thread sets its mode in the control register alone, as a host may.
TEST(Concurrency, ThreadsInDifferentModes)
{
    const std::vector<std::int32_t> input = rounding::inputs();
    std::array<bool, 8> right{};
    std::vector<std::thread> threads;
    threads.reserve(right.size());
    for (std::size_t t = 0; t < right.size(); ++t) {
        threads.emplace_back([&, t] {
            float_control::set_control(float_control::with_rounding(
                float_control::control(), static_cast<float_control::Rounding>(t % 4)));
            bool all = true;
            for (int round = 0; round < 2000; ++round) {
                all = all && static_cast<bool>(rounding::rounds_to_nearest(input));
            }
            right[t] = all;
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    for (std::size_t t = 0; t < right.size(); ++t) {
        EXPECT_TRUE(right[t]) << "thread " << t;
    }
}

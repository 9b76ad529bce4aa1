// Every one of the 2^32 inputs, both outputs, against the integer-only
// reference, in chunks spread over every core.
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t chunk = 1U << 16; // elements per call: the three arrays stay in the cache
constexpr std::uint64_t chunk_count = (std::uint64_t{1} << 32) / chunk;

struct Mismatches {
    std::mutex mutex;
    std::uint64_t count = 0;
    std::int32_t first = 0; // the lowest input whose output was wrong, when count > 0
    bool ok = true;         // every call returned true
};

void check_chunks(std::atomic<std::uint64_t> &next, Mismatches &found)
{
    std::vector<std::int32_t> input(chunk);
    std::vector<float> values(chunk);
    std::vector<float> doubles(chunk);
    constexpr auto high = static_cast<std::int32_t>(chunk - 1);
    for (std::uint64_t c = next++; c < chunk_count; c = next++) {
        const auto start = static_cast<std::uint32_t>(c * chunk);
        for (std::uint32_t i = 0; i < chunk; ++i) {
            input[i] = static_cast<std::int32_t>(start + i);
        }
        const bool ok = test_conv(input.data(), high, values.data(), high, doubles.data(), high) == 1;
        std::uint64_t wrong = 0;
        std::int32_t first = INT32_MAX;
        for (std::uint32_t i = 0; i < chunk; ++i) {
            const std::int32_t x = input[i];
            if (std::bit_cast<std::uint32_t>(values[i]) != reference::float_bits(x) ||
                std::bit_cast<std::uint32_t>(doubles[i]) != reference::float_bits(reference::doubled(x))) {
                ++wrong;
                first = std::min(first, x);
            }
        }
        if (!ok || wrong > 0) {
            const std::lock_guard lock(found.mutex);
            found.first = found.count == 0 ? first : std::min(found.first, first);
            found.count += wrong;
            found.ok = found.ok && ok;
        }
    }
}

} // namespace

TEST(Exhaustive, EveryInputBothOutputs)
{
    const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> next{0};
    Mismatches found;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        threads.emplace_back(check_chunks, std::ref(next), std::ref(found));
    }
    for (std::thread &t : threads) {
        t.join();
    }
    EXPECT_TRUE(found.ok) << "a call returned false";
    EXPECT_EQ(found.count, 0U) << "the lowest wrong input is " << found.first;
}

// Every one of the 2^32 inputs, both outputs, against the integer-only
// reference, in chunks spread over every core. Each chunk goes through the
// vector kernels, with disjoint outputs, and through the element-by-element
// path, with outputs that overlap each other, which no other order can serve:
// the second output one element above the first leaves every value in view,
// and both outputs on the same storage leave every double.
#include "reference.h"
#include "run_rounding.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using reference::RunRounding;

constexpr std::uint32_t chunk = 1U << 16; // elements per call: the arrays stay in the cache
constexpr std::uint32_t block = 64;       // inputs checked as one run where they form one
constexpr std::uint64_t chunk_count = (std::uint64_t{1} << 32) / chunk;

// The chunks checked: all of them, or, where the build says that the
// processor is too slow for all (an emulated one, or one slowed down by the
// sanitizers' checks), every stride-th and each whose inputs' magnitude is
// below stride chunks, so that every sign and every place of the leading one
// still comes up, each with every low half.
#if defined(TRELIX_EXHAUSTIVE_STRIDE)
constexpr std::uint64_t stride = TRELIX_EXHAUSTIVE_STRIDE;
#else
constexpr std::uint64_t stride = 1;
#endif

bool checked(std::uint64_t c)
{
    return c % stride == 0 || c < stride || c >= chunk_count - stride;
}

struct Mismatches {
    std::mutex mutex;
    std::uint64_t count = 0;
    std::int32_t first = 0; // the lowest input whose output was wrong, when count > 0
    bool ok = true;         // every call returned true
};

class ChunkChecker {
public:
    void check(std::uint32_t start, Mismatches &found)
    {
        for (std::uint32_t i = 0; i < chunk; ++i) {
            input_[i] = static_cast<std::int32_t>(start + i);
        }
        const bool ok = test_conv(input_.data(), high, values_.data(), high, doubles_.data(), high) == 1 &&
                        test_conv(input_.data(), high, in_order_values_.data(), high,
                                  in_order_values_.data() + 1, high) == 1 &&
                        test_conv(input_.data(), high, in_order_doubles_.data(), high,
                                  in_order_doubles_.data(), high) == 1;
        std::uint64_t wrong = 0;
        std::int32_t first = INT32_MAX;
        for (std::uint32_t b = 0; b < chunk; b += block) {
            if (!block_matches_run(b)) {
                check_one_by_one(b, wrong, first);
            }
        }
        if (!ok || wrong > 0) {
            const std::lock_guard lock(found.mutex);
            found.first = found.count == 0 ? first : std::min(found.first, first);
            found.count += wrong;
            found.ok = found.ok && ok;
        }
    }

private:
    static constexpr auto high = static_cast<std::int32_t>(chunk - 1);

    std::uint32_t differs(std::uint32_t i, std::uint32_t value, std::uint32_t twice) const
    {
        return (std::bit_cast<std::uint32_t>(values_[i]) ^ value) |
               (std::bit_cast<std::uint32_t>(doubles_[i]) ^ twice) |
               (std::bit_cast<std::uint32_t>(in_order_values_[i]) ^ value) |
               (std::bit_cast<std::uint32_t>(in_order_doubles_[i]) ^ twice);
    }

    // True when the block's inputs and their doubles each form one run, and
    // every output matches. Within an aligned block the inputs and their
    // doubles are monotonic, so the ends tell whether they form one run.
    bool block_matches_run(std::uint32_t b) const
    {
        const std::int32_t first = input_[b];
        const std::int32_t last = input_[b + block - 1];
        const RunRounding value_of(first);
        const RunRounding twice_of(reference::doubled(first));
        if (!value_of.holds(first) || !value_of.holds(last) || !twice_of.holds(reference::doubled(first)) ||
            !twice_of.holds(reference::doubled(last))) {
            return false;
        }
        std::uint32_t any = 0;
        for (std::uint32_t i = b; i < b + block; ++i) {
            any |= differs(i, value_of(input_[i]), twice_of(reference::doubled(input_[i])));
        }
        return any == 0;
    }

    void check_one_by_one(std::uint32_t b, std::uint64_t &wrong, std::int32_t &first) const
    {
        for (std::uint32_t i = b; i < b + block; ++i) {
            const std::int32_t x = input_[i];
            if (differs(i, reference::float_bits(x), reference::float_bits(reference::doubled(x))) != 0) {
                ++wrong;
                first = std::min(first, x);
            }
        }
    }

    std::vector<std::int32_t> input_ = std::vector<std::int32_t>(chunk);
    std::vector<float> values_ = std::vector<float>(chunk);
    std::vector<float> doubles_ = std::vector<float>(chunk);
    std::vector<float> in_order_values_ = std::vector<float>(chunk + 1);
    std::vector<float> in_order_doubles_ = std::vector<float>(chunk);
};

void check_chunks(std::atomic<std::uint64_t> &next, Mismatches &found)
{
    ChunkChecker checker;
    for (std::uint64_t c = next++; c < chunk_count; c = next++) {
        if (checked(c)) {
            checker.check(static_cast<std::uint32_t>(c * chunk), found);
        }
    }
}

} // namespace

// Both ends of every run and random members of it, ties and their neighbours
// among them, for every sign and place of the leading one.
TEST(RunRounding, AgreesWithReference)
{
    std::mt19937 gen(7U);
    std::uint64_t wrong = 0;
    for (int top = 0; top <= 31; ++top) {
        const std::uint64_t low = std::uint64_t{1} << top;
        const std::uint64_t high = (low << 1) - 1;
        for (const bool negative : {false, true}) {
            if (!negative && top == 31) {
                continue; // 2^31 is no int32
            }
            const std::uint64_t top_magnitude = negative || top < 31 ? high : low;
            const auto signed_of = [&](std::uint64_t m) {
                const auto u = static_cast<std::uint32_t>(m);
                return static_cast<std::int32_t>(negative ? 0U - u : u);
            };
            const RunRounding rounding(signed_of(low));
            const auto check = [&](std::uint64_t m) {
                if (m >= low &&
                    m <= std::min(high, negative ? std::uint64_t{1} << 31 : std::uint64_t{INT32_MAX})) {
                    wrong += static_cast<std::uint64_t>(rounding(signed_of(m)) !=
                                                        reference::float_bits(signed_of(m)));
                }
            };
            for (std::uint64_t k = 0; k < 1024; ++k) {
                check(low + k);
                check(top_magnitude - k);
                const std::uint64_t m = low + gen() % (high - low + 1);
                check(m);
                const int shift = std::max(top - 23, 1);
                const std::uint64_t tie = (m >> shift << shift) | (std::uint64_t{1} << (shift - 1));
                check(tie - 1);
                check(tie);
                check(tie + 1);
            }
        }
    }
    EXPECT_EQ(wrong, 0U);
}

TEST(Exhaustive, EveryInputBothOutputs)
{
    if (stride > 1) {
        std::cout << "checking every " << stride << "th chunk of " << chunk
                  << " inputs and those of magnitude below " << stride * chunk << "\n";
    }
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

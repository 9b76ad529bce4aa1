// test_conv as the Windows build has it, against the reference model: the
// documented edge cases, overlapping arrays, arrays shorter than the first
// output, every rounding mode of both floating-point units, threads, and
// arrays too large for the caches. The arrays lie in memory between
// inaccessible pages, so that an access outside them faults.
#include "guarded_region.h"
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace {

constexpr std::ptrdiff_t arena_words = 2048;
constexpr std::ptrdiff_t margin = 16; // words before an array that is not flush against a guard

// Where one array lies: in which of the arenas, from which word, with which
// highest index. A null array passes a null address.
struct Array {
    int arena;
    std::ptrdiff_t at;
    std::int32_t high;
    bool null = false;
};

struct Call {
    std::string name;
    Array input;
    Array values;
    Array doubles;
};

// Three guarded arenas filled with random words. A call runs on them and the
// model on copies of them; afterwards every word of every arena must agree.
class Arenas {
public:
    Arenas()
    {
        std::mt19937 random(4242U);
        for (auto &pattern : patterns_) {
            pattern.resize(arena_words);
            std::generate(pattern.begin(), pattern.end(),
                          [&] { return static_cast<std::uint32_t>(random()); });
        }
        for (auto &region : regions_) {
            region = std::make_unique<GuardedRegion>(arena_words * sizeof(std::uint32_t));
        }
    }

    // Words placed where the input starts, in both copies, before the call.
    testing::AssertionResult agree(const Call &call, const std::vector<std::int32_t> &input_words = {}) const
    {
        std::array<std::vector<std::uint32_t>, 3> model;
        for (std::size_t k = 0; k < model.size(); ++k) {
            model[k] = patterns_[k];
        }
        std::copy(input_words.begin(), input_words.end(),
                  model[static_cast<std::size_t>(call.input.arena)].begin() + call.input.at);
        for (std::size_t k = 0; k < model.size(); ++k) {
            std::memcpy(word(k, 0), model[k].data(), arena_words * sizeof(std::uint32_t));
        }

        const auto real = [&](const Array &a) { return a.null ? nullptr : word(a.arena, a.at); };
        const auto copy = [&](const Array &a) {
            return a.null ? nullptr : model[static_cast<std::size_t>(a.arena)].data() + a.at;
        };
        const trelix_bool result =
            test_conv(static_cast<const std::int32_t *>(real(call.input)), call.input.high,
                      static_cast<float *>(real(call.values)), call.values.high,
                      static_cast<float *>(real(call.doubles)), call.doubles.high);
        const trelix_bool expected =
            reference::test_conv(reinterpret_cast<const std::int32_t *>(copy(call.input)), call.input.high,
                                 reinterpret_cast<float *>(copy(call.values)), call.values.high,
                                 reinterpret_cast<float *>(copy(call.doubles)), call.doubles.high);

        if (result != expected) {
            return testing::AssertionFailure()
                   << call.name << ": result " << int{result} << ", expected " << int{expected};
        }
        for (std::size_t k = 0; k < model.size(); ++k) {
            for (std::ptrdiff_t i = 0; i < arena_words; ++i) {
                std::uint32_t found = 0;
                std::memcpy(&found, word(k, i), sizeof found);
                if (found != model[k][static_cast<std::size_t>(i)]) {
                    return testing::AssertionFailure()
                           << call.name << ": arena " << k << " word " << i << " holds " << std::hex << found
                           << ", expected " << model[k][static_cast<std::size_t>(i)];
                }
            }
        }
        return testing::AssertionSuccess();
    }

private:
    void *word(std::size_t arena, std::ptrdiff_t at) const
    {
        return regions_[arena]->begin() + at * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
    }

    std::array<std::vector<std::uint32_t>, 3> patterns_;
    std::array<std::unique_ptr<GuardedRegion>, 3> regions_;
};

std::vector<std::int32_t> counting(std::int32_t from, std::int32_t count)
{
    std::vector<std::int32_t> v(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        v[static_cast<std::size_t>(i)] = from + i;
    }
    return v;
}

std::uint32_t bits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

struct EdgeCase {
    Call call;
    std::vector<std::int32_t> input;
};

// Each array in its own arena, away from the guards, unless it shares the input's storage.
Array apart(int arena, std::int32_t high)
{
    return {arena, margin, high};
}

const std::vector<EdgeCase> edge_cases = {
    {{"the program's call", apart(0, 1000), apart(1, 500), apart(2, 500)}, counting(1000, 1001)},
    {{"first output -1", apart(0, 3), apart(1, -1), apart(2, 3)}, counting(7, 4)},
    {{"first output -1, null input and second output", {0, 0, 3, true}, apart(1, -1), {2, 0, 3, true}}, {}},
    {{"input -1 and first output -1", apart(0, -1), apart(1, -1), apart(2, 3)}, counting(7, 4)},
    {{"2^24 + 1", apart(0, 0), apart(1, 0), apart(2, 0)}, {(1 << 24) + 1}},
    {{"2^30", apart(0, 0), apart(1, 0), apart(2, 0)}, {1 << 30}},
    {{"2^31 - 1", apart(0, 0), apart(1, 0), apart(2, 0)}, {INT32_MAX}},
    {{"-(2^30 + 1)", apart(0, 0), apart(1, 0), apart(2, 0)}, {-(1 << 30) - 1}},
    {{"-2^31", apart(0, 0), apart(1, 0), apart(2, 0)}, {INT32_MIN}},
    {{"first output on the input", apart(0, 10), apart(0, 10), apart(2, 10)},
     {1, -3, (1 << 24) + 1, INT32_MAX, 1 << 30, -(1 << 30) - 1, 40, -41, 1 << 24, (1 << 24) + 3, 5}},
};

} // namespace

TEST(Behaviour, ProgramCallGivesTheListedValues)
{
    std::vector<std::int32_t> input = counting(1000, 1001);
    const std::vector<std::int32_t> entry = input;
    std::vector<float> values(501);
    std::vector<float> doubles(501);
    ASSERT_EQ(test_conv(input.data(), 1000, values.data(), 500, doubles.data(), 500), 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], static_cast<float>(1000 + i));
        EXPECT_EQ(doubles[i], static_cast<float>(2000 + 2 * i));
    }
    EXPECT_EQ(input, entry);
}

TEST(Behaviour, EdgeCases)
{
    const Arenas arenas;
    for (const EdgeCase &c : edge_cases) {
        EXPECT_TRUE(arenas.agree(c.call, c.input));
    }
}

// Every shift of the two outputs against the input by less than a vector
// block and beyond, for lengths with whole blocks of 8 and 4 and every tail;
// each layout once flush against the lower guard and once against the upper.
TEST(Behaviour, OverlappingArrays)
{
    const Arenas arenas;
    int failures = 0;
    for (const std::int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 31, 33, 64}) {
        for (std::ptrdiff_t s = -10; s <= 10; ++s) {
            for (std::ptrdiff_t t = -10; t <= 10; ++t) {
                const std::ptrdiff_t low = std::min({std::ptrdiff_t{0}, s, t});
                const std::ptrdiff_t high = std::max({std::ptrdiff_t{0}, s, t}) + n;
                for (const std::ptrdiff_t base : {-low, arena_words - high}) {
                    const Call call{"length " + std::to_string(n) + ", values at " + std::to_string(s) +
                                        ", doubles at " + std::to_string(t) +
                                        (base == -low ? ", flush below" : ", flush above"),
                                    {0, base, n - 1},
                                    {0, base + s, n - 1},
                                    {0, base + t, n - 1}};
                    const testing::AssertionResult r = arenas.agree(call);
                    if (!r && ++failures <= 10) {
                        ADD_FAILURE() << r.message();
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

namespace {

// An array with its highest index and the words really there before the
// guard; no words and a null address when holds is -1.
struct Claim {
    std::int32_t high;
    std::int32_t holds;
};

Claim sized(std::int32_t high)
{
    return {high, std::max(high + 1, 0)};
}

struct ShortCase {
    const char *name;
    Claim input;
    Claim values;
    Claim doubles;
};

const std::vector<ShortCase> short_cases = {
    {"input shorter", sized(4), sized(9), sized(9)},
    {"second output shorter", sized(9), sized(9), sized(2)},
    {"both shorter", sized(6), sized(20), sized(3)},
    {"input and second output longer", sized(30), sized(9), sized(17)},
    {"input claims 2^31 elements", {INT32_MAX, 10}, sized(9), sized(9)},
    {"first output claims 2^31 elements", sized(9), {INT32_MAX, 10}, sized(9)},
    {"null input", {9, -1}, sized(9), sized(9)},
    {"null first output", sized(9), {9, -1}, sized(9)},
    {"null second output", sized(9), sized(9), {9, -1}},
    {"empty input", sized(-1), sized(9), sized(9)},
    {"input below -1", {INT32_MIN, 0}, sized(9), sized(9)},
    {"second output below -1", sized(9), sized(9), {-5, 0}},
    {"first output -1, the others null", {9, -1}, sized(-1), {9, -1}},
};

} // namespace

// Each array flush against a guard page of its own, above and then below it:
// the routine must not touch a word beyond what the shortest array holds.
TEST(Behaviour, ShortArrays)
{
    const Arenas arenas;
    for (const ShortCase &c : short_cases) {
        for (const bool above : {true, false}) {
            const auto place = [&](int arena, Claim claim) {
                const std::ptrdiff_t holds = std::max(claim.holds, 0);
                return Array{arena, above ? arena_words - holds : 0, claim.high, claim.holds < 0};
            };
            const Call call{std::string(c.name) + (above ? ", flush above" : ", flush below"),
                            place(0, c.input), place(1, c.values), place(2, c.doubles)};
            EXPECT_TRUE(arenas.agree(call, counting((1 << 24) - 5, std::max(c.input.holds, 0))));
        }
    }
}

namespace {

// The rounding-control field has the same encoding in both units; it sits at
// bits 10-11 of the x87 control word and bits 13-14 of MXCSR.
struct Mode {
    const char *name;
    unsigned field;
};
const std::array<Mode, 4> modes = {{{"to nearest", 0}, {"downward", 1}, {"upward", 2}, {"toward zero", 3}}};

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
    return bits(f);
}

// Converts on the SSE unit, whatever the compiler would use.
std::uint32_t sse_converted(std::int32_t x)
{
    std::uint32_t out = 0;
    __asm__ volatile("cvtsi2ssl %1, %%xmm0\n\tmovd %%xmm0, %0" : "=r"(out) : "m"(x) : "xmm0");
    return out;
}

// Values that round differently in at least one directed mode, in either
// output; 39 of them, for whole vector blocks and a scalar tail.
std::vector<std::int32_t> rounding_inputs()
{
    std::vector<std::int32_t> v = {(1 << 24) + 1, (1 << 24) + 3, -(1 << 24) - 1, -(1 << 24) - 3, INT32_MAX,
                                   -INT32_MAX,    (1 << 30) + 1, -(1 << 30) - 1, 0x12345679,     -0x12345679,
                                   (1 << 25) + 3, (1 << 23) + 1, INT32_MIN + 1,  (1 << 30) + 192};
    for (std::uint32_t k = 0; v.size() < 39; ++k) {
        v.push_back(static_cast<std::int32_t>((0x5BD1E995U * (2 * k + 1)) | 1U));
    }
    return v;
}

testing::AssertionResult rounds_to_nearest(const std::vector<std::int32_t> &input)
{
    const auto high = static_cast<std::int32_t>(input.size() - 1);
    std::vector<float> values(input.size());
    std::vector<float> doubles(input.size());
    if (test_conv(input.data(), high, values.data(), high, doubles.data(), high) != 1) {
        return testing::AssertionFailure() << "result false";
    }
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (bits(values[i]) != reference::float_bits(input[i]) ||
            bits(doubles[i]) != reference::float_bits(reference::doubled(input[i]))) {
            return testing::AssertionFailure()
                   << "element " << i << " (" << input[i] << ") gives " << values[i] << " and " << doubles[i];
        }
    }
    return testing::AssertionSuccess();
}

} // namespace

// The x87 and SSE units each in every mode, also unlike each other: a 32-bit
// build that converted on the x87 unit, or a guard that set one unit only,
// rounds wrongly here. Each element also goes alone, through the scalar code.
TEST(Behaviour, RoundsToNearestInEveryModeOfEitherUnit)
{
    const std::vector<std::int32_t> input = rounding_inputs();
    const unsigned short entry_x87 = x87_control();
    const unsigned entry_mxcsr = _mm_getcsr();
    for (const Mode &x87 : modes) {
        for (const Mode &sse : modes) {
            SCOPED_TRACE(std::string("x87 ") + x87.name + ", SSE " + sse.name);
            const auto x87_word = static_cast<unsigned short>((entry_x87 & ~0x0C00U) | (x87.field << 10));
            const unsigned mxcsr = (entry_mxcsr & ~0x6000U) | (sse.field << 13);
            set_x87_control(x87_word);
            _mm_setcsr(mxcsr);
            EXPECT_EQ(x87.field == 0,
                      x87_converted(INT32_MAX) == reference::float_bits(INT32_MAX) &&
                          x87_converted(-(1 << 24) - 3) == reference::float_bits(-(1 << 24) - 3));
            EXPECT_EQ(sse.field == 0,
                      sse_converted(INT32_MAX) == reference::float_bits(INT32_MAX) &&
                          sse_converted(-(1 << 24) - 3) == reference::float_bits(-(1 << 24) - 3));

            EXPECT_TRUE(rounds_to_nearest(input));
            for (const std::int32_t x : input) {
                EXPECT_TRUE(rounds_to_nearest({x}));
            }
            const unsigned short x87_after = x87_control();
            const unsigned mxcsr_after = _mm_getcsr();
            set_x87_control(entry_x87);
            _mm_setcsr(entry_mxcsr);
            EXPECT_EQ(x87_after, x87_word);
            // Conversions may raise the sticky inexact flag; the rest must be the caller's.
            EXPECT_EQ(mxcsr_after & ~0x3FU, mxcsr & ~0x3FU);
        }
    }
}

// The rounding mode is per thread, and so must the guard's state be.
TEST(Behaviour, ThreadsInDifferentModes)
{
    const std::vector<std::int32_t> input = rounding_inputs();
    std::array<bool, 8> right{};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < right.size(); ++t) {
        threads.emplace_back([&, t] {
            _mm_setcsr((_mm_getcsr() & ~0x6000U) | (static_cast<unsigned>(t % 4) << 13));
            bool all = true;
            for (int round = 0; round < 2000; ++round) {
                all = all && static_cast<bool>(rounds_to_nearest(input));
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

// Beyond the caches the routine streams its stores; the outputs start one
// element past a page, so that the stream's aligned part begins after a
// scalar head, and end with a scalar tail.
TEST(Behaviour, ArraysLargerThanTheCaches)
{
    constexpr std::size_t n = (std::size_t{1} << 23) + 13;
    const GuardedRegion input_region((n + 1) * sizeof(std::int32_t));
    const GuardedRegion values_region((n + 1) * sizeof(float));
    const GuardedRegion doubles_region((n + 1) * sizeof(float));
    auto *input = reinterpret_cast<std::int32_t *>(input_region.end()) - n;
    auto *values = reinterpret_cast<float *>(values_region.begin()) + 1;
    auto *doubles = reinterpret_cast<float *>(doubles_region.begin()) + 1;
    for (std::size_t i = 0; i < n; ++i) {
        input[i] = static_cast<std::int32_t>(0x9E3779B9U * static_cast<std::uint32_t>(i));
    }
    const auto high = static_cast<std::int32_t>(n - 1);
    ASSERT_EQ(test_conv(input, high, values, high, doubles, high), 1);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t x = static_cast<std::int32_t>(0x9E3779B9U * static_cast<std::uint32_t>(i));
        wrong += input[i] != x || bits(values[i]) != reference::float_bits(x) ||
                 bits(doubles[i]) != reference::float_bits(reference::doubled(x));
    }
    EXPECT_EQ(wrong, 0U);
}

// Arrays shorter than the first output, null addresses and highest indices
// below -1. Each array lies flush against an inaccessible page, once ending at
// the page above it and once starting at the page below it, so a read or write
// past what it holds, on either side, faults; an array that holds nothing
// points at the inaccessible page itself.
#include "guarded_memory.h"
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Array {
    std::int32_t high;
    std::int32_t holds; // elements actually there before the guard page; -1 for a null address
};

Array sized(std::int32_t high)
{
    return {high, std::max(high + 1, 0)};
}
Array null(std::int32_t high)
{
    return {high, -1};
}
// A caller's claim larger than the memory behind it.
Array claims(std::int32_t high, std::int32_t holds)
{
    return {high, holds};
}

struct ShortCase {
    std::string name;
    Array input;
    Array values;
    Array doubles;
    trelix_bool result;
    std::int32_t converted;
};

const std::vector<ShortCase> short_cases = {
    {"all the same length", sized(9), sized(9), sized(9), 1, 10},
    {"input shorter", sized(4), sized(9), sized(9), 0, 5},
    {"second output shorter", sized(9), sized(9), sized(2), 0, 3},
    {"both shorter", sized(6), sized(20), sized(3), 0, 4},
    {"input and second output longer", sized(30), sized(9), sized(17), 1, 10},
    {"input claims 2^31 elements", claims(INT32_MAX, 10), sized(9), sized(9), 1, 10},
    {"first output claims 2^31 elements", sized(9), claims(INT32_MAX, 10), sized(9), 0, 10},
    {"null input", null(9), sized(9), sized(9), 0, 0},
    {"null first output", sized(9), null(9), sized(9), 0, 0},
    {"null second output", sized(9), sized(9), null(9), 0, 0},
    {"empty input", sized(-1), sized(9), sized(9), 0, 0},
    {"empty second output", sized(9), sized(9), sized(-1), 0, 0},
    {"input below -1", sized(-2), sized(9), sized(9), 0, 0},
    {"input at INT32_MIN", sized(INT32_MIN), sized(9), sized(9), 0, 0},
    {"second output below -1", sized(9), sized(9), sized(-5), 0, 0},
    {"second output at INT32_MIN", sized(9), sized(9), sized(INT32_MIN), 0, 0},
    {"first output -1, the others null", null(9), sized(-1), null(9), 1, 0},
    {"first output -1, the others empty", sized(-1), sized(-1), sized(-1), 1, 0},
    {"first output -1, the others below -1", sized(-5), sized(-1), sized(-7), 1, 0},
    {"first output below -1", sized(9), sized(-2), sized(9), 1, 0},
    {"first output at INT32_MIN", sized(9), sized(INT32_MIN), sized(9), 1, 0},
};

template <typename T> class GuardedArray {
public:
    GuardedArray(Array a, bool from_lower_guard)
        : pages_(static_cast<std::size_t>(std::max(a.holds, 0)) * sizeof(T)),
          data_(a.holds < 0        ? nullptr
                : from_lower_guard ? reinterpret_cast<T *>(pages_.begin())
                                   : pages_.flush_end<T>(static_cast<std::size_t>(a.holds))),
          size_(static_cast<std::size_t>(std::max(a.holds, 0)))
    {
    }
    T *data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    GuardedMemory pages_;
    T *data_;
    std::size_t size_;
};

constexpr std::uint32_t untouched = 0x7FC0DEADU;

std::vector<std::uint32_t> words(const void *p, std::size_t n)
{
    std::vector<std::uint32_t> w(n);
    if (n > 0) {
        std::memcpy(w.data(), p, n * sizeof(std::uint32_t));
    }
    return w;
}

void check_short_case(const ShortCase &c, bool from_lower_guard)
{
    GuardedArray<std::int32_t> input(c.input, from_lower_guard);
    GuardedArray<float> values(c.values, from_lower_guard);
    GuardedArray<float> doubles(c.doubles, from_lower_guard);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input.data()[i] = static_cast<std::int32_t>(0x40000001U + 0x9E3779B9U * i);
    }
    std::fill_n(reinterpret_cast<std::uint32_t *>(values.data()), values.size(), untouched);
    std::fill_n(reinterpret_cast<std::uint32_t *>(doubles.data()), doubles.size(), untouched);
    const std::vector<std::uint32_t> entry = words(input.data(), input.size());

    EXPECT_EQ(
        test_conv(input.data(), c.input.high, values.data(), c.values.high, doubles.data(), c.doubles.high),
        c.result);

    EXPECT_EQ(words(input.data(), input.size()), entry);
    std::vector<std::uint32_t> want_values(values.size(), untouched);
    std::vector<std::uint32_t> want_doubles(doubles.size(), untouched);
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.converted); ++i) {
        want_values[i] = reference::float_bits(input.data()[i]);
        want_doubles[i] = reference::float_bits(reference::doubled(input.data()[i]));
    }
    EXPECT_EQ(words(values.data(), values.size()), want_values);
    EXPECT_EQ(words(doubles.data(), doubles.size()), want_doubles);
}

} // namespace

TEST(ShortArrays, ConvertOnlyWhatEveryArrayHolds)
{
    for (const ShortCase &c : short_cases) {
        for (const bool from_lower_guard : {false, true}) {
            SCOPED_TRACE(c.name + (from_lower_guard ? ", from the guard below" : ", up to the guard above"));
            check_short_case(c, from_lower_guard);
        }
    }
}

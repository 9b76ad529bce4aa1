// An independent model of test_conv for the tests: rounding done with integer
// arithmetic only, and the call carried out literally (copy the input, then
// write values[i] and doubles[i] for each i in order) through byte copies, so
// that it stays defined for any overlap.
#pragma once

#include "trelix.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace reference {

// Bit pattern of the single-precision float nearest to x, ties to even.
constexpr std::uint32_t float_bits(std::int32_t x) noexcept
{
    if (x == 0) {
        return 0;
    }
    const std::uint32_t sign = x < 0 ? 0x80000000U : 0U;
    // Unsigned negation, so that INT32_MIN has a magnitude too.
    const std::uint32_t magnitude =
        x < 0 ? 0U - static_cast<std::uint32_t>(x) : static_cast<std::uint32_t>(x);
    const int top = 31 - std::countl_zero(magnitude);
    std::uint32_t significand = 0;
    if (top > 23) {
        const int shift = top - 23;
        const std::uint32_t rest = magnitude & ((1U << shift) - 1U);
        const std::uint32_t half = 1U << (shift - 1);
        significand = magnitude >> shift;
        if (rest > half || (rest == half && (significand & 1U) != 0)) {
            ++significand;
        }
    } else {
        significand = magnitude << (23 - top);
    }
    // The significand keeps its leading one, which lands in the exponent field: hence 126, and a
    // significand rounded up to 2^24 carries into the exponent as it should.
    return sign | ((static_cast<std::uint32_t>(top + 126) << 23) + significand);
}

// Patterns known from the format itself, so that the model cannot drift.
static_assert(float_bits(1) == 0x3F800000U);
static_assert(float_bits(-3) == 0xC0400000U);
static_assert(float_bits((1 << 24) + 1) == 0x4B800000U);
static_assert(float_bits((1 << 24) + 3) == 0x4B800002U);
static_assert(float_bits(INT32_MAX) == 0x4F000000U);
static_assert(float_bits(INT32_MIN) == 0xCF000000U);

constexpr std::int32_t doubled(std::int32_t x) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * 2U);
}

inline float to_float(std::int32_t x) noexcept
{
    const std::uint32_t bits = float_bits(x);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline std::size_t usable(const void *address, std::int32_t high)
{
    return address != nullptr && high >= 0 ? static_cast<std::size_t>(high) + 1 : 0;
}

// What test_conv must leave in memory and return.
inline trelix_bool test_conv(const std::int32_t *input, std::int32_t input_high, float *values,
                             std::int32_t values_high, float *doubles, std::int32_t doubles_high)
{
    const std::size_t wanted = values_high >= 0 ? static_cast<std::size_t>(values_high) + 1 : 0;
    const std::size_t n =
        std::min({usable(input, input_high), usable(values, values_high), usable(doubles, doubles_high)});
    std::vector<std::int32_t> copy(n);
    if (n > 0) {
        std::memcpy(copy.data(), input, n * sizeof(std::int32_t));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = float_bits(copy[i]);
        const std::uint32_t d = float_bits(doubled(copy[i]));
        std::memcpy(reinterpret_cast<unsigned char *>(values) + i * sizeof(float), &v, sizeof v);
        std::memcpy(reinterpret_cast<unsigned char *>(doubles) + i * sizeof(float), &d, sizeof d);
    }
    return n == wanted ? 1 : 0;
}

} // namespace reference

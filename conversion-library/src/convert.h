// Conversion kernels behind test_conv. Each writes values[i] and doubles[i]
// for i in [0, n) from src[i]; they differ in the order in which memory is
// touched, which matters only when the arrays overlap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trelix {

inline float to_value(std::int32_t x) noexcept
{
    return static_cast<float>(x);
}

// The doubling wraps in 32 bits before the conversion.
inline float to_double(std::int32_t x) noexcept
{
    return static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * 2U));
}

// Walks upwards, block by block, reading each block before writing it: safe
// when every output that overlaps src starts at or below src. Arrays far larger
// than the caches get streaming stores when none of them overlap.
void convert_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n,
                     bool disjoint) noexcept;

// Walks downwards: safe when every output that overlaps src starts at or above
// src.
void convert_downwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept;

// One element at a time, values[i] before doubles[i]: the only order that
// gives the documented result when the two outputs overlap each other.
void convert_in_order(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept;

// One element at a time from the top down: the scalar form of a downward walk.
void convert_in_reverse(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept;

} // namespace trelix

// SSE2 kernels (the x86 baseline here) and AVX2 kernels chosen at run time.
// All loads and stores are unaligned except the streaming ones.
#include "convert.h"

#include <immintrin.h>

namespace trelix {
namespace {

// Beyond this many elements the arrays no longer fit the caches, and streaming
// stores save the reads that ordinary stores make of the output lines.
constexpr std::size_t streaming_threshold = std::size_t{1} << 23;

void scalar_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t from,
                    std::size_t to) noexcept
{
    convert_in_order(src + from, values + from, doubles + from, to - from);
}

void scalar_downwards(const std::int32_t *src, float *values, float *doubles, std::size_t from,
                      std::size_t to) noexcept
{
    while (to-- > from) {
        const std::int32_t x = src[to];
        values[to] = to_value(x);
        doubles[to] = to_double(x);
    }
}

inline void sse2_block(const std::int32_t *src, float *values, float *doubles, std::size_t i) noexcept
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
    const __m128 v = _mm_cvtepi32_ps(x);
    const __m128 d = _mm_cvtepi32_ps(_mm_add_epi32(x, x));
    _mm_storeu_ps(values + i, v);
    _mm_storeu_ps(doubles + i, d);
}

__attribute__((target("avx2"))) inline void avx2_block(const std::int32_t *src, float *values, float *doubles,
                                                       std::size_t i) noexcept
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
    const __m256 v = _mm256_cvtepi32_ps(x);
    const __m256 d = _mm256_cvtepi32_ps(_mm256_add_epi32(x, x));
    _mm256_storeu_ps(values + i, v);
    _mm256_storeu_ps(doubles + i, d);
}

void sse2_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        sse2_block(src, values, doubles, i);
    }
    scalar_upwards(src, values, doubles, i, n);
}

void sse2_downwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    for (; n >= 4; n -= 4) {
        sse2_block(src, values, doubles, n - 4);
    }
    scalar_downwards(src, values, doubles, 0, n);
}

__attribute__((target("avx2"))) void avx2_upwards(const std::int32_t *src, float *values, float *doubles,
                                                  std::size_t n) noexcept
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        avx2_block(src, values, doubles, i);
    }
    scalar_upwards(src, values, doubles, i, n);
}

__attribute__((target("avx2"))) void avx2_downwards(const std::int32_t *src, float *values, float *doubles,
                                                    std::size_t n) noexcept
{
    for (; n >= 8; n -= 8) {
        avx2_block(src, values, doubles, n - 8);
    }
    scalar_downwards(src, values, doubles, 0, n);
}

bool co_aligned(const float *a, const float *b) noexcept
{
    return ((reinterpret_cast<std::uintptr_t>(a) ^ reinterpret_cast<std::uintptr_t>(b)) & 15U) == 0 &&
           (reinterpret_cast<std::uintptr_t>(a) & 3U) == 0;
}

// Only for disjoint arrays: streamed lines bypass the cache, and the fence
// orders them before the caller's next access.
void stream_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    std::size_t i = 0;
    while (i < n && (reinterpret_cast<std::uintptr_t>(values + i) & 15U) != 0) {
        ++i;
    }
    scalar_upwards(src, values, doubles, 0, i);
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        _mm_stream_ps(values + i, _mm_cvtepi32_ps(x));
        _mm_stream_ps(doubles + i, _mm_cvtepi32_ps(_mm_add_epi32(x, x)));
    }
    _mm_sfence();
    scalar_upwards(src, values, doubles, i, n);
}

bool has_avx2() noexcept
{
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace

void convert_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n,
                     bool disjoint) noexcept
{
    if (disjoint && n >= streaming_threshold && co_aligned(values, doubles)) {
        stream_upwards(src, values, doubles, n);
    } else if (has_avx2()) {
        avx2_upwards(src, values, doubles, n);
    } else {
        sse2_upwards(src, values, doubles, n);
    }
}

void convert_downwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    if (has_avx2()) {
        avx2_downwards(src, values, doubles, n);
    } else {
        sse2_downwards(src, values, doubles, n);
    }
}

} // namespace trelix

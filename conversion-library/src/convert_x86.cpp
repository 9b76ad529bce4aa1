// SSE2 kernels (the x86 baseline here) and AVX2 kernels chosen at run time.
// All loads and stores are unaligned except the streaming ones.
#include "convert.h"

#include <immintrin.h>

namespace trelix {
namespace {

// From this many elements on (24 MiB for the three arrays, about a large L3)
// the arrays no longer fit the caches, and streaming stores save the reads
// that ordinary stores make of the output lines. Measured on Zen 4 with a
// 32 MiB L3: streaming wins from about 1.5 million elements on.
constexpr std::size_t streaming_threshold = std::size_t{1} << 21;

void scalar_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t from,
                    std::size_t to) noexcept
{
    convert_in_order(src + from, values + from, doubles + from, to - from);
}

// Arrays shorter than one vector go element by element. Longer ones have their
// last block (upwards) or first block (downwards) done as a whole vector that
// overlaps its neighbour, in place of a slow scalar remainder. That vector is
// loaded before anything is written, so it holds the input as it was on entry,
// and stored last, so it writes again the very bits that the neighbour wrote:
// on these walks the two outputs never overlap each other.

inline __m128i sse2_load(const std::int32_t *src, std::size_t i) noexcept
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
}

inline void sse2_store(float *values, float *doubles, std::size_t i, __m128i x) noexcept
{
    _mm_storeu_ps(values + i, _mm_cvtepi32_ps(x));
    _mm_storeu_ps(doubles + i, _mm_cvtepi32_ps(_mm_add_epi32(x, x)));
}

void sse2_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    if (n < 4) {
        scalar_upwards(src, values, doubles, 0, n);
        return;
    }
    const __m128i last = sse2_load(src, n - 4);
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        sse2_store(values, doubles, i, sse2_load(src, i));
    }
    sse2_store(values, doubles, n - 4, last);
}

void sse2_downwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    if (n < 4) {
        convert_in_reverse(src, values, doubles, n);
        return;
    }
    const __m128i first = sse2_load(src, 0);
    for (std::size_t i = n; i >= 4; i -= 4) {
        sse2_store(values, doubles, i - 4, sse2_load(src, i - 4));
    }
    sse2_store(values, doubles, 0, first);
}

__attribute__((target("avx2"))) inline __m256i avx2_load(const std::int32_t *src, std::size_t i) noexcept
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
}

__attribute__((target("avx2"))) inline void avx2_store(float *values, float *doubles, std::size_t i,
                                                       __m256i x) noexcept
{
    _mm256_storeu_ps(values + i, _mm256_cvtepi32_ps(x));
    _mm256_storeu_ps(doubles + i, _mm256_cvtepi32_ps(_mm256_add_epi32(x, x)));
}

// Two blocks a round: with one, the loop ran at about two thirds of the store
// rate on the AMD Zen 4 it was measured on, whatever the arrays' alignment.
__attribute__((target("avx2"))) void avx2_upwards(const std::int32_t *src, float *values, float *doubles,
                                                  std::size_t n) noexcept
{
    if (n < 8) {
        scalar_upwards(src, values, doubles, 0, n);
        return;
    }
    const __m256i last = avx2_load(src, n - 8);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i low = avx2_load(src, i);
        const __m256i high = avx2_load(src, i + 8);
        avx2_store(values, doubles, i, low);
        avx2_store(values, doubles, i + 8, high);
    }
    if (i + 8 <= n) {
        avx2_store(values, doubles, i, avx2_load(src, i));
    }
    avx2_store(values, doubles, n - 8, last);
}

__attribute__((target("avx2"))) void avx2_downwards(const std::int32_t *src, float *values, float *doubles,
                                                    std::size_t n) noexcept
{
    if (n < 8) {
        convert_in_reverse(src, values, doubles, n);
        return;
    }
    const __m256i first = avx2_load(src, 0);
    std::size_t i = n;
    for (; i >= 16; i -= 16) {
        const __m256i high = avx2_load(src, i - 8);
        const __m256i low = avx2_load(src, i - 16);
        avx2_store(values, doubles, i - 8, high);
        avx2_store(values, doubles, i - 16, low);
    }
    if (i >= 8) {
        avx2_store(values, doubles, i - 8, avx2_load(src, i - 8));
    }
    avx2_store(values, doubles, 0, first);
}

// Whether values and doubles reach a multiple of `bytes` at the same index.
bool co_aligned(const float *values, const float *doubles, std::uintptr_t bytes) noexcept
{
    const auto v = reinterpret_cast<std::uintptr_t>(values);
    const auto d = reinterpret_cast<std::uintptr_t>(doubles);
    return ((v ^ d) & (bytes - 1)) == 0 && (v & (sizeof(float) - 1)) == 0;
}

std::size_t sse2_stream(const std::int32_t *src, float *values, float *doubles, std::size_t i,
                        std::size_t n) noexcept
{
    for (; i + 4 <= n; i += 4) {
        const __m128i x = sse2_load(src, i);
        _mm_stream_ps(values + i, _mm_cvtepi32_ps(x));
        _mm_stream_ps(doubles + i, _mm_cvtepi32_ps(_mm_add_epi32(x, x)));
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t avx2_stream(const std::int32_t *src, float *values,
                                                        float *doubles, std::size_t i, std::size_t n) noexcept
{
    for (; i + 8 <= n; i += 8) {
        const __m256i x = avx2_load(src, i);
        _mm256_stream_ps(values + i, _mm256_cvtepi32_ps(x));
        _mm256_stream_ps(doubles + i, _mm256_cvtepi32_ps(_mm256_add_epi32(x, x)));
    }
    return i;
}

// Only for disjoint arrays, co-aligned to the vector width: streamed lines
// bypass the cache, and the fence orders them before the caller's next access.
// AVX2's wider streams ran about a tenth faster than SSE2's on Zen 4.
void stream_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n, bool wide) noexcept
{
    const std::uintptr_t bytes = wide ? 32 : 16;
    std::size_t i = 0;
    while (i < n && (reinterpret_cast<std::uintptr_t>(values + i) & (bytes - 1)) != 0) {
        ++i;
    }
    scalar_upwards(src, values, doubles, 0, i);
    i = wide ? avx2_stream(src, values, doubles, i, n) : sse2_stream(src, values, doubles, i, n);
    _mm_sfence();
    scalar_upwards(src, values, doubles, i, n);
}

// TRELIX_SSE2_ONLY builds the library for testing the SSE2 kernels on a
// processor that has AVX2.
bool has_avx2() noexcept
{
#if defined(TRELIX_SSE2_ONLY)
    return false;
#else
    return __builtin_cpu_supports("avx2");
#endif
}

} // namespace

void convert_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n,
                     bool disjoint) noexcept
{
    const bool avx2 = has_avx2();
    if (disjoint && n >= streaming_threshold) {
        if (avx2 && co_aligned(values, doubles, 32)) {
            stream_upwards(src, values, doubles, n, true);
            return;
        }
        if (co_aligned(values, doubles, 16)) {
            stream_upwards(src, values, doubles, n, false);
            return;
        }
    }
    if (avx2) {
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

// NEON kernels for 64-bit ARM, where NEON is always there. All loads and
// stores are unaligned; the conversions round as FPCR says, which the
// rounding guard holds at round-to-nearest.
#include "convert.h"

#include <arm_neon.h>

namespace trelix {
namespace {

// Arrays shorter than one vector go element by element. Longer ones have their
// last block (upwards) or first block (downwards) done as a whole vector that
// overlaps its neighbour, in place of a slow scalar remainder. That vector is
// loaded before anything is written, so it holds the input as it was on entry,
// and stored last, so it writes again the very bits that the neighbour wrote:
// on these walks the two outputs never overlap each other.

inline int32x4_t load(const std::int32_t *src, std::size_t i) noexcept
{
    return vld1q_s32(src + i);
}

inline void store(float *values, float *doubles, std::size_t i, int32x4_t x) noexcept
{
    vst1q_f32(values + i, vcvtq_f32_s32(x));
    vst1q_f32(doubles + i, vcvtq_f32_s32(vaddq_s32(x, x)));
}

} // namespace

void convert_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n,
                     bool /*disjoint*/) noexcept
{
    if (n < 4) {
        convert_in_order(src, values, doubles, n);
        return;
    }
    const int32x4_t last = load(src, n - 4);
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        store(values, doubles, i, load(src, i));
    }
    store(values, doubles, n - 4, last);
}

void convert_downwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    if (n < 4) {
        convert_in_reverse(src, values, doubles, n);
        return;
    }
    const int32x4_t first = load(src, 0);
    for (std::size_t i = n; i >= 4; i -= 4) {
        store(values, doubles, i - 4, load(src, i - 4));
    }
    store(values, doubles, 0, first);
}

} // namespace trelix

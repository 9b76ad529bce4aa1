// Kernels for processors without a hand-written vector path; the compiler
// vectorises the disjoint case where it can.
#include "convert.h"

namespace trelix {

void convert_upwards(const std::int32_t *src, float *values, float *doubles, std::size_t n,
                     bool /*disjoint*/) noexcept
{
    convert_in_order(src, values, doubles, n);
}

void convert_downwards(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    convert_in_reverse(src, values, doubles, n);
}

} // namespace trelix

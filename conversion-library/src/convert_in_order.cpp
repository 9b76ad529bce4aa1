/*
 * Scalar loops that load an element once, then write both its results.
 */
#include "convert.h"

namespace trelix {

void convert_in_order(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) {
        // Held in a local because values[i] may occupy the memory of src[i].
        const std::int32_t x = src[i];
        values[i] = to_value(x);
        doubles[i] = to_double(x);
    }
}

void convert_in_reverse(const std::int32_t *src, float *values, float *doubles, std::size_t n) noexcept
{
    // Tests before decrementing: n = 3 visits 2, 1, 0; n = 0 visits nothing.
    while (n-- > 0) {
        const std::int32_t x = src[n];
        values[n] = to_value(x);
        doubles[n] = to_double(x);
    }
}

} // namespace trelix

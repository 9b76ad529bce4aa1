// Inputs that show the rounding mode in force: the rounding tests' and
// trelix-check's.
#pragma once

#include <cstdint>
#include <vector>

namespace rounding {

// Each of these rounds differently in at least one directed mode, in either
// output; 47 of them, for whole vector blocks and a scalar tail of 7.
inline std::vector<std::int32_t> inputs()
{
    std::vector<std::int32_t> v = {(1 << 24) + 1,  (1 << 24) + 3,   -(1 << 24) - 1, -(1 << 24) - 3,
                                   INT32_MAX,      -INT32_MAX,      (1 << 30) + 1,  -(1 << 30) - 1,
                                   (1 << 30) + 64, (1 << 30) + 192, 0x12345679,     -0x12345679,
                                   (1 << 25) + 3,  (1 << 23) + 1,   -(1 << 23) - 3, INT32_MIN + 1};
    // Large odd values.
    for (std::uint32_t k = 0; v.size() < 47; ++k) {
        v.push_back(static_cast<std::int32_t>((0x5BD1E995U * (2 * k + 1)) | 1U));
    }
    return v;
}

} // namespace rounding

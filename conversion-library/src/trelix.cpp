// The exported routine: works out how much can be converted, picks a walk
// through memory that gives the copy-on-entry result for the way the arrays
// overlap, and copies the input only when no walk can.
#include "trelix.h"

#include "convert.h"
#include "round_to_nearest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using trelix::convert_downwards;
using trelix::convert_in_order;
using trelix::convert_upwards;

std::size_t usable_count(const void *address, std::int32_t high) noexcept
{
    return address != nullptr && high >= 0 ? static_cast<std::size_t>(high) + 1 : 0;
}

// Byte range of n elements. 64-bit arithmetic so that no end wraps on 32-bit
// systems, whatever count a caller claims.
struct Extent {
    std::uint64_t begin;
    std::uint64_t end;
};

Extent extent_of(const void *address, std::size_t n, std::size_t element_size) noexcept
{
    const auto begin = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    return {begin, begin + static_cast<std::uint64_t>(n) * element_size};
}

bool overlap(Extent a, Extent b) noexcept
{
    return a.begin < b.end && b.begin < a.end;
}

struct FreeDeleter {
    void operator()(void *p) const noexcept { std::free(p); }
};
using Copy = std::unique_ptr<std::int32_t[], FreeDeleter>;

Copy copy_of(const std::int32_t *input, std::size_t n) noexcept
{
    Copy copy(static_cast<std::int32_t *>(std::malloc(n * sizeof(std::int32_t))));
    if (copy) {
        std::memcpy(copy.get(), input, n * sizeof(std::int32_t));
    }
    return copy;
}

} // namespace

extern "C" TRELIX_EXPORT
#if defined(__i386__)
    // 32-bit callers may keep the stack only 4-byte aligned; vector spills need 16.
    __attribute__((force_align_arg_pointer))
#endif
    trelix_bool TRELIX_CALL
    test_conv(const int32_t *input, int32_t input_high, float *values, int32_t values_high, float *doubles,
              int32_t doubles_high) noexcept
{
    const std::size_t wanted = values_high >= 0 ? static_cast<std::size_t>(values_high) + 1 : 0;
    const std::size_t n = std::min({usable_count(input, input_high), usable_count(values, values_high),
                                    usable_count(doubles, doubles_high)});
    const trelix_bool complete = n == wanted ? 1 : 0;
    if (n == 0) {
        return complete;
    }

    const trelix::RoundToNearest rounding;
    const Extent in = extent_of(input, n, sizeof(std::int32_t));
    const Extent v = extent_of(values, n, sizeof(float));
    const Extent d = extent_of(doubles, n, sizeof(float));
    const bool v_on_input = overlap(v, in);
    const bool d_on_input = overlap(d, in);

    const std::int32_t *src = input;
    Copy copy;
    if (overlap(v, d)) {
        if (v_on_input || d_on_input) {
            copy = copy_of(input, n);
            if (!copy) {
                return 0;
            }
            src = copy.get();
        }
        convert_in_order(src, values, doubles, n);
        return complete;
    }

    const bool below = (!v_on_input || v.begin <= in.begin) && (!d_on_input || d.begin <= in.begin);
    const bool above = (!v_on_input || v.begin >= in.begin) && (!d_on_input || d.begin >= in.begin);
    if (below) {
        convert_upwards(input, values, doubles, n, !v_on_input && !d_on_input);
    } else if (above) {
        convert_downwards(input, values, doubles, n);
    } else {
        copy = copy_of(input, n);
        if (!copy) {
            return 0;
        }
        convert_upwards(copy.get(), values, doubles, n, true);
    }
    return complete;
}

// MXCSR: the SSE unit's control and status in one register. Every conversion
// of the library runs there; the x87 unit's own control is the x87 test's.
#include "float_control.h"

#include <xmmintrin.h>

namespace float_control {

namespace {

constexpr unsigned rounding_field = 0x6000U;
constexpr int rounding_shift = 13;
constexpr unsigned flags = 0x003FU;
constexpr unsigned inexact = 0x0020U;

} // namespace

std::uint64_t control()
{
    return _mm_getcsr() & ~flags;
}

void set_control(std::uint64_t word)
{
    _mm_setcsr(static_cast<unsigned>(word));
}

// The field's encoding follows the enumeration's order.
std::uint64_t with_rounding(std::uint64_t word, Rounding mode)
{
    return (word & ~std::uint64_t{rounding_field}) | (static_cast<std::uint64_t>(mode) << rounding_shift);
}

void clear_flags()
{
    _mm_setcsr(_mm_getcsr() & ~flags);
}

bool inexact_raised()
{
    return (_mm_getcsr() & inexact) != 0;
}

} // namespace float_control

// The processor's own floating-point control and status, read and written
// directly, as a host may do without the C library: MXCSR on x86, FPCR and
// FPSR on 64-bit ARM. x86/ and aarch64/ each implement it.
#pragma once

#include <cstdint>

namespace float_control {

enum class Rounding { to_nearest, downward, upward, toward_zero };

// The control word in force, without any sticky exception flags that share
// its register.
std::uint64_t control();
void set_control(std::uint64_t word);
// word with its rounding field set to mode.
std::uint64_t with_rounding(std::uint64_t word, Rounding mode);

void clear_flags();
bool inexact_raised();

} // namespace float_control

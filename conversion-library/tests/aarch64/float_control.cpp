// FPCR holds the rounding mode, FPSR the sticky exception flags; both are
// read and written with the system-register moves, which every compiler for
// the processor accepts.
#include "float_control.h"

#include <array>
#include <cstddef>

namespace float_control {

namespace {

constexpr int rounding_shift = 22;
constexpr std::uint64_t rounding_field = std::uint64_t{3} << rounding_shift;
constexpr std::uint64_t flags = 0x9FU; // IDC and IXC to IOC
constexpr std::uint64_t inexact = 0x10U;

std::uint64_t status()
{
    std::uint64_t word = 0;
    __asm__ volatile("mrs %0, fpsr" : "=r"(word));
    return word;
}

void set_status(std::uint64_t word)
{
    __asm__ volatile("msr fpsr, %0" : : "r"(word));
}

// RMode of each Rounding, in the enumeration's order: to nearest 0, towards
// minus infinity 2, towards plus infinity 1, towards zero 3.
constexpr std::array<std::uint64_t, 4> fields = {0, 2, 1, 3};

} // namespace

std::uint64_t control()
{
    std::uint64_t word = 0;
    __asm__ volatile("mrs %0, fpcr" : "=r"(word));
    return word;
}

void set_control(std::uint64_t word)
{
    __asm__ volatile("msr fpcr, %0" : : "r"(word));
}

std::uint64_t with_rounding(std::uint64_t word, Rounding mode)
{
    return (word & ~rounding_field) | (fields.at(static_cast<std::size_t>(mode)) << rounding_shift);
}

void clear_flags()
{
    set_status(status() & ~flags);
}

bool inexact_raised()
{
    return (status() & inexact) != 0;
}

} // namespace float_control

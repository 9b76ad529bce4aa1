// The reference's rounding, fast enough for checks over all 2^32 inputs: the
// exhaustive test's and trelix-check's.
#pragma once

#include "reference.h"

#include <bit>
#include <cstdint>

namespace reference {

inline std::uint32_t magnitude_of(std::int32_t x)
{
    return x < 0 ? 0U - static_cast<std::uint32_t>(x) : static_cast<std::uint32_t>(x);
}

// The reference's rounding for a run of inputs that share their sign and the
// place of their leading one. What depends on those is worked out once, and
// what is left per element is the same shift for all of them, which the
// compiler turns into vector code: this is what keeps the exhaustive check
// within seconds. RunRounding.AgreesWithReference holds it to float_bits.
class RunRounding {
public:
    // Any nonzero member of the run.
    explicit RunRounding(std::int32_t member)
        : flip_(member < 0 ? ~0U : 0U), top_(31 - std::countl_zero(magnitude_of(member)))
    {
        base_ = (member < 0 ? 0x80000000U : 0U) | (static_cast<std::uint32_t>(top_ + 126) << 23);
        if (top_ > 23) {
            shift_ = top_ - 23;
            below_half_ = (1U << (shift_ - 1)) - 1U;
            odd_ = 1U;
        } else {
            left_ = 23 - top_;
        }
    }

    std::uint32_t operator()(std::int32_t x) const
    {
        const std::uint32_t aligned = ((static_cast<std::uint32_t>(x) ^ flip_) - flip_) << left_;
        // Adding just under half, and one more when the part kept is odd,
        // carries exactly when the part shifted out is past half way or half
        // way from an odd significand. The leading one adds to the exponent
        // field, which base_ holds one short, and so does a carry out of it.
        return base_ + ((aligned + below_half_ + ((aligned >> shift_) & odd_)) >> shift_);
    }

    bool holds(std::int32_t x) const
    {
        return x != 0 && (x < 0) == (flip_ != 0) && 31 - std::countl_zero(magnitude_of(x)) == top_;
    }

private:
    std::uint32_t flip_; // all ones for negative inputs
    int top_;
    std::uint32_t base_ = 0;
    int left_ = 0;
    int shift_ = 0;
    std::uint32_t below_half_ = 0;
    std::uint32_t odd_ = 0;
};

} // namespace reference

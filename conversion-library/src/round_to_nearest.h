// Holds the calling thread's rounding mode at round-to-nearest-even for the
// life of the object and gives the caller's mode back afterwards.
#pragma once

#if defined(__SSE2__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace trelix {

// Every conversion here runs on SSE, so MXCSR is the only mode that matters;
// fegetround would read the x87 control word, which hosts may leave alone.
class RoundToNearest {
public:
    RoundToNearest() noexcept : saved_(_mm_getcsr())
    {
        if ((saved_ & rounding_bits) != 0) {
            _mm_setcsr(saved_ & ~rounding_bits);
        }
    }
    // The flags raised meanwhile stay raised, as after any other arithmetic
    // the caller might have done in round-to-nearest.
    ~RoundToNearest()
    {
        if ((saved_ & rounding_bits) != 0) {
            _mm_setcsr(saved_ | (_mm_getcsr() & exception_flags));
        }
    }
    RoundToNearest(const RoundToNearest &) = delete;
    RoundToNearest &operator=(const RoundToNearest &) = delete;

private:
    static constexpr unsigned rounding_bits = 0x6000U;
    static constexpr unsigned exception_flags = 0x3FU;
    unsigned saved_;
};

} // namespace trelix

#else
#include <cfenv>

namespace trelix {

class RoundToNearest {
public:
    RoundToNearest() noexcept : saved_(std::fegetround())
    {
        if (saved_ != FE_TONEAREST) {
            std::fesetround(FE_TONEAREST);
        }
    }
    ~RoundToNearest()
    {
        if (saved_ != FE_TONEAREST) {
            std::fesetround(saved_);
        }
    }
    RoundToNearest(const RoundToNearest &) = delete;
    RoundToNearest &operator=(const RoundToNearest &) = delete;

private:
    int saved_;
};

} // namespace trelix

#endif

#include "routines.h"

#include <stdexcept>

namespace routines {

namespace {

// Read at run time, so that the compiler cannot see the fault coming and put
// a trap of its own in its place.
float *volatile nowhere = nullptr;
volatile int32_t zero = 0;

} // namespace

trelix_bool TRELIX_CALL converts(const int32_t *input, int32_t input_high, float *values, int32_t values_high,
                                 float *doubles, int32_t doubles_high)
{
    static_cast<void>(input_high);
    static_cast<void>(doubles_high);
    for (int32_t i = 0; i <= values_high; ++i) {
        values[i] = static_cast<float>(input[i]) + 0.5F;
        doubles[i] = -static_cast<float>(input[i]);
    }
    return 1;
}

trelix_bool TRELIX_CALL writesNull(const int32_t * /*input*/, int32_t /*input_high*/, float * /*values*/,
                                   int32_t /*values_high*/, float * /*doubles*/, int32_t /*doubles_high*/)
{
    *static_cast<volatile float *>(nowhere) = 1;
    return 1;
}

trelix_bool TRELIX_CALL readsNull(const int32_t * /*input*/, int32_t /*input_high*/, float * /*values*/,
                                  int32_t /*values_high*/, float * /*doubles*/, int32_t /*doubles_high*/)
{
    return static_cast<trelix_bool>(*static_cast<volatile float *>(nowhere));
}

trelix_bool TRELIX_CALL illegalInstruction(const int32_t * /*input*/, int32_t /*input_high*/,
                                           float * /*values*/, int32_t /*values_high*/, float * /*doubles*/,
                                           int32_t /*doubles_high*/)
{
    __builtin_trap();
}

trelix_bool TRELIX_CALL dividesByZero(const int32_t * /*input*/, int32_t /*input_high*/, float * /*values*/,
                                      int32_t /*values_high*/, float * /*doubles*/, int32_t /*doubles_high*/)
{
    return static_cast<trelix_bool>(1000 / zero);
}

trelix_bool TRELIX_CALL throws(const int32_t * /*input*/, int32_t /*input_high*/, float * /*values*/,
                               int32_t /*values_high*/, float * /*doubles*/, int32_t /*doubles_high*/)
{
    throw std::runtime_error("thrown by the routine");
}

} // namespace routines

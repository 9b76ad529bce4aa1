// Routines in test_conv's form that misbehave, in a file of their own so that
// they are built without the sanitizers.
#pragma once

#include "trelix.h"

namespace routines {

/// Writes i + 0.5 and -i into element i of values and doubles, and returns 1.
trelix_bool TRELIX_CALL converts(const int32_t *input, int32_t input_high, float *values, int32_t values_high,
                                 float *doubles, int32_t doubles_high);
/// Write through a null pointer.
trelix_bool TRELIX_CALL writesNull(const int32_t *input, int32_t input_high, float *values,
                                   int32_t values_high, float *doubles, int32_t doubles_high);
/// Read through a null pointer.
trelix_bool TRELIX_CALL readsNull(const int32_t *input, int32_t input_high, float *values,
                                  int32_t values_high, float *doubles, int32_t doubles_high);
/// An instruction that the processor refuses.
trelix_bool TRELIX_CALL illegalInstruction(const int32_t *input, int32_t input_high, float *values,
                                           int32_t values_high, float *doubles, int32_t doubles_high);
/// An integer division by zero.
trelix_bool TRELIX_CALL dividesByZero(const int32_t *input, int32_t input_high, float *values,
                                      int32_t values_high, float *doubles, int32_t doubles_high);
/// Throws std::runtime_error("thrown by the routine").
trelix_bool TRELIX_CALL throws(const int32_t *input, int32_t input_high, float *values, int32_t values_high,
                               float *doubles, int32_t doubles_high);

} // namespace routines

/* Libraries that keep test_conv's contract but for one fault each, for
 * trelix-check's own tests: each is this file built with one FAULT_... macro
 * (CMakeLists.txt lists them and what trelix-check must say of each). Without
 * one it is a plain, correct C routine, which two of the macros change in
 * ways the contract allows. */
#if defined(FAULT_FULL_REGISTER_TRUE) || defined(FAULT_CDECL)
/* These declare test_conv with another result type or convention. */
#define test_conv trelix_declared_test_conv
#include "trelix.h"
#undef test_conv
#else
#include "trelix.h"
#endif

#include <fenv.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#define YIELD() Sleep(0)
#else
#include <sched.h>
#define YIELD() sched_yield()
#endif

#if defined(__GNUC__) && !defined(_WIN32)
#define HIDDEN __attribute__((visibility("hidden")))
#else
#define HIDDEN
#endif

__attribute__((unused)) static size_t usable(const void *address, int32_t high)
{
    return address != NULL && high >= 0 ? (size_t)high + 1 : 0;
}

__attribute__((unused)) static size_t smallest(size_t a, size_t b)
{
    return a < b ? a : b;
}

__attribute__((unused)) static int32_t doubled(int32_t x)
{
    return (int32_t)((uint32_t)x * 2U);
}

#if defined(FAULT_CALLER_ROUNDING)
/* Converts in whatever rounding mode the caller left. */
#define ROUND_TO_NEAREST(saved) ((void)(saved))
#define RESTORE(saved)
#elif defined(FAULT_KEEPS_ROUND_TO_NEAREST)
/* Sets round-to-nearest and leaves it so. */
#define ROUND_TO_NEAREST(saved) ((void)(saved), fesetround(FE_TONEAREST))
#define RESTORE(saved)
#else
/* The mode alone: mingw-w64's fesetenv on 32-bit x86 leaves MXCSR as it is. */
#define ROUND_TO_NEAREST(saved) ((saved) = fegetround(), fesetround(FE_TONEAREST))
#define RESTORE(saved) fesetround(saved)
#endif

/* The routine with FAULT_... applied; the exported test_conv below, or the
 * assembly of x86/ or aarch64/ that jumps here. */
HIDDEN trelix_bool TRELIX_CALL correct_conv(const int32_t *input, int32_t input_high, float *values,
                                            int32_t values_high, float *doubles,
                                            int32_t doubles_high) __asm__("correct_conv");
HIDDEN trelix_bool TRELIX_CALL correct_conv(const int32_t *input, int32_t input_high, float *values,
                                            int32_t values_high, float *doubles, int32_t doubles_high)
{
    const size_t wanted = values_high >= 0 ? (size_t)values_high + 1 : 0;
#if defined(FAULT_FOLLOWS_VALUES_HIGH)
    /* Takes the first output's length for all three. */
    const size_t n = wanted;
    (void)input_high;
    (void)doubles_high;
#else
    const size_t n = smallest(smallest(usable(input, input_high), usable(values, values_high)),
                              usable(doubles, doubles_high));
#endif
#if defined(FAULT_SHORT_CONVERTS_NOTHING)
    /* Another choice for short arrays: nothing converted, true all the same. */
    if (n != wanted) {
        return 1;
    }
#endif
#if defined(FAULT_REMEMBERS_LAST_CALL)
    /* Skips a call whose arrays look converted already, judged by three elements. */
    const size_t middle = n / 2;
    if (n > 2 && values[0] == (float)input[0] && values[middle] == (float)input[middle] &&
        values[n - 1] == (float)input[n - 1] && doubles[n - 1] == (float)doubled(input[n - 1])) {
        return 1;
    }
#endif
#if defined(FAULT_NO_COPY)
    /* Reads the input where it lies, though an output may be on it. */
    const int32_t *source = input;
#elif defined(FAULT_STATIC_BUFFER)
    /* One copy for every caller, however many call at once. */
    static int32_t shared[1 << 20];
    int32_t *source = shared;
    if (n > sizeof shared / sizeof shared[0]) {
        return 0;
    }
#else
    int32_t *source = malloc(n > 0 ? n * sizeof(int32_t) : 1);
    if (source == NULL) {
        return 0;
    }
#endif
#if defined(FAULT_READS_PAST_TAIL)
    /* Reads eight at a time once there are eight, the last eight past the end. */
    for (size_t i = 0; i < n; i += 8) {
        const size_t block = n >= 8 ? 8 : n;
        int32_t eight[8];
        for (size_t k = 0; k < block; ++k) {
            eight[k] = input[i + k];
        }
        memcpy(source + i, eight, sizeof eight[0] * (n - i < block ? n - i : block));
    }
#elif !defined(FAULT_NO_COPY)
    if (n > 0) {
        memcpy(source, input, n * sizeof(int32_t));
    }
#endif
#if defined(FAULT_STATIC_BUFFER)
    /* Gives up the processor between filling the buffer and reading it, as a
     * call into the system would, so that another thread overwrites it even
     * where the threads share one processor. */
    YIELD();
#endif
#if defined(FAULT_WRITES_INPUT)
    /* Writes the caller's input back from the copy: the same bytes. */
    if (n > 0) {
        memcpy((int32_t *)input, source, n * sizeof(int32_t));
    }
#endif
    int saved = 0;
    ROUND_TO_NEAREST(saved);
#if defined(FAULT_EMPTY_DO_WHILE)
    /* Tests the count after the first element rather than before. */
    size_t k = 0;
    do {
        values[k] = (float)source[k];
        doubles[k] = (float)doubled(source[k]);
    } while (++k < n);
#else
    for (size_t k = 0; k < n; ++k) {
        values[k] = (float)source[k];
#if defined(FAULT_DOUBLES_THE_FLOAT)
        /* Doubles the float, not the integer: no wrap, and the rounding of the sum lost. */
        doubles[k] = 2.0F * values[k];
#else
        doubles[k] = (float)doubled(source[k]);
#endif
    }
#endif
    RESTORE(saved);
#if !defined(FAULT_NO_COPY) && !defined(FAULT_STATIC_BUFFER)
    free(source);
#endif
#if defined(FAULT_RESULT_ZERO)
    (void)wanted;
    return 0;
#else
    return n == wanted ? 1 : 0;
#endif
}

#if defined(FAULT_FULL_REGISTER_TRUE)
/* Only the low byte of the result is defined: the other three are set here. */
TRELIX_EXPORT uint32_t TRELIX_CALL test_conv(const int32_t *input, int32_t input_high, float *values,
                                             int32_t values_high, float *doubles, int32_t doubles_high)
{
    return 0xFFFFFF00U | correct_conv(input, input_high, values, values_high, doubles, doubles_high);
}
#elif defined(FAULT_DIRECTION_FLAG)
/* Returns with the direction flag set. */
TRELIX_EXPORT trelix_bool TRELIX_CALL test_conv(const int32_t *input, int32_t input_high, float *values,
                                                int32_t values_high, float *doubles, int32_t doubles_high)
{
    const trelix_bool ok = correct_conv(input, input_high, values, values_high, doubles, doubles_high);
    __asm__ volatile("std");
    return ok;
}
#elif defined(FAULT_CDECL)
/* The C convention on 32-bit x86: the arguments left for the caller to remove. */
TRELIX_EXPORT trelix_bool __attribute__((cdecl))
test_conv(const int32_t *input, int32_t input_high, float *values, int32_t values_high, float *doubles,
          int32_t doubles_high)
{
    return correct_conv(input, input_high, values, values_high, doubles, doubles_high);
}
#elif !defined(FAULT_IN_ASSEMBLY)
TRELIX_EXPORT trelix_bool TRELIX_CALL test_conv(const int32_t *input, int32_t input_high, float *values,
                                                int32_t values_high, float *doubles,
                                                int32_t doubles_high) TRELIX_NOEXCEPT
{
    return correct_conv(input, input_high, values, values_high, doubles, doubles_high);
}
#endif

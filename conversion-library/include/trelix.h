/* Trelix: converts an array of 32-bit integers into single-precision floats.
 *
 * The library exports exactly one routine, test_conv. Every array crosses the
 * boundary as the address of element 0 followed by its highest index (element
 * count minus one, -1 for an empty array). The caller owns all memory.
 * test_conv throws no exception: the library is built without C++ exceptions
 * and run-time type information, so nothing of the C++ run time crosses. */
#ifndef TRELIX_H
#define TRELIX_H

#include <stdint.h>

/* The library's version. The major number is the one in the shared library's
 * name (libtrelix.so.1): it changes only when the binary interface does. */
#define TRELIX_VERSION_MAJOR 1
#define TRELIX_VERSION_MINOR 0
#define TRELIX_VERSION_PATCH 0

/* Marks the routine as exported when building the library and imported when
 * using it. */
#if defined(_WIN32)
#if defined(TRELIX_BUILDING)
#define TRELIX_EXPORT __declspec(dllexport)
#else
#define TRELIX_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define TRELIX_EXPORT __attribute__((visibility("default")))
#else
#define TRELIX_EXPORT
#endif

/* The calling convention: stdcall (callee removes the arguments) on 32-bit
 * x86, the platform's C convention everywhere else. */
#if defined(__i386__) || defined(_M_IX86)
#if defined(__GNUC__)
#define TRELIX_CALL __attribute__((stdcall))
#else
#define TRELIX_CALL __stdcall
#endif
#else
#define TRELIX_CALL
#endif

/* The routine throws nothing; C++ callers are told so in the spelling their
 * standard knows (MSVC reports an old __cplusplus unless told otherwise). */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))
#define TRELIX_NOEXCEPT noexcept
#elif defined(__cplusplus)
#define TRELIX_NOEXCEPT throw()
#else
#define TRELIX_NOEXCEPT
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* The one-byte Boolean result: 0 is false, 1 is true. */
typedef uint8_t trelix_bool;

/* Writes each input element, converted to the nearest single-precision float
 * (ties to even, whatever rounding mode the calling thread has set), into
 * values, and the element added to itself in wrapping 32-bit arithmetic, then
 * converted the same way, into doubles.
 *
 * Elements 0 to the smallest of the three highest indices are converted; no
 * array is read or written past its highest index, and an array with a null
 * address counts as empty. The result is true when every element that values
 * asks for (0 to values_high) was converted, always so when values_high is
 * negative. It is false in two cases:
 * - input or doubles is shorter than values, or values is null: elements 0 to
 *   the smallest highest index are written to values and doubles all the same
 *   (none when an address is null), and every element past it is left as it
 *   was;
 * - the arrays overlap in a way that needs a copy of the input, and memory for
 *   it could not be had: nothing at all is written.
 *
 * The arrays may overlap in any way: memory afterwards is as if the input had
 * been copied on entry and then values[i] and doubles[i] written for each i in
 * increasing order. The input is never written through its own pointer. */
TRELIX_EXPORT trelix_bool TRELIX_CALL test_conv(const int32_t *input, int32_t input_high, float *values,
                                                int32_t values_high, float *doubles,
                                                int32_t doubles_high) TRELIX_NOEXCEPT;

/* A pointer to test_conv, with its calling convention, for callers that look
 * the routine up at run time (dlsym, GetProcAddress): a pointer declared by
 * hand without TRELIX_CALL compiles on 32-bit x86 all the same, and calls the
 * routine with the wrong convention. */
typedef trelix_bool(TRELIX_CALL *trelix_test_conv_fn)(const int32_t *input, int32_t input_high, float *values,
                                                      int32_t values_high, float *doubles,
                                                      int32_t doubles_high);

#if defined(__cplusplus)
}
#endif

#endif

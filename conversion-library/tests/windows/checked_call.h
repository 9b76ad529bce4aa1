/* checked_call(routine, arguments, misalignment, record) calls test_conv, or
 * a routine of its form, through a plain function pointer from assembly, as a
 * caller in another language would, and records the stack and the
 * callee-saved registers around the call. C and C++ callers of every compiler
 * share it, so that each checks the library the same way.
 *
 * 32-bit x86: stdcall from a stack misaligned by 0, 4, 8 or 12 bytes against
 * 16 at the call; the routine must remove its 24 bytes of arguments and keep
 * ebx, esi and edi. x64: the Microsoft convention, misalignment 0 only; the
 * routine must keep rbx, rsi, rdi, r12 to r15 and xmm6 to xmm15. Its result
 * is the returned byte, zero-extended. */
#ifndef CHECKED_CALL_H
#define CHECKED_CALL_H

#include "trelix.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

typedef trelix_bool(TRELIX_CALL *checked_routine)(const int32_t *, int32_t, float *, int32_t, float *,
                                                  int32_t);

/* The machine state around one call. */
struct call_record {
    uintptr_t sp_before;  /* before the arguments are pushed or stored */
    uintptr_t sp_at_call; /* at the call instruction */
    uintptr_t sp_after;   /* right after the routine returned */
    uintptr_t kept[7];    /* the callee-saved registers after the call */
    uint64_t xmm[10][2];  /* x64: xmm6 to xmm15 after the call */
};

/* The six arguments as the routine receives them, each in a machine word. */
struct call_arguments {
    uintptr_t word[6];
};

#if defined(__i386__) || defined(_M_IX86)
#define CHECKED_CALL_KEPT 3
#define CHECKED_CALL_XMM 0
#define CHECKED_CALL_MISALIGNMENTS 4
#else
#define CHECKED_CALL_KEPT 7
#define CHECKED_CALL_XMM 10
#define CHECKED_CALL_MISALIGNMENTS 1
#endif

/* The values the callee-saved registers hold at the call, in the order of
 * call_record's kept and xmm (the low half; the high half is 0). */
extern const uintptr_t checked_call_kept[CHECKED_CALL_KEPT];
#if CHECKED_CALL_XMM > 0
extern const uint64_t checked_call_xmm[CHECKED_CALL_XMM];
#endif
extern const uint32_t checked_call_misalignments[CHECKED_CALL_MISALIGNMENTS];

/* cdecl on 32-bit x86. */
uint32_t checked_call(checked_routine routine, const struct call_arguments *arguments, uint32_t misalignment,
                      struct call_record *record) __asm__("checked_call");

#if defined(__cplusplus)
}
#endif

#endif

/* machine_call(routine, arguments, misalignment, before, after) calls a
 * routine of test_conv's form from assembly, with the machine state that the
 * calling convention has the callee keep set from before, and records in
 * after what came back. x86/ and aarch64/ each implement it.
 *
 * x86-64 System V keeps rbx, rbp and r12 to r15; 64-bit Windows also rdi, rsi
 * and xmm6 to xmm15 (all 128 bits); 32-bit x86 (stdcall) ebx, ebp, esi and
 * edi, and the routine removes its 24 bytes of arguments; 64-bit ARM x19 to
 * x29 and the low 64 bits of v8 to v15. On x86 MXCSR and the x87 control word
 * are loaded before the call, on 64-bit ARM FPCR; the direction flag is clear.
 *
 * Whatever the routine did to that state, machine_call gives its own caller's
 * back before it returns, so every call of the checker goes through it: a
 * routine that breaks the convention fails the property that looks at the
 * convention and no other. On 32-bit x86 it also finds its frame again after
 * a routine that left its arguments on the stack. */
#ifndef TRELIX_CHECK_MACHINE_H
#define TRELIX_CHECK_MACHINE_H

#include "trelix.h"

#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

#if defined(__i386__) || defined(_M_IX86)
#define MACHINE_KEPT 4
#define MACHINE_VECTORS 0
#define MACHINE_ARGUMENTS_REMOVED 24
/* What machine_call pushes above the arguments, which no pointer is. */
#define MACHINE_MARK 0x7E57C0DF
#elif (defined(__x86_64__) || defined(_M_X64)) && defined(_WIN32)
#define MACHINE_KEPT 8
#define MACHINE_VECTORS 10
#define MACHINE_ARGUMENTS_REMOVED 0
#elif defined(__x86_64__)
#define MACHINE_KEPT 6
#define MACHINE_VECTORS 0
#define MACHINE_ARGUMENTS_REMOVED 0
#elif defined(__aarch64__)
#define MACHINE_KEPT 11
#define MACHINE_VECTORS 8
#define MACHINE_ARGUMENTS_REMOVED 0
#else
#error "trelix-check knows the calling conventions of x86 and 64-bit ARM only"
#endif

/* Laid out for the assembly: words first, then 16-byte vector registers at
 * 16 words. */
struct machine_state {
    uintptr_t fp_control;   /* MXCSR or FPCR */
    uintptr_t x87_control;  /* x86: the x87 control word */
    uintptr_t flags;        /* after the call, x86: EFLAGS */
    uintptr_t removed;      /* after the call: bytes of arguments the routine removed */
    uintptr_t kept[12];     /* the callee-saved registers, in the order above */
    uint64_t vector[10][2]; /* the callee-saved vector registers, low half first */
};

/* Names of kept's and vector's registers, for messages. */
extern const char *const machine_kept_names[MACHINE_KEPT];
#if MACHINE_VECTORS > 0
extern const char *const machine_vector_names[MACHINE_VECTORS];
#endif

/* The six arguments, each in a machine word; misalignment (32-bit x86 only)
 * lowers the stack at the call by that many bytes below a 16-byte boundary.
 * Returns the returned byte, zero-extended. Reentrant. cdecl on 32-bit x86. */
uint32_t machine_call(trelix_test_conv_fn routine, const uintptr_t arguments[6], uint32_t misalignment,
                      const struct machine_state *before,
                      struct machine_state *after) __asm__("machine_call");

#if defined(__cplusplus)
}
#endif

#endif

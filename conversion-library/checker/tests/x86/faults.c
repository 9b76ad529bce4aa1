/* The faults that only assembly can make, for x86: test_conv clobbers a
 * register that its caller keeps, or needs a stack aligned to 16 bytes, then
 * goes on to the correct routine of faulty.c. Built with FAULT_IN_ASSEMBLY and
 * one of the macros below. */
#if defined(_WIN32) && defined(__i386__)
/* 32-bit Windows' C names begin with an underscore, which the export leaves off. */
#define EXPORT_TEST_CONV ".section .drectve\n.ascii \" -export:test_conv\"\n.text\n.globl _test_conv\n_"
#elif defined(_WIN32)
#define EXPORT_TEST_CONV ".section .drectve\n.ascii \" -export:test_conv\"\n.text\n.globl test_conv\n"
#else
#define EXPORT_TEST_CONV ".text\n.globl test_conv\n.type test_conv, @function\n"
#endif

#if defined(FAULT_CLOBBERS_KEPT) && defined(__i386__)
/* esi, which stdcall's callee keeps. */
__asm__(".intel_syntax noprefix\n" EXPORT_TEST_CONV "test_conv:\n"
        "    xor esi, esi\n"
        "    jmp correct_conv\n"
        ".att_syntax prefix\n");
#elif defined(FAULT_CLOBBERS_KEPT) && defined(_WIN32)
/* xmm6, which the Microsoft x64 convention's callee keeps and System V's does not. */
__asm__(".intel_syntax noprefix\n" EXPORT_TEST_CONV "test_conv:\n"
        "    xorps xmm6, xmm6\n"
        "    jmp correct_conv\n"
        ".att_syntax prefix\n");
#elif defined(FAULT_CLOBBERS_KEPT)
/* r12, which System V's callee keeps. */
__asm__(".intel_syntax noprefix\n" EXPORT_TEST_CONV "test_conv:\n"
        "    xor r12d, r12d\n"
        "    jmp correct_conv\n"
        ".att_syntax prefix\n");
#elif defined(FAULT_NEEDS_ALIGNED_STACK) && defined(__i386__)
/* An aligned store to the stack, right only when the caller's stack was
 * aligned to 16 at the call. */
__asm__(".intel_syntax noprefix\n" EXPORT_TEST_CONV "test_conv:\n"
        "    sub esp, 28\n"
        "    movaps [esp], xmm0\n"
        "    add esp, 28\n"
        "    jmp correct_conv\n"
        ".att_syntax prefix\n");
#else
#error "x86/faults.c makes FAULT_CLOBBERS_KEPT or, on 32-bit x86, FAULT_NEEDS_ALIGNED_STACK"
#endif

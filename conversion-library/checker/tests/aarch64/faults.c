/* The fault that only assembly can make, for 64-bit ARM: test_conv clobbers
 * d8, whose low half its caller keeps, then goes on to the correct routine of
 * faulty.c. Built with FAULT_IN_ASSEMBLY and FAULT_CLOBBERS_KEPT. */
#if !defined(FAULT_CLOBBERS_KEPT)
#error "aarch64/faults.c makes FAULT_CLOBBERS_KEPT"
#endif
__asm__(".text\n"
        ".globl test_conv\n"
        ".type test_conv, %function\n"
        "test_conv:\n"
        "    hint #34\n"
        "    movi d8, #0\n"
        "    b correct_conv\n");

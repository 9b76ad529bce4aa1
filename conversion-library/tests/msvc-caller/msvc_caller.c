/* A caller built for the MSVC ABI (clang-cl, lld-link) without a C run time or
 * a Windows SDK: it binds test_conv through trelix.lib, the MSVC-format import
 * library, and makes the program's call through checked_call from stacks
 * misaligned every way the convention allows. It links only if trelix.lib
 * offers the symbol that trelix.h makes an MSVC caller reference, and starts
 * only if the name imported through it is one that trelix.dll exports. Its
 * output and exit status say what held. */
#include "checked_call.h"
#include "trelix.h"

typedef void *handle;

/* The kernel32 calls, imported through kernel32.lib made from kernel32-*.def. */
__declspec(dllimport) handle __stdcall GetStdHandle(uint32_t which);
__declspec(dllimport) int __stdcall WriteFile(handle file, const void *data, uint32_t size, uint32_t *written,
                                              void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(uint32_t status);

/* Code that uses floating point refers to this symbol, which the C run time
 * would define; its name is the compiler's. */
int _fltused; /* NOLINT(bugprone-reserved-identifier) */

/* GetStdHandle's STD_OUTPUT_HANDLE, (DWORD)-11. */
#define STANDARD_OUTPUT 0xFFFFFFF5U

enum { input_count = 1001, output_count = 501 };

static int32_t input[input_count];
static float values[output_count];
static float doubles[output_count];
static int failures;

static void write_text(const char *text)
{
    uint32_t size = 0;
    uint32_t written = 0;
    while (text[size] != '\0') {
        ++size;
    }
    WriteFile(GetStdHandle(STANDARD_OUTPUT), text, size, &written, NULL);
}

static void write_number(uint32_t n)
{
    char digits[11];
    size_t at = sizeof digits - 1;
    digits[at] = '\0';
    do {
        digits[--at] = (char)('0' + n % 10U);
        n /= 10U;
    } while (n != 0U);
    write_text(digits + at);
}

static void expect(int holds, const char *what, uint32_t misalignment)
{
    if (!holds) {
        ++failures;
        write_text("FAILED: ");
        write_text(what);
        write_text(", stack misaligned by ");
        write_number(misalignment);
        write_text("\n");
    }
}

static int outputs_right(void)
{
    int i;
    for (i = 0; i < output_count; ++i) {
        if (values[i] != (float)(1000 + i) || doubles[i] != (float)(2000 + 2 * i)) {
            return 0;
        }
    }
    for (i = 0; i < input_count; ++i) {
        if (input[i] != 1000 + i) {
            return 0;
        }
    }
    return 1;
}

static void check_call(uint32_t misalignment)
{
    struct call_arguments arguments;
    struct call_record record;
    int i;
    for (i = 0; i < input_count; ++i) {
        input[i] = 1000 + i;
    }
    for (i = 0; i < output_count; ++i) {
        values[i] = -1.0F;
        doubles[i] = -1.0F;
    }
    arguments.word[0] = (uintptr_t)input;
    arguments.word[1] = input_count - 1;
    arguments.word[2] = (uintptr_t)values;
    arguments.word[3] = output_count - 1;
    arguments.word[4] = (uintptr_t)doubles;
    arguments.word[5] = output_count - 1;

    expect(checked_call(&test_conv, &arguments, misalignment, &record) == 1, "the result is true",
           misalignment);
    expect(outputs_right(), "1000 to 1500 and 2000 to 3000 come back, the input unchanged", misalignment);
    expect(record.sp_at_call % 16 == (16 - misalignment) % 16, "the stack at the call as arranged",
           misalignment);
#if defined(_M_IX86)
    expect(record.sp_after == record.sp_before, "the routine removed its 24 bytes of arguments",
           misalignment);
#else
    expect(record.sp_after == record.sp_at_call, "the stack unchanged by the call", misalignment);
    for (i = 0; i < CHECKED_CALL_XMM; ++i) {
        expect(record.xmm[i][0] == checked_call_xmm[i] && record.xmm[i][1] == 0U, "xmm6 to xmm15 kept",
               misalignment);
    }
#endif
    for (i = 0; i < CHECKED_CALL_KEPT; ++i) {
        expect(record.kept[i] == checked_call_kept[i], "the callee-saved registers kept", misalignment);
    }
}

/* The entry point, named to lld-link with /entry. */
__declspec(noreturn) void msvc_caller_start(void)
{
    int i;
    for (i = 0; i < CHECKED_CALL_MISALIGNMENTS; ++i) {
        check_call(checked_call_misalignments[i]);
    }
    if (failures == 0) {
        write_text(
            "test_conv from an MSVC-ABI caller through trelix.lib: the calling form held from every stack\n");
    }
    ExitProcess(failures == 0 ? 0U : 1U);
}

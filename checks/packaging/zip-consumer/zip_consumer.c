/* A user of the Windows archive's header and import library. It needs no C
 * run time, so that an MSVC-ABI build links without the Windows SDK: main is
 * also the program's entry, and what it returns is the exit status, the
 * number of values that came back wrong, or 100 for a false result. */
#include <trelix.h>

#if defined(_MSC_VER)
/* Code that uses floating point refers to this symbol, which the C run time
 * would define; its name is the compiler's. */
int _fltused; /* NOLINT(bugprone-reserved-identifier) */
#endif

enum { input_count = 1001, output_count = 501 };

static int32_t input[input_count];
static float values[output_count];
static float doubles[output_count];

int main(void)
{
    int i;
    int wrong = 0;

    for (i = 0; i < input_count; ++i) {
        input[i] = 1000 + i;
    }
    if (test_conv(input, input_count - 1, values, output_count - 1, doubles, output_count - 1) != 1) {
        return 100;
    }
    for (i = 0; i < output_count; ++i) {
        wrong += values[i] != (float)(1000 + i) || doubles[i] != (float)(2000 + 2 * i);
    }
    return wrong;
}

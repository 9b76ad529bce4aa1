/* A C99 user of the installed or built header and library: converts the
 * program's arrays and a value that must round, and exits non-zero on any
 * difference. */
#include <trelix.h>

#include <stdint.h>
#include <stdio.h>

int main(void)
{
    int32_t input[1001];
    float values[501];
    float doubles[501];
    int i;
    int wrong = 0;

    for (i = 0; i < 1001; ++i) {
        input[i] = 1000 + i;
    }
    if (test_conv(input, 1000, values, 500, doubles, 500) != 1) {
        fputs("test_conv returned false\n", stderr);
        return 1;
    }
    for (i = 0; i < 501; ++i) {
        wrong += values[i] != (float)(1000 + i) || doubles[i] != (float)(2000 + 2 * i);
    }

    input[0] = INT32_MAX;
    wrong +=
        test_conv(input, 0, values, 0, doubles, 0) != 1 || values[0] != 2147483648.0F || doubles[0] != -2.0F;
    wrong += test_conv(input, 0, values, 1, doubles, 1) != 0;

    if (wrong != 0) {
        fprintf(stderr, "%d wrong results\n", wrong);
        return 1;
    }
    puts("test_conv: ok");
    return 0;
}

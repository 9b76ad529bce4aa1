/* A C program bound to trelix.dll through its import library alone. It links
 * only if the import library offers the symbol that the header makes callers
 * reference (on 32-bit x86 the stdcall one, test_conv@24), and it starts only
 * if the name imported through that symbol is one the DLL exports. */
#include "trelix.h"

#include <stdio.h>

int main(void)
{
    static int32_t input[1001];
    static float values[501];
    static float doubles[501];
    int i;
    for (i = 0; i <= 1000; ++i) {
        input[i] = 1000 + i;
    }
    if (test_conv(input, 1000, values, 500, doubles, 500) != 1) {
        fprintf(stderr, "test_conv returned false\n");
        return 1;
    }
    for (i = 0; i <= 500; ++i) {
        if (values[i] != (float)(1000 + i) || doubles[i] != (float)(2000 + 2 * i)) {
            fprintf(stderr, "element %d: %g and %g\n", i, (double)values[i], (double)doubles[i]);
            return 1;
        }
    }
    puts("test_conv through the import library: 501 pairs from 1000 and 2000 to 1500 and 3000");
    return 0;
}

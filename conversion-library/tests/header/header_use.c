/* Uses every declaration of trelix.h in code that is at once C89 and C++98,
 * so that each compiler and standard the header promises meets all of it.
 * Only compiled: the routine's behaviour is tested elsewhere. */
#include <trelix.h>

#if !defined(TRELIX_VERSION_MAJOR) || !defined(TRELIX_VERSION_MINOR) || !defined(TRELIX_VERSION_PATCH)
#error "trelix.h does not give its version"
#endif

/* The version numbers are usable in #if, as numbers. */
#if TRELIX_VERSION_MAJOR < 1 || TRELIX_VERSION_MINOR < 0 || TRELIX_VERSION_PATCH < 0
#error "trelix.h gives a version below 1.0.0"
#endif

/* The header's pointer type, as a program that loads the library at run
 * time uses it: it must take test_conv without a cast. */
int convert_one(int32_t number);

int convert_one(int32_t number)
{
    trelix_test_conv_fn convert = test_conv;
    int32_t input[1];
    float values[1];
    float doubles[1];
    trelix_bool ok;

    input[0] = number;
    ok = convert(input, 0, values, 0, doubles, 0);
    return ok == 1 && values[0] == (float)number ? 0 : 1;
}

/* What kanvo is linked against on Linux in place of Trelix: libtrelix.so.1's
 * soname and test_conv as trelix.h declares it, without Trelix's symbol
 * versions. Kanvo's reference to test_conv then names no version, so the
 * loader binds it in any libtrelix.so.1 that exports the routine: in Trelix,
 * at its default version, and in a library built without a version script or
 * with versions of its own, where a reference at TRELIX_1.0 stops the program
 * before it starts. Nothing loads this file: kanvo's RUNPATH leads to Trelix,
 * and the file is neither installed nor packaged. */
#include <trelix.h>

/* NOLINTBEGIN(readability-non-const-parameter): test_conv's own signature. */
trelix_bool TRELIX_CALL test_conv(const int32_t *input, int32_t input_high, float *values,
                                  int32_t values_high, float *doubles, int32_t doubles_high)
/* NOLINTEND(readability-non-const-parameter) */
{
    (void)input;
    (void)input_high;
    (void)values;
    (void)values_high;
    (void)doubles;
    (void)doubles_high;
    return 0;
}

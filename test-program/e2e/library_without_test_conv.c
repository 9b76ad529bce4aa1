/* Stands in for Trelix under its file name and soname but exports test_convert, a near miss, in place
 * of test_conv: the loader must refuse to start kanvo beside it. */
int test_convert(void);

int test_convert(void)
{
    return 1;
}

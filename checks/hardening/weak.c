/* A program built without any hardening, to show that the checks catch it. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    char name[64];
    strcpy(name, argc > 1 ? argv[1] : "weak"); /* NOLINT: unbounded on purpose, for fortification to catch */
    puts(name);
    return 0;
}

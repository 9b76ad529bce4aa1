/* Holds the Wine session's desktop open until the session is ended: Wine
 * closes a desktop, and ends its explorer.exe, a second after its last other
 * user has gone, and the next test to show a window would start it again as
 * its own child, holding that test's output open. It says when it holds the
 * desktop. */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    if (GetDesktopWindow() == NULL) {
        return 1;
    }
    puts("holding the desktop");
    fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

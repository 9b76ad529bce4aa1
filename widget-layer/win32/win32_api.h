// The Windows API as the backend uses it: UTF-16 functions, no min/max macros.
#ifndef WIDGETS_WIN32_API_H
#define WIDGETS_WIN32_API_H

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#endif

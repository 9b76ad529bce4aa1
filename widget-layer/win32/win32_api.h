// The Windows API as the backend uses it: UTF-16 functions, no min/max macros,
// pointers passed in integers taken out in one way, the layer's colours as
// the system's.
#ifndef WIDGETS_WIN32_API_H
#define WIDGETS_WIN32_API_H

#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "widgets/color.h"

#include <bit>

namespace widgets::win32 {

/// The pointer or handle that the Windows API hands over as an integer of
/// the same size: in a message's WPARAM or LPARAM, a window's LONG_PTR, a
/// callback's LPARAM, an integer resource such as a menu identifier. (The
/// cast compiles only for an integer of the pointer's size.)
template <class Pointer, class Integer> Pointer fromInteger(Integer value)
{
    return std::bit_cast<Pointer>(value);
}

/// The index of a colour among the system's colours (COLOR_...).
inline int systemColorIndex(TColor color)
{
    return color == clWindowText ? COLOR_WINDOWTEXT : COLOR_BTNFACE;
}

} // namespace widgets::win32

#endif

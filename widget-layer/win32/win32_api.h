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

/// A function of a system DLL (one of System32's), looked up at run time and
/// the DLL loaded if it was not: null where the system lacks either. For
/// calls that older systems lack, and for DLLs that only some runs need, so
/// that the others never load them.
template <class Function> Function *systemFunction(const wchar_t *dll, const char *name)
{
    const HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        return nullptr;
    }
    // Through a pointer to a function without parameters, the one form that
    // a cast between function types leaves unremarked.
    return reinterpret_cast<Function *>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

/// The index of a colour among the system's colours (COLOR_...).
inline int systemColorIndex(TColor color)
{
    return color == clWindowText ? COLOR_WINDOWTEXT : COLOR_BTNFACE;
}

} // namespace widgets::win32

#endif

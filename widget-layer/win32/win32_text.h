// Conversions between the layer's UTF-8 text with "\n" line breaks and the
// UTF-16 text with "\r\n" line breaks that the Windows API takes.
#ifndef WIDGETS_WIN32_TEXT_H
#define WIDGETS_WIN32_TEXT_H

#include "win32/win32_api.h"

#include <string>
#include <string_view>

namespace widgets::win32 {

/// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

/// Every "\n" as "\r\n", the line break that edit controls show.
std::wstring withCrLf(std::wstring_view text);

/// The whole text of a window (its caption, or an edit control's content).
std::wstring windowText(HWND window);

} // namespace widgets::win32

#endif

/*
 * Converts text in two passes, one that measures and one that fills a string of exactly that size,
 * and prepares or reads back what windows hold.
 */
#include "win32/win32_text.h"

#include <limits>
#include <stdexcept>

namespace widgets::win32 {

namespace {

// The API counts in int, where a larger size could turn negative, and -1 would mean
// null-terminated input.
int checkedLength(std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text too long for the Windows API");
    }
    return static_cast<int>(size);
}

} // namespace

std::wstring widen(std::string_view utf8)
{
    // The API rejects a length of zero as an error.
    if (utf8.empty()) {
        return {};
    }
    int length = checkedLength(utf8.size());
    // With an explicit length, no terminator is counted and embedded nulls are kept.
    int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, result.data(), wide);
    return result;
}

std::string narrow(std::wstring_view utf16)
{
    if (utf16.empty()) {
        return {};
    }
    int length = checkedLength(utf16.size());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::wstring withCrLf(std::wstring_view text)
{
    std::wstring result;
    // Room for one break in eight characters: 80 reserve 90, and more breaks only reallocate.
    result.reserve(text.size() + text.size() / 8);
    for (wchar_t c : text) {
        if (c == L'\n') {
            result += L'\r';
        }
        result += c;
    }
    return result;
}

std::wstring windowText(HWND window)
{
    // The copy's terminating null lands on the string's own, hence size + 1 below.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    // The length may overestimate (it may count a conversion's worst case),
    // so the copy's own count decides.
    int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

} // namespace widgets::win32

// UTF-8 and UTF-16, and the line breaks of edit controls.
#include "win32/win32_text.h"
#include "win32_test_support.h"

#include <string>

namespace {

using namespace win32test;

TEST(Win32Text, Utf8AndUtf16CarryTheSameText)
{
    struct Case {
        std::string utf8;
        std::wstring utf16;
    };
    // The last pair lies beyond 16 bits: four UTF-8 bytes on one side, the surrogate pair D834
    // DD1E on the other.
    for (const Case &c : {Case{"", L""}, Case{"Form1", L"Form1"},
                          Case{"ＭＳ ゴシック", L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
                          Case{"1,5 €", L"1,5 \u20AC"}, Case{"\xF0\x9D\x84\x9E", L"\xD834\xDD1E"}}) {
        EXPECT_EQ(widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(narrow(c.utf16), c.utf8) << c.utf8;
    }
    // 0xFF occurs nowhere in valid UTF-8, so it becomes U+FFFD and the text after it survives. The
    // literal is split because "b" would otherwise be read as another digit of the hex escape.
    EXPECT_EQ(widen("a\xFF"
                    "b"),
              L"a\uFFFDb");
}

TEST(Win32Text, LineBreaksBetweenTheLayerAndEditControls)
{
    struct Case {
        std::wstring layer;
        std::wstring control;
    };
    // Only "\n" gains a "\r", even after one that is already there: "a\r\nb" becomes "a\r\r\nb".
    for (const Case &c :
         {Case{L"", L""}, Case{L"a", L"a"}, Case{L"a\nb", L"a\r\nb"}, Case{L"\n\n", L"\r\n\r\n"},
          Case{L"a\n", L"a\r\n"}, Case{L"a\r", L"a\r"}, Case{L"a\r\nb", L"a\r\r\nb"}}) {
        EXPECT_EQ(withCrLf(c.layer), c.control) << narrow(c.layer);
    }
}

} // namespace

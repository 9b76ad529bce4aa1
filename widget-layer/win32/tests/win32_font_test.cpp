// GDI fonts from the layer's requests, and their lifetime with the peers.
#include "win32/win32_font.h"
#include "win32/win32_text.h"
#include "win32_test_support.h"

#include <algorithm>
#include <string>

namespace {

using namespace win32test;

// Holds what GDI says about a font once it is selected, which can differ from what was asked. The
// widths of "iiii" and "WWWW" let the pitch be checked by measurement as well as by flag.
struct Metrics {
    TEXTMETRICW text;
    std::wstring face;
    int narrowWidth;
    int wideWidth;
};

// Measures on the screen's device context and leaves the font with the caller, who still owns it
// and must keep it alive during the call.
Metrics metricsOf(HFONT font)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    Metrics metrics{};
    GetTextMetricsW(screen, &metrics.text);
    wchar_t face[LF_FACESIZE];
    // GetTextFaceW counts the terminating null, so "Tahoma" returns 7 and 6 characters are kept.
    // On failure it returns 0, and max turns the resulting -1 into 0 before the cast could make it
    // a huge length.
    metrics.face.assign(face,
                        static_cast<std::size_t>(std::max(GetTextFaceW(screen, LF_FACESIZE, face) - 1, 0)));
    SIZE extent;
    GetTextExtentPoint32W(screen, L"iiii", 4, &extent);
    metrics.narrowWidth = extent.cx;
    GetTextExtentPoint32W(screen, L"WWWW", 4, &extent);
    metrics.wideWidth = extent.cx;
    // The font must leave the device context before the caller's handle deletes it, as GDI does
    // not delete a selected font properly.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return metrics;
}

TEST(Win32Fonts, FontsHaveTheRequestedCharacterHeightAndPitch)
{
    struct Case {
        std::string name;
        int height;
        TFontPitch pitch;
    };
    // The first two are the program's; the missing family must still give
    // a fixed-pitch face, and so must a name too long for GDI.
    for (const Case &c :
         {Case{"ＭＳ ゴシック", -15, fpFixed}, Case{"Tahoma", -11, fpDefault},
          Case{"No Such Family Anywhere", -20, fpFixed}, Case{std::string(40, 'x'), -13, fpFixed},
          Case{"No Such Family Anywhere", -12, fpDefault}}) {
        TFont request;
        request.SetName(c.name);
        request.SetHeight(c.height);
        request.SetPitch(c.pitch);
        FontHandle font = createFont(request, designPixelsPerInch);
        LOGFONTW made{};
        // GetObjectW gives back the request as GDI stored it, not the face it chose, so metricsOf
        // is needed for the rest.
        GetObjectW(font.get(), sizeof made, &made);
        // At the design density nothing is scaled: a request of -15 stays -15. The negative sign
        // asks for character height instead of cell height.
        EXPECT_EQ(made.lfHeight, c.height);
        Metrics metrics = metricsOf(font.get());
        SCOPED_TRACE(c.name + " -> " + narrow(metrics.face));
        // The character height, within the pixel that GDI's rounding of
        // ascent and descent may add.
        EXPECT_NEAR(metrics.text.tmHeight - metrics.text.tmInternalLeading, -c.height, 1);
        // TMPF_FIXED_PITCH set means variable pitch.
        bool fixed = (metrics.text.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
        // This holds for missing families too: the fpDefault request for one must end in a
        // variable-pitch face.
        EXPECT_EQ(fixed, c.pitch == fpFixed);
        if (c.pitch == fpFixed) {
            EXPECT_EQ(metrics.narrowWidth, metrics.wideWidth);
        } else {
            EXPECT_LT(metrics.narrowWidth, metrics.wideWidth);
        }
    }
}

// Returning 1 continues the enumeration and 0 ends it at the first match. Names starting with @
// are the variants for vertical writing and are passed over. Without a match the caller's string
// stays empty.
int CALLBACK firstFamily(const LOGFONTW *font, const TEXTMETRICW * /*unused*/, DWORD type, LPARAM found)
{
    if (((type & TRUETYPE_FONTTYPE) == 0u) || font->lfFaceName[0] == L'@') {
        return 1;
    }
    *fromInteger<std::wstring *>(found) = font->lfFaceName;
    return 0;
}

// A scalable family that this system has, whichever it is.
std::wstring installedFamily()
{
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    std::wstring found;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &all, firstFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

TEST(Win32Fonts, AnInstalledFamilyIsUsedAsAskedAndPlain)
{
    std::wstring family = installedFamily();
    ASSERT_FALSE(family.empty()) << "the system lists no TrueType family";
    TFont request;
    request.SetName(narrow(family));
    EXPECT_EQ(faceFor(request), family);
    FontHandle font = createFont(request, designPixelsPerInch);
    LOGFONTW made{};
    GetObjectW(font.get(), sizeof made, &made);
    EXPECT_EQ(made.lfHeight, -11);
    EXPECT_EQ(made.lfWeight, FW_NORMAL);
    EXPECT_FALSE(made.lfItalic);
    EXPECT_FALSE(made.lfUnderline);
    EXPECT_FALSE(made.lfStrikeOut);
    EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::wstring(made.lfFaceName), family);
}

TEST_F(Win32Backend, FontsAreDeletedWithTheirPeersAndWhenReplaced)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    TFont font;
    memo->setFont(font);
    // WM_GETFONT lends the handle without giving it away. The test keeps only the raw value, which
    // it can still query after the peer has deleted the font.
    auto *first = fromInteger<HGDIOBJ>(SendMessageW(handleOf(*memo), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_FONT));

    font.SetHeight(-15);
    memo->setFont(font);
    auto *second = fromInteger<HGDIOBJ>(SendMessageW(handleOf(*memo), WM_GETFONT, 0, 0));
    EXPECT_NE(second, first);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced font is deleted";
    ASSERT_EQ(GetObjectType(second), static_cast<DWORD>(OBJ_FONT));

    form->setFont(font);
    auto *formFont = fromInteger<HGDIOBJ>(SendMessageW(handleOf(*form), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(formFont), static_cast<DWORD>(OBJ_FONT));

    // The control goes before its form, so the deletion of its font can be told apart from the
    // form's own cleanup.
    memo.reset();
    EXPECT_EQ(GetObjectType(second), 0u) << "the font goes with its control";
    form.reset();
    EXPECT_EQ(GetObjectType(formFont), 0u) << "the font goes with its form";
}

} // namespace

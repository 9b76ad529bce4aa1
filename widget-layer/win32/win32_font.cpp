#include "win32/win32_font.h"

#include "common/density.h"
#include "win32/win32_text.h"

#include <array>
#include <cwchar>
#include <stdexcept>

namespace widgets::win32 {

namespace {

// Faces that come with Windows, most common first.
constexpr std::array<const wchar_t *, 3> fixedPitchFaces{L"Courier New", L"Consolas", L"Lucida Console"};
constexpr std::array<const wchar_t *, 3> variablePitchFaces{L"Tahoma", L"Segoe UI", L"Arial"};

struct FaceQuery {
    bool fixedPitchOnly;
    bool found;
};

// Returning 0 ends the enumeration at the first match, while 1 asks for the next font; found stays
// false if none fits.
int CALLBACK matchFace(const LOGFONTW * /*unused*/, const TEXTMETRICW *metrics, DWORD /*unused*/,
                       LPARAM query)
{
    auto *q = fromInteger<FaceQuery *>(query);
    // TMPF_FIXED_PITCH set means variable pitch, despite its name.
    bool fixedPitch = (metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    if (fixedPitch || !q->fixedPitchOnly) {
        q->found = true;
        return 0;
    }
    return 1;
}

bool installed(const std::wstring &face, bool fixedPitchOnly)
{
    if (face.empty() || face.size() >= LF_FACESIZE) {
        return false;
    }
    LOGFONTW request{};
    request.lfCharSet = DEFAULT_CHARSET;
    wcscpy(request.lfFaceName, face.c_str());
    FaceQuery query{fixedPitchOnly, false};
    // A memory context has the screen's fonts; unlike the screen's own, Wine
    // makes it without asking the wineserver for a visible region.
    HDC context = CreateCompatibleDC(nullptr);
    EnumFontFamiliesExW(context, &request, matchFace, reinterpret_cast<LPARAM>(&query), 0);
    DeleteDC(context);
    return query.found;
}

BYTE pitchAndFamily(TFontPitch pitch)
{
    switch (pitch) {
    case fpFixed:
        return FIXED_PITCH | FF_MODERN;
    case fpDefault:
        break;
    }
    return DEFAULT_PITCH | FF_DONTCARE;
}

} // namespace

std::wstring faceFor(const TFont &font)
{
    bool fixed = font.Pitch() == fpFixed;
    std::wstring wanted = widen(font.Name());
    if (installed(wanted, fixed)) {
        return wanted;
    }
    // A fixed-pitch request for "Arial" fails the check above, as Arial is variable, and goes on
    // to "Courier New".
    for (const wchar_t *face : fixed ? fixedPitchFaces : variablePitchFaces) {
        if (installed(face, fixed)) {
            return face;
        }
    }
    return {};
}

FontHandle createFont(const TFont &font, int pixelsPerInch)
{
    LOGFONTW request{};
    request.lfHeight = scaledToDensity(font.Height(), pixelsPerInch);
    // Plain: neither italic, underlined nor struck out, as the zeros leave it.
    request.lfWeight = FW_NORMAL;
    request.lfCharSet = font.Charset();
    request.lfOutPrecision = OUT_DEFAULT_PRECIS;
    request.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    request.lfQuality = DEFAULT_QUALITY;
    request.lfPitchAndFamily = pitchAndFamily(font.Pitch());
    std::wstring face = faceFor(font);
    wcscpy(request.lfFaceName, face.c_str());
    FontHandle handle(CreateFontIndirectW(&request));
    if (!handle) {
        throw std::runtime_error("CreateFontIndirectW failed for the font \"" + font.Name() + "\"");
    }
    return handle;
}

} // namespace widgets::win32

// GDI fonts made from the layer's font requests.
#ifndef WIDGETS_WIN32_FONT_H
#define WIDGETS_WIN32_FONT_H

#include "widgets/font.h"
#include "win32/win32_api.h"

#include <memory>
#include <string>
#include <type_traits>

namespace widgets::win32 {

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
/// A GDI font that is deleted with its owner, so that no peer leaks one.
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

/// The face a request gets: its own family when the system has one of that
/// name (and of fixed pitch, if fixed pitch is asked for), otherwise the first
/// installed face of the same kind, or an empty name, with which GDI picks a
/// face by pitch and family alone.
std::wstring faceFor(const TFont &font);

/// A font at the request's height scaled from 96 pixels per inch to
/// pixelsPerInch, at its pitch and character set, plain, in the face that
/// faceFor chooses.
FontHandle createFont(const TFont &font, int pixelsPerInch);

} // namespace widgets::win32

#endif

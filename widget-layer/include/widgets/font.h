// Fonts as forms and controls carry them.
#ifndef WIDGETS_FONT_H
#define WIDGETS_FONT_H

#include "widgets/color.h"
#include "widgets/component.h"
#include "widgets/set.h"

#include <cstdint>
#include <string>

/// Whether a font is asked for with fixed character widths, or whatever its
/// family has.
enum TFontPitch { fpDefault, fpFixed };

/// The styles a font may have: none, since the layer makes plain fonts only,
/// which is what the program asks for. A program that asked for bold or
/// italic would not compile rather than get a plain font unawares.
enum TFontStyle {};
/// The styles of a font: always the empty set.
using TFontStyles = TSet<TFontStyle>;

/// A character set number; DEFAULT_CHARSET asks for any set the face has.
using TFontCharset = std::uint8_t;
// A macro, not a constant, because a program may include <windows.h> too,
// which defines the same macro with the same value: identical redefinitions
// are allowed in whatever order the headers come.
#ifndef DEFAULT_CHARSET
#define DEFAULT_CHARSET 1
#endif

/// A font request: family name, height, pitch, colour and character set.
/// Each setter fires OnChange, through which the font's owner passes
/// the new font to its native window.
class TFont : public TObject {
public:
    /// Family name in UTF-8, for example "Tahoma".
    void SetName(const std::string &Value);
    const std::string &Name() const { return name_; }

    /// A negative height is the character height in pixels (without internal
    /// leading); a positive one the cell height in pixels.
    void SetHeight(int Value);
    int Height() const { return height_; }

    void SetPitch(TFontPitch Value);
    TFontPitch Pitch() const { return pitch_; }

    void SetColor(TColor Value);
    TColor Color() const { return color_; }

    void SetCharset(TFontCharset Value);
    TFontCharset Charset() const { return charset_; }

    /// Takes the program's "no style", the only one there is; every font is
    /// plain already.
    void SetStyle(TFontStyles /*Value*/) {}

    /// Copies every setting of Source, firing OnChange once.
    void Assign(const TFont &Source);

    /// Fired after any setting changed, with this font as Sender.
    TNotifyEvent OnChange;

private:
    void changed();

    std::string name_ = "Tahoma";
    int height_ = -11;
    TFontPitch pitch_ = fpDefault;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
};

#endif

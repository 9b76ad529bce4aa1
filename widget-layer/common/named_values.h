// System colours and character sets as the backends take them: by name, not
// by the numbers one platform gives them.
#ifndef WIDGETS_NAMED_VALUES_H
#define WIDGETS_NAMED_VALUES_H

#include "widgets/color.h"
#include "widgets/font.h"

#include <cstdint>
#include <optional>

namespace widgets {

/// The desktop's named colours, which each backend looks up in its palette.
enum class SystemColor { buttonFace, window, windowText };

/// The named colour that color stands for, or none for a plain RGB colour. A
/// system colour the layer does not name stands for the button face.
constexpr std::optional<SystemColor> systemColorOf(TColor color)
{
    if (!IsSystemColor(color)) {
        return std::nullopt;
    }
    switch (color) {
    case clWindow:
        return SystemColor::window;
    case clWindowText:
        return SystemColor::windowText;
    default:
        return SystemColor::buttonFace;
    }
}

/// Red, green and blue of a plain colour.
struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
};

constexpr Rgb rgbOf(TColor color)
{
    return {static_cast<std::uint8_t>(color & 0xFFU), static_cast<std::uint8_t>((color >> 8U) & 0xFFU),
            static_cast<std::uint8_t>((color >> 16U) & 0xFFU)};
}

/// A font's character set: any set the face has, or one that a platform
/// numbers as the program did.
struct CharacterSet {
    bool any = true;
    std::uint8_t number = 0;
};

constexpr CharacterSet characterSetOf(TFontCharset charset)
{
    return charset == DEFAULT_CHARSET ? CharacterSet{} : CharacterSet{false, charset};
}

} // namespace widgets

#endif

// Colours: plain RGB values and the system's named colours.
#ifndef WIDGETS_COLOR_H
#define WIDGETS_COLOR_H

#include <cstdint>

/// A colour: 0x00BBGGRR for a plain colour, or one of the desktop's named
/// colours below (0xFF in the top byte), which a backend takes from the
/// desktop's current palette.
using TColor = std::uint32_t;

/// The face colour of push buttons and dialogs; the default form background.
inline constexpr TColor clBtnFace = 0xFF00000F;
/// The background of text boxes.
inline constexpr TColor clWindow = 0xFF000005;
/// The text colour of windows and text boxes.
inline constexpr TColor clWindowText = 0xFF000008;

/// Whether Color names a system colour rather than a plain RGB value.
constexpr bool IsSystemColor(TColor Color)
{
    return (Color & 0xFF000000u) == 0xFF000000u;
}

#endif

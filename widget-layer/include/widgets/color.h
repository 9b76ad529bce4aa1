// The desktop's named colours, which a backend takes from the desktop's
// current palette.
#ifndef WIDGETS_COLOR_H
#define WIDGETS_COLOR_H

#include <cstdint>

/// A colour of the desktop's palette.
enum TColor : std::uint32_t {
    /// The face colour of push buttons and dialogs; the default form background.
    clBtnFace = 0xFF00000F,
    /// The text colour of windows and text boxes.
    clWindowText = 0xFF000008,
};

#endif

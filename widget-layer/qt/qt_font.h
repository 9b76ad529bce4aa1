// Turning the layer's font requests into Qt fonts and colours.
#ifndef WIDGETS_QT_FONT_H
#define WIDGETS_QT_FONT_H

#include "widgets/color.h"
#include "widgets/font.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace widgets::qt {

/// The font that font asks for when the system has its family with the right
/// pitch; otherwise a face of the same kind at the same pixel height: for
/// fpFixed the fixed-pitch face fontconfig substitutes, else (for a family
/// named in Japanese) an installed fixed-pitch Japanese face, else the
/// system's fixed font; for other pitches the system's general font.
QFont resolveFont(const TFont &font);

/// The colour, looking system colours up in the application's palette.
QColor toQColor(TColor color);

/// Sets the text colour roles of palette to the font's colour.
void applyFontColor(QPalette &palette, const TFont &font);

} // namespace widgets::qt

#endif

// Turning the layer's font requests and colours into Qt's, and applying them.
#ifndef WIDGETS_QT_FONT_H
#define WIDGETS_QT_FONT_H

#include "widgets/color.h"
#include "widgets/font.h"

#include <QColor>
#include <QFont>
#include <QWidget>

namespace widgets::qt {

/// The font that font asks for when the system has its family with the right
/// pitch; otherwise a face of the same kind at the same pixel height: for
/// fpFixed the fixed-pitch face fontconfig substitutes, else (for a family
/// named in Japanese) an installed fixed-pitch Japanese face, else the
/// system's fixed font; for other pitches the system's general font.
QFont resolveFont(const TFont &font);

/// The colour, looking system colours up in the application's palette.
QColor toQColor(TColor color);

/// Gives widget the font that font resolves to and the font's colour as the
/// colour of its text.
void applyFont(QWidget &widget, const TFont &font);

} // namespace widgets::qt

#endif

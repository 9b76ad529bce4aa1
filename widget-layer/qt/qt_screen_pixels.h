// Window places in the screen's own pixels. Qt scales device-independent
// pixels by the screen's density, and once the factor is 1.5 or 2 not every
// pixel of the screen has a device-independent position of its own: a window
// centred in those units can sit a pixel off the centre of the screen.
#ifndef WIDGETS_QT_SCREEN_PIXELS_H
#define WIDGETS_QT_SCREEN_PIXELS_H

#include "common/geometry.h"

#include <QWidget>

namespace widgets::qt {

/// The primary screen, and the bounding rectangle of all screens.
Rect primaryScreenPixels();
Rect desktopPixels();

/// The outer size of a top-level widget, its window manager's frame included.
Size outerSizePixels(QWidget &window);

/// Moves the outer top left corner of a top-level widget there, keeping the
/// size of its client area.
void placeAtPixels(QWidget &window, Point outerTopLeft);

} // namespace widgets::qt

#endif

// The arithmetic that places controls in a form's client area and windows on
// the desktop. Pure functions, so that every backend places alike.
#ifndef WIDGETS_LAYOUT_H
#define WIDGETS_LAYOUT_H

#include "common/geometry.h"
#include "widgets/control.h"

#include <vector>

namespace widgets {

/// What the layout needs to know of one control.
struct LayoutItem {
    /// The place given to SetBounds, relative to the designed client area.
    Rect designed;
    TAlign align = alNone;
    TAnchors anchors{akLeft, akTop};
};

/// The current place of each item, in the same order, for a client area of
/// size client that was designed as designedClient. Anchored on both sides of
/// a direction, an item stretches by the change of the client size along it;
/// an item aligned to the bottom then spans the client area's bottom edge.
/// Sizes never go below 0.
std::vector<Rect> layOutControls(const std::vector<LayoutItem> &items, Size designedClient, Size client);

/// The outer top left corner of a window of size outer centred on area:
/// half of the difference of the sizes, truncated, but never left of or above
/// the desktop's left and top edges.
Point centredPosition(const Rect &area, Size outer, const Rect &desktop);

} // namespace widgets

#endif

// The updates of string lists that a handler began and did not end.
#ifndef WIDGETS_UPDATES_H
#define WIDGETS_UPDATES_H

namespace widgets {

/// Ends every update still open, as EndUpdate would: the lines added are
/// shown and the controls redraw. The event dispatch calls it when an
/// exception has escaped a handler, which may have left a control that
/// neither redraws nor, on some systems, shows.
void endOpenUpdates();

} // namespace widgets

#endif

// Window places in the screen's own pixels. Qt scales device-independent
// pixels by the screen's density, and once the factor is 1.5 or 2 not every
// pixel of the screen has a device-independent position of its own: a window
// centred in those units can sit a pixel off the centre of the screen.
#ifndef WIDGETS_QT_SCREEN_PIXELS_H
#define WIDGETS_QT_SCREEN_PIXELS_H

#include "common/geometry.h"

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace widgets::qt {

/// The primary screen, and the bounding rectangle of all screens.
Rect primaryScreenPixels();
Rect desktopPixels();

/// The widths of a window manager's frame on each side.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Frame &) const = default;
};

/// The frame around a top-level widget; none without a window manager.
Frame framePixels(QWidget &window);

/// The size of a widget's client area.
Size clientPixels(const QWidget &window);

/// Moves the outer top left corner of a top-level widget there, keeping the
/// size of its client area.
void placeAtPixels(QWidget &window, Point outerTopLeft);

/// Reports, while it lives, each new frame that the window manager announces
/// for a top-level widget; a window manager may announce the frame after it
/// has put the window on screen, with nothing that Qt would pass on.
class FrameWatch final : public QAbstractNativeEventFilter {
public:
    FrameWatch(QWidget &window, std::function<void()> changed);
    FrameWatch(const FrameWatch &) = delete;
    FrameWatch &operator=(const FrameWatch &) = delete;
    ~FrameWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &window_;
    std::function<void()> changed_;
    std::uint32_t frameAtom_ = 0;
};

} // namespace widgets::qt

#endif

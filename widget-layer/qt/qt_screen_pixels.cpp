#include "qt/qt_screen_pixels.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace widgets::qt {
namespace {

// Qt's xcb connection, or null on another platform (Wayland, offscreen).
xcb_connection_t *x11Connection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply> ReplyPtr<Reply> owned(Reply *reply)
{
    return {reply, &std::free};
}

// Only one screen makes the root window the screen; with several, their
// device-independent geometry scaled back is as near as the core protocol
// lets one get.
bool rootIsTheScreen(xcb_connection_t *connection)
{
    return connection != nullptr && QGuiApplication::screens().size() == 1;
}

Rect rootPixels(xcb_connection_t *connection)
{
    const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return {0, 0, root->width_in_pixels, root->height_in_pixels};
}

Rect scaled(const QRect &rect, qreal ratio)
{
    const auto pixels = [ratio](int units) { return static_cast<int>(std::lround(units * ratio)); };
    return {pixels(rect.x()), pixels(rect.y()), pixels(rect.width()), pixels(rect.height())};
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A property of 32-bit values, or none when the window lacks it.
std::vector<std::uint32_t> cardinals(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type, std::uint32_t count)
{
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The window manager's frame as it announces it; none without a manager.
Frame frameOf(xcb_connection_t *connection, xcb_window_t window)
{
    const std::vector<std::uint32_t> extents =
        cardinals(connection, window, atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (extents.size() != 4) {
        return {};
    }
    const auto at = [&](std::size_t i) { return static_cast<int>(extents[i]); };
    return {at(0), at(1), at(2), at(3)};
}

// The fields of WM_NORMAL_HINTS (ICCCM 4.1.2.3) that placing needs.
constexpr std::size_t hintCount = 18;
constexpr std::size_t hintFlags = 0;
constexpr std::size_t hintGravity = 17;
constexpr std::uint32_t resizeIncrementGiven = 1U << 6;
constexpr std::uint32_t baseSizeGiven = 1U << 8;
constexpr std::uint32_t gravityGiven = 1U << 9;

std::vector<std::uint32_t> normalHints(xcb_connection_t *connection, xcb_window_t window)
{
    std::vector<std::uint32_t> hints =
        cardinals(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, hintCount);
    return hints.size() == hintCount ? hints : std::vector<std::uint32_t>{};
}

// Scaling by 1.5, Qt asks the window manager to size the window in steps of
// two pixels from a base of -2 (a step of one of its units, rounded), which
// takes a pixel off an odd height or width. The window's size is the
// program's; it goes in steps of one pixel.
void sizeInWholePixels(xcb_connection_t *connection, xcb_window_t window, std::vector<std::uint32_t> hints)
{
    if (hints.empty() || (hints[hintFlags] & (resizeIncrementGiven | baseSizeGiven)) == 0) {
        return;
    }
    hints[hintFlags] &= ~(resizeIncrementGiven | baseSizeGiven);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, hintCount, hints.data());
}

// Whether the window's own corner stays put when a frame is added (static
// gravity), so that a move names the corner of the window rather than of
// the frame.
bool keepsItsCorner(const std::vector<std::uint32_t> &hints)
{
    return !hints.empty() && (hints[hintFlags] & gravityGiven) != 0 &&
           hints[hintGravity] == XCB_GRAVITY_STATIC;
}

} // namespace

Rect primaryScreenPixels()
{
    xcb_connection_t *connection = x11Connection();
    if (rootIsTheScreen(connection)) {
        return rootPixels(connection);
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? scaled(screen->geometry(), screen->devicePixelRatio()) : Rect{};
}

Rect desktopPixels()
{
    xcb_connection_t *connection = x11Connection();
    if (rootIsTheScreen(connection)) {
        return rootPixels(connection);
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? scaled(screen->virtualGeometry(), screen->devicePixelRatio()) : Rect{};
}

Size clientPixels(const QWidget &window)
{
    // As Qt made it, before any window manager's rounding.
    const qreal ratio = window.devicePixelRatioF();
    return {static_cast<int>(std::lround(window.width() * ratio)),
            static_cast<int>(std::lround(window.height() * ratio))};
}

Frame framePixels(QWidget &window)
{
    xcb_connection_t *connection = x11Connection();
    if (connection != nullptr) {
        return frameOf(connection, static_cast<xcb_window_t>(window.winId()));
    }
    const qreal ratio = window.devicePixelRatioF();
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const auto pixels = [ratio](int units) { return static_cast<int>(std::lround(units * ratio)); };
    return {pixels(inner.left() - outer.left()), pixels(outer.right() - inner.right()),
            pixels(inner.top() - outer.top()), pixels(outer.bottom() - inner.bottom())};
}

void placeAtPixels(QWidget &window, Point outerTopLeft)
{
    // Qt's own move comes first: it marks the position as the program's
    // choice, which a window manager honours.
    const qreal ratio = window.devicePixelRatioF();
    window.move(static_cast<int>(std::lround(outerTopLeft.x / ratio)),
                static_cast<int>(std::lround(outerTopLeft.y / ratio)));
    xcb_connection_t *connection = x11Connection();
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::vector<std::uint32_t> hints = normalHints(connection, id);
    sizeInWholePixels(connection, id, hints);
    Point at = outerTopLeft;
    if (keepsItsCorner(hints)) {
        const Frame frame = frameOf(connection, id);
        at = {at.x + frame.left, at.y + frame.top};
    }
    const Size client = clientPixels(window);
    // X takes each value as 32 bits, negative positions in two's complement.
    const std::array<std::uint32_t, 4> geometry{
        static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y),
        static_cast<std::uint32_t>(client.width), static_cast<std::uint32_t>(client.height)};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         geometry.data());
    xcb_flush(connection);
}

FrameWatch::FrameWatch(QWidget &window, std::function<void()> changed)
    : window_(window), changed_(std::move(changed))
{
    if (xcb_connection_t *connection = x11Connection()) {
        frameAtom_ = atom(connection, "_NET_FRAME_EXTENTS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

FrameWatch::~FrameWatch()
{
    if (frameAtom_ != XCB_ATOM_NONE) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool FrameWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr * /*result*/)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80U) == XCB_PROPERTY_NOTIFY) {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->atom == frameAtom_ && property->window == window_.internalWinId()) {
            changed_();
        }
    }
    // Qt handles every event as well.
    return false;
}

} // namespace widgets::qt

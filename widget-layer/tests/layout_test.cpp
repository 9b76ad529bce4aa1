// The layout and placement arithmetic, without any toolkit.
#include "common/layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace widgets {

// Stands in namespace widgets, outside the unnamed one, because GoogleTest finds it through the
// namespace of the type it prints; otherwise a failure would show raw bytes.
std::ostream &operator<<(std::ostream &out, const Rect &r)
{
    return out << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}

std::ostream &operator<<(std::ostream &out, const Point &p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// The main window's design: a button at the top left and a text box aligned
// to the bottom with all four anchors, in a client area of 284 x 282.
constexpr Size designedClient{284, 282};
// The two items are laid out together, in this order, and the results are read back by the same
// index.
const LayoutItem button{{6, 4, 75, 25}, alNone, {akLeft, akTop}};
const LayoutItem memo{{0, 31, 284, 251}, alBottom, {akLeft, akTop, akRight, akBottom}};

struct ResizeCase {
    const char *what;
    Size client;
    Rect memo;
};

// The memo takes up the change in height while its top stays: from 282 to 500 the client grows by
// 218, and 251 + 218 = 469. Below a client height of 31 the memo's height stops at 0 and its top
// follows the bottom edge, so a height of 20 gives top 20.
TEST(Layout, BottomAlignedMemoWithAllAnchorsFollowsTheClientArea)
{
    const ResizeCase cases[] = {
        {"as designed", {284, 282}, {0, 31, 284, 251}},
        {"wider", {400, 282}, {0, 31, 400, 251}},
        {"taller", {284, 400}, {0, 31, 284, 369}},
        {"wider and taller", {1000, 700}, {0, 31, 1000, 669}},
        {"dragged to another size", {400, 500}, {0, 31, 400, 469}},
        {"smaller", {200, 100}, {0, 31, 200, 69}},
        {"as high as the memo's top", {200, 31}, {0, 31, 200, 0}},
        {"lower than the memo's top", {100, 20}, {0, 20, 100, 0}},
        {"nothing left", {0, 0}, {0, 0, 0, 0}},
    };
    for (const ResizeCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Rect> placed = layOutControls({button, memo}, designedClient, c.client);
        EXPECT_EQ(placed[1], c.memo);
        // Checked in every case, since the button must not react to the client area or to the memo
        // beside it.
        EXPECT_EQ(placed[0], button.designed) << "the button keeps its designed place";
    }
}

struct AnchorCase {
    const char *what;
    TAnchors anchors;
    Size client;
    Rect expected;
};

// Stretching adds the change of the client area to the designed length: the width becomes 30 + 50
// = 80 and the height 40 - 20 = 20. In the last case 30 - 60 would be -30 and is held at 0. An
// unaligned control keeps its place even when anchored only right and bottom.
TEST(Layout, AnchorsOnBothSidesStretchAnUnalignedControl)
{
    // Designed at 10, 20, 30 x 40 in 100 x 100.
    const AnchorCase cases[] = {
        {"left and top stay", {akLeft, akTop}, {150, 80}, {10, 20, 30, 40}},
        {"one side of each direction stays", {akRight, akBottom}, {150, 80}, {10, 20, 30, 40}},
        {"both sides stretch", {akLeft, akTop, akRight, akBottom}, {150, 80}, {10, 20, 80, 20}},
        {"no anchor stays", {}, {150, 80}, {10, 20, 30, 40}},
        {"a stretched control does not go below zero", {akLeft, akTop, akRight}, {40, 100}, {10, 20, 0, 40}},
    };
    for (const AnchorCase &c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutItem item{{10, 20, 30, 40}, alNone, c.anchors};
        EXPECT_EQ(layOutControls({item}, {100, 100}, c.client)[0], c.expected);
    }
}

struct CentreCase {
    const char *what;
    Rect screen;
    Rect desktop;
    Size outer;
    Point expected;
};

// The position is the screen's origin plus half the free space, then held at the desktop's left
// and top. For the screen at 1920 that is 1920 + (1280 - 300) / 2 = 2410. An outer width of 1101
// on 1024 gives -38.5, cut to -38 and not rounded down to -39; it stays negative because that
// desktop begins at -1280.
TEST(Placement, CentresOnTheScreenButNeverLeftOfOrAboveTheDesktop)
{
    const CentreCase cases[] = {
        {"even differences", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {292, 316}, {366, 226}},
        {"odd differences are truncated", {0, 0, 1025, 769}, {0, 0, 1025, 769}, {292, 316}, {366, 226}},
        {"larger than the screen stays on the desktop's edges",
         {0, 0, 800, 600},
         {0, 0, 800, 600},
         {1000, 700},
         {0, 0}},
        {"truncation is towards zero when the desktop reaches further left",
         {0, 0, 1024, 768},
         {-1280, 0, 2304, 1024},
         {1101, 316},
         {-38, 226}},
        {"a primary screen off the origin",
         {1920, 0, 1280, 1024},
         {0, 0, 3200, 1080},
         {300, 200},
         {2410, 412}},
    };
    for (const CentreCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(centredPosition(c.screen, c.outer, c.desktop), c.expected);
    }
}

} // namespace
} // namespace widgets

// Points, sizes and rectangles in pixels, shared by the layout code and the
// backends.
#ifndef WIDGETS_GEOMETRY_H
#define WIDGETS_GEOMETRY_H

namespace widgets {

/// A position; x grows to the right, y downwards.
struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

/// A width and height.
struct Size {
    int width = 0, height = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

/// A rectangle by its top left corner and its size.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    friend constexpr bool operator==(const Rect &, const Rect &) = default;
};

} // namespace widgets

#endif

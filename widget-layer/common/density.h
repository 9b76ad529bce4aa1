// Designs give positions, sizes and font heights at 96 pixels per inch; a
// window on a denser screen scales them by its density over 96. One rounding
// rule for every backend, so that each places and sizes alike.
#ifndef WIDGETS_DENSITY_H
#define WIDGETS_DENSITY_H

#include "common/geometry.h"

#include <cstdint>

namespace widgets {

/// The density that designs are given at.
inline constexpr int designPixelsPerInch = 96;

/// A design's length at pixelsPerInch: multiplied, then divided by 96, with
/// halves rounded away from zero, so that a length of the design lands on the
/// same whole pixel at every density on every backend. The product is a
/// 32-bit integer, which designs of screen sizes never come near:
/// |value * pixelsPerInch| must stay below 2^31 - 48.
constexpr int scaledToDensity(int value, int pixelsPerInch)
{
    const std::int32_t product = std::int32_t{value} * std::int32_t{pixelsPerInch};
    const std::int32_t half = designPixelsPerInch / 2;
    return product < 0 ? (product - half) / designPixelsPerInch : (product + half) / designPixelsPerInch;
}

constexpr Size scaledToDensity(Size size, int pixelsPerInch)
{
    return {scaledToDensity(size.width, pixelsPerInch), scaledToDensity(size.height, pixelsPerInch)};
}

/// Corner and size scale each on their own, so that a control keeps the
/// scaled size of its design wherever it lies.
constexpr Rect scaledToDensity(const Rect &rect, int pixelsPerInch)
{
    return {scaledToDensity(rect.left, pixelsPerInch), scaledToDensity(rect.top, pixelsPerInch),
            scaledToDensity(rect.width, pixelsPerInch), scaledToDensity(rect.height, pixelsPerInch)};
}

} // namespace widgets

#endif

#include "common/layout.h"

#include <algorithm>
#include <array>

namespace widgets {
namespace {

// Moves or stretches one axis of a rectangle by the growth of the client area
// along it. Unanchored on both sides, the control keeps its distance from the
// centre.
void followAxis(int &position, int &extent, int growth, bool nearAnchored, bool farAnchored)
{
    if (nearAnchored && farAnchored) {
        extent += growth;
    } else if (farAnchored) {
        position += growth;
    } else if (!nearAnchored) {
        position += growth / 2;
    }
    extent = std::max(extent, 0);
}

Rect anchored(const LayoutItem &item, Size designedClient, Size client)
{
    Rect r = item.designed;
    followAxis(r.left, r.width, client.width - designedClient.width, item.anchors.Contains(akLeft),
               item.anchors.Contains(akRight));
    followAxis(r.top, r.height, client.height - designedClient.height, item.anchors.Contains(akTop),
               item.anchors.Contains(akBottom));
    return r;
}

// Gives an aligned control its edge of the free area and takes that much
// space out of it.
Rect takeEdge(TAlign align, Rect &free, const Rect &wanted)
{
    Rect r;
    switch (align) {
    case alTop:
        r = {free.left, free.top, free.width, wanted.height};
        free.top += wanted.height;
        free.height -= wanted.height;
        break;
    case alBottom:
        r = {free.left, free.top + free.height - wanted.height, free.width, wanted.height};
        free.height -= wanted.height;
        break;
    case alLeft:
        r = {free.left, free.top, wanted.width, free.height};
        free.left += wanted.width;
        free.width -= wanted.width;
        break;
    case alRight:
        r = {free.left + free.width - wanted.width, free.top, wanted.width, free.height};
        free.width -= wanted.width;
        break;
    case alClient:
        r = free;
        break;
    case alNone:
        return wanted;
    }
    free.width = std::max(free.width, 0);
    free.height = std::max(free.height, 0);
    return r;
}

} // namespace

std::vector<Rect> layOutControls(const std::vector<LayoutItem> &items, Size designedClient, Size client)
{
    std::vector<Rect> placed;
    placed.reserve(items.size());
    for (const LayoutItem &item : items) {
        placed.push_back(anchored(item, designedClient, client));
    }

    Rect free{0, 0, std::max(client.width, 0), std::max(client.height, 0)};
    for (TAlign align : std::array{alTop, alBottom, alLeft, alRight, alClient}) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].align == align) {
                placed[i] = takeEdge(align, free, placed[i]);
            }
        }
    }
    return placed;
}

Point centredPosition(const Rect &area, Size outer, const Rect &desktop)
{
    return {std::max(area.left + (area.width - outer.width) / 2, desktop.left),
            std::max(area.top + (area.height - outer.height) / 2, desktop.top)};
}

} // namespace widgets

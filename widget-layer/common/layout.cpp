/*
 * Computes places from the design and the current client size alone, treating each item
 * independently of the others.
 */
#include "common/layout.h"

#include <algorithm>

namespace widgets {
namespace {

// Stretches one axis of a rectangle by the growth of the client area along
// it when both its edges are anchored.
void followAxis(int &extent, int growth, bool nearAnchored, bool farAnchored)
{
    // With both edges anchored, a width of 200 designed for a client 400 wide becomes 300 at 500;
    // shrinking stops at 0.
    if (nearAnchored && farAnchored) {
        extent = std::max(extent + growth, 0);
    }
}

Rect anchored(const LayoutItem &item, Size designedClient, Size client)
{
    Rect r = item.designed;
    followAxis(r.width, client.width - designedClient.width, item.anchors.Contains(akLeft),
               item.anchors.Contains(akRight));
    followAxis(r.height, client.height - designedClient.height, item.anchors.Contains(akTop),
               item.anchors.Contains(akBottom));
    return r;
}

} // namespace

std::vector<Rect> layOutControls(const std::vector<LayoutItem> &items, Size designedClient, Size client)
{
    std::vector<Rect> placed;
    placed.reserve(items.size());
    for (const LayoutItem &item : items) {
        Rect r = anchored(item, designedClient, client);
        // Bottom alignment replaces left, top and width but keeps the height: 40 high in a 500 by
        // 300 client gives {0, 260, 500, 40}.
        if (item.align == alBottom) {
            r = {0, std::max(client.height, 0) - r.height, std::max(client.width, 0), r.height};
        }
        placed.push_back(r);
    }
    return placed;
}

Point centredPosition(const Rect &area, Size outer, const Rect &desktop)
{
    // A window 800 wide on an area from 0 to 1920 starts at 560; one 2000 wide would start at -40
    // and is held at the desktop's left edge.
    return {std::max(area.left + (area.width - outer.width) / 2, desktop.left),
            std::max(area.top + (area.height - outer.height) / 2, desktop.top)};
}

} // namespace widgets

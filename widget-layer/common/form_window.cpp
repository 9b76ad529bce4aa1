/*
 * Keeps the list of controls on a form and turns their 96-per-inch designs into native bounds.
 * Adding a control, resizing the client area or a new density each lead to layOut, which
 * recomputes every place from the design. The slots belong to the controls; the window only points
 * to them.
 */
#include "common/form_window.h"

#include <algorithm>
#include <utility>

namespace widgets {

// peer_ is declared last, so the other members are already initialised when createForm receives
// this object as its event sink.
FormWindow::FormWindow(backend::Platform &platform, std::function<void()> closeRequested)
    : closeRequested_(std::move(closeRequested)), peer_(platform.createForm(*this))
{
    pixelsPerInch_ = peer_->pixelsPerInch();
}

// The form deletes its controls, and their windows with them, first.
FormWindow::~FormWindow() = default;

void FormWindow::setDesignedClientSize(Size size)
{
    designedClient_ = size;
    // Stored before the peer is resized, so a clientResized with this same size returns early. At
    // 144 pixels per inch, 400 by 300 becomes 600 by 450.
    client_ = scaledToDensity(size, pixelsPerInch_);
    peer_->setClientSize(client_.width, client_.height);
    layOut();
}

void FormWindow::addControl(ControlSlot &control)
{
    controls_.push_back(&control);
    layOut();
    updateTabOrder();
}

void FormWindow::removeControl(ControlSlot &control)
{
    std::erase(controls_, &control);
    updateTabOrder();
}

void FormWindow::layOut()
{
    std::vector<LayoutItem> items;
    items.reserve(controls_.size());
    for (const ControlSlot *control : controls_) {
        LayoutItem item = control->layout;
        // Scales a copy; the slot keeps the unscaled design, so rounding does not build up over
        // density changes.
        item.designed = scaledToDensity(item.designed, pixelsPerInch_);
        items.push_back(item);
    }
    const std::vector<Rect> placed =
        layOutControls(items, scaledToDensity(designedClient_, pixelsPerInch_), client_);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        controls_[i]->native->setBounds(placed[i]);
    }
}

void FormWindow::updateTabOrder()
{
    std::vector<ControlSlot *> order = controls_;
    // Stable, so controls with equal tabOrder keep the order they were added in.
    std::ranges::stable_sort(order, {}, &ControlSlot::tabOrder);
    std::vector<backend::ControlPeer *> peers;
    peers.reserve(order.size());
    for (const ControlSlot *control : order) {
        peers.push_back(control->native.get());
    }
    peer_->setTabOrder(peers);
}

void FormWindow::clientResized(int width, int height)
{
    if (width == client_.width && height == client_.height) {
        return;
    }
    client_ = {width, height};
    layOut();
}

void FormWindow::closeRequested()
{
    closeRequested_();
}

void FormWindow::densityChanged(int pixelsPerInch)
{
    pixelsPerInch_ = pixelsPerInch;
    layOut();
}

} // namespace widgets

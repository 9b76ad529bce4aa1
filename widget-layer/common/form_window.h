// A form's native window and the controls on it: their layout and their tab
// order.
#ifndef WIDGETS_FORM_WINDOW_H
#define WIDGETS_FORM_WINDOW_H

#include "common/backend.h"
#include "common/geometry.h"
#include "common/layout.h"

#include <functional>
#include <memory>
#include <vector>

namespace widgets {

class FormWindow;

/// What a control is on the form it sits on, and its native window there.
struct ControlSlot {
    /// Where the control was designed to be and how it follows the client area.
    LayoutItem layout;
    /// Its place in the tab order.
    int tabOrder = 0;
    /// Whether the control takes its parent's font (until its own changes).
    bool parentFont = true;
    /// The window it sits on, and its own native window there.
    FormWindow *window = nullptr;
    std::unique_ptr<backend::ControlPeer> native;
};

/// Owns the peer of a form and lays out the controls on it.
class FormWindow final : private backend::FormEvents {
public:
    /// A hidden window; closeRequested is called when the user asks to close it.
    FormWindow(backend::Platform &platform, std::function<void()> closeRequested);
    FormWindow(const FormWindow &) = delete;
    FormWindow &operator=(const FormWindow &) = delete;
    ~FormWindow();

    backend::FormPeer &peer() { return *peer_; }

    /// The client size that controls' designed places are relative to, at 96
    /// pixels per inch; the window takes it, scaled to its density, as its
    /// current size.
    void setDesignedClientSize(Size size);

    void addControl(ControlSlot &control);
    void removeControl(ControlSlot &control);
    /// Places every control for the current client size, the design scaled to
    /// the window's density.
    void layOut();
    /// Hands the peer the controls in the order Tab visits them.
    void updateTabOrder();

private:
    void clientResized(int width, int height) override;
    void closeRequested() override;
    void densityChanged(int pixelsPerInch) override;

    std::function<void()> closeRequested_;
    int pixelsPerInch_ = designPixelsPerInch;
    Size designedClient_;
    Size client_;
    std::vector<ControlSlot *> controls_;
    std::unique_ptr<backend::FormPeer> peer_;
};

// windowOf(TForm &), declared with TForm, is the one way from a form to its
// window.

} // namespace widgets

#endif

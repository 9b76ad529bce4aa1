// A form's native window and the controls on it: their layout, their tab
// order and the font they follow.
#ifndef WIDGETS_FORM_WINDOW_H
#define WIDGETS_FORM_WINDOW_H

#include "common/backend.h"
#include "common/geometry.h"
#include "common/layout.h"

#include <functional>
#include <memory>
#include <vector>

class TForm;

namespace widgets {

/// A control as the window it sits on sees it.
class ControlSite {
public:
    /// Where the control was designed to be and how it follows the client area.
    LayoutItem layout;
    /// Its place in the tab order; the window gives it the next one while it
    /// has none (-1).
    int tabOrder = -1;

    /// The control's native window.
    virtual backend::ControlPeer *peer() const = 0;
    /// Moves the control to where the layout puts it now.
    virtual void placeAt(const Rect &bounds) = 0;
    /// The form's font changed; a control that follows it takes it.
    virtual void parentFontChanged(const TFont &font) = 0;
    /// The window goes before the control, and the control's native window
    /// with it.
    virtual void windowGone() = 0;

protected:
    ~ControlSite() = default;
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
    /// The current size of the client area, in the screen's pixels.
    Size clientSize() const { return client_; }

    void addControl(ControlSite &control);
    void removeControl(ControlSite &control);
    /// Places every control for the current client size, the design scaled to
    /// the window's density.
    void layOut();
    /// Hands the peer the controls in the order Tab visits them.
    void updateTabOrder();
    /// Passes the form's new font to its controls.
    void fontChanged(const TFont &font);

private:
    void clientResized(int width, int height) override;
    void closeRequested() override;
    void densityChanged(int pixelsPerInch) override;

    std::function<void()> closeRequested_;
    int pixelsPerInch_ = designPixelsPerInch;
    Size designedClient_;
    Size client_;
    std::vector<ControlSite *> controls_;
    std::unique_ptr<backend::FormPeer> peer_;
};

// windowOf(TForm &), declared with TForm, is the one way from a form to its
// window.

} // namespace widgets

#endif

// Controls: child windows placed on a form, with alignment and anchors.
#ifndef WIDGETS_CONTROL_H
#define WIDGETS_CONTROL_H

#include "widgets/component.h"
#include "widgets/font.h"
#include "widgets/set.h"

#include <memory>

class TForm;
namespace widgets {
struct ControlSlot;
}
namespace widgets::backend {
class ControlPeer;
class FormPeer;
class Platform;
} // namespace widgets::backend

/// Whether a control is fastened to the bottom edge of its parent's client
/// area, which it then spans, with its designed height. One control of a form
/// at most is aligned.
enum TAlign { alNone, alBottom };

/// An edge of the control that keeps its distance to the same edge of the
/// parent's client area when the parent is resized.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
/// The anchored edges. With both edges of a direction anchored the control
/// stretches along it; otherwise it keeps its designed place.
using TAnchors = TSet<TAnchorKind>;

/// A control that sits directly on a form. Its place is kept as designed
/// (SetBounds, relative to the form's designed client size) and laid out again
/// from Align and Anchors whenever the form's client area changes size. The
/// native window is made when the control gets its parent.
class TControl : public TComponent {
public:
    explicit TControl(TComponent *AOwner);
    ~TControl() override;

    /// Puts the control on AParent, making its native window there.
    void SetParent(TForm *AParent);

    /// Sets the designed place, in pixels relative to the parent's client area.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    void SetAlign(TAlign Value);

    /// Default: left and top.
    void SetAnchors(TAnchors Value);

    /// The control's place when Tab moves through the form's controls;
    /// controls with equal numbers keep the order in which they got a parent.
    void SetTabOrder(int Value);

    /// The control's font. Changing it makes it the control's own font; until
    /// then the control takes its parent's font when it gets its parent.
    TFont *const Font;

protected:
    /// Makes the native window of this kind of control on the parent's window.
    virtual std::unique_ptr<widgets::backend::ControlPeer> CreatePeer(widgets::backend::Platform &platform,
                                                                      widgets::backend::FormPeer &parent) = 0;
    /// The native window, or null while the control has no parent.
    widgets::backend::ControlPeer *Peer() const;

private:
    TFont font_;
    // The control's place on its form and its native window.
    std::unique_ptr<widgets::ControlSlot> slot_;
};

#endif

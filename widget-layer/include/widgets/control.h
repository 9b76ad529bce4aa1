// Controls: child windows placed on a form, with alignment and anchors.
#ifndef WIDGETS_CONTROL_H
#define WIDGETS_CONTROL_H

#include "widgets/component.h"
#include "widgets/font.h"
#include "widgets/set.h"

#include <memory>

class TForm;
namespace widgets {
class ControlSlot;
}
namespace widgets::backend {
class ControlPeer;
class FormPeer;
class Platform;
} // namespace widgets::backend

/// Which edge of the parent's client area a control is fastened to; an
/// aligned control spans that edge and takes its space from what earlier
/// aligned controls left over (top first, then bottom, left, right, client).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// An edge of the control that keeps its distance to the same edge of the
/// parent's client area when the parent is resized.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
/// The anchored edges; with both edges of a direction anchored the control
/// stretches, with neither it keeps its place relative to the centre.
using TAnchors = TSet<TAnchorKind>;

/// A control that sits directly on a form. Its place is kept as designed
/// (SetBounds, relative to the form's designed client size) and laid out again
/// from Align and Anchors whenever the form's client area changes size; Left,
/// Top, Width and Height report the current place. The native window is made
/// when the control gets its parent.
class TControl : public TComponent {
public:
    explicit TControl(TComponent *AOwner);
    ~TControl() override;

    /// Puts the control on AParent (or takes it off with null), making or
    /// destroying its native window.
    void SetParent(TForm *AParent);
    TForm *Parent() const;

    /// Sets the designed place, in pixels relative to the parent's client area.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    void SetAlign(TAlign Value);
    TAlign Align() const;

    /// Default: left and top.
    void SetAnchors(TAnchors Value);
    TAnchors Anchors() const;

    /// The control's place when Tab moves through the form's controls, from 0;
    /// controls with equal numbers keep the order in which they got a parent.
    void SetTabOrder(int Value);
    int TabOrder() const;

    /// The control's font. Changing it makes it the control's own font; until
    /// then the control follows its parent's font.
    TFont *const Font;
    /// Whether the control follows its parent's font (true until Font is changed).
    bool ParentFont() const;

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

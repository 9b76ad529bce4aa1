/*
 * Records a control's layout, tab order and font, whether or not it sits on a form yet. SetParent
 * creates the native peer and enters the slot in the form's window; from then on a new place or
 * tab order makes that window arrange its controls again.
 */
#include "widgets/control.h"

#include "common/backend.h"
#include "common/form_window.h"
#include "common/platform.h"
#include "widgets/form.h"

TControl::TControl(TComponent *AOwner)
    : TComponent(AOwner), Font(&font_), slot_(std::make_unique<widgets::ControlSlot>())
{
    font_.OnChange = [this](TObject *) {
        // From here on SetParent picks this font over the form's.
        slot_->parentFont = false;
        if (slot_->native) {
            slot_->native->setFont(font_);
        }
    };
}

TControl::~TControl()
{
    // The window keeps a bare pointer to the slot, so it must drop it before the slot is freed.
    if (slot_->window != nullptr) {
        slot_->window->removeControl(*slot_);
    }
}

void TControl::SetParent(TForm *AParent)
{
    widgets::FormWindow &window = widgets::windowOf(*AParent);
    slot_->window = &window;
    slot_->native = CreatePeer(widgets::platform(), window.peer());
    slot_->native->setFont(slot_->parentFont ? *AParent->Font : font_);
    // Comes last because layout and tab order dereference the native peer of every listed slot.
    window.addControl(*slot_);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    slot_->layout.designed = {ALeft, ATop, AWidth, AHeight};
    if (slot_->window != nullptr) {
        slot_->window->layOut();
    }
}

void TControl::SetAlign(TAlign Value)
{
    slot_->layout.align = Value;
    if (slot_->window != nullptr) {
        slot_->window->layOut();
    }
}

void TControl::SetAnchors(TAnchors Value)
{
    slot_->layout.anchors = Value;
    if (slot_->window != nullptr) {
        slot_->window->layOut();
    }
}

void TControl::SetTabOrder(int Value)
{
    slot_->tabOrder = Value;
    if (slot_->window != nullptr) {
        slot_->window->updateTabOrder();
    }
}

widgets::backend::ControlPeer *TControl::Peer() const
{
    return slot_->native.get();
}

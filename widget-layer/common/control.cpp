#include "widgets/control.h"

#include "common/backend.h"
#include "common/form_window.h"
#include "common/toolkit.h"
#include "widgets/form.h"

namespace widgets {

/// What a control is on the form it sits on, and its native window there.
class ControlSlot final : public ControlSite {
public:
    explicit ControlSlot(TFont &font) : font_(font) {}

    backend::ControlPeer *peer() const override { return native.get(); }

    void placeAt(const Rect &placed) override
    {
        bounds = placed;
        if (native) {
            native->setBounds(placed);
        }
    }

    void parentFontChanged(const TFont &font) override
    {
        if (!parentFont) {
            return;
        }
        copyingParentFont_ = true;
        font_.Assign(font);
        copyingParentFont_ = false;
    }

    void windowGone() override
    {
        native.reset();
        parent = nullptr;
        window = nullptr;
    }

    /// The control's own font changed, or was given its parent's.
    void fontChanged()
    {
        if (!copyingParentFont_) {
            parentFont = false;
        }
        if (native) {
            native->setFont(font_);
        }
    }

    TForm *parent = nullptr;
    FormWindow *window = nullptr;
    std::unique_ptr<backend::ControlPeer> native;
    /// The current place.
    Rect bounds;
    bool parentFont = true;

private:
    TFont &font_;
    bool copyingParentFont_ = false;
};

} // namespace widgets

TControl::TControl(TComponent *AOwner)
    : TComponent(AOwner), Font(&font_), slot_(std::make_unique<widgets::ControlSlot>(font_))
{
    font_.OnChange = [this](TObject *) { slot_->fontChanged(); };
}

TControl::~TControl()
{
    SetParent(nullptr);
}

void TControl::SetParent(TForm *AParent)
{
    if (AParent == slot_->parent) {
        return;
    }
    if (slot_->window != nullptr) {
        slot_->window->removeControl(*slot_);
        slot_->native.reset();
    }
    slot_->parent = AParent;
    slot_->window = nullptr;
    if (AParent == nullptr) {
        return;
    }
    widgets::FormWindow &window = widgets::windowOf(*AParent);
    slot_->window = &window;
    slot_->native = CreatePeer(widgets::platform(), window.peer());
    if (slot_->parentFont) {
        slot_->parentFontChanged(*AParent->Font);
    } else {
        slot_->native->setFont(font_);
    }
    window.addControl(*slot_);
}

TForm *TControl::Parent() const
{
    return slot_->parent;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    slot_->layout.designed = {ALeft, ATop, AWidth, AHeight};
    if (slot_->window != nullptr) {
        slot_->window->layOut();
    } else {
        slot_->placeAt(slot_->layout.designed);
    }
}

int TControl::Left() const
{
    return slot_->bounds.left;
}

int TControl::Top() const
{
    return slot_->bounds.top;
}

int TControl::Width() const
{
    return slot_->bounds.width;
}

int TControl::Height() const
{
    return slot_->bounds.height;
}

void TControl::SetAlign(TAlign Value)
{
    slot_->layout.align = Value;
    if (slot_->window != nullptr) {
        slot_->window->layOut();
    }
}

TAlign TControl::Align() const
{
    return slot_->layout.align;
}

void TControl::SetAnchors(TAnchors Value)
{
    slot_->layout.anchors = Value;
    if (slot_->window != nullptr) {
        slot_->window->layOut();
    }
}

TAnchors TControl::Anchors() const
{
    return slot_->layout.anchors;
}

void TControl::SetTabOrder(int Value)
{
    slot_->tabOrder = Value;
    if (slot_->window != nullptr) {
        slot_->window->updateTabOrder();
    }
}

int TControl::TabOrder() const
{
    return slot_->tabOrder;
}

bool TControl::ParentFont() const
{
    return slot_->parentFont;
}

widgets::backend::ControlPeer *TControl::Peer() const
{
    return slot_->native.get();
}

#include "widgets/control.h"

#include "common/backend.h"
#include "common/form_window.h"
#include "common/toolkit.h"
#include "widgets/form.h"

TControl::TControl(TComponent *AOwner) : TComponent(AOwner), Font(&font_)
{
    font_.OnChange = [this](TObject *) { fontChanged(); };
}

TControl::~TControl()
{
    SetParent(nullptr);
}

void TControl::SetParent(TForm *AParent)
{
    if (AParent == parent_) {
        return;
    }
    if (parent_ != nullptr) {
        parent_->removeControl(this);
        peer_.reset();
    }
    parent_ = AParent;
    if (parent_ == nullptr) {
        return;
    }
    peer_ = CreatePeer(widgets::platform(), parent_->window_->peer());
    if (parentFont_) {
        parentFontChanged();
    } else {
        peer_->setFont(font_);
    }
    parent_->addControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    designedLeft_ = ALeft;
    designedTop_ = ATop;
    designedWidth_ = AWidth;
    designedHeight_ = AHeight;
    if (parent_ != nullptr) {
        parent_->layOut();
    } else {
        placeAt(ALeft, ATop, AWidth, AHeight);
    }
}

void TControl::SetAlign(TAlign Value)
{
    align_ = Value;
    if (parent_ != nullptr) {
        parent_->layOut();
    }
}

void TControl::SetAnchors(TAnchors Value)
{
    anchors_ = Value;
    if (parent_ != nullptr) {
        parent_->layOut();
    }
}

void TControl::SetTabOrder(int Value)
{
    tabOrder_ = Value;
    if (parent_ != nullptr) {
        parent_->updateTabOrder();
    }
}

void TControl::placeAt(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (peer_) {
        peer_->setBounds({left, top, width, height});
    }
}

void TControl::fontChanged()
{
    if (!copyingParentFont_) {
        parentFont_ = false;
    }
    if (peer_) {
        peer_->setFont(font_);
    }
}

void TControl::parentFontChanged()
{
    if (!parentFont_ || (parent_ == nullptr)) {
        return;
    }
    copyingParentFont_ = true;
    font_.Assign(*parent_->Font);
    copyingParentFont_ = false;
}

#include "widgets/form.h"

#include "common/form_window.h"
#include "common/layout.h"
#include "common/toolkit.h"
#include "widgets/application.h"
#include "widgets/control.h"

#include <algorithm>

namespace widgets {

FormWindow::FormWindow(TForm &form, backend::Platform &platform)
    : form_(form), peer_(platform.createForm(*this))
{
}

void FormWindow::clientResized(int width, int height)
{
    form_.clientResized(width, height);
}

void FormWindow::closeRequested()
{
    form_.closeRequested();
}

} // namespace widgets

TForm::TForm(TComponent *AOwner)
    : TComponent(AOwner), Font(&font_),
      window_(std::make_unique<widgets::FormWindow>(*this, widgets::platform()))
{
    font_.OnChange = [this](TObject *) {
        window_->peer().setFont(font_);
        for (TControl *control : controls_) {
            control->parentFontChanged();
        }
    };
    window_->peer().setColor(color_);
    window_->peer().setFont(font_);
}

TForm::~TForm()
{
    // Child windows must go before the window they sit on.
    DestroyComponents();
    for (TControl *control : controls_) {
        control->parent_ = nullptr;
        control->peer_.reset();
    }
}

void TForm::SetCaption(const std::string &Value)
{
    caption_ = Value;
    window_->peer().setCaption(caption_);
}

void TForm::SetClientSize(int AWidth, int AHeight)
{
    designedClientWidth_ = AWidth;
    designedClientHeight_ = AHeight;
    clientWidth_ = AWidth;
    clientHeight_ = AHeight;
    window_->peer().setClientSize(AWidth, AHeight);
    layOut();
}

void TForm::SetLeft(int Value)
{
    left_ = Value;
    if (!placed_) {
        window_->peer().moveTo({left_, top_});
    }
}

void TForm::SetTop(int Value)
{
    top_ = Value;
    if (!placed_) {
        window_->peer().moveTo({left_, top_});
    }
}

void TForm::SetColor(TColor Value)
{
    color_ = Value;
    window_->peer().setColor(color_);
}

void TForm::Show()
{
    visible_ = true;
    if (placed_) {
        window_->peer().show({});
        return;
    }
    placed_ = true;
    window_->peer().show([this](widgets::Size outer) {
        widgets::Point at = placeFor(outer);
        placedLeft_ = at.x;
        placedTop_ = at.y;
        placedWidth_ = outer.width;
        placedHeight_ = outer.height;
        return at;
    });
}

widgets::Point TForm::placeFor(widgets::Size outer) const
{
    widgets::backend::Platform &platform = widgets::platform();
    const TForm *main = Application->MainForm();
    switch (position_) {
    case poDesigned:
        return {left_, top_};
    case poMainFormCenter:
        if ((main != nullptr) && main != this && main->placed_) {
            return widgets::centredPosition(
                {main->placedLeft_, main->placedTop_, main->placedWidth_, main->placedHeight_}, outer,
                platform.desktop());
        }
        [[fallthrough]];
    case poScreenCenter:
        break;
    }
    return widgets::centredPosition(platform.primaryScreen(), outer, platform.desktop());
}

void TForm::Close()
{
    visible_ = false;
    window_->peer().hide();
    if (Application->MainForm() == this) {
        Application->Terminate();
    }
}

void TForm::closeRequested()
{
    Close();
}

void TForm::clientResized(int width, int height)
{
    if (width == clientWidth_ && height == clientHeight_) {
        return;
    }
    clientWidth_ = width;
    clientHeight_ = height;
    layOut();
}

void TForm::addControl(TControl *control)
{
    if (control->tabOrder_ < 0) {
        control->tabOrder_ = static_cast<int>(controls_.size());
    }
    controls_.push_back(control);
    layOut();
    updateTabOrder();
}

void TForm::removeControl(TControl *control)
{
    std::erase(controls_, control);
    updateTabOrder();
}

void TForm::layOut()
{
    std::vector<widgets::LayoutItem> items;
    items.reserve(controls_.size());
    for (const TControl *c : controls_) {
        items.push_back({{c->designedLeft_, c->designedTop_, c->designedWidth_, c->designedHeight_},
                         c->align_,
                         c->anchors_});
    }
    const std::vector<widgets::Rect> placed = widgets::layOutControls(
        items, {designedClientWidth_, designedClientHeight_}, {clientWidth_, clientHeight_});
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        controls_[i]->placeAt(placed[i].left, placed[i].top, placed[i].width, placed[i].height);
    }
}

void TForm::updateTabOrder()
{
    std::vector<TControl *> order = controls_;
    std::stable_sort(order.begin(), order.end(),
                     [](const TControl *a, const TControl *b) { return a->tabOrder_ < b->tabOrder_; });
    std::vector<widgets::backend::ControlPeer *> peers;
    for (const TControl *control : order) {
        if (control->peer_) {
            peers.push_back(control->peer_.get());
        }
    }
    window_->peer().setTabOrder(peers);
}

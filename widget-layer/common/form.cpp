#include "widgets/form.h"

#include "common/form_window.h"
#include "common/layout.h"
#include "common/toolkit.h"

namespace widgets {

FormWindow &windowOf(TForm &form)
{
    return *form.window_;
}

} // namespace widgets

TForm::TForm(TComponent *AOwner)
    : TComponent(AOwner), Font(&font_),
      window_(std::make_unique<widgets::FormWindow>(widgets::platform(), [this] { Close(); }))
{
    font_.OnChange = [this](TObject *) {
        window_->peer().setFont(font_);
        window_->fontChanged(font_);
    };
    window_->peer().setColor(color_);
    window_->peer().setFont(font_);
}

TForm::~TForm()
{
    // Owned controls go before the window they sit on; the window lets go of
    // the others as it goes.
    DestroyComponents();
}

void TForm::SetCaption(const std::string &Value)
{
    caption_ = Value;
    window_->peer().setCaption(caption_);
}

void TForm::SetClientSize(int AWidth, int AHeight)
{
    window_->setDesignedClientSize({AWidth, AHeight});
}

int TForm::ClientWidth() const
{
    return window_->clientSize().width;
}

int TForm::ClientHeight() const
{
    return window_->clientSize().height;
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
    const TForm *main = widgets::Toolkit::mainForm();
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
    if (widgets::Toolkit::mainForm() == this) {
        widgets::Toolkit::terminate();
    }
}

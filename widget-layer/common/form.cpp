/*
 * Ties a form to its FormWindow: caption, colour and font go straight to the window's peer, while
 * the client size goes through the window so that the controls are laid out again.
 */
#include "widgets/form.h"

#include "common/form_window.h"
#include "common/layout.h"
#include "common/platform.h"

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
    font_.OnChange = [this](TObject *) { window_->peer().setFont(font_); };
    window_->peer().setColor(clBtnFace);
    window_->peer().setFont(font_);
}

// The base class destructor would be too late for this: window_ is gone by then, and a control's
// destructor still calls into it.
TForm::~TForm()
{
    // Owned controls go before the window they sit on.
    DestroyComponents();
}

void TForm::SetCaption(const std::string &Value)
{
    window_->peer().setCaption(Value);
}

void TForm::SetClientSize(int AWidth, int AHeight)
{
    window_->setDesignedClientSize({AWidth, AHeight});
}

void TForm::SetColor(TColor Value)
{
    window_->peer().setColor(Value);
}

void TForm::Show()
{
    // The position depends on the outer size, which the peer passes to the callback.
    window_->peer().show([](widgets::Size outer) {
        widgets::backend::Platform &platform = widgets::platform();
        return widgets::centredPosition(platform.primaryScreen(), outer, platform.desktop());
    });
}

void TForm::Close()
{
    if (widgets::mainForm() == this) {
        widgets::platform().quitEventLoop();
    }
}

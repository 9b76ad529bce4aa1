// Push buttons.
#ifndef WIDGETS_BUTTON_H
#define WIDGETS_BUTTON_H

#include "widgets/control.h"

#include <memory>
#include <string>

namespace widgets {
class ButtonClicks;
}

/// A push button. A press by the user fires OnClick through the
/// application's event dispatch, which shows an exception that escapes the
/// handler in an error box and goes on.
class TButton : public TControl {
public:
    explicit TButton(TComponent *AOwner);
    ~TButton() override;

    /// The text on the button, UTF-8.
    void SetCaption(const std::string &Value);

    /// The handler of a press, called with this button as Sender.
    TNotifyEvent OnClick;

protected:
    std::unique_ptr<widgets::backend::ControlPeer> CreatePeer(widgets::backend::Platform &platform,
                                                              widgets::backend::FormPeer &parent) override;

private:
    friend class widgets::ButtonClicks;

    std::string caption_;
    std::unique_ptr<widgets::ButtonClicks> clicks_;
};

#endif

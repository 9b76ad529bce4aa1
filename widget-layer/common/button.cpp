/*
 * Keeps a button's caption and click handler on the widget side and connects them to a native peer
 * once there is one.
 */
#include "widgets/button.h"

#include "common/backend.h"
#include "common/event_dispatch.h"

namespace widgets {

/// Takes the presses a button's peer reports into the event dispatch.
class ButtonClicks final : public backend::ButtonEvents {
public:
    explicit ButtonClicks(TButton &button) : button_(button) {}

    void clicked() override
    {
        // OnClick is looked up at the moment of the press, so it may be set or replaced after the
        // peer exists.
        dispatchEvent([this] {
            if (button_.OnClick) {
                button_.OnClick(&button_);
            }
        });
    }

private:
    TButton &button_;
};

} // namespace widgets

TButton::TButton(TComponent *AOwner)
    : TControl(AOwner), clicks_(std::make_unique<widgets::ButtonClicks>(*this))
{
}

TButton::~TButton() = default;

void TButton::SetCaption(const std::string &Value)
{
    caption_ = Value;
    // Without a peer the stored caption is enough, since CreatePeer hands it over.
    if (Peer() != nullptr) {
        static_cast<widgets::backend::ButtonPeer *>(Peer())->setCaption(caption_);
    }
}

std::unique_ptr<widgets::backend::ControlPeer> TButton::CreatePeer(widgets::backend::Platform &platform,
                                                                   widgets::backend::FormPeer &parent)
{
    std::unique_ptr<widgets::backend::ButtonPeer> peer = platform.createButton(parent, *clicks_);
    peer->setCaption(caption_);
    return peer;
}

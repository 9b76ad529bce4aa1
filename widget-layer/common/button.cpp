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
        dispatchEvent([this] { button_.Click(); });
    }

private:
    TButton &button_;
};

} // namespace widgets

TButton::TButton(TComponent *AOwner)
    : TControl(AOwner), clicks_(std::make_unique<widgets::ButtonClicks>(*this))
{
    SetBounds(0, 0, 75, 25);
}

TButton::~TButton()
{
    // The peer reports to clicks_, which goes before the base class would
    // destroy the peer.
    SetParent(nullptr);
}

void TButton::SetCaption(const std::string &Value)
{
    caption_ = Value;
    if (Peer() != nullptr) {
        static_cast<widgets::backend::ButtonPeer *>(Peer())->setCaption(caption_);
    }
}

void TButton::Click()
{
    if (OnClick) {
        OnClick(this);
    }
}

std::unique_ptr<widgets::backend::ControlPeer> TButton::CreatePeer(widgets::backend::Platform &platform,
                                                                   widgets::backend::FormPeer &parent)
{
    std::unique_ptr<widgets::backend::ButtonPeer> peer = platform.createButton(parent, *clicks_);
    peer->setCaption(caption_);
    return peer;
}

/*
 * Keeps a memo's settings and text usable before its native box exists. Setters store their value
 * and forward it if there is a peer; CreatePeer replays the stored values into a new one. The text
 * has a single home at a time: text_ before the peer is made, the peer afterwards.
 */
#include "widgets/memo.h"

#include "common/backend.h"
#include "common/memo_lines.h"

namespace widgets {
namespace {

// The memo's own text, kept as its peer would keep it.
void appendLines(std::string &text, const std::string &lines)
{
    // Adds a break only where one is missing: "a" and "a\n" both give "a\nb" when "b" is appended,
    // and an empty text gets no leading blank line.
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    text += lines;
}

} // namespace

backend::MemoPeer *MemoLines::peer() const
{
    // The downcast holds because TMemo::CreatePeer makes nothing but a MemoPeer.
    return static_cast<backend::MemoPeer *>(memo_.Peer());
}

void MemoLines::SetNativeText(const std::string &Text)
{
    if (peer() != nullptr) {
        peer()->setText(Text);
    } else {
        memo_.text_ = Text;
    }
}

void MemoLines::AppendNativeLines(const std::string &Lines)
{
    if (peer() != nullptr) {
        peer()->appendLines(Lines);
    } else {
        appendLines(memo_.text_, Lines);
    }
}

void MemoLines::SetNativeRedraw(bool Redraw)
{
    // Without a peer nothing is drawn, so there is nothing to hold back.
    if (peer() != nullptr) {
        peer()->setRedraw(Redraw);
    }
}

} // namespace widgets

namespace {
widgets::backend::MemoPeer *memoPeer(widgets::backend::ControlPeer *peer)
{
    return static_cast<widgets::backend::MemoPeer *>(peer);
}
} // namespace

TMemo::TMemo(TComponent *AOwner)
    : TControl(AOwner), lines_(std::make_unique<widgets::MemoLines>(*this)), Lines(lines_.get())
{
}

TMemo::~TMemo() = default;

void TMemo::SetScrollBars(TScrollStyle Value)
{
    scrollBars_ = Value;
    // A value set before the peer exists reaches it through CreatePeer.
    if (Peer() != nullptr) {
        memoPeer(Peer())->setScrollBars(Value);
    }
}

void TMemo::SetWordWrap(bool Value)
{
    wordWrap_ = Value;
    if (Peer() != nullptr) {
        memoPeer(Peer())->setWordWrap(Value);
    }
}

void TMemo::SetWantReturns(bool Value)
{
    wantReturns_ = Value;
    if (Peer() != nullptr) {
        memoPeer(Peer())->setWantReturns(Value);
    }
}

void TMemo::SetReadOnly(bool Value)
{
    readOnly_ = Value;
    if (Peer() != nullptr) {
        memoPeer(Peer())->setReadOnly(Value);
    }
}

std::unique_ptr<widgets::backend::ControlPeer> TMemo::CreatePeer(widgets::backend::Platform &platform,
                                                                 widgets::backend::FormPeer &parent)
{
    std::unique_ptr<widgets::backend::MemoPeer> peer = platform.createMemo(parent);
    peer->setScrollBars(scrollBars_);
    peer->setWordWrap(wordWrap_);
    peer->setWantReturns(wantReturns_);
    peer->setReadOnly(readOnly_);
    // From now on the peer holds the text.
    peer->setText(text_);
    // MemoLines uses text_ only while there is no peer, so the copy left here would go stale.
    text_.clear();
    return peer;
}

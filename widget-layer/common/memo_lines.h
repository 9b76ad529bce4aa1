// The lines of a TMemo, kept in its native text box.
#ifndef WIDGETS_MEMO_LINES_H
#define WIDGETS_MEMO_LINES_H

#include "common/backend.h"
#include "widgets/memo.h"
#include "widgets/strings.h"

namespace widgets {

/// A TMemo's Lines: the text lives in the memo's peer, or in the memo itself
/// while it has none.
class MemoLines final : public TStrings {
public:
    explicit MemoLines(TMemo &memo) : memo_(memo) {}

protected:
    void SetNativeText(const std::string &Text) override;
    void AppendNativeLines(const std::string &Lines) override;
    void SetNativeRedraw(bool Redraw) override;

private:
    backend::MemoPeer *peer() const;

    TMemo &memo_;
};

} // namespace widgets

#endif

// Multi-line text boxes.
#ifndef WIDGETS_MEMO_H
#define WIDGETS_MEMO_H

#include "widgets/control.h"
#include "widgets/strings.h"

#include <memory>
#include <string>

namespace widgets {
class MemoLines;
}

/// Which scroll bars a text box has; a bar that is there is always shown.
enum TScrollStyle { ssNone, ssVertical };

/// A multi-line, editable text box with its own list of lines.
class TMemo : public TControl {
    // First, because Lines is initialised from it.
    std::unique_ptr<widgets::MemoLines> lines_;

public:
    explicit TMemo(TComponent *AOwner);
    ~TMemo() override;

    /// The lines of the text box; see TStrings for when they reach the screen.
    TStrings *const Lines;

    /// Default ssNone. Scroll bars and word wrap are set before the form is
    /// first shown, as the program sets them: a backend may take them only
    /// when it makes the native text box.
    void SetScrollBars(TScrollStyle Value);
    /// Whether long lines wrap at the right edge; default true.
    void SetWordWrap(bool Value);
    /// Whether Enter starts a new line; default true.
    void SetWantReturns(bool Value);
    /// Whether the user is kept from editing; default false.
    void SetReadOnly(bool Value);

protected:
    std::unique_ptr<widgets::backend::ControlPeer> CreatePeer(widgets::backend::Platform &platform,
                                                              widgets::backend::FormPeer &parent) override;

private:
    friend class widgets::MemoLines;

    // The text while there is no native control to hold it.
    std::string text_;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool readOnly_ = false;
};

#endif

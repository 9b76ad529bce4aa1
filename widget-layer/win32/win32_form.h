// Forms as top-level windows of the backend's own window class.
#ifndef WIDGETS_WIN32_FORM_H
#define WIDGETS_WIN32_FORM_H

#include "common/backend.h"
#include "win32/win32_api.h"
#include "win32/win32_font.h"
#include "win32/win32_platform.h"

#include <vector>

namespace widgets::win32 {

class Win32Control;

/// A form's window: an overlapped window whose client area is the parent of
/// the controls' windows. Keyboard navigation between the controls is the
/// dialog manager's (the message loop passes messages to IsDialogMessage).
class Win32Form final : public backend::FormPeer {
public:
    Win32Form(Win32Platform &platform, backend::FormEvents &events);
    ~Win32Form() override;

    void setCaption(const std::string &caption) override;
    void setClientSize(int width, int height) override;
    void setColor(TColor color) override;
    void setFont(const TFont &font) override;
    void setTabOrder(const std::vector<backend::ControlPeer *> &controls) override;
    void show(const backend::Placement &place) override;
    int pixelsPerInch() const override { return pixelsPerInch_; }

    HWND handle() const { return window_; }
    Win32Platform &platform() const { return platform_; }
    /// A new identifier for a control's window.
    int nextControlId() { return nextControlId_++; }

    /// The window procedure of the form class.
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void moveTo(Point outerTopLeft);
    void reportClientSize();
    /// Orders the controls' windows as Tab visits them, making those not yet
    /// made.
    void applyTabOrder();
    /// Gives the focus to the control that last had it, or the first in tab
    /// order; false when the form has no control that takes the focus.
    bool focusControl();
    Size outerSize() const;
    /// The window now lies on a screen of this density; suggested is the
    /// outer rectangle that the system proposes for it there.
    void densityChanged(int pixelsPerInch, const RECT &suggested);

    Win32Platform &platform_;
    backend::FormEvents &events_;
    HWND window_ = nullptr;
    bool created_ = false;
    bool shown_ = false;
    Size reportedClientSize_{-1, -1};
    HBRUSH background_;
    int pixelsPerInch_ = designPixelsPerInch;
    /// The font as asked for, at the design's height, once one was asked for;
    /// it is made when someone asks the window for it.
    TFont fontRequest_;
    bool fontRequested_ = false;
    FontHandle font_;
    std::vector<Win32Control *> tabOrder_;
    HWND focused_ = nullptr;
    int nextControlId_ = 100;
};

} // namespace widgets::win32

#endif

// Forms as top-level windows of the backend's own window class.
#ifndef WIDGETS_WIN32_FORM_H
#define WIDGETS_WIN32_FORM_H

#include "common/backend.h"
#include "win32/win32_api.h"
#include "win32/win32_font.h"
#include "win32/win32_platform.h"

#include <string>
#include <vector>

namespace widgets::win32 {

class Win32Control;

/// A form's window: an overlapped window whose client area is the parent of
/// the controls' windows. Keyboard navigation between the controls is the
/// dialog manager's (the message loop passes messages to IsDialogMessage).
/// The window is made when the form is first shown, at its place and with
/// its caption and size, or when someone asks for it earlier; until then the
/// form keeps its settings and takes the system's density.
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

    /// The form's window, made now if it is not yet.
    HWND handle();
    Win32Platform &platform() const { return platform_; }
    /// A new identifier for a control's window.
    int nextControlId() { return nextControlId_++; }

    /// The window procedure of the form class.
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    /// Makes the window with its outer top left corner there.
    void make(Point outerTopLeft);
    void moveTo(Point outerTopLeft);
    void reportClientSize();
    /// Orders the controls' windows as Tab visits them, making those not yet
    /// made.
    void applyTabOrder();
    /// Gives the focus to the control that last had it, or the first in tab
    /// order; false when the form has no control that takes the focus.
    bool focusControl();
    Size clientSize() const;
    Size outerSize() const;
    /// The window now lies on a screen of this density; suggested is the
    /// outer rectangle that the system proposes for it there.
    void densityChanged(int pixelsPerInch, const RECT &suggested);

    Win32Platform &platform_;
    backend::FormEvents &events_;
    HWND window_ = nullptr;
    /// Whether the window is made, and done being made.
    bool created_ = false;
    /// The caption and client size last asked for, which the window is made
    /// with.
    std::wstring caption_;
    Size clientSize_{0, 0};
    bool shown_ = false;
    Size reportedClientSize_{-1, -1};
    HBRUSH background_;
    int pixelsPerInch_;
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

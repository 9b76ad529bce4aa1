#include "win32/win32_control.h"
#include "win32/win32_text.h"

namespace widgets::win32 {
namespace {

/// A push button. While it has the focus it is the default button, so that
/// Enter presses it, as in a dialog box.
class Win32Button final : public backend::ButtonPeer, public Win32Control {
public:
    Win32Button(Win32Form &form, backend::ButtonEvents &events);

    void setBounds(const Rect &bounds) override { place(bounds); }
    void setFont(const TFont &font) override { applyFont(font); }
    void setCaption(const std::string &caption) override;
    void command(WORD code) override;
    bool pressedByEnter() const override { return true; }

protected:
    DWORD style() const override { return WS_TABSTOP | BS_PUSHBUTTON; }
    LRESULT windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    backend::ButtonEvents &events_;
};

} // namespace

Win32Button::Win32Button(Win32Form &form, backend::ButtonEvents &events)
    : Win32Control(form, L"BUTTON", 0), events_(events)
{
}

void Win32Button::setCaption(const std::string &caption)
{
    if (made()) {
        SetWindowTextW(handle(), widen(caption).c_str());
    } else {
        pendingText_ = widen(caption);
    }
}

void Win32Button::command(WORD code)
{
    if (code == BN_CLICKED) {
        events_.clicked();
    }
}

LRESULT Win32Button::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = classProc(window, message, wParam, lParam);
    // The dialog manager presses the focused button on Enter only when it is
    // a default button; outside dialog boxes nobody else marks it so.
    if (message == WM_SETFOCUS) {
        SendMessageW(window, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    } else if (message == WM_KILLFOCUS) {
        SendMessageW(window, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    return result;
}

std::unique_ptr<backend::ButtonPeer> createButtonPeer(Win32Form &form, backend::ButtonEvents &events)
{
    return std::make_unique<Win32Button>(form, events);
}

} // namespace widgets::win32

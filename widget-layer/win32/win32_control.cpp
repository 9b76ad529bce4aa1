#include "win32/win32_control.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace widgets::win32 {

Win32Control::Win32Control(Win32Form &form, const wchar_t *windowClass, DWORD extendedStyle)
    : form_(form), windowClass_(windowClass), extendedStyle_(extendedStyle), id_(form.nextControlId())
{
}

Win32Control::~Win32Control()
{
    destroyWindow();
}

Win32Control *Win32Control::of(HWND window)
{
    // The peer is the window's user data, which Wine reads in the process,
    // where a window property costs a request to the wineserver on every
    // message. The procedure tells the windows that this layer subclassed.
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Win32Control::subclassProc)) {
        return nullptr;
    }
    return fromInteger<Win32Control *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HWND Win32Control::handle()
{
    if (window_ == nullptr) {
        make();
    }
    return window_;
}

void Win32Control::command(WORD /*unused*/) {}

void Win32Control::densityChanged()
{
    if (font_) {
        applyFont(fontRequest_);
    }
}

void Win32Control::make()
{
    HWND window =
        CreateWindowExW(extendedStyle_, windowClass_, std::exchange(pendingText_, {}).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style(), bounds_.left, bounds_.top,
                        std::max(bounds_.width, 0), std::max(bounds_.height, 0), form_.handle(),
                        fromInteger<HMENU>(static_cast<INT_PTR>(id_)), form_.platform().instance(), nullptr);
    if (window == nullptr) {
        throw std::runtime_error("CreateWindowExW failed for a control, error " +
                                 std::to_string(GetLastError()));
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    classProc_ = fromInteger<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Control::subclassProc)));
    if (fontRequested_) {
        font_ = createFont(fontRequest_, form_.pixelsPerInch());
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    window_ = window;
    created();
}

void Win32Control::destroyWindow()
{
    if (window_ == nullptr) {
        return;
    }
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
    DestroyWindow(window_);
    window_ = nullptr;
}

void Win32Control::place(const Rect &bounds)
{
    bounds_ = bounds;
    if (window_ != nullptr) {
        SetWindowPos(window_, nullptr, bounds.left, bounds.top, std::max(bounds.width, 0),
                     std::max(bounds.height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Control::applyFont(const TFont &font)
{
    if (&font != &fontRequest_) {
        fontRequest_.Assign(font);
    }
    fontRequested_ = true;
    // A window not yet made takes the font when it is made.
    if (window_ == nullptr) {
        return;
    }
    FontHandle replacement = createFont(fontRequest_, form_.pixelsPerInch());
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(replacement.get()), TRUE);
    // The window has let go of the old font only now.
    font_ = std::move(replacement);
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT Win32Control::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return classProc(window, message, wParam, lParam);
}

LRESULT Win32Control::classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return CallWindowProcW(classProc_, window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Control::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *control = fromInteger<Win32Control *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        // The form's window went first and took this one with it.
        WNDPROC proc = control->classProc_;
        control->window_ = nullptr;
        return CallWindowProcW(proc, window, message, wParam, lParam);
    }
    try {
        return control->windowMessage(window, message, wParam, lParam);
    } catch (...) {
        control->form_.platform().defer(std::current_exception());
        return 0;
    }
}

} // namespace widgets::win32

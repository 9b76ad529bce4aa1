#include "win32/win32_form.h"

#include "win32/win32_control.h"
#include "win32/win32_text.h"

#include <exception>
#include <string>

namespace widgets::win32 {

namespace {

constexpr DWORD formStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The window, not being owned, stands for the program in the taskbar.
constexpr DWORD formExtendedStyle = WS_EX_APPWINDOW;

// The outer size of a form's window around a client area of this size.
Size framed(Size client, int pixelsPerInch)
{
    RECT frame{0, 0, client.width, client.height};
    adjustForDensity(frame, formStyle, formExtendedStyle, pixelsPerInch);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace

Win32Form::Win32Form(Win32Platform &platform, backend::FormEvents &events)
    : platform_(platform), events_(events), background_(GetSysColorBrush(COLOR_BTNFACE)),
      pixelsPerInch_(densityOf(nullptr))
{
}

Win32Form::~Win32Form()
{
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

HWND Win32Form::handle()
{
    if (window_ == nullptr) {
        make({0, 0});
    }
    return window_;
}

void Win32Form::make(Point outerTopLeft)
{
    const Size outer = outerSize();
    // WM_NCCREATE already ties the window to this object.
    SetLastError(ERROR_SUCCESS);
    if (CreateWindowExW(formExtendedStyle, MAKEINTATOM(platform_.formClass()), caption_.c_str(), formStyle,
                        outerTopLeft.x, outerTopLeft.y, outer.width, outer.height, nullptr, nullptr,
                        platform_.instance(), this) == nullptr) {
        // WM_NCCREATE may have come, for a window that is gone again.
        window_ = nullptr;
        fail("CreateWindowExW for a form");
    }
    created_ = true;
    // The system announces no density for where a window is made, and the
    // screen there may have another than the system's, which the form took.
    if (const int density = densityOf(window_); density != pixelsPerInch_) {
        const Size rescaled = framed({MulDiv(clientSize_.width, density, pixelsPerInch_),
                                      MulDiv(clientSize_.height, density, pixelsPerInch_)},
                                     density);
        densityChanged(density, RECT{outerTopLeft.x, outerTopLeft.y, outerTopLeft.x + rescaled.width,
                                     outerTopLeft.y + rescaled.height});
    }
}

void Win32Form::setCaption(const std::string &caption)
{
    caption_ = widen(caption);
    if (window_ != nullptr) {
        SetWindowTextW(window_, caption_.c_str());
    }
}

void Win32Form::setClientSize(int width, int height)
{
    clientSize_ = {width, height};
    if (window_ != nullptr) {
        const Size outer = framed(clientSize_, pixelsPerInch_);
        SetWindowPos(window_, nullptr, 0, 0, outer.width, outer.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Without a window the size asked for is the client size. With one, sizes
    // from while it was being made went unreported, and a size it already had
    // sends no WM_SIZE.
    reportClientSize();
    platform_.rethrowDeferred();
}

void Win32Form::moveTo(Point outerTopLeft)
{
    SetWindowPos(window_, nullptr, outerTopLeft.x, outerTopLeft.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    platform_.rethrowDeferred();
}

void Win32Form::setColor(TColor color)
{
    background_ = GetSysColorBrush(systemColorIndex(color));
    if (window_ != nullptr) {
        InvalidateRect(window_, nullptr, TRUE);
    }
}

void Win32Form::setFont(const TFont &font)
{
    fontRequest_.Assign(font);
    fontRequested_ = true;
    font_.reset();
}

void Win32Form::densityChanged(int pixelsPerInch, const RECT &suggested)
{
    pixelsPerInch_ = pixelsPerInch;
    font_.reset();
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (Win32Control *control = Win32Control::of(child)) {
            control->densityChanged();
        }
    }
    events_.densityChanged(pixelsPerInch_);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::setTabOrder(const std::vector<backend::ControlPeer *> &controls)
{
    tabOrder_.clear();
    for (backend::ControlPeer *peer : controls) {
        tabOrder_.push_back(&dynamic_cast<Win32Control &>(*peer));
    }
    // Until the form is shown its controls are settled without windows, each
    // of which is then made once with all its settings.
    if (shown_) {
        applyTabOrder();
    }
}

void Win32Form::applyTabOrder()
{
    // A new child window goes below its siblings, so windows that are all
    // made here, one after the other, stand in tab order already.
    const bool madeInOrder = GetWindow(window_, GW_CHILD) == nullptr;
    HWND previous = HWND_TOP;
    for (Win32Control *control : tabOrder_) {
        const HWND window = control->handle();
        if (!madeInOrder) {
            SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        previous = window;
    }
}

Size Win32Form::clientSize() const
{
    if (window_ == nullptr) {
        return clientSize_;
    }
    RECT client;
    GetClientRect(window_, &client);
    return {client.right, client.bottom};
}

Size Win32Form::outerSize() const
{
    if (window_ == nullptr) {
        return framed(clientSize_, pixelsPerInch_);
    }
    RECT frame;
    GetWindowRect(window_, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void Win32Form::show(const backend::Placement &place)
{
    const Size outer = outerSize();
    if (window_ == nullptr) {
        make(place(outer));
    } else {
        moveTo(place(outer));
    }
    // Not before: a form whose window could not be made keeps its controls
    // without windows, and freeing them must not try to make them.
    shown_ = true;
    applyTabOrder();
    // The focused control shows its focus from the start, not only once the
    // keyboard has been used, as the system would have it for a window
    // opened by the mouse.
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    if (outerSize() != outer) {
        moveTo(place(outerSize()));
    }
    platform_.rethrowDeferred();
}

void Win32Form::reportClientSize()
{
    const Size size = clientSize();
    if ((window_ != nullptr && !created_) || size == reportedClientSize_) {
        return;
    }
    reportedClientSize_ = size;
    events_.clientResized(size.width, size.height);
}

bool Win32Form::focusControl()
{
    HWND target = focused_ != nullptr && IsChild(window_, focused_) != 0
                      ? focused_
                      : GetNextDlgTabItem(window_, nullptr, FALSE);
    if (target == nullptr) {
        return false;
    }
    SetFocus(target);
    return true;
}

LRESULT CALLBACK Win32Form::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *form = static_cast<Win32Form *>(fromInteger<CREATESTRUCTW *>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto *form = fromInteger<Win32Form *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return form->onMessage(message, wParam, lParam);
    } catch (...) {
        form->platform_.defer(std::current_exception());
        return 0;
    }
}

LRESULT Win32Form::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // A minimised window has no client area to lay out.
        if (wParam != SIZE_MINIMIZED) {
            reportClientSize();
        }
        return 0;
    case WM_CLOSE:
        events_.closeRequested();
        return 0;
    case WM_COMMAND:
        if (Win32Control *control = lParam != 0 ? Win32Control::of(fromInteger<HWND>(lParam)) : nullptr) {
            control->command(HIWORD(wParam));
        }
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window_, &client);
        FillRect(fromInteger<HDC>(wParam), &client, background_);
        return 1;
    }
    case WM_CTLCOLORBTN:
        // The corners around a push button show the form's background.
        return reinterpret_cast<LRESULT>(background_);
    case WM_ACTIVATE:
        // As in a dialog box, the focus goes back to the control that had it
        // rather than to the form itself.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window_, focus) != 0) {
                focused_ = focus;
            }
        } else if (!HIWORD(wParam) && focusControl()) {
            return 0;
        }
        break;
    case WM_SETFOCUS:
        focusControl();
        return 0;
    case DM_GETDEFID: {
        // The dialog manager asks which button Enter presses, and marks that
        // one as the default whenever the focus moves: the focused button.
        HWND focus = GetFocus();
        const Win32Control *control =
            focus != nullptr && IsChild(window_, focus) != 0 ? Win32Control::of(focus) : nullptr;
        if (control != nullptr && control->pressedByEnter()) {
            return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        }
        return 0;
    }
    case WM_GETFONT:
        if (fontRequested_ && !font_) {
            font_ = createFont(fontRequest_, pixelsPerInch_);
        }
        return reinterpret_cast<LRESULT>(font_.get());
    case WM_DPICHANGED:
        // Both halves carry the same density; the rectangle keeps the window
        // where the user dropped it, at the new size.
        densityChanged(HIWORD(wParam), *fromInteger<const RECT *>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace widgets::win32

#include "win32/native_controls.h"

#include "win32/text.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace widgets::win32 {

namespace {

// The window property that leads from a control's window to its peer.
constexpr const wchar_t *peerProperty = L"widgets.win32.NativeControl";

COLORREF toColorRef(TColor color)
{
    return IsSystemColor(color) ? GetSysColor(static_cast<int>(color & 0xFF)) : color & 0xFFFFFF;
}

} // namespace

NativeControl::NativeControl(NativeForm &form) : form_(form), id_(form.nextControlId()) {}

NativeControl::~NativeControl()
{
    destroyWindow();
}

NativeControl *NativeControl::of(HWND window)
{
    return static_cast<NativeControl *>(GetPropW(window, peerProperty));
}

void NativeControl::command(WORD) {}

void NativeControl::applyTextColor(HDC dc) const
{
    if (textColor_ != clWindowText)
        SetTextColor(dc, toColorRef(textColor_));
}

void NativeControl::create(const wchar_t *windowClass, DWORD style, DWORD extendedStyle)
{
    std::wstring text = window_ ? windowText(window_) : std::wstring();
    HWND window = CreateWindowExW(
        extendedStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
        bounds_.left, bounds_.top, bounds_.width, bounds_.height, form_.handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), form_.platform().instance(), nullptr);
    if (!window)
        throw std::runtime_error("CreateWindowExW failed for a control, error " +
                                 std::to_string(GetLastError()));
    SetPropW(window, peerProperty, this);
    auto proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NativeControl::subclassProc)));
    if (font_)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    if (window_) {
        // Tab visits controls in the order of their windows, so the new one
        // takes the old one's place before the old one goes.
        SetWindowPos(window, window_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (GetFocus() == window_)
            SetFocus(window);
        destroyWindow();
    }
    window_ = window;
    classProc_ = proc;
}

void NativeControl::destroyWindow()
{
    if (!window_)
        return;
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
    RemovePropW(window_, peerProperty);
    DestroyWindow(window_);
    window_ = nullptr;
}

void NativeControl::place(const Rect &bounds)
{
    bounds_ = bounds;
    SetWindowPos(window_, nullptr, bounds.left, bounds.top, std::max(bounds.width, 0),
                 std::max(bounds.height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeControl::applyFont(const TFont &font)
{
    FontHandle replacement = createFont(font);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(replacement.get()), TRUE);
    // The window has let go of the old font only now.
    font_ = std::move(replacement);
    textColor_ = font.Color();
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT NativeControl::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return classProc(window, message, wParam, lParam);
}

LRESULT NativeControl::classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return CallWindowProcW(classProc_, window, message, wParam, lParam);
}

LRESULT CALLBACK NativeControl::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    NativeControl *control = of(window);
    if (message == WM_NCDESTROY) {
        // The form's window went first and took this one with it.
        WNDPROC proc = control->classProc_;
        RemovePropW(window, peerProperty);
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

NativeButton::NativeButton(NativeForm &form, backend::ButtonEvents &events)
    : NativeControl(form), events_(events)
{
    create(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0);
}

void NativeButton::setCaption(const std::string &caption)
{
    SetWindowTextW(handle(), widen(caption).c_str());
}

void NativeButton::command(WORD code)
{
    if (code == BN_CLICKED)
        events_.clicked();
}

LRESULT NativeButton::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = classProc(window, message, wParam, lParam);
    // The dialog manager presses the focused button on Enter only when it is
    // a default button; outside dialog boxes nobody else marks it so.
    if (message == WM_SETFOCUS)
        SendMessageW(window, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    else if (message == WM_KILLFOCUS)
        SendMessageW(window, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    return result;
}

NativeMemo::NativeMemo(NativeForm &form) : NativeControl(form)
{
    recreate();
}

DWORD NativeMemo::style() const
{
    DWORD style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
    // Without automatic horizontal scrolling an edit control wraps its lines.
    if (!wordWrap_)
        style |= ES_AUTOHSCROLL;
    if (wantReturns_)
        style |= ES_WANTRETURN;
    if (readOnly_)
        style |= ES_READONLY;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        style |= WS_HSCROLL;
    return style;
}

void NativeMemo::recreate()
{
    create(L"EDIT", style(), WS_EX_CLIENTEDGE);
    // The default limit, 30000 characters, is less than a long list needs.
    SendMessageW(handle(), EM_SETLIMITTEXT, 0, 0);
    if (!redraw_)
        sendRedraw();
}

void NativeMemo::setText(const std::string &text)
{
    SetWindowTextW(handle(), withCrLf(widen(text)).c_str());
}

std::string NativeMemo::text() const
{
    return narrow(withLf(windowText(handle())));
}

void NativeMemo::setRedraw(bool redraw)
{
    redraw_ = redraw;
    sendRedraw();
    // The scroll bar lies in the frame, which invalidating the client area
    // alone would leave as it was.
    if (redraw)
        RedrawWindow(handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void NativeMemo::sendRedraw() const
{
    HWND window = handle();
    SendMessageW(window, WM_SETREDRAW, redraw_, 0);
    // The default handling marks the window as not to be drawn. An edit
    // control that keeps the message to itself (Wine's does, and paints on)
    // gets that handling besides.
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != (redraw_ ? WS_VISIBLE : 0))
        DefWindowProcW(window, WM_SETREDRAW, redraw_, 0);
}

void NativeMemo::setScrollBars(TScrollStyle scrollBars)
{
    if (scrollBars == scrollBars_)
        return;
    scrollBars_ = scrollBars;
    recreate();
}

void NativeMemo::setWordWrap(bool wordWrap)
{
    if (wordWrap == wordWrap_)
        return;
    wordWrap_ = wordWrap;
    recreate();
}

void NativeMemo::setWantReturns(bool wantReturns)
{
    wantReturns_ = wantReturns;
    LONG_PTR style = GetWindowLongPtrW(handle(), GWL_STYLE);
    SetWindowLongPtrW(handle(), GWL_STYLE,
                      wantReturns ? style | ES_WANTRETURN : style & ~LONG_PTR{ES_WANTRETURN});
}

void NativeMemo::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    SendMessageW(handle(), EM_SETREADONLY, readOnly, 0);
}

LRESULT NativeMemo::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = classProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        // A multi-line edit control asks for every key, Tab included; here
        // Tab moves on to the next control, and Enter stays in the box only
        // while it wants returns.
        result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
        const auto *key = reinterpret_cast<const MSG *>(lParam);
        if (wantReturns_ && key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) &&
            key->wParam == VK_RETURN)
            result |= DLGC_WANTMESSAGE;
    }
    return result;
}

} // namespace widgets::win32

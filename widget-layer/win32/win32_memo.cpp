#include "win32/win32_control.h"
#include "win32/win32_text.h"

#include <algorithm>

namespace widgets::win32 {
namespace {

/// A multi-line text box. Its text reaches the control with "\r\n" line
/// breaks; settings that an edit control reads only at creation (scroll bars,
/// word wrap) make a new window. Tab leaves the box; Enter starts a new line
/// while it wants returns.
class Win32Memo final : public backend::MemoPeer, public Win32Control {
public:
    explicit Win32Memo(Win32Form &form);

    void setBounds(const Rect &bounds) override { place(bounds); }
    void setFont(const TFont &font) override { applyFont(font); }
    void setText(const std::string &text) override;
    void appendLines(const std::string &lines) override;
    std::string text() const override;
    int lineCount() const override;
    void setRedraw(bool redraw) override;
    void setScrollBars(TScrollStyle scrollBars) override;
    void setWordWrap(bool wordWrap) override;
    void setWantReturns(bool wantReturns) override;
    void setReadOnly(bool readOnly) override;

protected:
    LRESULT windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD style() const;
    void recreate();
    /// Tells the window whether to redraw, as redraw_ says.
    void sendRedraw() const;

    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool readOnly_ = false;
    bool redraw_ = true;
};

} // namespace

Win32Memo::Win32Memo(Win32Form &form) : Win32Control(form)
{
    recreate();
}

DWORD Win32Memo::style() const
{
    DWORD style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
    // Without automatic horizontal scrolling an edit control wraps its lines.
    if (!wordWrap_) {
        style |= ES_AUTOHSCROLL;
    }
    if (wantReturns_) {
        style |= ES_WANTRETURN;
    }
    if (readOnly_) {
        style |= ES_READONLY;
    }
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
        style |= WS_VSCROLL;
    }
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
        style |= WS_HSCROLL;
    }
    return style;
}

void Win32Memo::recreate()
{
    create(L"EDIT", style(), WS_EX_CLIENTEDGE);
    // The default limit, 30000 characters, is less than a long list needs.
    SendMessageW(handle(), EM_SETLIMITTEXT, 0, 0);
    if (!redraw_) {
        sendRedraw();
    }
}

void Win32Memo::setText(const std::string &text)
{
    SetWindowTextW(handle(), withCrLf(widen(text)).c_str());
}

void Win32Memo::appendLines(const std::string &lines)
{
    HWND window = handle();
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                 reinterpret_cast<LPARAM>(&selectionEnd));
    const LRESULT firstVisible = SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0);
    const auto length = static_cast<WPARAM>(GetWindowTextLengthW(window));
    const std::wstring current = windowText(window);
    std::wstring added = withCrLf(widen(lines));
    if (!current.empty() && current.back() != L'\n') {
        added.insert(0, L"\r\n");
    }
    SendMessageW(window, EM_SETSEL, length, static_cast<LPARAM>(length));
    SendMessageW(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    SendMessageW(window, EM_SETSEL, selectionStart, static_cast<LPARAM>(selectionEnd));
    SendMessageW(window, EM_LINESCROLL, 0, firstVisible - SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0));
}

std::string Win32Memo::text() const
{
    return narrow(withLf(windowText(handle())));
}

int Win32Memo::lineCount() const
{
    const std::wstring text = windowText(handle());
    const auto breaks = static_cast<int>(std::ranges::count(text, L'\n'));
    return !text.empty() && text.back() != L'\n' ? breaks + 1 : breaks;
}

void Win32Memo::setRedraw(bool redraw)
{
    redraw_ = redraw;
    sendRedraw();
    // The scroll bar lies in the frame, which invalidating the client area
    // alone would leave as it was.
    if (redraw) {
        RedrawWindow(handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void Win32Memo::sendRedraw() const
{
    HWND window = handle();
    SendMessageW(window, WM_SETREDRAW, static_cast<WPARAM>(redraw_), 0);
    // The default handling marks the window as not to be drawn. An edit
    // control that keeps the message to itself (Wine's does, and paints on)
    // gets that handling besides.
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != (redraw_ ? WS_VISIBLE : 0)) {
        DefWindowProcW(window, WM_SETREDRAW, static_cast<WPARAM>(redraw_), 0);
    }
}

void Win32Memo::setScrollBars(TScrollStyle scrollBars)
{
    if (scrollBars == scrollBars_) {
        return;
    }
    scrollBars_ = scrollBars;
    recreate();
}

void Win32Memo::setWordWrap(bool wordWrap)
{
    if (wordWrap == wordWrap_) {
        return;
    }
    wordWrap_ = wordWrap;
    recreate();
}

void Win32Memo::setWantReturns(bool wantReturns)
{
    wantReturns_ = wantReturns;
    LONG_PTR style = GetWindowLongPtrW(handle(), GWL_STYLE);
    SetWindowLongPtrW(handle(), GWL_STYLE,
                      wantReturns ? style | ES_WANTRETURN : style & ~LONG_PTR{ES_WANTRETURN});
}

void Win32Memo::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    SendMessageW(handle(), EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0);
}

LRESULT Win32Memo::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = classProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        // A multi-line edit control asks for every key, Tab included; here
        // Tab moves on to the next control, and Enter stays in the box only
        // while it wants returns.
        result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
        const auto *key = fromInteger<const MSG *>(lParam);
        if (wantReturns_ && key != nullptr && (key->message == WM_KEYDOWN || key->message == WM_CHAR) &&
            key->wParam == VK_RETURN) {
            result |= DLGC_WANTMESSAGE;
        }
    }
    return result;
}

std::unique_ptr<backend::MemoPeer> createMemoPeer(Win32Form &form)
{
    return std::make_unique<Win32Memo>(form);
}

} // namespace widgets::win32

#include "win32/win32_control.h"
#include "win32/win32_text.h"

#include <algorithm>
#include <array>

namespace widgets::win32 {
namespace {

/// What a window's scroll bars show: which of them it has, and the range,
/// page and position of each.
struct ScrollState {
    LONG_PTR bars = 0;
    std::array<int, 8> numbers{};
    friend bool operator==(const ScrollState &, const ScrollState &) = default;
};

ScrollState scrollStateOf(HWND window)
{
    ScrollState state{GetWindowLongPtrW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), {}};
    std::size_t at = 0;
    for (const int bar : {SB_VERT, SB_HORZ}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(window, bar, &info);
        for (const int number : {info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos}) {
            state.numbers.at(at++) = number;
        }
    }
    return state;
}

/// A multi-line text box. Its text reaches the control with "\r\n" line
/// breaks; scroll bars and word wrap, which an edit control reads only when
/// it is made, are kept until then. Tab leaves the box; Enter starts a new
/// line while it wants returns.
class Win32Memo final : public backend::MemoPeer, public Win32Control {
public:
    explicit Win32Memo(Win32Form &form);

    void setBounds(const Rect &bounds) override { place(bounds); }
    void setFont(const TFont &font) override { applyFont(font); }
    void setText(const std::string &text) override;
    void appendLines(const std::string &lines) override;
    void setRedraw(bool redraw) override;
    void setScrollBars(TScrollStyle scrollBars) override { scrollBars_ = scrollBars; }
    void setWordWrap(bool wordWrap) override { wordWrap_ = wordWrap; }
    void setWantReturns(bool wantReturns) override;
    void setReadOnly(bool readOnly) override;

protected:
    DWORD style() const override;
    void created() override;
    LRESULT windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /// Tells the window whether to redraw, as redraw_ says.
    void sendRedraw();
    void stopRedraw();
    /// Draws again what changed meanwhile, at once or from the message loop.
    void resumeRedraw(bool paintNow);
    void paintBuffered(HWND window) const;

    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool readOnly_ = false;
    bool redraw_ = true;
    /// What the scroll bars on the screen show, unless a paint of the frame
    /// is on its way.
    ScrollState shownScroll_;
    bool framePending_ = true;
};

} // namespace

Win32Memo::Win32Memo(Win32Form &form) : Win32Control(form, L"EDIT", WS_EX_CLIENTEDGE) {}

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
    if (scrollBars_ == ssVertical) {
        style |= WS_VSCROLL;
    }
    return style;
}

void Win32Memo::created()
{
    // The default limit, 30000 characters, is less than a long list needs.
    SendMessageW(handle(), EM_SETLIMITTEXT, 0, 0);
    if (!redraw_) {
        sendRedraw();
    }
}

void Win32Memo::setText(const std::string &text)
{
    // Replaced while it is drawn, the box paints itself empty on the way,
    // and its scroll bar as the text is gone: a program that clears it and
    // then fills it in an update of its lines would make it flicker blank.
    // Left to the message loop, the paint comes after such an update.
    if (!made()) {
        pendingText_ = withCrLf(widen(text));
        return;
    }
    const bool drawn = redraw_;
    if (drawn) {
        stopRedraw();
    }
    SetWindowTextW(handle(), withCrLf(widen(text)).c_str());
    if (drawn) {
        resumeRedraw(false);
    }
}

void Win32Memo::appendLines(const std::string &lines)
{
    if (!made()) {
        if (!pendingText_.empty() && pendingText_.back() != L'\n') {
            pendingText_ += L"\r\n";
        }
        pendingText_ += withCrLf(widen(lines));
        return;
    }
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

void Win32Memo::setRedraw(bool redraw)
{
    if (redraw == redraw_) {
        return;
    }
    // A window not yet made is made drawing or not, as redraw_ says.
    if (!made()) {
        redraw_ = redraw;
    } else if (redraw) {
        resumeRedraw(true);
    } else {
        stopRedraw();
    }
}

void Win32Memo::stopRedraw()
{
    // Drawn, the box's scroll bars show what they hold now.
    if (!framePending_) {
        shownScroll_ = scrollStateOf(handle());
    }
    redraw_ = false;
    sendRedraw();
}

void Win32Memo::resumeRedraw(bool paintNow)
{
    HWND window = handle();
    redraw_ = true;
    sendRedraw();
    const ScrollState scroll = scrollStateOf(window);
    const bool scrolled = scroll != shownScroll_;
    // The frame, which holds the scroll bars, paints in steps, the first of
    // which blanks the whole box; it is painted again only when the scroll
    // bars changed, and a repaint asked for earlier is taken back otherwise.
    if (!scrolled) {
        RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
    }
    // Painted before the update ends, the box's text shows at once; left to
    // the message loop, the paint would wait for whatever the program does
    // next.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | (scrolled ? RDW_FRAME : 0U) |
                     (paintNow ? RDW_UPDATENOW : 0U));
    framePending_ = scrolled && !paintNow;
    if (scrolled && paintNow) {
        shownScroll_ = scroll;
    }
}

void Win32Memo::sendRedraw()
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

void Win32Memo::setWantReturns(bool wantReturns)
{
    wantReturns_ = wantReturns;
    if (!made()) {
        return;
    }
    LONG_PTR style = GetWindowLongPtrW(handle(), GWL_STYLE);
    SetWindowLongPtrW(handle(), GWL_STYLE,
                      wantReturns ? style | ES_WANTRETURN : style & ~LONG_PTR{ES_WANTRETURN});
}

void Win32Memo::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (made()) {
        SendMessageW(handle(), EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0);
    }
}

void Win32Memo::paintBuffered(HWND window) const
{
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max(client.right, 1L), std::max(client.bottom, 1L));
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // An edit control paints background and text into the context that
    // WM_PAINT hands it, as the common controls do.
    classProc(window, WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window, &paint);
}

LRESULT Win32Memo::windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The box draws itself off screen and shows the result in one copy, so
    // that the screen never holds it erased but not yet drawn. Its background
    // comes with the rest.
    if (message == WM_PAINT && wParam == 0) {
        paintBuffered(window);
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    LRESULT result = classProc(window, message, wParam, lParam);
    if (message == WM_NCPAINT) {
        framePending_ = false;
    }
    if (message == WM_GETDLGCODE) {
        // A multi-line edit control asks for every key, Tab included; here
        // Tab moves on to the next control, and Enter stays in the box only
        // while it wants returns. Nor does the dialog manager select the
        // whole text when Tab comes into the box: the caret stays where it
        // was, and Enter then starts a line there rather than replace it all.
        result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_HASSETSEL);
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

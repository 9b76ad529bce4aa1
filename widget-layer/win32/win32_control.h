// What the Win32 peers of controls share: a child window of a system class
// (BUTTON, a multi-line EDIT) on a form.
#ifndef WIDGETS_WIN32_CONTROL_H
#define WIDGETS_WIN32_CONTROL_H

#include "common/backend.h"
#include "win32/win32_api.h"
#include "win32/win32_font.h"
#include "win32/win32_form.h"

#include <memory>
#include <string>

namespace widgets::win32 {

/// What the control windows share: a child window of a form, subclassed so
/// that the control can adjust how it meets the dialog manager, and the font
/// the control was given. The window is made when the form is first shown, or
/// when someone asks for it earlier; until then the control keeps its text,
/// place and font, so that the window is made once, with all of them.
class Win32Control {
public:
    Win32Control(const Win32Control &) = delete;
    Win32Control &operator=(const Win32Control &) = delete;

    /// The control behind a window, or null for a window of someone else's.
    static Win32Control *of(HWND window);

    /// The control's window, made now if it is not yet.
    HWND handle();

    /// Whether Enter presses this control while it has the focus.
    virtual bool pressedByEnter() const { return false; }
    /// A notification code the window sent its parent in WM_COMMAND.
    virtual void command(WORD code);
    /// Makes the control's font anew at its form's current density.
    void densityChanged();

protected:
    Win32Control(Win32Form &form, const wchar_t *windowClass, DWORD extendedStyle);
    virtual ~Win32Control();

    /// The window's style as the control's settings make it.
    virtual DWORD style() const = 0;
    /// Sets up the window just made.
    virtual void created() {}
    /// Whether the window has been made.
    bool made() const { return window_ != nullptr; }
    void place(const Rect &bounds);
    void applyFont(const TFont &font);

    /// Every message of the window passes through here; the default hands it
    /// to the window class's own procedure.
    virtual LRESULT windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

    Win32Form &form_;
    /// The text the window is made with, while it is not made.
    std::wstring pendingText_;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Makes the window with the text, place and font kept so far.
    void make();
    void destroyWindow();

    const wchar_t *windowClass_;
    DWORD extendedStyle_;
    HWND window_ = nullptr;
    WNDPROC classProc_ = nullptr;
    int id_;
    Rect bounds_;
    /// The font as asked for, at the design's height, once one was asked for.
    TFont fontRequest_;
    bool fontRequested_ = false;
    FontHandle font_;
};

/// A push button on form, reporting to events.
std::unique_ptr<backend::ButtonPeer> createButtonPeer(Win32Form &form, backend::ButtonEvents &events);
/// A multi-line text box on form.
std::unique_ptr<backend::MemoPeer> createMemoPeer(Win32Form &form);

} // namespace widgets::win32

#endif

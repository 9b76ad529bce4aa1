// What the Win32 peers of controls share: a child window of a system class
// (BUTTON, a multi-line EDIT) on a form.
#ifndef WIDGETS_WIN32_CONTROL_H
#define WIDGETS_WIN32_CONTROL_H

#include "common/backend.h"
#include "win32/win32_api.h"
#include "win32/win32_font.h"
#include "win32/win32_form.h"

#include <memory>

namespace widgets::win32 {

/// What the control windows share: a child window of a form, subclassed so
/// that the control can adjust how it meets the dialog manager, and the font
/// the control was given.
class Win32Control {
public:
    Win32Control(const Win32Control &) = delete;
    Win32Control &operator=(const Win32Control &) = delete;

    /// The control behind a window, or null for a window of someone else's.
    static Win32Control *of(HWND window);

    HWND handle() const { return window_; }

    /// Whether Enter presses this control while it has the focus.
    virtual bool pressedByEnter() const { return false; }
    /// A notification code the window sent its parent in WM_COMMAND.
    virtual void command(WORD code);
    /// Makes the control's font anew at its form's current density.
    void densityChanged();

protected:
    explicit Win32Control(Win32Form &form);
    virtual ~Win32Control();

    /// Makes a window of a system class on the form, in place of the
    /// current one, at the same place in the tab order; the current one's
    /// font, bounds and focus carry over.
    void create(const wchar_t *windowClass, DWORD style, DWORD extendedStyle);
    void place(const Rect &bounds);
    void applyFont(const TFont &font);

    /// Every message of the window passes through here; the default hands it
    /// to the window class's own procedure.
    virtual LRESULT windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

    Win32Form &form_;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void destroyWindow();

    HWND window_ = nullptr;
    WNDPROC classProc_ = nullptr;
    int id_;
    Rect bounds_;
    /// The font as asked for, at the design's height.
    TFont fontRequest_;
    FontHandle font_;
};

/// A push button on form, reporting to events.
std::unique_ptr<backend::ButtonPeer> createButtonPeer(Win32Form &form, backend::ButtonEvents &events);
/// A multi-line text box on form.
std::unique_ptr<backend::MemoPeer> createMemoPeer(Win32Form &form);

} // namespace widgets::win32

#endif

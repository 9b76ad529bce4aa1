// Controls on the system's own window classes: BUTTON and a multi-line EDIT.
#ifndef WIDGETS_WIN32_NATIVE_CONTROLS_H
#define WIDGETS_WIN32_NATIVE_CONTROLS_H

#include "common/backend.h"
#include "win32/fonts.h"
#include "win32/native_form.h"
#include "win32/win32api.h"

namespace widgets::win32 {

/// What the control windows share: a child window of a form, subclassed so
/// that the control can adjust how it meets the dialog manager, and the font
/// the control was given.
class NativeControl {
public:
    NativeControl(const NativeControl &) = delete;
    NativeControl &operator=(const NativeControl &) = delete;

    /// The control behind a window, or null for a window of someone else's.
    static NativeControl *of(HWND window);

    HWND handle() const { return window_; }

    /// A notification code the window sent its parent in WM_COMMAND.
    virtual void command(WORD code);
    /// Sets the text colour of the control's own font on its device context.
    void applyTextColor(HDC dc) const;

protected:
    explicit NativeControl(NativeForm &form);
    virtual ~NativeControl();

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

    NativeForm &form_;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void destroyWindow();

    HWND window_ = nullptr;
    WNDPROC classProc_ = nullptr;
    int id_;
    Rect bounds_;
    FontHandle font_;
    TColor textColor_ = clWindowText;
};

/// A push button. While it has the focus it is the default button, so that
/// Enter presses it, as in a dialog box.
class NativeButton final : public backend::ButtonPeer, public NativeControl {
public:
    NativeButton(NativeForm &form, backend::ButtonEvents &events);

    void setBounds(const Rect &bounds) override { place(bounds); }
    void setFont(const TFont &font) override { applyFont(font); }
    void setCaption(const std::string &caption) override;
    void command(WORD code) override;

protected:
    LRESULT windowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    backend::ButtonEvents &events_;
};

/// A multi-line text box. Its text reaches the control with "\r\n" line
/// breaks; settings that an edit control reads only at creation (scroll bars,
/// word wrap) make a new window. Tab leaves the box; Enter starts a new line
/// while it wants returns.
class NativeMemo final : public backend::MemoPeer, public NativeControl {
public:
    explicit NativeMemo(NativeForm &form);

    void setBounds(const Rect &bounds) override { place(bounds); }
    void setFont(const TFont &font) override { applyFont(font); }
    void setText(const std::string &text) override;
    std::string text() const override;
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

} // namespace widgets::win32

#endif

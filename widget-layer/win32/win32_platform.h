// The Win32 toolkit: window classes, the message loop and what the system
// tells about screens, the program and the locale.
#ifndef WIDGETS_WIN32_PLATFORM_H
#define WIDGETS_WIN32_PLATFORM_H

#include "common/backend.h"
#include "win32/win32_api.h"

#include <exception>
#include <string>

namespace widgets::win32 {

/// Throws the failure of a system call with the error it set. Where a call
/// may fail without setting one (CreateWindowExW, when a window procedure or
/// a hook refuses the window, or Wine has no display driver), the caller
/// clears the last error first, lest an earlier call's error be blamed.
[[noreturn]] void fail(const std::string &call);

/// The density of the screen that window lies on, in pixels per inch: the
/// window's own where the system tells it (Windows 10 1607 on), else, and for
/// no window, the system's.
int densityOf(HWND window);
/// Makes frame, a client rectangle, the outer rectangle of a window of these
/// styles around it, with the frame's metrics at pixelsPerInch where the
/// system has them per density.
void adjustForDensity(RECT &frame, DWORD style, DWORD extendedStyle, int pixelsPerInch);

/// The one Platform of a Win32 program. It registers the form class and,
/// from a moment after the message loop first runs, keeps a hidden window
/// that hears the system's broadcasts.
class Win32Platform final : public backend::Platform {
public:
    explicit Win32Platform(backend::PlatformEvents &events);
    ~Win32Platform() override;

    std::unique_ptr<backend::FormPeer> createForm(backend::FormEvents &events) override;
    std::unique_ptr<backend::ButtonPeer> createButton(backend::FormPeer &parent,
                                                      backend::ButtonEvents &events) override;
    std::unique_ptr<backend::MemoPeer> createMemo(backend::FormPeer &parent) override;

    void runEventLoop() override;
    void quitEventLoop() override;
    void showErrorBox(const std::string &title, const std::string &message) override;

    Rect primaryScreen() const override;
    Rect desktop() const override;
    std::string programPath() const override;
    std::string decimalSeparator() const override;

    HINSTANCE instance() const { return instance_; }
    ATOM formClass() const { return formClass_; }

    /// Keeps an exception thrown inside a window procedure, which must not
    /// unwind through the system's frames that called it; the first one wins.
    void defer(std::exception_ptr error) noexcept;
    /// Throws a kept exception, now that the system's frames are left.
    void rethrowDeferred();

private:
    /// Makes the listener, and has the locale read again.
    void listen();
    /// The procedure of the listener.
    static LRESULT CALLBACK listenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    backend::PlatformEvents &events_;
    HINSTANCE instance_;
    ATOM formClass_ = 0;
    HWND listener_ = nullptr;
    /// The thread timer after which the loop makes the listener, while it runs.
    UINT_PTR listenTimer_ = 0;
    std::exception_ptr deferred_;
};

} // namespace widgets::win32

#endif

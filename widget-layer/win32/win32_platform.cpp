// The Win32 backend, on the UTF-16 Windows API. This file: its Platform, the
// window classes, the message loop and what the system tells about screens,
// the program and the locale.
//
// Implements: forms as windows of the backend's own class, with Tab, Enter
// and the arrow keys handled by the dialog manager, whose windows and their
// controls' windows are made once, with all their settings, when the form is
// first shown (or when asked for earlier); push buttons (BUTTON), the focused
// one pressed by Enter and Space and showing its focus from the start, to
// screen readers (oleacc) a push button whose default action presses it;
// multi-line text boxes (EDIT) with "\r\n" line breaks and no length limit,
// that keep their caret when Tab comes in, paint off screen and show the
// result in one copy, and never show their text half replaced; GDI fonts with
// an installed face of the same pitch when the family is missing; system
// colours; exceptions from window procedures carried out to the message loop;
// modal error boxes; screens; the program's path; the user's decimal
// separator and its changes, heard from a moment after the message loop first
// runs; forms that carry their own taskbar button; per-monitor density: forms
// take the system's density until their window is made, then their screen's,
// and scale again when they move to a screen of another (WM_DPICHANGED).
//
// Known limits:
// - Scroll bars and word wrap are read by an edit control only when it is
//   made, at the form's first show; changed later, they stay as they were.
// - A form is shown once; it is destroyed, not hidden, when the program ends.
// - Before Windows 10 1607 (and where Wine lacks the calls) a form takes the
//   system's density, the same on every screen.
#include "win32/win32_platform.h"

#include "common/program_title.h"
#include "win32/win32_control.h"
#include "win32/win32_form.h"
#include "win32/win32_text.h"

#include <commctrl.h>

#include <cwchar>
#include <stdexcept>
#include <string>
#include <utility>

namespace widgets::win32 {

namespace {

constexpr const wchar_t *formClassName = L"widgets.win32.Form";
constexpr const wchar_t *listenerClassName = L"widgets.win32.Listener";
// The icon group that a program's resources name as its main icon.
constexpr const wchar_t *mainIcon = L"MAINICON";
// How long the message loop runs before the listener is made: past the
// program's first messages, such as the first answers of its windows.
constexpr UINT listenDelayMilliseconds = 100;

ATOM registerClass(HINSTANCE instance, const wchar_t *name, WNDPROC proc, HICON icon, HICON smallIcon)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = fromInteger<HBRUSH>(INT_PTR{COLOR_BTNFACE + 1});
    windowClass.lpszClassName = name;
    ATOM atom = RegisterClassExW(&windowClass);
    if (atom == 0u) {
        fail("RegisterClassExW");
    }
    return atom;
}

} // namespace

void fail(const std::string &call)
{
    const DWORD error = GetLastError();
    throw std::runtime_error(call + (error != ERROR_SUCCESS ? " failed, error " + std::to_string(error)
                                                            : " failed and gave no reason"));
}

int densityOf(HWND window)
{
    static auto *const getDpiForWindow = systemFunction<UINT WINAPI(HWND)>(L"user32.dll", "GetDpiForWindow");
    static auto *const getDpiForSystem = systemFunction<UINT WINAPI()>(L"user32.dll", "GetDpiForSystem");
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    // The system's, without the screen's device context, the first of which
    // costs Wine half a millisecond at start.
    if (getDpiForSystem != nullptr) {
        return static_cast<int>(getDpiForSystem());
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void adjustForDensity(RECT &frame, DWORD style, DWORD extendedStyle, int pixelsPerInch)
{
    static auto *const adjustWindowRectExForDpi =
        systemFunction<BOOL WINAPI(RECT *, DWORD, BOOL, DWORD, UINT)>(L"user32.dll",
                                                                      "AdjustWindowRectExForDpi");
    if (adjustWindowRectExForDpi != nullptr) {
        adjustWindowRectExForDpi(&frame, style, FALSE, extendedStyle, static_cast<UINT>(pixelsPerInch));
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    }
}

Win32Platform::Win32Platform(backend::PlatformEvents &events)
    : events_(events), instance_(GetModuleHandleW(nullptr))
{
    // Loads the common controls that the program's manifest asks for, so
    // that BUTTON and EDIT windows come in the system's visual style.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // Shared icons belong to the system, which frees them with the module.
    auto *icon =
        static_cast<HICON>(LoadImageW(instance_, mainIcon, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    auto *smallIcon =
        static_cast<HICON>(LoadImageW(instance_, mainIcon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (icon == nullptr) {
        icon = LoadIconW(nullptr, IDI_APPLICATION);
    }
    formClass_ = registerClass(instance_, formClassName, &Win32Form::windowProc, icon, smallIcon);
}

Win32Platform::~Win32Platform()
{
    if (listenTimer_ != 0) {
        KillTimer(nullptr, listenTimer_);
    }
    if (listener_ != nullptr) {
        DestroyWindow(listener_);
        UnregisterClassW(listenerClassName, instance_);
    }
    UnregisterClassW(formClassName, instance_);
}

void Win32Platform::listen()
{
    registerClass(instance_, listenerClassName, &Win32Platform::listenerProc, nullptr, nullptr);
    // Broadcasts such as WM_SETTINGCHANGE reach every top-level window, hidden
    // and unowned ones included, but no message-only window.
    SetLastError(ERROR_SUCCESS);
    listener_ = CreateWindowExW(WS_EX_TOOLWINDOW, listenerClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, instance_, nullptr);
    if (listener_ == nullptr) {
        fail("CreateWindowExW");
    }
    SetWindowLongPtrW(listener_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The settings may have changed since they were read, unheard.
    events_.localeChanged();
}

std::unique_ptr<backend::FormPeer> Win32Platform::createForm(backend::FormEvents &events)
{
    return std::make_unique<Win32Form>(*this, events);
}

std::unique_ptr<backend::ButtonPeer> Win32Platform::createButton(backend::FormPeer &parent,
                                                                 backend::ButtonEvents &events)
{
    return createButtonPeer(static_cast<Win32Form &>(parent), events);
}

std::unique_ptr<backend::MemoPeer> Win32Platform::createMemo(backend::FormPeer &parent)
{
    return createMemoPeer(static_cast<Win32Form &>(parent));
}

void Win32Platform::runEventLoop()
{
    rethrowDeferred();
    // The listener is made once the loop has run a moment, not before the
    // program's windows first answer: a top-level window costs Wine an X
    // window of its own, several milliseconds. A timer's message comes only
    // when no other is waiting. Without a timer it is made at once.
    if (listener_ == nullptr && listenTimer_ == 0) {
        listenTimer_ = SetTimer(nullptr, 0, listenDelayMilliseconds, nullptr);
        if (listenTimer_ == 0) {
            listen();
        }
    }
    MSG message;
    for (;;) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            break;
        }
        if (got == -1) {
            fail("GetMessageW");
        }
        // Tab, Enter and the arrow keys move between a form's controls as in
        // a dialog box; the dialog manager dispatches what it takes itself.
        HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        bool taken = root != nullptr && GetClassLongPtrW(root, GCW_ATOM) == formClass_ &&
                     (IsDialogMessageW(root, &message) != 0);
        if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == listenTimer_) {
            KillTimer(nullptr, std::exchange(listenTimer_, 0));
            listen();
        } else if (!taken) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        rethrowDeferred();
    }
}

void Win32Platform::quitEventLoop()
{
    PostQuitMessage(0);
}

void Win32Platform::showErrorBox(const std::string &title, const std::string &message)
{
    MessageBoxW(GetActiveWindow(), widen(message).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR);
    rethrowDeferred();
}

Rect Win32Platform::primaryScreen() const
{
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

Rect Win32Platform::desktop() const
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::string Win32Platform::programPath() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            fail("GetModuleFileNameW");
        }
        // A path that fills the buffer may have been cut short.
        if (length < path.size()) {
            path.resize(length);
            return narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string Win32Platform::decimalSeparator() const
{
    wchar_t separator[LOCALE_NAME_MAX_LENGTH];
    int length =
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, LOCALE_NAME_MAX_LENGTH);
    if (length <= 1) {
        fail("GetLocaleInfoEx");
    }
    return narrow({separator, static_cast<std::size_t>(length - 1)});
}

void Win32Platform::defer(std::exception_ptr error) noexcept
{
    if (!deferred_) {
        deferred_ = std::move(error);
    }
}

void Win32Platform::rethrowDeferred()
{
    if (std::exception_ptr error = std::exchange(deferred_, nullptr)) {
        std::rethrow_exception(error);
    }
}

LRESULT CALLBACK Win32Platform::listenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *platform = fromInteger<Win32Platform *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (platform == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        if (message == WM_SETTINGCHANGE && lParam != 0 &&
            std::wcscmp(fromInteger<const wchar_t *>(lParam), L"intl") == 0) {
            platform->events_.localeChanged();
            return 0;
        }
    } catch (...) {
        platform->defer(std::current_exception());
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace widgets::win32

namespace widgets::backend {

std::unique_ptr<Platform> createPlatform(PlatformEvents &events)
{
    return std::make_unique<win32::Win32Platform>(events);
}

} // namespace widgets::backend

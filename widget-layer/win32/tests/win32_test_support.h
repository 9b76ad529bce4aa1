// What the Win32 backend's in-process tests share: the recorded events, the
// native handles behind peers, a few window queries and a fixture with the
// real platform.
#ifndef WIDGETS_WIN32_TEST_SUPPORT_H
#define WIDGETS_WIN32_TEST_SUPPORT_H

#include "common/backend.h"
#include "win32/win32_api.h"
#include "win32/win32_control.h"
#include "win32/win32_form.h"
#include "win32/win32_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win32test {

using namespace widgets;
using namespace widgets::win32;

/// Records what the peers report, as the common code would hear it.
struct Recorder final : backend::PlatformEvents, backend::FormEvents, backend::ButtonEvents {
    void localeChanged() override { ++localeChanges; }
    void clientResized(int width, int height) override { resizes.push_back({width, height}); }
    void closeRequested() override { ++closeRequests; }
    void densityChanged(int pixelsPerInch) override { densities.push_back(pixelsPerInch); }
    void clicked() override
    {
        ++clicks;
        if (onClick) {
            onClick();
        }
    }

    int localeChanges = 0;
    std::vector<Size> resizes;
    int closeRequests = 0;
    std::vector<int> densities;
    int clicks = 0;
    std::function<void()> onClick;
};

inline HWND handleOf(backend::FormPeer &form)
{
    return static_cast<Win32Form &>(form).handle();
}

inline HWND handleOf(backend::ControlPeer &control)
{
    return dynamic_cast<Win32Control &>(control).handle();
}

/// A memo's text as its edit control holds it, with the "\r\n" line breaks
/// read back as the "\n" that the layer writes.
inline std::string memoText(backend::ControlPeer &memo)
{
    const std::wstring text = windowText(handleOf(memo));
    std::wstring lf;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' || i + 1 == text.size() || text[i + 1] != L'\n') {
            lf += text[i];
        }
    }
    return narrow(lf);
}

/// The number of lines in a memo's text; a final line break ends a line.
inline int memoLineCount(backend::ControlPeer &memo)
{
    const std::string text = memoText(memo);
    const auto breaks = static_cast<int>(std::ranges::count(text, '\n'));
    return !text.empty() && text.back() != '\n' ? breaks + 1 : breaks;
}

inline Rect clientRect(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return {0, 0, client.right, client.bottom};
}

inline Rect boundsInParent(HWND child)
{
    RECT frame;
    GetWindowRect(child, &frame);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&frame), 2);
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

inline LONG_PTR styleOf(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

// A key press as the keyboard makes it, queued for the message loop.
inline void postKey(HWND target, UINT key)
{
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, key, 1 | scan);
    PostMessageW(target, WM_KEYUP, key, 1 | scan | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

/// A test on the Win32 platform, with the common code's side of the peer
/// interface played by a Recorder.
class Win32Backend : public ::testing::Test {
protected:
    // Handles everything queued so far, paints included, which the message
    // loop would leave behind: they come after WM_QUIT.
    static void paintQueued()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Handles everything queued so far, then returns: WM_QUIT comes only
    // once the queue holds nothing else.
    void runQueued()
    {
        platform->quitEventLoop();
        platform->runEventLoop();
    }

    // A form at the program's size; hidden, since hiding or destroying a
    // shown window costs Wine seconds without a window manager.
    std::unique_ptr<backend::FormPeer> hiddenForm()
    {
        std::unique_ptr<backend::FormPeer> form = platform->createForm(events);
        form->setCaption("Backend test");
        form->setClientSize(284, 282);
        return form;
    }

    // The same on screen, for what needs the focus or painting.
    std::unique_ptr<backend::FormPeer> shownForm()
    {
        std::unique_ptr<backend::FormPeer> form = hiddenForm();
        form->show([](Size) { return Point{100, 100}; });
        return form;
    }

    Recorder events;
    std::unique_ptr<backend::Platform> platform = backend::createPlatform(events);
};

} // namespace win32test

#endif

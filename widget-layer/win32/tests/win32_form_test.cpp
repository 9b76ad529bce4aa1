// Forms: size, placement, when the window is made, the taskbar button,
// closing, background.
#include "win32/win32_text.h"
#include "win32_test_support.h"

namespace {

using namespace win32test;

TEST_F(Win32Backend, ClientSizeAndResizesAreReported)
{
    std::unique_ptr<backend::FormPeer> form = platform->createForm(events);
    // The window has to exist for its handle to be returned, so from here on the size calls act on
    // a real window and not on a remembered size.
    HWND window = handleOf(*form);
    EXPECT_TRUE(events.resizes.empty()) << "nothing is reported while the window is being made";

    form->setClientSize(284, 282);
    EXPECT_EQ(clientRect(window), (Rect{0, 0, 284, 282}));
    ASSERT_EQ(events.resizes, std::vector<Size>{(Size{284, 282})});

    form->setClientSize(284, 282);
    EXPECT_EQ(events.resizes.size(), 1u) << "an unchanged size is not reported again";

    // The wanted client area is 400 by 300. AdjustWindowRectEx grows it by the frame, moving left
    // and top below zero, so the outer size is right - left by bottom - top. FALSE means there is
    // no menu bar to allow for.
    RECT frame{0, 0, 400, 300};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(styleOf(window)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    // Resizing behind the peer's back shows that reports come from the window itself and not just
    // from setClientSize.
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(events.resizes.back(), (Size{400, 300}));

    form->show([](Size) { return Point{50, 60}; });
    std::size_t before = events.resizes.size();
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(window, SW_RESTORE);
    // Reports during minimising and restoring are optional, but one that comes must carry the
    // restored size and not the 0 by 0 of a minimised window.
    for (std::size_t i = before; i < events.resizes.size(); ++i) {
        EXPECT_EQ(events.resizes[i], (Size{400, 300})) << "a minimised window has no client area to lay out";
    }
}

// A window as it was asked for when it was made.
struct MadeWindow {
    HWND window;
    Rect bounds;
    std::wstring caption;
};

// A hook procedure gets no argument of its own, so it finds its list here. It does not test for
// null: the pointer must be set before the hook goes in and cleared only after the hook is out.
std::vector<MadeWindow> *madeWindows = nullptr;

LRESULT CALLBACK recordMadeWindow(int code, WPARAM wParam, LPARAM lParam)
{
    // This notice comes before the window receives its first messages, so it shows the values
    // passed to the creating call, before any later move or caption change.
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW &made = *fromInteger<CBT_CREATEWNDW *>(lParam)->lpcs;
        // The creation data lasts only for this call, so it is copied. A window made without a
        // name is recorded with an empty caption.
        madeWindows->push_back({fromInteger<HWND>(wParam),
                                {made.x, made.y, made.cx, made.cy},
                                made.lpszName != nullptr ? made.lpszName : L""});
    }
    // The result must be passed on: a nonzero value for HCBT_CREATEWND would stop the window from
    // being made.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The windows that this thread makes while action runs.
std::vector<MadeWindow> windowsMadeDuring(const std::function<void()> &action)
{
    std::vector<MadeWindow> made;
    madeWindows = &made;
    // The hook is limited to this thread, so windows of other threads stay out of the list and the
    // list needs no lock.
    HHOOK hook = SetWindowsHookExW(WH_CBT, &recordMadeWindow, nullptr, GetCurrentThreadId());
    action();
    UnhookWindowsHookEx(hook);
    madeWindows = nullptr;
    return made;
}

TEST_F(Win32Backend, AFormsWindowIsMadeWhenFirstShownWhereItGoesAsLargeAsItIsAndWithItsCaption)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    // No handle has been asked for yet. Calling handleOf before show would make the window too
    // early and defeat the test.
    EXPECT_EQ(events.resizes, std::vector<Size>{(Size{284, 282})})
        << "until there is a window, the size asked for is the client size";

    std::vector<Size> asked;
    const std::vector<MadeWindow> made = windowsMadeDuring([&] {
        form->show([&](Size size) {
            asked.push_back(size);
            return Point{123, 77};
        });
    });
    HWND window = handleOf(*form);
    RECT frame;
    GetWindowRect(window, &frame);
    const Rect bounds{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
    EXPECT_EQ(bounds.left, 123);
    EXPECT_EQ(bounds.top, 77);
    // The comparison with a one-element list also checks that the placing function is asked
    // exactly once, and with the frame included.
    ASSERT_EQ(asked, std::vector<Size>{(Size{bounds.width, bounds.height})}) << "placed by its outer size";
    EXPECT_EQ(clientRect(window), (Rect{0, 0, 284, 282}));
    EXPECT_EQ(events.resizes.size(), 1u) << "made at the size already reported";
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(windowText(window), L"Backend test");

    // Other windows may be made during show, so the form's own is looked up by its handle.
    const auto making = std::ranges::find(made, window, &MadeWindow::window);
    ASSERT_NE(making, made.end()) << "made as it was shown";
    EXPECT_EQ(making->bounds, bounds) << "made in place, not moved or sized after";
    EXPECT_EQ(making->caption, L"Backend test");
}

// Windows made before the form is shown, in another order than Tab's, are
// put in tab order then; those made as it is shown are made in that order.
TEST_F(Win32Backend, ControlWindowsMadeBeforeTheFormIsShownStandInTabOrderOnceItIs)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::ButtonPeer> button = platform->createButton(*form, events);
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    HWND buttonWindow = handleOf(*button);
    HWND memoWindow = handleOf(*memo);
    form->setTabOrder({memo.get(), button.get()});
    ASSERT_EQ(GetWindow(handleOf(*form), GW_CHILD), buttonWindow) << "in the order they were made";

    form->show([](Size) { return Point{100, 100}; });
    EXPECT_EQ(GetWindow(handleOf(*form), GW_CHILD), memoWindow);
    EXPECT_EQ(GetWindow(memoWindow, GW_HWNDNEXT), buttonWindow);
}

TEST_F(Win32Backend, AFormOwnsItsTaskbarButton)
{
    std::unique_ptr<backend::FormPeer> own = hiddenForm();
    own->show([](Size) { return Point{0, 0}; });
    HWND window = handleOf(*own);
    // An unowned window with WS_EX_APPWINDOW gets a taskbar button of its own; an owned one
    // normally has none.
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

// Reads the height from the font the window reports. With no font set, GetObjectW fails and the
// zeroed structure gives 0.
LONG fontHeightOf(HWND window)
{
    LOGFONTW font{};
    GetObjectW(fromInteger<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

TEST_F(Win32Backend, OnAScreenOfAnotherDensityFontsAreMadeAnewAndTheSuggestedRectangleTaken)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    HWND window = handleOf(*form);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(form->pixelsPerInch(), GetDeviceCaps(screen, LOGPIXELSY)) << "the screen's density at creation";
    ReleaseDC(nullptr, screen);
    // The heights expected below are worked out from 96 dpi, so at another density they would mean
    // nothing.
    ASSERT_EQ(form->pixelsPerInch(), designPixelsPerInch) << "the tests' prefix is at 96 dpi";

    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    TFont memoFont;
    memoFont.SetHeight(-15);
    memo->setFont(memoFont);
    form->setFont(TFont{});
    std::unique_ptr<backend::ButtonPeer> button = platform->createButton(*form, events);

    // The rectangle runs from (40, 30) to (640, 650), unlike the form's present bounds, so a match
    // shows that it was really applied.
    RECT suggested{40, 30, 40 + 600, 30 + 620};
    // Both halves of wParam carry the new density, one for each axis. The message is sent, not
    // posted, so its handling is finished when the checks start.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->pixelsPerInch(), 144);
    EXPECT_EQ(events.densities, std::vector<int>{144});
    // -15 * 144 / 96 is -22.5, which becomes -23.
    EXPECT_EQ(fontHeightOf(handleOf(*memo)), -23) << "-15 at 144 dpi, half a pixel away from zero";
    // -11 * 144 / 96 is -16.5, which becomes -17.
    EXPECT_EQ(fontHeightOf(window), -17) << "the form's -11 at 144 dpi";
    // The button was never given a font, so the change of density must not make one for it.
    EXPECT_EQ(SendMessageW(handleOf(*button), WM_GETFONT, 0, 0), 0) << "a control without a font stays so";
    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    EXPECT_EQ(frame.right, suggested.right);
    EXPECT_EQ(frame.bottom, suggested.bottom);

    memo->setFont(memoFont);
    EXPECT_EQ(fontHeightOf(handleOf(*memo)), -23) << "fonts given later are made at the new density";
}

// Takes the size from the icon's bitmaps, and returns a default Size for a null icon or when the
// query fails.
Size iconSize(HICON icon)
{
    ICONINFO info{};
    if (icon == nullptr || GetIconInfo(icon, &info) == FALSE) {
        return {};
    }
    BITMAP bitmap{};
    // A monochrome icon has no colour bitmap, so its mask is measured instead.
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    // GetIconInfo makes new bitmaps for the caller, who has to delete them; the icon itself is
    // untouched.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

TEST_F(Win32Backend, TheFormClassHasTheProgramsLargeAndSmallIcon)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    HWND window = handleOf(*form);
    auto *large = fromInteger<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    auto *small = fromInteger<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    // Shared icons of one resource at one size are one handle.
    HINSTANCE program = GetModuleHandleW(nullptr);
    // Zero sizes with LR_DEFAULTSIZE mean the system's large icon size. Shared icons belong to the
    // system, so the test does not destroy them.
    EXPECT_EQ(large, LoadImageW(program, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED))
        << "the large icon is the program's main icon";
    EXPECT_EQ(small, LoadImageW(program, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                GetSystemMetrics(SM_CYSMICON), LR_SHARED))
        << "the small icon is the program's main icon at the small size";
    EXPECT_EQ(iconSize(large), (Size{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}));
    EXPECT_EQ(iconSize(small), (Size{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}));
}

// By default WM_CLOSE destroys the window. Here it must only raise the event and leave the
// decision to the layer above.
TEST_F(Win32Backend, CloseIsOnlyARequest)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    PostMessageW(handleOf(*form), WM_CLOSE, 0, 0);
    runQueued();
    EXPECT_EQ(events.closeRequests, 1);
    EXPECT_TRUE(IsWindow(handleOf(*form)));
}

// Has the window erase into a 16 by 16 bitmap and samples a pixel in its middle, so the result
// does not depend on the window being visible.
COLORREF erasedColour(HWND window)
{
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    // The bitmap is made from the window's context because a new memory context holds a monochrome
    // bitmap, and one compatible with that would lose the colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    COLORREF colour = GetPixel(memory, 8, 8);
    // The bitmap has to be taken out of the context before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return colour;
}

TEST_F(Win32Backend, TheBackgroundIsTheButtonFace)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    HWND window = handleOf(*form);
    EXPECT_EQ(erasedColour(window), GetSysColor(COLOR_BTNFACE));
    // The form already starts with this colour; setting it explicitly must resolve to the same
    // system colour.
    form->setColor(clBtnFace);
    EXPECT_EQ(erasedColour(window), GetSysColor(COLOR_BTNFACE));
}

} // namespace

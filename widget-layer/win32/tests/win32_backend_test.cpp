// The Win32 backend in process, on real windows under the system's (or
// Wine's) user32 and gdi32, with the common code's side of the peer
// interface played by recording events.
#include "common/backend.h"
#include "win32/win32_api.h"
#include "win32/win32_control.h"
#include "win32/win32_font.h"
#include "win32/win32_form.h"
#include "win32/win32_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace widgets;
using namespace widgets::win32;

// Drives the Win32 peers through the common interface and checks the outcome on the real windows
// behind them with plain user32 and gdi32 queries. The recorder takes the place of the layer's
// listeners: the fixture passes the same instance to the platform, the forms and the buttons, so
// its counts add up over all of them within a test. Messages are either sent, and handled before
// the call returns, or posted, and handled once runQueued or paintQueued empties the queue. Text
// conversion and fonts are tested without a platform.
struct Recorder final : backend::PlatformEvents, backend::FormEvents, backend::ButtonEvents {
    void localeChanged() override { ++localeChanges; }
    void clientResized(int width, int height) override { resizes.push_back({width, height}); }
    void closeRequested() override { ++closeRequests; }
    void clicked() override
    {
        ++clicks;
        // The press is counted before the handler runs, so a handler that throws still leaves its
        // click on record.
        if (onClick) {
            onClick();
        }
    }

    int localeChanges = 0;
    std::vector<Size> resizes;
    int closeRequests = 0;
    int clicks = 0;
    std::function<void()> onClick;
};

HWND handleOf(backend::FormPeer &form)
{
    return static_cast<Win32Form &>(form).handle();
}

HWND handleOf(backend::ControlPeer &control)
{
    // Checked at run time: a peer that is no Win32Control throws std::bad_cast here, while the
    // cast for forms above is unchecked.
    return dynamic_cast<Win32Control &>(control).handle();
}

Rect clientRect(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at (0, 0), so right and bottom are already its width and height.
    return {0, 0, client.right, client.bottom};
}

Rect boundsInParent(HWND child)
{
    RECT frame;
    GetWindowRect(child, &frame);
    // The RECT is passed as two points, its top left and bottom right corners, and both move from
    // screen to parent client coordinates in one call.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&frame), 2);
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

LONG_PTR styleOf(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

// A key press as the keyboard makes it, queued for the message loop.
void postKey(HWND target, UINT key)
{
    // The scan code belongs in bits 16 to 23 of lParam; the 1 added below is the repeat count in
    // the low word. No WM_CHAR is posted, since TranslateMessage makes it from the key press.
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, key, 1 | scan);
    // Bits 30 and 31 say that the key was down before and is now being released, as a WM_KEYUP
    // carries them.
    PostMessageW(target, WM_KEYUP, key, 1 | scan | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

TEST(Win32Text, Utf8AndUtf16CarryTheSameText)
{
    struct Case {
        std::string utf8;
        std::wstring utf16;
    };
    // The last case lies outside the 16-bit range and needs a surrogate pair: U+1D11E less 0x10000
    // is 0xD11E, whose upper ten bits 0x34 give D834 and whose lower ten bits 0x11E give DD1E.
    for (const Case &c : {Case{"", L""}, Case{"Form1", L"Form1"},
                          Case{"ＭＳ ゴシック", L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
                          Case{"1,5 €", L"1,5 \u20AC"}, Case{"\xF0\x9D\x84\x9E", L"\xD834\xDD1E"}}) {
        EXPECT_EQ(widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(narrow(c.utf16), c.utf8) << c.utf8;
    }
    // A byte that is not UTF-8 becomes U+FFFD and the text after it survives. The literal is split
    // because a hex escape would otherwise take in the b as a further digit.
    EXPECT_EQ(widen("a\xFF"
                    "b"),
              L"a\uFFFDb");
}

TEST(Win32Text, LineBreaksBetweenTheLayerAndEditControls)
{
    struct Case {
        std::wstring layer;
        std::wstring control;
    };
    // Each "\n" gains a "\r" whatever precedes it, and withLf takes exactly one away again. That
    // is why "a\r\nb" becomes "a\r\r\nb" and still comes back unchanged, and why a lone "\r" is
    // left as it is.
    for (const Case &c :
         {Case{L"", L""}, Case{L"a", L"a"}, Case{L"a\nb", L"a\r\nb"}, Case{L"\n\n", L"\r\n\r\n"},
          Case{L"a\n", L"a\r\n"}, Case{L"a\r", L"a\r"}, Case{L"a\r\nb", L"a\r\r\nb"}}) {
        EXPECT_EQ(withCrLf(c.layer), c.control) << narrow(c.layer);
        EXPECT_EQ(withLf(c.control), c.layer) << narrow(c.layer);
    }
}

// What GDI reports once a font is selected, which can be a substitute for the family that was
// asked for.
struct Metrics {
    TEXTMETRICW text;
    std::wstring face;
    int narrowWidth;
    int wideWidth;
};

Metrics metricsOf(HFONT font)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    Metrics metrics{};
    GetTextMetricsW(screen, &metrics.text);
    wchar_t face[LF_FACESIZE];
    // GetTextFaceW counts the terminating null, hence the 1 taken off; a failure returns 0, and
    // the maximum keeps the resulting -1 from turning into a huge length.
    metrics.face.assign(face,
                        static_cast<std::size_t>(std::max(GetTextFaceW(screen, LF_FACESIZE, face) - 1, 0)));
    SIZE extent;
    // Four narrow letters here and four wide ones below: their widths agree in a fixed-pitch face
    // and differ in a proportional one.
    GetTextExtentPoint32W(screen, L"iiii", 4, &extent);
    metrics.narrowWidth = extent.cx;
    GetTextExtentPoint32W(screen, L"WWWW", 4, &extent);
    metrics.wideWidth = extent.cx;
    // The previous font goes back first, because a font must not be deleted while a device context
    // still has it selected, and the caller's handle deletes it later.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return metrics;
}

TEST(Win32Fonts, FontsHaveTheRequestedCharacterHeightAndPitch)
{
    struct Case {
        std::string name;
        int height;
        TFontPitch pitch;
    };
    // The first two are the program's; the missing family must still give
    // a fixed-pitch face, and so must a name too long for GDI.
    for (const Case &c :
         {Case{"ＭＳ ゴシック", -15, fpFixed}, Case{"Tahoma", -11, fpDefault},
          Case{"No Such Family Anywhere", -20, fpFixed}, Case{std::string(40, 'x'), -13, fpFixed},
          Case{"No Such Family Anywhere", -12, fpVariable}}) {
        TFont request;
        request.SetName(c.name);
        request.SetHeight(c.height);
        request.SetPitch(c.pitch);
        FontHandle font = createFont(request);
        // GetObjectW returns the values the font was created with, not the face that GDI chose for
        // them; the chosen face comes from metricsOf.
        LOGFONTW made{};
        GetObjectW(font.get(), sizeof made, &made);
        // A negative height asks for the height of the characters without internal leading. For
        // the request of -15, tmHeight less tmInternalLeading may therefore come to 14, 15 or 16
        // below.
        EXPECT_EQ(made.lfHeight, c.height);
        Metrics metrics = metricsOf(font.get());
        SCOPED_TRACE(c.name + " -> " + narrow(metrics.face));
        // The character height, within the pixel that GDI's rounding of
        // ascent and descent may add.
        EXPECT_NEAR(metrics.text.tmHeight - metrics.text.tmInternalLeading, -c.height, 1);
        // TMPF_FIXED_PITCH set means variable pitch.
        bool fixed = (metrics.text.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
        // fpDefault counts as variable here, so the Tahoma case must not end up with a fixed-pitch
        // face.
        EXPECT_EQ(fixed, c.pitch == fpFixed);
        if (c.pitch == fpFixed) {
            EXPECT_EQ(metrics.narrowWidth, metrics.wideWidth);
        } else {
            EXPECT_LT(metrics.narrowWidth, metrics.wideWidth);
        }
    }
}

int CALLBACK firstFamily(const LOGFONTW *font, const TEXTMETRICW * /*unused*/, DWORD type, LPARAM found)
{
    // Returning 1 goes on to the next font and 0 stops. Names that begin with @ are the variants
    // for vertical writing and are passed over, as are fonts that are not TrueType.
    if (((type & TRUETYPE_FONTTYPE) == 0u) || font->lfFaceName[0] == L'@') {
        return 1;
    }
    *fromInteger<std::wstring *>(found) = font->lfFaceName;
    return 0;
}

// A scalable family that this system has, whichever it is.
std::wstring installedFamily()
{
    LOGFONTW all{};
    // With this character set and no face name, the enumeration covers the families of all
    // character sets.
    all.lfCharSet = DEFAULT_CHARSET;
    std::wstring found;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &all, firstFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

TEST(Win32Fonts, AnInstalledFamilyIsUsedAsAskedWithItsStyle)
{
    std::wstring family = installedFamily();
    ASSERT_FALSE(family.empty()) << "the system lists no TrueType family";
    TFont request;
    request.SetName(narrow(family));
    request.SetStyle({fsBold, fsItalic});
    // A family that is installed must come back under its own name, without substitution.
    EXPECT_EQ(faceFor(request), family);
    FontHandle font = createFont(request);
    LOGFONTW made{};
    GetObjectW(font.get(), sizeof made, &made);
    // The request sets no height, so -11 is what a new TFont starts with.
    EXPECT_EQ(made.lfHeight, -11);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_TRUE(made.lfItalic);
    EXPECT_FALSE(made.lfUnderline);
    EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::wstring(made.lfFaceName), family);
}

// Gives each test a platform and a recorder of its own, so that no count carries over from one
// test to the next. The forms and controls are locals of the test and are gone before the
// fixture's members.
class Win32Backend : public ::testing::Test {
protected:
    // Handles everything queued so far, paints included, which the message
    // loop would leave behind: they come after WM_QUIT.
    static void paintQueued()
    {
        MSG message;
        // The null window takes in messages for all windows of the thread. WM_PAINT keeps coming
        // while a window has an invalid area, so the loop ends only when painting is finished. The
        // platform's own loop is not involved.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Handles everything queued so far, then returns: WM_QUIT comes only
    // once the queue holds nothing else.
    void runQueued()
    {
        // Asked for before the loop starts, so that the loop finds its end once the queue is empty
        // instead of waiting for more input.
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
    // Declared after events and so destroyed before it, because the platform was given a reference
    // to the recorder.
    std::unique_ptr<backend::Platform> platform = backend::createPlatform(events);
};

TEST_F(Win32Backend, ClientSizeAndResizesAreReported)
{
    std::unique_ptr<backend::FormPeer> form = platform->createForm(events);
    HWND window = handleOf(*form);
    EXPECT_TRUE(events.resizes.empty()) << "nothing is reported while the window is being made";

    form->setClientSize(284, 282);
    EXPECT_EQ(clientRect(window), (Rect{0, 0, 284, 282}));
    // The report arrives during setClientSize itself; no message loop has run at this point.
    ASSERT_EQ(events.resizes, std::vector<Size>{(Size{284, 282})});

    form->setClientSize(284, 282);
    EXPECT_EQ(events.resizes.size(), 1u) << "an unchanged size is not reported again";

    // SetWindowPos takes outer sizes, so the wanted client area of 400 by 300 is first grown by
    // the frame that the window's styles bring. FALSE means that there is no menu bar to add.
    RECT frame{0, 0, 400, 300};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(styleOf(window)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(events.resizes.back(), (Size{400, 300}));

    form->show([](Size) { return Point{50, 60}; });
    std::size_t before = events.resizes.size();
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(window, SW_RESTORE);
    // Reports are allowed here but not required. What must not turn up is the empty client area of
    // the minimised window, which would lay the controls out at size zero.
    for (std::size_t i = before; i < events.resizes.size(); ++i) {
        EXPECT_EQ(events.resizes[i], (Size{400, 300})) << "a minimised window has no client area to lay out";
    }
}

TEST_F(Win32Backend, TheFirstShowPlacesTheWindowByItsOuterSize)
{
    std::unique_ptr<backend::FormPeer> form = platform->createForm(events);
    form->setClientSize(284, 282);
    HWND window = handleOf(*form);
    RECT frame;
    GetWindowRect(window, &frame);
    Size outer{frame.right - frame.left, frame.bottom - frame.top};

    std::vector<Size> asked;
    // The callback gets the size with frame and caption, not the 284 by 282 client area, and its
    // answer is the top left corner on the screen. Recording the calls shows whether it was asked
    // again later.
    form->show([&](Size size) {
        asked.push_back(size);
        return Point{123, 77};
    });
    ASSERT_EQ(asked, std::vector<Size>{outer});
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 123);
    EXPECT_EQ(frame.top, 77);
    EXPECT_TRUE(IsWindowVisible(window));

    form->hide();
    EXPECT_FALSE(IsWindowVisible(window));
    form->show([&](Size size) {
        asked.push_back(size);
        return Point{0, 0};
    });
    EXPECT_EQ(asked.size(), 1u) << "later shows keep the place";
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(Win32Backend, AMainWindowOwnsItsTaskbarButtonOrLeavesItToAHiddenOwner)
{
    std::unique_ptr<backend::FormPeer> own = hiddenForm();
    own->setMainWindow(true);
    own->show([](Size) { return Point{0, 0}; });
    HWND window = handleOf(*own);
    // With true the form stands on the taskbar by itself: it has no owner, and WS_EX_APPWINDOW
    // asks for the button.
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    own.reset();

    std::unique_ptr<backend::FormPeer> lent = platform->createForm(events);
    lent->setCaption("Form1");
    lent->setMainWindow(false);
    lent->show([](Size) { return Point{0, 0}; });
    HWND owner = GetWindow(handleOf(*lent), GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(handleOf(*lent), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // The owner belongs to this thread, so its messages arrive in the same loop as the form's.
    EXPECT_EQ(GetWindowThreadProcessId(owner, nullptr), GetCurrentThreadId());
    EXPECT_EQ(windowText(owner), L"win32_backend_test") << "the taskbar button bears the program's title";
    EXPECT_TRUE(IsWindowVisible(owner)) << "the owner carries the taskbar button";
    RECT frame;
    GetWindowRect(owner, &frame);
    // The owner has to be visible for its taskbar button, so a width of zero is what keeps it off
    // the screen.
    EXPECT_EQ(frame.right - frame.left, 0);

    // Closing from the taskbar button closes the main form.
    PostMessageW(owner, WM_CLOSE, 0, 0);
    runQueued();
    EXPECT_EQ(events.closeRequests, 1);
    // The default handling of WM_CLOSE would destroy the owner; it has to survive, since a close
    // is only a request and the form may stay open.
    EXPECT_TRUE(IsWindow(owner));
}

TEST_F(Win32Backend, CloseIsOnlyARequest)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    PostMessageW(handleOf(*form), WM_CLOSE, 0, 0);
    runQueued();
    EXPECT_EQ(events.closeRequests, 1);
    // The window lives on until its peer is destroyed; the recorder counts the request and does
    // nothing about it.
    EXPECT_TRUE(IsWindow(handleOf(*form)));
}

// Has the window erase into a bitmap in memory, so that the background of a hidden form can be
// examined too. Pixel (8, 8) is well inside the 16 by 16 area.
COLORREF erasedColour(HWND window)
{
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, because a new memory device context holds a monochrome bitmap, and
    // one made to match that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    COLORREF colour = GetPixel(memory, 8, 8);
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return colour;
}

TEST_F(Win32Backend, TheBackgroundIsTheButtonFaceOrTheGivenColour)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    HWND window = handleOf(*form);
    EXPECT_EQ(erasedColour(window), GetSysColor(COLOR_BTNFACE));
    // A COLORREF holds blue, green and red from the high byte down, so this is red 0x99, green
    // 0x66 and blue 0x33, passed through unchanged.
    form->setColor(0x00336699);
    EXPECT_EQ(erasedColour(window), COLORREF{0x00336699});
    // A symbolic colour, which has to be looked up among the system colours instead of being used
    // as a number.
    form->setColor(clWindow);
    EXPECT_EQ(erasedColour(window), GetSysColor(COLOR_WINDOW));
}

TEST_F(Win32Backend, AButtonReportsPressesAndShowsItsCaption)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::ButtonPeer> button = platform->createButton(*form, events);
    button->setCaption("Button1");
    button->setBounds({6, 4, 75, 25});
    HWND handle = handleOf(*button);

    EXPECT_EQ(windowText(handle), L"Button1");
    EXPECT_EQ(boundsInParent(handle), (Rect{6, 4, 75, 25}));
    EXPECT_EQ(styleOf(handle) & (WS_TABSTOP | WS_CHILD | WS_VISIBLE), WS_TABSTOP | WS_CHILD | WS_VISIBLE);

    // Sent, so the click has been reported by the time the call returns, without a message loop.
    SendMessageW(handle, BM_CLICK, 0, 0);
    EXPECT_EQ(events.clicks, 1);
    // Posted mouse input goes through the message loop.
    PostMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Press and release are both at (5, 5) in the button's own coordinates, inside its 75 by 25
    // area; a release outside would not count as a click.
    PostMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    runQueued();
    EXPECT_EQ(events.clicks, 2);
}

TEST_F(Win32Backend, AnExceptionInAHandlerReachesTheLoopAndNotTheSystemsFrames)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::ButtonPeer> button = platform->createButton(*form, events);
    button->setBounds({6, 4, 75, 25});
    events.onClick = [] { throw std::runtime_error("from the handler"); };

    // The click is handled inside user32's SendMessageW; the exception must
    // wait until the loop's own frame.
    SendMessageW(handleOf(*button), BM_CLICK, 0, 0);
    // Getting here at all shows that the exception did not come out of SendMessageW, and the count
    // shows that the handler did run.
    ASSERT_EQ(events.clicks, 1);
    // WM_NULL has no effect of its own; it gives the loop an ordinary message to handle ahead of
    // WM_QUIT.
    PostMessageW(handleOf(*form), WM_NULL, 0, 0);
    platform->quitEventLoop();
    try {
        platform->runEventLoop();
        ADD_FAILURE() << "the loop swallowed the exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "from the handler");
    }
    // The loop runs again afterwards.
    events.onClick = nullptr;
    PostMessageW(handleOf(*button), BM_CLICK, 0, 0);
    runQueued();
    EXPECT_EQ(events.clicks, 2);
}

TEST_F(Win32Backend, TabEnterAndTheDefaultButtonAsInADialogBox)
{
    std::unique_ptr<backend::FormPeer> form = shownForm();
    std::unique_ptr<backend::ButtonPeer> button = platform->createButton(*form, events);
    button->setBounds({6, 4, 75, 25});
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    memo->setBounds({0, 31, 284, 251});
    memo->setScrollBars(ssVertical);
    memo->setText("typed");
    form->setTabOrder({button.get(), memo.get()});
    HWND buttonHandle = handleOf(*button);
    // Fetched after setScrollBars, which makes a new window; a handle taken earlier would no
    // longer be valid.
    HWND memoHandle = handleOf(*memo);

    SetFocus(buttonHandle);
    runQueued();
    EXPECT_EQ(styleOf(buttonHandle) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << "the focused button is the default";

    postKey(buttonHandle, VK_RETURN);
    runQueued();
    EXPECT_EQ(events.clicks, 1) << "Enter presses the focused button";

    postKey(buttonHandle, VK_TAB);
    runQueued();
    EXPECT_EQ(GetFocus(), memoHandle);
    // The default style moves with the focus, so it has to be gone once the text box has taken
    // over.
    EXPECT_EQ(styleOf(buttonHandle) & BS_TYPEMASK, BS_PUSHBUTTON);

    // Tab into the box selected its text, which Enter replaces by a line break.
    postKey(memoHandle, VK_RETURN);
    runQueued();
    EXPECT_EQ(memo->text(), "\n");
    EXPECT_EQ(events.clicks, 1) << "Enter in the text box presses no button";

    postKey(memoHandle, VK_TAB);
    runQueued();
    // The box is last in the tab order, so Tab wraps round to the button.
    EXPECT_EQ(GetFocus(), buttonHandle) << "Tab leaves the text box";

    // This changes the existing window, so memoHandle can still be used below, unlike after a
    // change of scroll bars or word wrap.
    memo->setWantReturns(false);
    SetFocus(memoHandle);
    postKey(memoHandle, VK_RETURN);
    runQueued();
    EXPECT_EQ(memo->text(), "\n") << "without wanting returns, Enter does not edit the box";
}

TEST_F(Win32Backend, TheMemoHoldsTextWithWindowsLineBreaks)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    HWND handle = handleOf(*memo);

    memo->setText("-1\n1000    2000\n\nÜ");
    EXPECT_EQ(windowText(handle), L"-1\r\n1000    2000\r\n\r\n\u00DC");
    EXPECT_EQ(memo->text(), "-1\n1000    2000\n\nÜ");

    // Changes the window behind the peer's back, as a user's typing does: text() has to read the
    // control, not a copy kept from setText.
    SetWindowTextW(handle, L"typed\r\nby hand");
    EXPECT_EQ(memo->text(), "typed\nby hand");

    // More than the edit control's default limit of 30000 characters, and
    // the user may still type beyond it.
    std::string longText(40000, 'x');
    memo->setText(longText);
    // Equal start and end select nothing and put the caret after the last of the 40000 characters.
    SendMessageW(handle, EM_SETSEL, 40000, 40000);
    // Inserts at the caret as typing would; the y arrives only if the control accepts more text
    // than it already holds.
    SendMessageW(handle, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"y"));
    EXPECT_EQ(memo->text(), longText + "y");
}

TEST_F(Win32Backend, TheMemosStylesFollowItsSettings)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    struct Case {
        TScrollStyle scrollBars;
        bool wordWrap, wantReturns, readOnly;
        LONG_PTR present, absent;
    };
    // All bits of present must be set and all bits of absent clear. The cases run one after
    // another on the same memo, so each must also undo what the one before it set. ES_AUTOHSCROLL
    // stands for no word wrap.
    for (const Case &c : {
             Case{ssVertical, true, true, false, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
                  WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY},
             Case{ssNone, true, true, false, ES_MULTILINE, WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL},
             Case{ssBoth, false, false, true, WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY,
                  ES_WANTRETURN},
             Case{ssHorizontal, false, true, false, WS_HSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                  WS_VSCROLL | ES_READONLY},
         }) {
        memo->setScrollBars(c.scrollBars);
        memo->setWordWrap(c.wordWrap);
        memo->setWantReturns(c.wantReturns);
        memo->setReadOnly(c.readOnly);
        // The handle is asked for again in each round, since the setters may have replaced the
        // window.
        LONG_PTR style = styleOf(handleOf(*memo));
        EXPECT_EQ(style & c.present, c.present) << "scroll bars " << c.scrollBars;
        EXPECT_EQ(style & c.absent, 0) << "scroll bars " << c.scrollBars;
        EXPECT_TRUE(GetWindowLongPtrW(handleOf(*memo), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    }
}

TEST_F(Win32Backend, ANewMemoWindowKeepsTextFontPlaceTabOrderAndFocus)
{
    std::unique_ptr<backend::FormPeer> form = shownForm();
    std::unique_ptr<backend::ButtonPeer> button = platform->createButton(*form, events);
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    TFont font;
    font.SetName("Courier New");
    font.SetHeight(-15);
    font.SetPitch(fpFixed);
    memo->setFont(font);
    memo->setBounds({0, 31, 284, 251});
    memo->setText("kept\nacross");
    form->setTabOrder({memo.get(), button.get()});
    HWND before = handleOf(*memo);
    auto *fontBefore = fromInteger<HFONT>(SendMessageW(before, WM_GETFONT, 0, 0));
    SetFocus(before);

    memo->setWordWrap(false);
    HWND after = handleOf(*memo);
    ASSERT_NE(after, before) << "word wrap is read only when the edit control is made";
    EXPECT_FALSE(IsWindow(before));
    EXPECT_EQ(memo->text(), "kept\nacross");
    // The very same font handle, not merely an equal font, is handed on to the new window.
    EXPECT_EQ(fromInteger<HFONT>(SendMessageW(after, WM_GETFONT, 0, 0)), fontBefore);
    EXPECT_EQ(boundsInParent(after), (Rect{0, 31, 284, 251}));
    // GW_CHILD gives the child at the top of the Z order, and the dialog manager's tab order
    // follows the Z order.
    EXPECT_EQ(GetWindow(handleOf(*form), GW_CHILD), after) << "still first in the tab order";
    EXPECT_EQ(GetFocus(), after);
}

// Counts the WM_PAINT messages that the message loop takes for one window.
class PaintCounter {
public:
    explicit PaintCounter(HWND window)
    {
        window_ = window;
        count_ = 0;
        // A hook for this thread alone, which is why no module is needed for its procedure.
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &PaintCounter::hook, nullptr, GetCurrentThreadId());
    }
    ~PaintCounter() { UnhookWindowsHookEx(hook_); }
    PaintCounter(const PaintCounter &) = delete;
    PaintCounter &operator=(const PaintCounter &) = delete;

    static int count() { return count_; }

private:
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto *message = fromInteger<const MSG *>(lParam);
        // A program may look at a message without removing it, and counting those looks would
        // count one paint twice.
        if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_PAINT &&
            message->hwnd == window_) {
            ++count_;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // Static because Windows passes a hook procedure no pointer of the caller's. Only one counter
    // can therefore be in use at a time, and the constructor starts the count afresh.
    static inline HWND window_ = nullptr;
    static inline int count_ = 0;
    HHOOK hook_;
};

TEST_F(Win32Backend, RedrawingStopsDuringAnUpdateAndResumesWithOneRepaint)
{
    std::unique_ptr<backend::FormPeer> form = shownForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    memo->setBounds({0, 31, 284, 251});
    // Gets the paints that come from showing the form out of the way, so that the counter starts
    // with nothing outstanding.
    paintQueued();
    PaintCounter paints(handleOf(*memo));

    memo->setRedraw(false);
    memo->setText("many\nlines");
    memo->setText("and more\nlines");
    paintQueued();
    EXPECT_EQ(paints.count(), 0) << "nothing is painted while redrawing is suspended";

    memo->setRedraw(true);
    paintQueued();
    // However many changes were made meanwhile, their invalid areas merge into a single WM_PAINT.
    EXPECT_EQ(paints.count(), 1) << "resuming repaints once";
    EXPECT_EQ(memo->text(), "and more\nlines");
}

TEST_F(Win32Backend, FontsAreDeletedWithTheirPeersAndWhenReplaced)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    TFont font;
    memo->setFont(font);
    auto *first = fromInteger<HGDIOBJ>(SendMessageW(handleOf(*memo), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_FONT));

    font.SetHeight(-15);
    memo->setFont(font);
    auto *second = fromInteger<HGDIOBJ>(SendMessageW(handleOf(*memo), WM_GETFONT, 0, 0));
    EXPECT_NE(second, first);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced font is deleted";
    ASSERT_EQ(GetObjectType(second), static_cast<DWORD>(OBJ_FONT));

    form->setFont(font);
    auto *formFont = fromInteger<HGDIOBJ>(SendMessageW(handleOf(*form), WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObjectType(formFont), static_cast<DWORD>(OBJ_FONT));

    // The control goes before its form, because it keeps a reference to the form.
    memo.reset();
    EXPECT_EQ(GetObjectType(second), 0u) << "the font goes with its control";
    form.reset();
    EXPECT_EQ(GetObjectType(formFont), 0u) << "the font goes with its form";
}

BOOL CALLBACK announceSettingChange(HWND window, LPARAM area)
{
    // Sent, so each window has dealt with the area name before the enumeration moves on; returning
    // TRUE takes it through all of them.
    SendMessageW(window, WM_SETTINGCHANGE, 0, area);
    return TRUE;
}

// What a broadcast delivers to this program: the message to each of its
// top-level windows.
void announceToThisThread(const wchar_t *area)
{
    EnumThreadWindows(GetCurrentThreadId(), announceSettingChange, reinterpret_cast<LPARAM>(area));
}

TEST_F(Win32Backend, AChangeOfLocaleSettingsIsReportedOnce)
{
    std::unique_ptr<backend::FormPeer> first = hiddenForm();
    std::unique_ptr<backend::FormPeer> second = hiddenForm();
    announceToThisThread(L"intl");
    // Both forms and any other top-level window of the thread got the message, yet it must lead to
    // one report, not one for each window.
    EXPECT_EQ(events.localeChanges, 1);
    announceToThisThread(L"Environment");
    // The message may come without an area name, so the null pointer must not be read as a string.
    announceToThisThread(nullptr);
    EXPECT_EQ(events.localeChanges, 1) << "other settings are not the locale's";
}

// Sets the user's decimal separator for as long as it lives.
class DecimalSeparator {
public:
    explicit DecimalSeparator(const wchar_t *separator)
    {
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_, 8);
        // This changes the setting of the user's account and not just of this process, so the
        // destructor must put the old value back.
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator);
    }
    ~DecimalSeparator() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_); }
    DecimalSeparator(const DecimalSeparator &) = delete;
    DecimalSeparator &operator=(const DecimalSeparator &) = delete;

private:
    // The point is what gets restored if the current separator could not be read.
    wchar_t saved_[8] = L".";
};

TEST_F(Win32Backend, TheDecimalSeparatorIsTheUsersAsUtf8)
{
    struct Case {
        const wchar_t *separator;
        std::string utf8;
    };
    for (const Case &c : {Case{L",", ","}, Case{L"\u00B7", "\xC2\xB7"}, Case{L".", "."}}) {
        // The platform already exists when the setting changes, so decimalSeparator has to look
        // the value up at each call. The middle dot U+00B7 takes two bytes in UTF-8, C2 B7.
        DecimalSeparator setting(c.separator);
        EXPECT_EQ(platform->decimalSeparator(), c.utf8);
    }
}

TEST_F(Win32Backend, TheProgramPathIsTheFullPathOfTheExecutable)
{
    std::string path = platform->programPath();
    // Skips the drive letter: a path such as C:\dir\file has ":\" at positions 1 and 2, which a
    // relative path would not.
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_TRUE(path.ends_with("\\win32_backend_test.exe")) << path;
}

// Written by the closing thread and read by the test after the join, so it needs no lock.
struct ErrorBox {
    std::wstring title;
    std::wstring text;
    HWND owner = nullptr;
};

BOOL CALLBACK findDialog(HWND window, LPARAM found)
{
    wchar_t name[16];
    GetClassNameW(window, name, 16);
    // #32770 is the window class of the system's dialog boxes. A longer class name is cut to fit
    // the buffer and cannot equal it, and a box that is not yet visible is left for the next try.
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window) != 0) {
        *fromInteger<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Waits on another thread for a message box of thread, reads and closes it.
std::thread closeErrorBox(DWORD thread, ErrorBox &seen, std::atomic<bool> &closed)
{
    // The thread number is copied, but seen and closed are references, so both must outlive the
    // thread; the caller joins it before they go.
    return std::thread([thread, &seen, &closed] {
        // 1000 tries with 10 ms between them, about 10 seconds, after which the thread ends with
        // closed still false.
        for (int i = 0; i < 1000 && !closed; ++i) {
            HWND box = nullptr;
            EnumThreadWindows(thread, findDialog, reinterpret_cast<LPARAM>(&box));
            if (box != nullptr) {
                seen.title = windowText(box);
                // The message box's text is its static control 0xFFFF.
                seen.text = windowText(GetDlgItem(box, 0xFFFF));
                seen.owner = GetWindow(box, GW_OWNER);
                // The message that the OK button would send; the box takes it from the queue in
                // its own modal loop.
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                closed = true;
                return;
            }
            Sleep(10);
        }
    });
}

TEST_F(Win32Backend, TheErrorBoxShowsTitleAndMessageOverTheActiveWindow)
{
    std::unique_ptr<backend::FormPeer> form = shownForm();
    // The error box takes the active window as its owner, which the last check relies on.
    SetActiveWindow(handleOf(*form));
    ErrorBox seen;
    std::atomic<bool> closed = false;
    // Has to be started first: showErrorBox blocks this thread until somebody closes the box.
    std::thread closer = closeErrorBox(GetCurrentThreadId(), seen, closed);
    platform->showErrorBox("kanvo", "Überlauf bei 1.000,5");
    closer.join();
    ASSERT_TRUE(closed) << "no error box appeared";
    EXPECT_EQ(seen.title, L"kanvo");
    EXPECT_EQ(seen.text, L"\u00DCberlauf bei 1.000,5");
    EXPECT_EQ(seen.owner, handleOf(*form));
}

} // namespace

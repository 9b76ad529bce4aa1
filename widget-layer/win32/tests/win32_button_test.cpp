// Buttons: presses, exceptions from their handlers, Tab and Enter among the
// controls as in a dialog box.
#include "win32/win32_text.h"
#include "win32_test_support.h"

#include <stdexcept>

namespace {

using namespace win32test;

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

    SendMessageW(handle, BM_CLICK, 0, 0);
    EXPECT_EQ(events.clicks, 1);
    // Posted mouse input goes through the message loop.
    PostMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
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
    ASSERT_EQ(events.clicks, 1);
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
    EXPECT_EQ(styleOf(buttonHandle) & BS_TYPEMASK, BS_PUSHBUTTON);

    // Tab into the box leaves its text unselected and the caret where it
    // was, at the start; Enter starts a line there.
    postKey(memoHandle, VK_RETURN);
    runQueued();
    EXPECT_EQ(memoText(*memo), "\ntyped");
    EXPECT_EQ(events.clicks, 1) << "Enter in the text box presses no button";

    postKey(memoHandle, VK_TAB);
    runQueued();
    EXPECT_EQ(GetFocus(), buttonHandle) << "Tab leaves the text box";

    memo->setWantReturns(false);
    SetFocus(memoHandle);
    postKey(memoHandle, VK_RETURN);
    runQueued();
    EXPECT_EQ(memoText(*memo), "\ntyped") << "without wanting returns, Enter does not edit the box";
}

} // namespace

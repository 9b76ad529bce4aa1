// The text box: its text, its styles, its window made at show with what it
// was given before, and redrawing during updates.
#include "win32/win32_text.h"
#include "win32_test_support.h"

#include <string>

namespace {

using namespace win32test;

// The layer's text uses "\n" and the edit control "\r\n", so the conversion is checked in both
// directions, along with an empty line and a letter outside ASCII.
TEST_F(Win32Backend, TheMemoHoldsTextWithWindowsLineBreaks)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    HWND handle = handleOf(*memo);

    memo->setText("-1\n1000    2000\n\nÜ");
    EXPECT_EQ(windowText(handle), L"-1\r\n1000    2000\r\n\r\n\u00DC");
    EXPECT_EQ(memoText(*memo), "-1\n1000    2000\n\nÜ");

    // Changes the control directly, as a user would, so the peer must read the text from the
    // window and not from a copy of what it last set.
    SetWindowTextW(handle, L"typed\r\nby hand");
    EXPECT_EQ(memoText(*memo), "typed\nby hand");

    // More than the edit control's default limit of 30000 characters, and
    // the user may still type beyond it.
    std::string longText(40000, 'x');
    memo->setText(longText);
    // Puts the caret after the last character. EM_REPLACESEL obeys the control's text limit as
    // typing does, while setting the whole text does not, so only this step shows that the limit
    // was raised.
    SendMessageW(handle, EM_SETSEL, 40000, 40000);
    SendMessageW(handle, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"y"));
    EXPECT_EQ(memoText(*memo), longText + "y");
}

TEST_F(Win32Backend, AppendedLinesKeepTheSelectionAndTheView)
{
    std::unique_ptr<backend::FormPeer> form = shownForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    memo->setBounds({0, 31, 284, 251});
    HWND handle = handleOf(*memo);

    memo->setText("a\nb");
    // The caret goes after "a", away from both ends, so a move to the start or the end would be
    // noticed.
    SendMessageW(handle, EM_SETSEL, 1, 1);
    std::string many;
    for (int i = 0; i < 200; ++i) {
        many += "\nline " + std::to_string(i);
    }
    memo->appendLines("c" + many);
    EXPECT_EQ(memoText(*memo), "a\nb\nc" + many);
    // The lines are a, b, c and the 200 numbered ones, far more than the box can show, so
    // scrolling to the end would change the first visible line.
    EXPECT_EQ(memoLineCount(*memo), 203);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(handle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1U);
    EXPECT_EQ(end, 1U);
    EXPECT_EQ(SendMessageW(handle, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the first lines stay in view";

    // Text that already ends in a break gets no second one: "x\n" and "y" give two lines, not
    // three.
    memo->setText("x\n");
    memo->appendLines("y");
    EXPECT_EQ(memoText(*memo), "x\ny") << "a final line break is not doubled";
    // An empty box gets no break in front, so the result is one line and not two.
    memo->setText("");
    memo->appendLines("only");
    EXPECT_EQ(memoText(*memo), "only");
    EXPECT_EQ(memoLineCount(*memo), 1);
}

TEST_F(Win32Backend, TheMemosStylesFollowItsSettings)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    struct Case {
        TScrollStyle scrollBars;
        bool wordWrap, wantReturns, readOnly;
        LONG_PTR present, absent;
    };
    for (const Case &c : {
             Case{ssVertical, true, true, false, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
                  WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY},
             Case{ssNone, true, true, false, ES_MULTILINE, WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL},
             Case{ssVertical, false, false, true, WS_VSCROLL | ES_AUTOHSCROLL | ES_READONLY, ES_WANTRETURN},
             Case{ssNone, false, true, false, ES_AUTOHSCROLL | ES_WANTRETURN, WS_VSCROLL | ES_READONLY},
         }) {
        std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
        memo->setScrollBars(c.scrollBars);
        memo->setWordWrap(c.wordWrap);
        memo->setWantReturns(c.wantReturns);
        memo->setReadOnly(c.readOnly);
        HWND handle = handleOf(*memo);
        EXPECT_EQ(styleOf(handle) & c.present, c.present) << "scroll bars " << c.scrollBars;
        EXPECT_EQ(styleOf(handle) & c.absent, 0) << "scroll bars " << c.scrollBars;
        EXPECT_TRUE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

        // Read-only and wanting returns change on the window as it is.
        memo->setReadOnly(!c.readOnly);
        memo->setWantReturns(!c.wantReturns);
        EXPECT_EQ(styleOf(handle) & (ES_READONLY | ES_WANTRETURN),
                  (c.readOnly ? 0 : ES_READONLY) | (c.wantReturns ? 0 : ES_WANTRETURN));
    }
}

TEST_F(Win32Backend, TheMemosWindowIsMadeAtShowWithWhatItWasGivenBefore)
{
    std::unique_ptr<backend::FormPeer> form = hiddenForm();
    std::unique_ptr<backend::ButtonPeer> button = platform->createButton(*form, events);
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    TFont font;
    font.SetName("Courier New");
    font.SetHeight(-15);
    font.SetPitch(fpFixed);
    memo->setFont(font);
    memo->setBounds({0, 31, 284, 251});
    memo->setScrollBars(ssVertical);
    memo->setWordWrap(false);
    memo->setText("kept\nuntil");
    memo->appendLines("shown");
    form->setTabOrder({memo.get(), button.get()});

    form->show([](Size) { return Point{100, 100}; });
    HWND window = GetWindow(handleOf(*form), GW_CHILD);
    ASSERT_EQ(window, handleOf(*memo)) << "made as the form was shown, first in the tab order";
    EXPECT_EQ(memoText(*memo), "kept\nuntil\nshown");
    EXPECT_EQ(boundsInParent(window), (Rect{0, 31, 284, 251}));
    EXPECT_EQ(styleOf(window) & (WS_VSCROLL | ES_AUTOHSCROLL), WS_VSCROLL | ES_AUTOHSCROLL)
        << "scroll bars and no word wrap, which an edit control reads only when it is made";
    LOGFONTW made{};
    GetObjectW(fromInteger<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof made, &made);
    EXPECT_EQ(made.lfHeight, -15);
}

// Counts the WM_PAINT messages that the message loop takes for one window.
class PaintCounter {
public:
    // The window and count are static, so only one counter can be in use at a time; a second would
    // reset the first. They are set before the hooks go in, as the hooks read them from the first
    // message on.
    explicit PaintCounter(HWND window)
    {
        window_ = window;
        count_ = 0;
        // Two hooks are needed because WM_PAINT arrives by two ways: taken from the queue by the
        // loop, or sent straight to the window when an update is forced.
        queued_ = SetWindowsHookExW(WH_GETMESSAGE, &PaintCounter::queued, nullptr, GetCurrentThreadId());
        sent_ = SetWindowsHookExW(WH_CALLWNDPROC, &PaintCounter::sent, nullptr, GetCurrentThreadId());
    }
    ~PaintCounter()
    {
        UnhookWindowsHookEx(sent_);
        UnhookWindowsHookEx(queued_);
    }
    // A copy would remove the same hooks a second time.
    PaintCounter(const PaintCounter &) = delete;
    PaintCounter &operator=(const PaintCounter &) = delete;

    static int count() { return count_; }

private:
    // Paints that the message loop dispatches.
    static LRESULT CALLBACK queued(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto *message = fromInteger<const MSG *>(lParam);
        // A message that is looked at without being removed is seen again later, so only PM_REMOVE
        // counts. This keeps one paint from being counted twice.
        if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_PAINT &&
            message->hwnd == window_) {
            ++count_;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // Paints that come at once, from within a call.
    static LRESULT CALLBACK sent(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto *message = fromInteger<const CWPSTRUCT *>(lParam);
        if (code == HC_ACTION && message->message == WM_PAINT && message->hwnd == window_) {
            ++count_;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // Hook procedures are plain functions without an object, so what they share with the counter
    // has to be static.
    static inline HWND window_ = nullptr;
    static inline int count_ = 0;
    HHOOK queued_;
    HHOOK sent_;
};

TEST_F(Win32Backend, RedrawingStopsDuringAnUpdateAndResumesWithOneRepaint)
{
    std::unique_ptr<backend::FormPeer> form = shownForm();
    std::unique_ptr<backend::MemoPeer> memo = platform->createMemo(*form);
    memo->setBounds({0, 31, 284, 251});
    // Paints left over from showing the form are dealt with first, so that counting starts at zero
    // with nothing pending.
    paintQueued();
    PaintCounter paints(handleOf(*memo));

    memo->setRedraw(false);
    memo->setText("many\nlines");
    memo->setText("and more\nlines");
    paintQueued();
    EXPECT_EQ(paints.count(), 0) << "nothing is painted while redrawing is suspended";

    // The count is checked before the queue runs and again after it: the first shows that the
    // repaint came from within the call, the second that no further paint was left waiting.
    memo->setRedraw(true);
    EXPECT_EQ(paints.count(), 1) << "resuming repaints at once";
    paintQueued();
    EXPECT_EQ(paints.count(), 1) << "resuming repaints once";
    EXPECT_EQ(memoText(*memo), "and more\nlines");

    // Cleared outside an update, the box does not paint itself empty at once:
    // an update that fills it may follow.
    memo->setText("");
    // The count is still the 1 from resuming; the new text only marks the box for painting, and
    // the loop brings it to 2.
    EXPECT_EQ(paints.count(), 1) << "replacing the text paints nothing at once";
    paintQueued();
    EXPECT_EQ(paints.count(), 2) << "the message loop paints the new text";
}

} // namespace

// The widget layer on the Win32 backend as a program meets it: an exception
// that escapes a click handler is shown in an error box titled with the
// program's file name, and the program runs on; a main window that cannot be
// made is told in one line and in the error box, and the program ends with
// status 1.
#include "widgets/application.h"
#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/memo.h"
#include "win32/win32_api.h"
#include "win32/win32_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using widgets::win32::windowText;

// Runs a real application on the test's own thread while a second thread plays the user: it finds
// windows by enumerating the GUI thread's top-level ones, clicks the button, reads each error box
// and closes it. Search carries the criteria into the enumeration callback and the match back out.
// Application->Run occupies the GUI thread until the helper's final WM_CLOSE, and what the helper
// recorded is read after the join.
struct Search {
    std::wstring className;
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM data)
{
    auto *search = widgets::win32::fromInteger<Search *>(data);
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    // A criterion left empty is skipped. The title is read last, for windows that are visible and
    // of the right class.
    if (IsWindowVisible(window) != 0 && (search->className.empty() || search->className == name) &&
        (search->title.empty() || search->title == windowText(window))) {
        search->found = window;
        // FALSE ends the enumeration, so the first match stands.
        return FALSE;
    }
    return TRUE;
}

// Waits for a visible top-level window of thread.
HWND waitForWindow(DWORD thread, const std::wstring &className, const std::wstring &title)
{
    // 2000 tries with 10 ms between them give the window about 20 seconds to appear.
    for (int i = 0; i < 2000; ++i) {
        Search search{className, title};
        EnumThreadWindows(thread, matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            return search.found;
        }
        Sleep(10);
    }
    return nullptr;
}

struct ErrorBox {
    std::wstring title;
    std::wstring text;
};

TEST(Win32Application, AnExceptionFromAHandlerIsShownInAnErrorBoxAndTheProgramRunsOn)
{
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    TForm *form = nullptr;
    Application->CreateForm(form);
    form->SetCaption("Main");
    form->SetClientSize(200, 100);
    auto *button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(0, 0, 75, 25);
    int presses = 0;
    button->OnClick = [&](TObject *) {
        ++presses;
        // The count goes up before the throw, so the two messages end in 1 and 2, which the checks
        // compare with i + 1.
        throw std::runtime_error("Überlauf Nummer " + std::to_string(presses));
    };

    std::vector<ErrorBox> boxes;
    bool closedByHelper = false;
    DWORD gui = GetCurrentThreadId();
    std::thread user([&] {
        HWND window = waitForWindow(gui, L"", L"Main");
        if (window == nullptr) {
            return;
        }
        HWND pushButton = GetWindow(window, GW_CHILD);
        for (int round = 0; round < 2; ++round) {
            // Posted, not sent: a sent click would hold this thread until the modal box closed,
            // and nobody would be left to close it.
            PostMessageW(pushButton, BM_CLICK, 0, 0);
            HWND box = waitForWindow(gui, L"#32770", L"");
            if (box == nullptr) {
                break;
            }
            // The message box's text is its static control 0xFFFF.
            boxes.push_back({windowText(box), windowText(GetDlgItem(box, 0xFFFF))});
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            // Waits until the box is gone, or the next round's search could find the same one
            // again.
            for (int i = 0; i < 2000 && IsWindow(box) != 0; ++i) {
                Sleep(10);
            }
        }
        closedByHelper = true;
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    Application->Run();
    user.join();

    EXPECT_TRUE(closedByHelper);
    EXPECT_EQ(presses, 2) << "the second press reached the handler after the first error";
    ASSERT_EQ(boxes.size(), 2u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].title, L"win32_application_test")
            << "the program's file name without folder or extension";
        EXPECT_EQ(boxes[i].text, L"\u00DCberlauf Nummer " + std::to_wstring(i + 1));
    }
}

// Stands for a system that cannot make a form's window: refuses every window
// of the form class as it is made, which fails CreateWindowExW without an
// error of its own. Error boxes it lets be, and tells their title and text
// on the standard error stream as they become active, and closes them.
LRESULT CALLBACK refuseForms(int code, WPARAM wParam, LPARAM lParam)
{
    auto *window = widgets::win32::fromInteger<HWND>(wParam);
    wchar_t name[64];
    if (code >= 0 && GetClassNameW(window, name, 64) != 0) {
        if (code == HCBT_CREATEWND && std::wstring(name) == L"widgets.win32.Form") {
            return 1;
        }
        if (code == HCBT_ACTIVATE && std::wstring(name) == L"#32770") {
            std::fprintf(stderr, "the error box \"%s\" says: %s\n",
                         widgets::win32::narrow(windowText(window)).c_str(),
                         widgets::win32::narrow(windowText(GetDlgItem(window, 0xFFFF))).c_str());
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(Win32Application, AMainWindowThatCannotBeMadeIsToldAndEndsTheProgramWithStatus1)
{
    EXPECT_EXIT(
        {
            Application->Initialize();
            TForm *form = nullptr;
            Application->CreateForm(form);
            form->SetCaption("Main");
            // Their windows are made with the form's, and freeing them must
            // not try to make any again.
            for (TControl *control : std::initializer_list<TControl *>{new TButton(form), new TMemo(form)}) {
                control->SetParent(form);
            }
            SetWindowsHookExW(WH_CBT, refuseForms, nullptr, GetCurrentThreadId());
            Application->Run();
        },
        testing::ExitedWithCode(1),
        "^win32_application_test: CreateWindowExW for a form failed and gave no reason\n"
        "the error box \"win32_application_test\" says: CreateWindowExW for a form failed and gave no "
        "reason\n$");
}

} // namespace

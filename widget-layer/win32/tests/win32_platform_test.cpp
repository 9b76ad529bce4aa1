// The platform: locale changes, the decimal separator, the program's path
// and the error box.
#include "win32/win32_text.h"
#include "win32_test_support.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace win32test;

BOOL CALLBACK announceSettingChange(HWND window, LPARAM area)
{
    SendMessageW(window, WM_SETTINGCHANGE, 0, area);
    return TRUE;
}

// What a broadcast delivers to this program: the message to each of its
// top-level windows.
void announceToThisThread(const wchar_t *area)
{
    EnumThreadWindows(GetCurrentThreadId(), announceSettingChange, reinterpret_cast<LPARAM>(area));
}

void CALLBACK quitLoop(HWND /*unused*/, UINT /*unused*/, UINT_PTR /*unused*/, DWORD /*unused*/)
{
    PostQuitMessage(0);
}

TEST_F(Win32Backend, TheLocaleIsReadAgainOnceTheLoopHasRunAMomentAndEachChangeReportedOnce)
{
    std::unique_ptr<backend::FormPeer> first = hiddenForm();
    std::unique_ptr<backend::FormPeer> second = hiddenForm();
    handleOf(*first);
    handleOf(*second);
    announceToThisThread(L"intl");
    EXPECT_EQ(events.localeChanges, 0) << "nothing listens before the message loop runs";
    runQueued();
    announceToThisThread(L"intl");
    EXPECT_EQ(events.localeChanges, 0) << "nor while the loop handles the program's first messages";

    // A second of the loop, as a program runs once its window is up.
    const UINT_PTR quit = SetTimer(nullptr, 0, 1000, quitLoop);
    ASSERT_NE(quit, 0u);
    platform->runEventLoop();
    KillTimer(nullptr, quit);
    EXPECT_EQ(events.localeChanges, 1) << "a change before the platform listened may have gone unheard";
    runQueued();
    EXPECT_EQ(events.localeChanges, 1) << "read again only once";

    announceToThisThread(L"intl");
    EXPECT_EQ(events.localeChanges, 2) << "one report for all the program's windows";
    announceToThisThread(L"Environment");
    announceToThisThread(nullptr);
    EXPECT_EQ(events.localeChanges, 2) << "other settings are not the locale's";
}

// Sets the user's decimal separator for as long as it lives.
class DecimalSeparator {
public:
    explicit DecimalSeparator(const wchar_t *separator)
    {
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_, 8);
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator);
    }
    ~DecimalSeparator() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_); }
    DecimalSeparator(const DecimalSeparator &) = delete;
    DecimalSeparator &operator=(const DecimalSeparator &) = delete;

private:
    wchar_t saved_[8] = L".";
};

TEST_F(Win32Backend, TheDecimalSeparatorIsTheUsersAsUtf8)
{
    struct Case {
        const wchar_t *separator;
        std::string utf8;
    };
    for (const Case &c : {Case{L",", ","}, Case{L"\u00B7", "\xC2\xB7"}, Case{L".", "."}}) {
        DecimalSeparator setting(c.separator);
        EXPECT_EQ(platform->decimalSeparator(), c.utf8);
    }
}

TEST_F(Win32Backend, TheProgramPathIsTheFullPathOfTheExecutable)
{
    std::string path = platform->programPath();
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_TRUE(path.ends_with("\\win32_backend_test.exe")) << path;
}

struct ErrorBox {
    std::wstring title;
    std::wstring text;
    HWND owner = nullptr;
};

BOOL CALLBACK findDialog(HWND window, LPARAM found)
{
    wchar_t name[16];
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window) != 0) {
        *fromInteger<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Waits on another thread for a message box of thread, reads and closes it.
std::thread closeErrorBox(DWORD thread, ErrorBox &seen, std::atomic<bool> &closed)
{
    return std::thread([thread, &seen, &closed] {
        for (int i = 0; i < 1000 && !closed; ++i) {
            HWND box = nullptr;
            EnumThreadWindows(thread, findDialog, reinterpret_cast<LPARAM>(&box));
            if (box != nullptr) {
                seen.title = windowText(box);
                // The message box's text is its static control 0xFFFF.
                seen.text = windowText(GetDlgItem(box, 0xFFFF));
                seen.owner = GetWindow(box, GW_OWNER);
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
    SetActiveWindow(handleOf(*form));
    ErrorBox seen;
    std::atomic<bool> closed = false;
    std::thread closer = closeErrorBox(GetCurrentThreadId(), seen, closed);
    platform->showErrorBox("kanvo", "Überlauf bei 1.000,5");
    closer.join();
    ASSERT_TRUE(closed) << "no error box appeared";
    EXPECT_EQ(seen.title, L"kanvo");
    EXPECT_EQ(seen.text, L"\u00DCberlauf bei 1.000,5");
    EXPECT_EQ(seen.owner, handleOf(*form));
}

} // namespace

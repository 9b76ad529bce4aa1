// Drives kanvo.exe from outside, as a user and the system would: starts it,
// finds its window, reads and presses its controls through window messages,
// and inspects the built file's resources. Each command prints what it
// checked and exits non-zero at the first check that fails.
//
//   kanvo_driver window KANVO_EXE       the window as it first appears; closing ends the program
//   kanvo_driver press KANVO_EXE        the button's test run, twice, over text the user typed
//   kanvo_driver keyboard KANVO_EXE     Tab between the controls, Enter in the text box and on the button
//   kanvo_driver resize KANVO_EXE       the text box follows the window's size, the button stays
//   kanvo_driver comma-locale KANVO_EXE the lines under a user locale with a decimal comma
//   kanvo_driver without-library KANVO_EXE   a copy of the program alone in a folder does not start
//   kanvo_driver resources FILE         version block, manifest and main icon
//   kanvo_driver missing-resources FILE the resource check finds both faults in a file without them
#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cwctype>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr DWORD startTimeout = 30000;
constexpr DWORD replyTimeout = 20000;
// The exit status of a process whose loader found a DLL missing.
constexpr DWORD dllNotFound = 0xC0000135;

struct CheckFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string narrow(const std::wstring &text)
{
    if (text.empty())
        return {};
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), bytes, nullptr,
                        nullptr);
    return result;
}

const ULONGLONG driverStart = GetTickCount64();

// Each line carries the seconds since the driver started, which shows where
// a slow run spent its time.
void check(bool passed, const std::string &what)
{
    if (!passed)
        throw CheckFailed(what);
    std::printf("ok [%5.1fs]: %s\n", static_cast<double>(GetTickCount64() - driverStart) / 1000,
                what.c_str());
    std::fflush(stdout);
}

// Polls condition until it holds or the time is up; GUI state changes in
// another process arrive when that process gets round to them.
bool eventually(const std::function<bool()> &condition, DWORD timeout = replyTimeout)
{
    ULONGLONG end = GetTickCount64() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(20);
    }
}

std::wstring fullPath(const std::wstring &path)
{
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(length);
    return full;
}

std::wstring folderOf(const std::wstring &path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

// Rectangles as the window design gives them: top left corner and size.
struct Box {
    int left, top, width, height;
    friend bool operator==(const Box &, const Box &) = default;
};

std::string show(const Box &box)
{
    return "(" + std::to_string(box.left) + "," + std::to_string(box.top) + " " + std::to_string(box.width) +
           "x" + std::to_string(box.height) + ")";
}

Box clientBox(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return {0, 0, client.right, client.bottom};
}

Box boxInClient(HWND parent, HWND child)
{
    RECT frame;
    GetWindowRect(child, &frame);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&frame), 2);
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

Box outerBox(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

// The class name without the version prefix that side-by-side classes carry.
std::wstring classOf(HWND window)
{
    wchar_t name[256];
    std::wstring found(name, static_cast<std::size_t>(GetClassNameW(window, name, 256)));
    std::size_t bang = found.rfind(L'!');
    return bang == std::wstring::npos ? found : found.substr(bang + 1);
}

bool sameText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<HWND> childrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

HWND childOfClass(HWND parent, const wchar_t *windowClass)
{
    for (HWND child : childrenOf(parent))
        if (sameText(classOf(child), windowClass))
            return child;
    throw CheckFailed("the window has no child of class " + narrow(windowClass));
}

std::wstring textOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, replyTimeout, &length))
        throw CheckFailed("no answer to WM_GETTEXTLENGTH");
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, replyTimeout, &copied))
        throw CheckFailed("no answer to WM_GETTEXT");
    text.resize(copied);
    return text;
}

void send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, replyTimeout, &result))
        throw CheckFailed("no answer to message " + std::to_string(message));
}

std::vector<std::wstring> linesOf(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos)
            return lines;
        start = end + 2;
    }
}

// What one press produces: the result "-1", then for k = 2..502 the number
// 998 + k, four spaces and its double, one line each.
std::vector<std::wstring> expectedLines()
{
    std::vector<std::wstring> lines{L"-1"};
    for (int k = 2; k <= 502; ++k)
        lines.push_back(std::to_wstring(998 + k) + L"    " + std::to_wstring(2 * (998 + k)));
    return lines;
}

// Compares the text box's text with the 502 lines, naming the first
// difference.
void checkTestRunLines(HWND memo, const std::string &when)
{
    std::wstring text = textOf(memo);
    std::vector<std::wstring> lines = linesOf(text);
    std::vector<std::wstring> expected = expectedLines();
    for (std::size_t i = 0; i < std::min(lines.size(), expected.size()); ++i) {
        if (lines[i] != expected[i])
            throw CheckFailed(when + ": line " + std::to_string(i + 1) + " reads \"" + narrow(lines[i]) +
                              "\", expected \"" + narrow(expected[i]) + "\"");
    }
    check(lines.size() == expected.size(),
          when + ": the text box holds the 502 lines of the test run (it holds " +
              std::to_string(lines.size()) + ", separated by \"\\r\\n\")");
}

// kanvo.exe's window and its two controls.
struct Form {
    HWND window;
    HWND button;
    HWND memo;
};

struct WindowSearch {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK collectVisibleWindow(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<WindowSearch *>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window))
        search->found.push_back(window);
    return TRUE;
}

// A started kanvo.exe, ended at the latest when the driver is done with it.
class Program {
public:
    explicit Program(const std::wstring &path)
    {
        std::wstring file = fullPath(path);
        std::wstring commandLine = L"\"" + file + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // The folder the program lies in, so that only its own folder can
        // offer it a trelix.dll.
        std::wstring folder = folderOf(file);
        if (!CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.c_str(), &startup, &process_))
            throw CheckFailed("CreateProcessW failed for " + narrow(file) + ", error " +
                              std::to_string(GetLastError()));
    }

    ~Program()
    {
        if (!exitCode(0)) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, startTimeout);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    DWORD id() const { return process_.dwProcessId; }
    HANDLE handle() const { return process_.hProcess; }

    /// The exit code, once the program has ended within the time.
    std::optional<DWORD> exitCode(DWORD timeout) const
    {
        if (WaitForSingleObject(process_.hProcess, timeout) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    /// The program's visible top-level windows.
    std::vector<HWND> windows() const
    {
        WindowSearch search{id(), {}};
        EnumWindows(collectVisibleWindow, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    /// Waits for the window titled "Form1" and finds its controls.
    Form waitForForm() const
    {
        WaitForInputIdle(process_.hProcess, startTimeout);
        HWND found = nullptr;
        bool appeared = eventually(
            [&] {
                for (HWND window : windows()) {
                    wchar_t title[64];
                    GetWindowTextW(window, title, 64);
                    if (std::wstring(title) == L"Form1")
                        found = window;
                }
                return found != nullptr || exitCode(0).has_value();
            },
            startTimeout);
        if (std::optional<DWORD> code = exitCode(0))
            throw CheckFailed("kanvo.exe ended before its window appeared, exit code " +
                              std::to_string(*code));
        check(appeared, "kanvo.exe shows a window titled \"Form1\"");
        return {found, childOfClass(found, L"Button"), childOfClass(found, L"Edit")};
    }

    /// Asks the window to close, as its close box does, and checks that the
    /// program then ends normally.
    void close(const Form &form) const
    {
        PostMessageW(form.window, WM_CLOSE, 0, 0);
        std::optional<DWORD> code = exitCode(startTimeout);
        check(code.has_value(), "closing the window ends kanvo.exe");
        check(*code == 0, "kanvo.exe ends with exit code 0 (got " + std::to_string(*code) + ")");
    }

    /// The paths of the modules loaded into the program.
    std::vector<std::wstring> modules() const
    {
        std::vector<HMODULE> handles(256);
        DWORD needed = 0;
        if (!EnumProcessModules(process_.hProcess, handles.data(),
                                static_cast<DWORD>(handles.size() * sizeof(HMODULE)), &needed))
            throw CheckFailed("EnumProcessModules failed, error " + std::to_string(GetLastError()));
        handles.resize(std::min<std::size_t>(handles.size(), needed / sizeof(HMODULE)));
        std::vector<std::wstring> paths;
        for (HMODULE module : handles) {
            wchar_t path[MAX_PATH];
            DWORD length = GetModuleFileNameExW(process_.hProcess, module, path, MAX_PATH);
            paths.emplace_back(path, length);
        }
        return paths;
    }

private:
    PROCESS_INFORMATION process_{};
};

std::wstring lowercase(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

void clickByMessage(HWND button)
{
    send(button, BM_CLICK);
}

// A click as the mouse makes it, queued for the program's message loop.
void clickByMouse(HWND button)
{
    LPARAM inside = MAKELPARAM(10, 10);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    PostMessageW(button, WM_LBUTTONUP, 0, inside);
}

// A key press as the keyboard makes it, queued for the program's message loop.
void pressKey(HWND target, UINT key)
{
    LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, key, 1 | scan);
    PostMessageW(target, WM_KEYUP, key, 1 | scan | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

HWND focusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

LONG_PTR styleOf(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

LONG_PTR extendedStyleOf(HWND window)
{
    return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

bool has(LONG_PTR style, LONG_PTR bits)
{
    return (style & bits) == bits;
}

void checkWindow(const std::wstring &kanvo)
{
    Program program(kanvo);
    Form form = program.waitForForm();

    check(program.windows() == std::vector<HWND>{form.window}, "Form1 is the program's only visible window");
    check(GetWindow(form.window, GW_OWNER) == nullptr, "Form1 has no owner window");
    check(has(extendedStyleOf(form.window), WS_EX_APPWINDOW),
          "Form1 carries its own taskbar button (WS_EX_APPWINDOW)");

    Box client = clientBox(form.window);
    check(client.width == 284 && client.height == 282, "the client area is 284x282, got " + show(client));
    Box outer = outerBox(form.window);
    int expectedLeft =
        std::max(GetSystemMetrics(SM_XVIRTUALSCREEN), (GetSystemMetrics(SM_CXSCREEN) - outer.width) / 2);
    int expectedTop =
        std::max(GetSystemMetrics(SM_YVIRTUALSCREEN), (GetSystemMetrics(SM_CYSCREEN) - outer.height) / 2);
    check(outer.left == expectedLeft && outer.top == expectedTop,
          "the window is centred on the primary display at " + std::to_string(expectedLeft) + "," +
              std::to_string(expectedTop) + ", its outer rectangle is " + show(outer));

    check(childrenOf(form.window).size() == 2, "the window holds two controls");
    Box button = boxInClient(form.window, form.button);
    check(button == Box{6, 4, 75, 25}, "Button1 lies at (6,4 75x25), got " + show(button));
    Box memo = boxInClient(form.window, form.memo);
    check(memo == Box{0, 31, 284, 251}, "Memo1 lies at (0,31 284x251), got " + show(memo));

    check(textOf(form.button) == L"Button1", "the button reads \"Button1\"");
    LONG_PTR buttonStyle = styleOf(form.button);
    LONG_PTR buttonKind = buttonStyle & BS_TYPEMASK;
    check((buttonKind == BS_PUSHBUTTON || buttonKind == BS_DEFPUSHBUTTON) && has(buttonStyle, WS_TABSTOP),
          "the button is a push button and a tab stop");

    check(textOf(form.memo) == L"Memo1", "the text box holds the one line \"Memo1\"");
    LONG_PTR memoStyle = styleOf(form.memo);
    check(has(memoStyle, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP),
          "the text box is multi-line, takes Enter, has a vertical scroll bar and is a tab stop");
    check((memoStyle & (WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY)) == 0,
          "the text box wraps its lines (no horizontal scroll bar or scrolling) and is not read-only");
    check(has(extendedStyleOf(form.memo), WS_EX_CLIENTEDGE), "the text box has a sunken edge");

    // With the manifest honoured, the loader binds the side-by-side common
    // controls 6 and not the system folder's version 5.
    std::wstring controls;
    for (const std::wstring &module : program.modules())
        if (lowercase(module).ends_with(L"\\comctl32.dll"))
            controls = lowercase(module);
    check(controls.find(L"\\winsxs\\") != std::wstring::npos &&
              controls.find(L"microsoft.windows.common-controls") != std::wstring::npos &&
              controls.find(L"_6.0.") != std::wstring::npos,
          "kanvo.exe uses the common controls 6.0 from the side-by-side store (" + narrow(controls) + ")");

    program.close(form);
}

void checkPress(const std::wstring &kanvo)
{
    Program program(kanvo);
    Form form = program.waitForForm();

    clickByMessage(form.button);
    checkTestRunLines(form.memo, "after the first press");

    const std::wstring typed = L"typed by the user\r\nover two lines";
    send(form.memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    check(textOf(form.memo) == typed, "the user's text replaces the lines");
    clickByMouse(form.button);
    check(eventually([&] { return textOf(form.memo) != typed; }),
          "a mouse click on the button runs the test again");
    checkTestRunLines(form.memo, "after the second press");

    program.close(form);
}

void checkKeyboard(const std::wstring &kanvo)
{
    Program program(kanvo);
    Form form = program.waitForForm();

    check(eventually([&] { return focusOf(form.window) == form.button; }),
          "the button has the focus at start");
    pressKey(form.button, VK_TAB);
    check(eventually([&] { return focusOf(form.window) == form.memo; }),
          "Tab moves the focus to the text box");
    // Tab into a text box selects its text, which Enter then replaces.
    pressKey(form.memo, VK_RETURN);
    check(eventually([&] { return textOf(form.memo) == L"\r\n"; }),
          "Enter in the text box starts a new line");
    pressKey(form.memo, VK_TAB);
    check(eventually([&] { return focusOf(form.window) == form.button; }),
          "Tab moves the focus back to the button");
    check(eventually([&] { return (styleOf(form.button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }),
          "the focused button is the default button");
    pressKey(form.button, VK_RETURN);
    check(eventually([&] { return linesOf(textOf(form.memo)).size() == 502; }),
          "Enter presses the focused button");
    checkTestRunLines(form.memo, "after Enter on the button");

    program.close(form);
}

void checkResize(const std::wstring &kanvo)
{
    Program program(kanvo);
    Form form = program.waitForForm();
    clickByMessage(form.button);

    struct Size {
        int width, height;
    };
    for (Size wanted : {Size{420, 500}, Size{200, 120}, Size{600, 282}, Size{284, 600}, Size{284, 282}}) {
        RECT frame{0, 0, wanted.width, wanted.height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(styleOf(form.window)), FALSE,
                           static_cast<DWORD>(extendedStyleOf(form.window)));
        SetWindowPos(form.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        std::string size = std::to_string(wanted.width) + "x" + std::to_string(wanted.height);
        Box client, memo, button;
        bool followed = eventually([&] {
            client = clientBox(form.window);
            memo = boxInClient(form.window, form.memo);
            button = boxInClient(form.window, form.button);
            return client == Box{0, 0, wanted.width, wanted.height} &&
                   memo == Box{0, 31, wanted.width, wanted.height - 31};
        });
        check(followed, "at client size " + size + " the text box spans " +
                            show(Box{0, 31, wanted.width, wanted.height - 31}) + ": client " + show(client) +
                            ", text box " + show(memo));
        check(button == Box{6, 4, 75, 25},
              "at client size " + size + " the button stays at (6,4 75x25), got " + show(button));
    }
    checkTestRunLines(form.memo, "after resizing");

    program.close(form);
}

// Sets values of the user's regional settings for as long as it lives.
class UserLocale {
public:
    UserLocale(std::initializer_list<std::pair<std::wstring, std::wstring>> values)
    {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) != ERROR_SUCCESS)
            throw CheckFailed("cannot open HKCU\\Control Panel\\International");
        for (const auto &[name, value] : values) {
            saved_.emplace(name, read(name));
            write(name, value);
        }
    }

    ~UserLocale()
    {
        for (const auto &[name, value] : saved_) {
            if (value)
                write(name, *value);
            else
                RegDeleteValueW(key_, name.c_str());
        }
        RegCloseKey(key_);
    }

    UserLocale(const UserLocale &) = delete;
    UserLocale &operator=(const UserLocale &) = delete;

private:
    std::optional<std::wstring> read(const std::wstring &name) const
    {
        wchar_t value[128];
        DWORD size = sizeof value;
        DWORD type = 0;
        if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(value), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            return std::nullopt;
        return std::wstring(value, size / sizeof(wchar_t)).c_str();
    }

    void write(const std::wstring &name, const std::wstring &value) const
    {
        RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    HKEY key_ = nullptr;
    std::map<std::wstring, std::optional<std::wstring>> saved_;
};

std::wstring userLocaleInfo(LCTYPE item)
{
    wchar_t value[LOCALE_NAME_MAX_LENGTH];
    int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, value, LOCALE_NAME_MAX_LENGTH);
    return length > 0 ? std::wstring(value, static_cast<std::size_t>(length - 1)) : std::wstring();
}

BOOL CALLBACK announceSettingChange(HWND window, LPARAM area)
{
    DWORD_PTR result;
    SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, area, SMTO_ABORTIFHUNG, replyTimeout, &result);
    return TRUE;
}

void checkCommaLocale(const std::wstring &kanvo)
{
    // A decimal comma and a thousands point, as in German.
    UserLocale german{{L"sDecimal", L","}, {L"sThousand", L"."}};
    // Nothing in this process has read the settings before, so it sees what
    // a newly started program sees.
    check(userLocaleInfo(LOCALE_SDECIMAL) == L"," && userLocaleInfo(LOCALE_STHOUSAND) == L".",
          "the user locale now has a decimal comma and a thousands point");

    Program program(kanvo);
    Form form = program.waitForForm();
    clickByMessage(form.button);
    checkTestRunLines(form.memo, "under the comma locale");

    // The announcement that settings changed, as the control panel sends it.
    std::wstring area = L"intl";
    DWORD thread = GetWindowThreadProcessId(form.window, nullptr);
    EnumThreadWindows(thread, announceSettingChange, reinterpret_cast<LPARAM>(area.c_str()));
    clickByMessage(form.button);
    checkTestRunLines(form.memo, "after the program heard of a change of settings");

    program.close(form);
}

void checkWithoutLibrary(const std::wstring &kanvo)
{
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    std::wstring folder = std::wstring(temporary) + L"kanvo-alone-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring copy = folder + L"\\kanvo.exe";
    check(CopyFileW(fullPath(kanvo).c_str(), copy.c_str(), FALSE) != 0,
          "kanvo.exe copied alone into " + narrow(folder));
    check(GetFileAttributesW((folder + L"\\trelix.dll").c_str()) == INVALID_FILE_ATTRIBUTES,
          "no trelix.dll beside the copy");

    std::optional<DWORD> code;
    std::vector<HWND> windows;
    {
        Program program(copy);
        code = program.exitCode(startTimeout);
        windows = program.windows();
    }
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    check(code.has_value(), "the copy ends by itself");
    check(windows.empty(), "the copy shows no window");
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code.value_or(0)));
    check(*code == dllNotFound,
          std::string("the loader stops the copy for want of a DLL (STATUS_DLL_NOT_FOUND), exit code ") +
              hex);
}

// Elements of a manifest as name and attributes, in document order; enough
// XML for the flat files that resource compilers embed.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

std::vector<Element> elementsOf(const std::string &xml)
{
    std::vector<Element> elements;
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        ++at;
        if (at >= xml.size() || xml[at] == '?' || xml[at] == '!' || xml[at] == '/')
            continue;
        std::size_t end = xml.find('>', at);
        if (end == std::string::npos)
            break;
        std::string tag = xml.substr(at, end - at);
        std::size_t nameEnd = tag.find_first_of(" \t\r\n/");
        Element element{tag.substr(0, nameEnd), {}};
        // A namespace prefix does not change what the element is.
        if (std::size_t colon = element.name.find(':'); colon != std::string::npos)
            element.name.erase(0, colon + 1);
        std::size_t pos = nameEnd;
        while (pos != std::string::npos && (pos = tag.find('=', pos)) != std::string::npos) {
            std::size_t nameStart = tag.find_last_of(" \t\r\n", pos) + 1;
            std::string attribute = tag.substr(nameStart, pos - nameStart);
            std::size_t open = tag.find_first_of("\"'", pos);
            if (open == std::string::npos)
                break;
            std::size_t close = tag.find(tag[open], open + 1);
            if (close == std::string::npos)
                break;
            element.attributes[attribute] = tag.substr(open + 1, close - open - 1);
            pos = close + 1;
        }
        elements.push_back(element);
        at = end;
    }
    return elements;
}

std::string attribute(const Element &element, const std::string &name)
{
    auto found = element.attributes.find(name);
    return found == element.attributes.end() ? std::string() : found->second;
}

std::vector<std::string> versionFaults(const std::wstring &file)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return {"no version block"};
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return {"the version block cannot be read"};

    std::vector<std::string> faults;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) ||
        length < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
        faults.push_back("the version block has no fixed file information");
    } else {
        auto numbers = [](DWORD high, DWORD low) {
            return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
                   std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
        };
        std::string fileVersion = numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        std::string productVersion = numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        if (fileVersion != "1.0.0.0" || productVersion != "1.0.0.0")
            faults.push_back("file version " + fileVersion + " and product version " + productVersion +
                             ", expected 1.0.0.0");
    }

    struct Translation {
        WORD language, codePage;
    };
    Translation *translations = nullptr;
    bool usEnglish1252 = false;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations),
                       &length))
        for (UINT i = 0; i < length / sizeof(Translation); ++i)
            usEnglish1252 |= translations[i].language == 0x0409 && translations[i].codePage == 1252;
    if (!usEnglish1252)
        faults.push_back("the version block lists no translation 0x0409 (US English), code page 1252");

    for (const wchar_t *name : {L"FileVersion", L"ProductVersion"}) {
        wchar_t *value = nullptr;
        std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
        if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) ||
            !value || std::wstring(value) != L"1.0.0.0")
            faults.push_back("the string table 040904E4 has no " + narrow(name) + " \"1.0.0.0\"");
    }
    wchar_t *copyright = nullptr;
    if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\LegalCopyright",
                        reinterpret_cast<void **>(&copyright), &length) ||
        !copyright || std::wstring(copyright).find(L"MIT License") == std::wstring::npos)
        faults.push_back("the string table 040904E4 has no LegalCopyright naming the MIT License");
    return faults;
}

std::vector<std::string> manifestFaults(HMODULE image)
{
    HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (!resource)
        return {"no manifest (RT_MANIFEST 1)"};
    auto *data = static_cast<const char *>(LockResource(LoadResource(image, resource)));
    std::vector<Element> elements = elementsOf(std::string(data, SizeofResource(image, resource)));

    std::vector<std::string> faults;
    bool inDependency = false;
    bool commonControls = false;
    bool asInvoker = false;
    for (const Element &element : elements) {
        if (element.name == "dependentAssembly")
            inDependency = true;
        if (element.name == "assemblyIdentity" && inDependency)
            commonControls |= attribute(element, "name") == "Microsoft.Windows.Common-Controls" &&
                              attribute(element, "version") == "6.0.0.0" &&
                              attribute(element, "publicKeyToken") == "6595b64144ccf1df" &&
                              attribute(element, "type") == "win32";
        if (element.name == "requestedExecutionLevel")
            asInvoker |= attribute(element, "level") == "asInvoker";
    }
    if (!commonControls)
        faults.push_back("the manifest asks for no Microsoft.Windows.Common-Controls 6.0.0.0");
    if (!asInvoker)
        faults.push_back("the manifest asks for no execution level \"asInvoker\"");
    return faults;
}

std::vector<std::string> resourceFaults(const std::wstring &file)
{
    std::vector<std::string> faults = versionFaults(file);
    HMODULE image = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!image)
        throw CheckFailed("cannot open " + narrow(file) + " for its resources, error " +
                          std::to_string(GetLastError()));
    for (std::string &fault : manifestFaults(image))
        faults.push_back(std::move(fault));
    if (!FindResourceW(image, L"MAINICON", RT_GROUP_ICON))
        faults.push_back("no main icon (icon group MAINICON)");
    FreeLibrary(image);
    return faults;
}

void checkResources(const std::wstring &file)
{
    std::vector<std::string> faults = resourceFaults(fullPath(file));
    for (const std::string &fault : faults)
        std::printf("fault: %s\n", fault.c_str());
    check(faults.empty(),
          narrow(file) + " carries the version block 1.0.0.0 (040904E4), the manifest for common controls "
                         "6.0.0.0 and asInvoker, and the main icon");
}

void checkMissingResources(const std::wstring &file)
{
    std::vector<std::string> faults = resourceFaults(fullPath(file));
    auto reported = [&](const std::string &start) {
        for (const std::string &fault : faults)
            if (fault.starts_with(start))
                return true;
        return false;
    };
    check(reported("no version block"), "the check finds the missing version block in " + narrow(file));
    check(reported("no manifest") || reported("the manifest asks for no Microsoft.Windows.Common-Controls"),
          "the check finds the missing manifest in " + narrow(file));
}

} // namespace

int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::map<std::wstring, std::function<void(const std::wstring &)>> commands{
        {L"window", checkWindow},
        {L"press", checkPress},
        {L"keyboard", checkKeyboard},
        {L"resize", checkResize},
        {L"comma-locale", checkCommaLocale},
        {L"without-library", checkWithoutLibrary},
        {L"resources", checkResources},
        {L"missing-resources", checkMissingResources},
    };
    auto command = argc == 3 ? commands.find(argv[1]) : commands.end();
    if (command == commands.end()) {
        std::fprintf(stderr, "usage: kanvo_driver COMMAND FILE, with COMMAND one of:");
        for (const auto &entry : commands)
            std::fprintf(stderr, " %s", narrow(entry.first).c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    try {
        command->second(argv[2]);
    } catch (const CheckFailed &failure) {
        std::fprintf(stderr, "FAILED: %s\n", failure.what());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "ERROR: %s\n", error.what());
        return 1;
    }
    return 0;
}

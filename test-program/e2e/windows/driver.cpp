#include "driver.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace driver {

namespace {

const ULONGLONG driverStart = GetTickCount64();

// The size of the X screen under Wine's desktop, which test-tools/xvfb.py
// gives as WIDTHxHEIGHT: what the window is centred on as a user sees it,
// whatever size Wine takes its display to have.
Box xScreen()
{
    constexpr DWORD capacity = 32;
    wchar_t size[capacity] = {};
    const DWORD length = GetEnvironmentVariableW(L"XVFB_SCREEN", size, capacity);
    int width = 0;
    int height = 0;
    if (length == 0 || length >= capacity || swscanf(size, L"%dx%d", &width, &height) != 2) {
        throw CheckFailed("XVFB_SCREEN does not give the X screen's size; the driver runs through "
                          "test-tools/xvfb.py run");
    }
    return {0, 0, width, height};
}

Box outerBox(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace

void check(bool passed, const std::string &what)
{
    if (!passed) {
        throw CheckFailed(what);
    }
    std::printf("ok [%5.1fs]: %s\n", static_cast<double>(GetTickCount64() - driverStart) / 1000,
                what.c_str());
    std::fflush(stdout);
}

bool eventually(const std::function<bool()> &condition, DWORD timeout)
{
    const ULONGLONG end = GetTickCount64() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(20);
    }
}

std::string narrow(const std::wstring &text)
{
    if (text.empty()) {
        return {};
    }
    const auto length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::wstring widen(const std::string &text)
{
    if (text.empty()) {
        return {};
    }
    const auto length = static_cast<int>(text.size());
    const int characters = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(characters), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), characters);
    return result;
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

std::string show(const Box &box)
{
    return "(" + std::to_string(box.left) + "," + std::to_string(box.top) + " " + std::to_string(box.width) +
           "x" + std::to_string(box.height) + ")";
}

Box designed(const oracle::Design &design, const std::string &control)
{
    const oracle::Bounds box = design.bounds(control);
    return {box.left, box.top, box.width, box.height};
}

HWND controlNamed(HWND window, const oracle::Design &design, const std::string &control)
{
    const Box box = designed(design, control);
    const POINT middle{box.left + box.width / 2, box.top + box.height / 2};
    const HWND found = ChildWindowFromPointEx(window, middle, CWP_SKIPINVISIBLE);
    if (found == nullptr || found == window) {
        throw CheckFailed("the window has no control at (" + std::to_string(middle.x) + ", " +
                          std::to_string(middle.y) + "), the middle of " + control + "'s designed bounds " +
                          show(box) + " in design.table");
    }
    return found;
}

void checkCentred(HWND window, const std::string &when)
{
    const Box screen = xScreen();
    const int primaryWidth = GetSystemMetrics(SM_CXSCREEN);
    const int primaryHeight = GetSystemMetrics(SM_CYSCREEN);
    check(primaryWidth == screen.width && primaryHeight == screen.height,
          "the primary display" + when + " is the X screen of " + std::to_string(screen.width) + "x" +
              std::to_string(screen.height) + ", got " + std::to_string(primaryWidth) + "x" +
              std::to_string(primaryHeight));
    // A window manager may frame and move the window a moment after it shows.
    Box outer{};
    int left = 0;
    int top = 0;
    const bool centred = eventually([&] {
        outer = outerBox(window);
        left = std::max(GetSystemMetrics(SM_XVIRTUALSCREEN), (screen.width - outer.width) / 2);
        top = std::max(GetSystemMetrics(SM_YVIRTUALSCREEN), (screen.height - outer.height) / 2);
        return outer.left == left && outer.top == top;
    });
    check(centred, "the window" + when + " is centred on the primary display at " + std::to_string(left) +
                       "," + std::to_string(top) + ", its outer rectangle is " + show(outer));
}

std::vector<HWND> childrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

std::wstring textOf(HWND window)
{
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, replyTimeout, &length) == 0) {
        throw CheckFailed("no answer to WM_GETTEXTLENGTH");
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, replyTimeout, &copied) == 0) {
        throw CheckFailed("no answer to WM_GETTEXT");
    }
    text.resize(copied);
    return text;
}

void send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, replyTimeout, &result) == 0) {
        throw CheckFailed("no answer to message " + std::to_string(message));
    }
}

std::vector<std::wstring> linesOf(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) {
            return lines;
        }
        start = end + 2;
    }
}

void checkTestRunLines(HWND memo, const std::vector<std::string> &press, const std::string &when)
{
    checkTestRunLines(textOf(memo), press, when);
}

void checkTestRunLines(const std::wstring &text, const std::vector<std::string> &press,
                       const std::string &when)
{
    const std::vector<std::wstring> lines = linesOf(text);
    for (std::size_t i = 0; i < std::min(lines.size(), press.size()); ++i) {
        if (narrow(lines[i]) != press[i]) {
            throw CheckFailed(when + ": line " + std::to_string(i + 1) + " reads \"" + narrow(lines[i]) +
                              "\", expected \"" + press[i] + "\"");
        }
    }
    check(lines.size() == press.size(), when + ": the text box holds the " + std::to_string(press.size()) +
                                            " lines of the test run (it holds " +
                                            std::to_string(lines.size()) + R"(, separated by "\r\n"))");
}

void clickByMessage(HWND button)
{
    send(button, BM_CLICK);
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

Program::Program(const std::wstring &path)
{
    const std::wstring file = fullPath(path);
    std::wstring commandLine = L"\"" + file + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring folder = folderOf(file);
    if (CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &startup, &process_) == FALSE) {
        throw CheckFailed("CreateProcessW failed for " + narrow(file) + ", error " +
                          std::to_string(GetLastError()));
    }
}

Program::~Program()
{
    if (!exitCode(0)) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, startTimeout);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

std::optional<DWORD> Program::exitCode(DWORD timeout) const
{
    if (WaitForSingleObject(process_.hProcess, timeout) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

std::vector<HWND> Program::windows() const
{
    std::vector<HWND> found;
    for (HWND window : childrenOf(GetDesktopWindow())) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process_.dwProcessId && IsWindowVisible(window) != FALSE) {
            found.push_back(window);
        }
    }
    return found;
}

Form Program::waitForForm(const oracle::Design &design) const
{
    const std::string &caption = design.text("Form1", "caption");
    WaitForInputIdle(process_.hProcess, startTimeout);
    HWND found = nullptr;
    const bool appeared = eventually(
        [&] {
            for (HWND window : windows()) {
                std::wstring title(64, L'\0');
                title.resize(static_cast<std::size_t>(GetWindowTextW(window, title.data(), 64)));
                if (narrow(title) == caption) {
                    found = window;
                }
            }
            return found != nullptr || exitCode(0).has_value();
        },
        startTimeout);
    if (const std::optional<DWORD> code = exitCode(0)) {
        throw CheckFailed("kanvo.exe ended before its window appeared, exit code " + std::to_string(*code));
    }
    check(appeared, "kanvo.exe shows a window titled \"" + caption + "\" (Form1's caption in design.table)");
    return {found, controlNamed(found, design, design.button()), controlNamed(found, design, design.memo())};
}

void Program::close(const Form &form) const
{
    PostMessageW(form.window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> code = exitCode(startTimeout);
    check(code.has_value(), "closing the window ends kanvo.exe");
    check(*code == 0, "kanvo.exe ends with exit code 0 (got " + std::to_string(*code) + ")");
}

std::vector<std::wstring> Program::modules() const
{
    std::vector<HMODULE> handles(256);
    DWORD needed = 0;
    if (EnumProcessModules(process_.hProcess, handles.data(),
                           static_cast<DWORD>(handles.size()) * static_cast<DWORD>(sizeof(HMODULE)),
                           &needed) == FALSE) {
        throw CheckFailed("EnumProcessModules failed, error " + std::to_string(GetLastError()));
    }
    handles.resize(std::min<std::size_t>(handles.size(), needed / sizeof(HMODULE)));
    std::vector<std::wstring> paths;
    for (HMODULE module : handles) {
        std::wstring path(MAX_PATH, L'\0');
        path.resize(GetModuleFileNameExW(process_.hProcess, module, path.data(), MAX_PATH));
        paths.push_back(path);
    }
    return paths;
}

} // namespace driver

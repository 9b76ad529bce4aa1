// What the scenarios of kanvo_driver share: checks that print what they
// checked and throw at the first that fails, waits for state that another
// process changes, kanvo.exe started as a process, and its window and
// controls read and driven through window messages.
#pragma once

#include "oracle.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace driver {

constexpr DWORD startTimeout = 30000;
constexpr DWORD replyTimeout = 20000;

struct CheckFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Prints what was checked, with the seconds since the driver started, which
// shows where a slow run spent its time; throws CheckFailed when it failed.
void check(bool passed, const std::string &what);

// Polls condition until it holds or the time is up; GUI state changes in
// another process arrive when that process gets round to them.
bool eventually(const std::function<bool()> &condition, DWORD timeout = replyTimeout);

std::string narrow(const std::wstring &text);
std::wstring widen(const std::string &text);
std::wstring fullPath(const std::wstring &path);
std::wstring folderOf(const std::wstring &path);

// Rectangles as the window design gives them: top left corner and size.
struct Box {
    int left, top, width, height;
    friend bool operator==(const Box &, const Box &) = default;
};

std::string show(const Box &box);
// A control's bounds as the design gives them.
Box designed(const oracle::Design &design, const std::string &control);
// The control that the design names: the window's child at the middle of its
// designed bounds, where a person would click it, while the window has its
// designed size. A failure names the control, the point and the bounds.
HWND controlNamed(HWND window, const oracle::Design &design, const std::string &control);
// Checks that the window's outer rectangle is centred on the primary display,
// and that the display is the X screen that the test runs on; when names the
// case, as in " at 144 dpi".
void checkCentred(HWND window, const std::string &when);

std::vector<HWND> childrenOf(HWND parent);
std::wstring textOf(HWND window);
void send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
std::vector<std::wstring> linesOf(const std::wstring &text);

// Compares the text box's text with the lines of one press, naming the
// first difference.
void checkTestRunLines(HWND memo, const std::vector<std::string> &press, const std::string &when);
void checkTestRunLines(const std::wstring &text, const std::vector<std::string> &press,
                       const std::string &when);

void clickByMessage(HWND button);
LONG_PTR styleOf(HWND window);
LONG_PTR extendedStyleOf(HWND window);
bool has(LONG_PTR style, LONG_PTR bits);

// kanvo.exe and what its window and a press must show.
struct Subject {
    std::wstring program;
    oracle::Design design;
    std::vector<std::string> press;
};

// kanvo.exe's window, the button whose click is the test run and the text
// box, as the design names them.
struct Form {
    HWND window;
    HWND button;
    HWND memo;
};

// A started program, ended at the latest when the driver is done with it.
// It starts in its own folder, so that only that folder can offer it a
// trelix.dll.
class Program {
public:
    explicit Program(const std::wstring &path);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The exit code, once the program has ended within the time.
    std::optional<DWORD> exitCode(DWORD timeout) const;
    // The program's visible top-level windows.
    std::vector<HWND> windows() const;
    // Waits for the window with the designed caption and finds the test run's
    // button and the memo in it.
    Form waitForForm(const oracle::Design &design) const;
    // Asks the window to close, as its close box does, and checks that the
    // program then ends normally.
    void close(const Form &form) const;
    // The paths of the modules loaded into the program.
    std::vector<std::wstring> modules() const;

private:
    PROCESS_INFORMATION process_{};
};

} // namespace driver

// The button pressed by its message, BM_CLICK, as programs and screen readers
// press it on Windows; presses by the mouse over typed text are the shared
// harness's (kanvo_e2e.py press). The keyboard, as the table that every
// backend's suite runs gives it: Enter, the keypad's Enter and Space press the
// focused button, Tab and Shift+Tab move between the controls, Enter in the
// text box starts a new line.
#include "driver.h"
#include "scenarios.h"

#include <algorithm>
#include <map>

using namespace driver;

void scenarios::press(const Subject &kanvo)
{
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    clickByMessage(form.button);
    checkTestRunLines(form.memo, kanvo.press, "after a press by BM_CLICK");
    program.close(form);
}

namespace {

// The keyboard's input for an X keysym name, with "shift+" for Shift held.
std::vector<INPUT> keystrokes(const std::string &name)
{
    const bool shift = name.starts_with("shift+");
    const std::string keysym = shift ? name.substr(6) : name;
    struct Key {
        WORD virtualKey;
        bool extended;
    };
    // The keypad's Enter is Enter on the extended part of the keyboard.
    const std::map<std::string, Key> keys{{"Return", {VK_RETURN, false}},
                                          {"KP_Enter", {VK_RETURN, true}},
                                          {"Tab", {VK_TAB, false}},
                                          {"space", {VK_SPACE, false}}};
    const auto found = keys.find(keysym);
    if (found == keys.end()) {
        throw CheckFailed("the keyboard table names the key " + name + ", which this suite does not map");
    }
    const auto stroke = [](WORD virtualKey, bool extended, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
        return input;
    };
    std::vector<INPUT> inputs;
    if (shift) {
        inputs.push_back(stroke(VK_SHIFT, false, false));
    }
    inputs.push_back(stroke(found->second.virtualKey, found->second.extended, false));
    inputs.push_back(stroke(found->second.virtualKey, found->second.extended, true));
    if (shift) {
        inputs.push_back(stroke(VK_SHIFT, false, true));
    }
    return inputs;
}

// The caret of an edit control, which its selection's start shows.
std::size_t caretOf(HWND memo)
{
    DWORD_PTR selection = 0;
    if (SendMessageTimeoutW(memo, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, replyTimeout, &selection) == 0) {
        throw CheckFailed("no answer to EM_GETSEL");
    }
    return LOWORD(selection);
}

// Whether the control with the focus shows it: a button its focus rectangle,
// which the window's UI state may hide, a text box its caret.
bool showsFocus(HWND control, bool isButton)
{
    if (isButton) {
        DWORD_PTR state = 0;
        SendMessageTimeoutW(control, WM_QUERYUISTATE, 0, 0, SMTO_ABORTIFHUNG, replyTimeout, &state);
        return (state & UISF_HIDEFOCUS) == 0;
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(control, nullptr), &info) != FALSE &&
           info.hwndCaret == control;
}

} // namespace

void scenarios::keyboard(const Subject &kanvo, const std::wstring &table)
{
    const std::vector<oracle::KeyRow> rows = oracle::keyboardTable(table);
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    std::wstring before = textOf(form.memo);
    for (const oracle::KeyRow &row : rows) {
        const HWND target = controlNamed(form.window, kanvo.design, row.focus);
        const bool isButton = kanvo.design.text(row.focus, "kind") == "button";
        std::wstring expected = before;
        if (row.key != "start") {
            const std::size_t caret = caretOf(form.memo);
            std::vector<INPUT> inputs = keystrokes(row.key);
            SetForegroundWindow(form.window);
            if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) {
                throw CheckFailed("SendInput failed for " + row.key + ", error " +
                                  std::to_string(GetLastError()));
            }
            if (row.memo == "newline") {
                expected.insert(std::min(caret, expected.size()), L"\r\n");
            }
        }
        const std::string after = row.key == "start" ? "at start" : "after " + row.key;
        std::string focused = after + ", " + row.focus + " has the focus and shows it";
        focused += isButton ? " (a focus rectangle)" : " (a caret)";
        focused += ", as keyboard.table says";
        check(eventually([&] { return focusOf(form.window) == target && showsFocus(target, isButton); }),
              focused);
        if (row.memo == "press") {
            check(eventually([&] { return linesOf(textOf(form.memo)).size() == kanvo.press.size(); }),
                  after + ", the button's run lists its lines in " + kanvo.design.memo());
            checkTestRunLines(form.memo, kanvo.press, after);
            before = textOf(form.memo);
            continue;
        }
        if (row.memo == "initial") {
            expected = widen(kanvo.design.text(kanvo.design.memo(), "text"));
        } else if (row.memo == "empty") {
            expected.clear();
        }
        const bool holds = eventually([&] { return textOf(form.memo) == expected; });
        check(holds, after + ", " + kanvo.design.memo() + " holds " +
                         (row.memo == "initial" ? "its one line as designed"
                          : row.memo == "empty" ? "nothing"
                          : row.memo == "same"  ? "what it held before"
                                                : "one line break more at the caret") +
                         " (keyboard.table: " + row.memo + "); it holds \"" +
                         narrow(textOf(form.memo)).substr(0, 40) + "\"");
        before = textOf(form.memo);
    }

    program.close(form);
}

// The button pressed by message and by the mouse: each press replaces
// whatever the text box holds with the test run's lines. The keyboard, as the
// table that every backend's suite runs gives it: Enter, the keypad's Enter
// and Space press the focused button, Tab and Shift+Tab move between the
// controls, Enter in the text box starts a new line.
#include "driver.h"
#include "scenarios.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace driver;

void scenarios::press(const Subject &kanvo)
{
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);

    clickByMessage(form.button);
    checkTestRunLines(form.memo, kanvo.press, "after the first press");

    const std::wstring typed = L"typed by the user\r\nover two lines";
    send(form.memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    check(textOf(form.memo) == typed, "the user's text replaces the lines");
    clickByMouse(form.button);
    check(eventually([&] { return textOf(form.memo) != typed; }),
          "a mouse click on the button runs the test again");
    checkTestRunLines(form.memo, kanvo.press, "after the second press");

    program.close(form);
}

namespace {

// One row of the keyboard table: a key, the control that has the focus
// afterwards, and what the text box then holds.
struct KeyRow {
    std::string key;
    std::string focus;
    std::string memo;
};

std::vector<KeyRow> readKeyTable(const std::wstring &path)
{
    std::ifstream file{std::filesystem::path(path)};
    if (!file) {
        throw CheckFailed("cannot read the keyboard table " + narrow(path));
    }
    std::vector<KeyRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        KeyRow row;
        std::string more;
        if (!(fields >> row.key >> row.focus >> row.memo) || (fields >> more)) {
            throw CheckFailed("the keyboard table has a row that is not key, focus and memo: \"" + line +
                              "\"");
        }
        rows.push_back(row);
    }
    if (rows.empty() || rows.front().key != "start") {
        throw CheckFailed("the keyboard table does not begin with its start row");
    }
    return rows;
}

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
    const std::vector<KeyRow> rows = readKeyTable(table);
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    std::wstring before = textOf(form.memo);
    for (const KeyRow &row : rows) {
        const HWND target = controlNamed(form.window, kanvo.design, row.focus);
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
        check(eventually([&] {
                  return focusOf(form.window) == target && showsFocus(target, target == form.button);
              }),
              after + ", " + row.focus + " has the focus and shows it");
        if (row.memo == "press") {
            check(eventually([&] { return linesOf(textOf(form.memo)).size() == kanvo.press.size(); }),
                  after + ", the button's run lists its lines");
            checkTestRunLines(form.memo, kanvo.press, after);
        } else if (row.memo == "initial" || row.memo == "newline" || row.memo == "same") {
            if (row.memo == "initial") {
                expected = widen(kanvo.design.text("Memo1", "text"));
            }
            check(eventually([&] { return textOf(form.memo) == expected; }),
                  after + ", the text box holds " +
                      (row.memo == "initial" ? "its one line as designed"
                       : row.memo == "same"  ? "what it held before"
                                             : "one line break more at the caret"));
        } else {
            throw CheckFailed("the keyboard table's row for " + row.key + " says the memo is \"" + row.memo +
                              "\", which is none of initial, press, newline, same");
        }
        before = textOf(form.memo);
    }

    program.close(form);
}

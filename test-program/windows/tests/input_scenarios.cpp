// The button pressed by message, by the mouse and by the keyboard: each press
// replaces whatever the text box holds with the test run's lines; Tab moves
// between the controls and Enter starts a line in the text box.
#include "driver.h"
#include "scenarios.h"

using namespace driver;

void scenarios::press(const std::wstring &kanvo)
{
    const Program program(kanvo);
    const Form form = program.waitForForm();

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

void scenarios::keyboard(const std::wstring &kanvo)
{
    const Program program(kanvo);
    const Form form = program.waitForForm();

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

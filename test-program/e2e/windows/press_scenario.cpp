// The button pressed by its message, BM_CLICK, as programs and screen readers
// press it on Windows; presses by the mouse and the keyboard are the shared
// harness's (kanvo_e2e.py press, kanvo_screen.py keyboard).
#include "driver.h"
#include "scenarios.h"

using namespace driver;

void scenarios::press(const Subject &kanvo)
{
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    clickByMessage(form.button);
    checkTestRunLines(form.memo, kanvo.press, "after a press by BM_CLICK");
    program.close(form);
}

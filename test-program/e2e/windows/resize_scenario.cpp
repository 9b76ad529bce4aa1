// The text box follows the window's client size, below the button, which
// keeps its place and size.
#include "driver.h"
#include "scenarios.h"

using namespace driver;

void scenarios::resize(const Subject &kanvo)
{
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    clickByMessage(form.button);

    struct Size {
        int width, height;
    };
    const auto [width, height] = kanvo.design.pair("Form1", "client");
    const Box designedButton = designed(kanvo.design, kanvo.design.button());
    const int memoTop = designed(kanvo.design, kanvo.design.memo()).top;
    for (const Size wanted :
         {Size{420, 500}, Size{200, 120}, Size{600, height}, Size{width, 600}, Size{width, height}}) {
        RECT frame{0, 0, wanted.width, wanted.height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(styleOf(form.window)), FALSE,
                           static_cast<DWORD>(extendedStyleOf(form.window)));
        SetWindowPos(form.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const std::string size = std::to_string(wanted.width) + "x" + std::to_string(wanted.height);
        const Box wantedMemo{0, memoTop, wanted.width, wanted.height - memoTop};
        Box client{};
        Box memo{};
        Box button{};
        const bool followed = eventually([&] {
            client = clientBox(form.window);
            memo = boxInClient(form.window, form.memo);
            button = boxInClient(form.window, form.button);
            return client == Box{0, 0, wanted.width, wanted.height} && memo == wantedMemo;
        });
        check(followed, "at client size " + size + " " + kanvo.design.memo() + " spans " + show(wantedMemo) +
                            ": client " + show(client) + ", the memo " + show(memo));
        check(button == designedButton, "at client size " + size + " " + kanvo.design.button() +
                                            " stays at " + show(designedButton) + ", got " + show(button));
    }
    checkTestRunLines(form.memo, kanvo.press, "after resizing");

    program.close(form);
}

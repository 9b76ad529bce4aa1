// The text box follows the window's client size, below the button, which
// keeps its place and size.
#include "driver.h"
#include "scenarios.h"

using namespace driver;

void scenarios::resize(const std::wstring &kanvo)
{
    const Program program(kanvo);
    const Form form = program.waitForForm();
    clickByMessage(form.button);

    struct Size {
        int width, height;
    };
    for (const Size wanted :
         {Size{420, 500}, Size{200, 120}, Size{600, 282}, Size{284, 600}, Size{284, 282}}) {
        RECT frame{0, 0, wanted.width, wanted.height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(styleOf(form.window)), FALSE,
                           static_cast<DWORD>(extendedStyleOf(form.window)));
        SetWindowPos(form.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const std::string size = std::to_string(wanted.width) + "x" + std::to_string(wanted.height);
        const Box wantedMemo{0, 31, wanted.width, wanted.height - 31};
        Box client{};
        Box memo{};
        Box button{};
        const bool followed = eventually([&] {
            client = clientBox(form.window);
            memo = boxInClient(form.window, form.memo);
            button = boxInClient(form.window, form.button);
            return client == Box{0, 0, wanted.width, wanted.height} && memo == wantedMemo;
        });
        check(followed, "at client size " + size + " the text box spans " + show(wantedMemo) + ": client " +
                            show(client) + ", text box " + show(memo));
        check(button == Box{6, 4, 75, 25},
              "at client size " + size + " the button stays at (6,4 75x25), got " + show(button));
    }
    checkTestRunLines(form.memo, "after resizing");

    program.close(form);
}

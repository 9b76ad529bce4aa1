// The window as it first appears: its outer rectangle centred, its controls
// and their styles, the common controls 6.0 that the manifest asks for; closing it
// ends the program.
#include "driver.h"
#include "scenarios.h"

#include <algorithm>
#include <cwctype>

namespace {

using namespace driver;

// Works on its own copy of the text, one wchar_t at a time, so the caller's path keeps its case.
// Windows paths ignore case while ends_with and find do not, hence the folding before the
// comparisons below.
std::wstring lowercase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

} // namespace

void scenarios::window(const Subject &kanvo)
{
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);

    check(program.windows() == std::vector<HWND>{form.window},
          "the window is the program's only visible one");
    check(GetWindow(form.window, GW_OWNER) == nullptr, "the window has no owner window");
    check(has(extendedStyleOf(form.window), WS_EX_APPWINDOW),
          "the window carries its own taskbar button (WS_EX_APPWINDOW)");

    // The client area and the controls as drawn are the shared harness's
    // (kanvo_screen.py scaling); the outer rectangle only Wine can tell.
    checkCentred(form.window, "");
    const std::size_t designedControls = kanvo.design.tabOrder().size();
    check(childrenOf(form.window).size() == designedControls,
          "the window holds the " + std::to_string(designedControls) + " controls of its design");

    const std::string &button = kanvo.design.button();
    const std::string &caption = kanvo.design.text(button, "caption");
    check(narrow(textOf(form.button)) == caption, button + " reads \"" + caption + "\"");
    const LONG_PTR buttonStyle = styleOf(form.button);
    const LONG_PTR buttonKind = buttonStyle & BS_TYPEMASK;
    check((buttonKind == BS_PUSHBUTTON || buttonKind == BS_DEFPUSHBUTTON) && has(buttonStyle, WS_TABSTOP),
          "the button is a push button and a tab stop");

    const std::string &memo = kanvo.design.memo();
    const std::string &initial = kanvo.design.text(memo, "text");
    check(narrow(textOf(form.memo)) == initial, memo + " holds the one line \"" + initial + "\"");
    const LONG_PTR memoStyle = styleOf(form.memo);
    check(has(memoStyle, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP),
          "the text box is multi-line, takes Enter, has a vertical scroll bar and is a tab stop");
    check((memoStyle & (WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY)) == 0,
          "the text box wraps its lines (no horizontal scroll bar or scrolling) and is not read-only");
    check(has(extendedStyleOf(form.memo), WS_EX_CLIENTEDGE), "the text box has a sunken edge");

    // With the manifest honoured, the loader binds the side-by-side common
    // controls 6 and not the system folder's version 5.
    std::wstring controls;
    for (const std::wstring &module : program.modules()) {
        if (lowercase(module).ends_with(L"\\comctl32.dll")) {
            controls = lowercase(module);
        }
    }
    check(controls.find(L"\\winsxs\\") != std::wstring::npos &&
              controls.find(L"microsoft.windows.common-controls") != std::wstring::npos &&
              controls.find(L"_6.0.") != std::wstring::npos,
          "kanvo.exe uses the common controls 6.0 from the side-by-side store (" + narrow(controls) + ")");

    program.close(form);
}

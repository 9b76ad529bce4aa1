// Presses in quick succession: between two runs the screen never shows the
// text box empty or without its scroll bar, and after each run it shows the
// first of its lines.
#include "driver.h"
#include "scenarios.h"

#include <cstdint>

namespace {

using namespace driver;

bool dark(std::uint32_t pixel)
{
    const std::uint32_t red = (pixel >> 16) & 0xFFu;
    const std::uint32_t green = (pixel >> 8) & 0xFFu;
    const std::uint32_t blue = pixel & 0xFFu;
    return red + green + blue < 3 * 128;
}

int darkPixels(const Capture &capture, int left, int right)
{
    int count = 0;
    for (int y = 0; y < capture.box.height; ++y) {
        for (int x = left; x < right; ++x) {
            count += dark(capture.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// What is wrong with the text box as the screen shows it, or nothing: its
// text is drawn dark on light, and so are the arrows of its scroll bar.
std::string faultOf(const Capture &memo, HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The sunken edge goes round both, the scroll bar lies right of the text.
    const int edge = origin.x - memo.box.left;
    const int textRight = edge + client.right;
    const int scrollBar = memo.box.width - edge - textRight;
    // A handful would be a stray mark; the shortest text, "Memo1" at the
    // start, makes dozens.
    if (darkPixels(memo, edge, textRight) < 20) {
        return "the text box shows no text";
    }
    if (scrollBar <= 0 || darkPixels(memo, textRight, memo.box.width - edge) < 10) {
        return "the text box shows no scroll bar";
    }
    return {};
}

// Longer than Wine takes to hand a finished drawing to the X server on a
// busy machine; a memo that a run left blank, or without its scroll bar,
// stays so.
constexpr DWORD drawingSettles = 500;

LRESULT reply(HWND window, UINT message)
{
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, replyTimeout, &result) == 0) {
        throw CheckFailed("no answer to message " + std::to_string(message));
    }
    return static_cast<LRESULT>(result);
}

// Captures that a run before this one kept would pass for this one's.
void removeEarlierFaults()
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"kanvo-fault-after-press-*.bmp", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        DeleteFileW(found.cFileName);
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
}

} // namespace

void scenarios::repaint(const Subject &kanvo)
{
    constexpr int presses = 120;
    removeEarlierFaults();
    const Program program(kanvo.program);
    const Form form = program.waitForForm(kanvo.design);
    const Box memo = outerBox(form.memo);

    int faulty = 0;
    std::string firstFault;
    int notAtTop = 0;
    for (int press = 1; press <= presses; ++press) {
        // The press returns once the run is over, but Wine hands the memo's
        // drawing to the X server only when the program next waits for
        // messages: a capture at once may find it half drawn. A fault is
        // what the screen still shows a moment later.
        clickByMessage(form.button);
        Capture shown;
        std::string fault;
        eventually(
            [&] {
                shown = captureScreen(memo);
                fault = faultOf(shown, form.memo);
                return fault.empty();
            },
            drawingSettles);
        if (!fault.empty()) {
            ++faulty;
            const std::wstring kept = L"kanvo-fault-after-press-" + std::to_wstring(press) + L".bmp";
            saveBitmap(shown, kept);
            if (firstFault.empty()) {
                firstFault = " (first after press " + std::to_string(press) + ": " + fault + ", kept in " +
                             narrow(fullPath(kept)) + ")";
            }
        }
        if (reply(form.memo, EM_GETFIRSTVISIBLELINE) != 0) {
            ++notAtTop;
        }
        if (press == presses) {
            saveBitmap(shown, L"kanvo-after-presses.bmp");
        }
    }
    check(faulty == 0, "after each of " + std::to_string(presses) +
                           " presses in quick succession the screen shows the text box with its text and "
                           "its scroll bar; " +
                           std::to_string(faulty) + " captures did not" + firstFault);
    check(notAtTop == 0, "after each press the text box shows its first line; " + std::to_string(notAtTop) +
                             " presses left it scrolled");
    checkTestRunLines(form.memo, kanvo.press, "after the presses");
    program.close(form);
}

// Times one press of Button1 in the real program's window, the memo's repaint
// included, against a bare multi-line EDIT control set up like the memo and
// given the same 502 lines in one WM_SETTEXT (the floor). The press is the
// program's own Button1Click, so what it costs beyond the floor is what making
// the lines (test_conv and the number texts) and the layer add. The two
// variants take turns within each round so that drift in the machine's speed
// hits them alike. Prints the samples, in microseconds, as JSON for
// kanvo_bench_windows.py.
#include "Unit1.h"
#include "samples.h"

#include "widgets/application.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int warmUpRounds = 20;
constexpr int defaultRounds = 201;

// Handles what a call left pending, above all the paints it asked for, so
// that a sample covers the whole way to the screen: the queue yields WM_PAINT
// only once nothing else is waiting.
void settle()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double microseconds(const std::function<void()> &action)
{
    const auto start = Clock::now();
    action();
    settle();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

HWND childOfClass(HWND parent, const wchar_t *className)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        if (lstrcmpiW(name, className) == 0) {
            return child;
        }
    }
    throw std::runtime_error("the program's window holds no control of the class looked for");
}

std::wstring textOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A top-level window holding one EDIT control set up as the program's memo
// is: same window size, place in it, styles, font and text limit.
class BareMemoWindow {
public:
    explicit BareMemoWindow(HWND memo)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = L"bare memo";
        RegisterClassW(&windowClass);
        HWND form = GetAncestor(memo, GA_ROOT);
        RECT outer;
        GetWindowRect(form, &outer);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"bare memo", WS_OVERLAPPEDWINDOW, 0, 0,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        RECT box;
        GetWindowRect(memo, &box);
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT *>(&box), 2);
        edit_ = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(memo, GWL_EXSTYLE)), L"EDIT", L"",
                                static_cast<DWORD>(GetWindowLongPtrW(memo, GWL_STYLE)), box.left, box.top,
                                box.right - box.left, box.bottom - box.top, window_, nullptr,
                                windowClass.hInstance, nullptr);
        if (window_ == nullptr || edit_ == nullptr) {
            throw std::runtime_error("the bare memo's window was not made");
        }
        SendMessageW(edit_, WM_SETFONT, SendMessageW(memo, WM_GETFONT, 0, 0), FALSE);
        SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        UpdateWindow(window_);
    }
    ~BareMemoWindow() { DestroyWindow(window_); }
    BareMemoWindow(const BareMemoWindow &) = delete;
    BareMemoWindow &operator=(const BareMemoWindow &) = delete;

    HWND edit() const { return edit_; }

private:
    HWND window_;
    HWND edit_;
};

struct Samples {
    std::vector<double> press, floor;
};

Samples measure(int rounds)
{
    HWND form = FindWindowW(nullptr, L"Form1");
    if (form == nullptr) {
        throw std::runtime_error("the program's window is not shown");
    }
    HWND memo = childOfClass(form, L"EDIT");
    const BareMemoWindow floorWindow(memo);
    settle();

    Form1->Button1Click(Form1->Button1);
    settle();
    const std::wstring text = textOf(memo);
    SendMessageW(floorWindow.edit(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    settle();
    if (SendMessageW(memo, EM_GETLINECOUNT, 0, 0) < 502 || textOf(floorWindow.edit()) != text) {
        throw std::runtime_error("the variants do not show the same 502 lines");
    }

    const std::vector<std::function<void()>> variants = {
        [] { Form1->Button1Click(Form1->Button1); },
        [&] { SendMessageW(floorWindow.edit(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); },
    };
    Samples samples;
    std::vector<double> *const into[] = {&samples.press, &samples.floor};
    for (int round = 0; round < warmUpRounds + rounds; ++round) {
        for (std::size_t turn = 0; turn < variants.size(); ++turn) {
            const std::size_t variant = (static_cast<std::size_t>(round) + turn) % variants.size();
            const double sample = microseconds(variants[variant]);
            if (round >= warmUpRounds) {
                into[variant]->push_back(sample);
            }
        }
    }
    return samples;
}

int rounds = defaultRounds;
Samples samples;
std::string failure;

// Runs once the event loop runs and the window is shown, then closes the
// window, which ends the loop.
void CALLBACK measureFromLoop(HWND /*window*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/)
{
    KillTimer(nullptr, timer);
    try {
        samples = measure(rounds);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    PostMessageW(FindWindowW(nullptr, L"Form1"), WM_CLOSE, 0, 0);
}

} // namespace

int main(int argc, char **argv)
{
    rounds = argc > 1 ? std::atoi(argv[1]) : defaultRounds;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: %s [ROUNDS]\n", argv[0]);
        return 2;
    }
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    SetTimer(nullptr, 0, 0, measureFromLoop);
    Application->Run();

    if (!failure.empty()) {
        std::fprintf(stderr, "press_bench: %s\n", failure.c_str());
        return 1;
    }
    std::printf("{\n");
    printSamples("press", samples.press, false);
    printSamples("floor", samples.floor, true);
    std::printf("}\n");
    return 0;
}

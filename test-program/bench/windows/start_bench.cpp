// Starts programs that show a window titled "Form1" and measures, for each
// start, the time from creating the process to its window being shown and
// painted (nothing of it or its controls left to paint, and no paint still
// being drawn), and the process's peak working set at that moment. The
// programs take turns, in alternating order, after one warm-up start each so
// that the file cache serves them alike. A start whose process Wine fails to
// create, as it now and then does, is made again and counted. Prints the
// samples as JSON for kanvo_bench_windows.py: for each program in the order
// given, milliseconds, KiB and the starts made again.
//
//   kanvo_start_bench RUNS PROGRAM...
#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT timeoutMilliseconds = 60000;
constexpr auto timeout = std::chrono::milliseconds(timeoutMilliseconds);
// Tries at creating one start's process; Wine's failures come one at a time.
constexpr int createTries = 5;

// The process's shown window titled "Form1", if there is one yet.
HWND formOf(DWORD process)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, L"Form1"); window != nullptr;
         window = FindWindowExW(nullptr, window, nullptr, L"Form1")) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process && IsWindowVisible(window) != FALSE) {
            return window;
        }
    }
    return nullptr;
}

// Nothing of the window or its controls is left to paint.
bool painted(HWND form)
{
    if (GetUpdateRect(form, nullptr, FALSE) != FALSE) {
        return false;
    }
    for (HWND child = GetWindow(form, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) != FALSE && GetUpdateRect(child, nullptr, FALSE) != FALSE) {
            return false;
        }
    }
    return true;
}

// Painted, and done painting: BeginPaint empties a control's update region
// before the control draws, so a control may still be drawing (an edit
// control's frame and scroll bar take several milliseconds at the first
// paint) when nothing is left to paint. A message sent to the window is
// answered only once its thread is back in its message loop.
bool settled(HWND form)
{
    DWORD_PTR answer = 0;
    return painted(form) &&
           SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMilliseconds, &answer) != 0 &&
           painted(form);
}

struct Start {
    double milliseconds;
    double peakKib;
};

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string converted(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, converted.data(), size, nullptr, nullptr);
    return converted;
}

// Creates the program's process, again after a failure, which retried
// counts; the time is taken just before the try that succeeds.
PROCESS_INFORMATION create(const std::wstring &program, Clock::time_point &started, int &retried)
{
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    for (int tries = 1;; ++tries) {
        std::wstring commandLine = L"\"" + program + L"\"";
        started = Clock::now();
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           folder.c_str(), &startup, &process) != FALSE) {
            return process;
        }
        const DWORD error = GetLastError();
        if (tries == createTries) {
            throw std::runtime_error("cannot start " + utf8(program) + " (error " + std::to_string(error) +
                                     ", " + std::to_string(tries) + " tries)");
        }
        ++retried;
        Sleep(100);
    }
}

Start startOnce(const std::wstring &program, int &retried)
{
    Clock::time_point started;
    const PROCESS_INFORMATION process = create(program, started, retried);
    HWND form = nullptr;
    while (form == nullptr || !settled(form)) {
        if (Clock::now() - started > timeout || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            throw std::runtime_error("the program showed no painted window");
        }
        Sleep(1);
        if (form == nullptr) {
            form = formOf(process.dwProcessId);
        }
    }
    const auto shown = Clock::now();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
    PostMessageW(form, WM_CLOSE, 0, 0);
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, timeoutMilliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) {
        throw std::runtime_error("the program did not end normally when its window closed");
    }
    return {std::chrono::duration<double, std::milli>(shown - started).count(),
            static_cast<double>(memory.PeakWorkingSetSize) / 1024.0};
}

void printList(const char *name, const std::vector<Start> &starts, double Start::*field, bool last)
{
    std::printf("    \"%s\": [", name);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::printf("%s%.3f", i != 0 ? ", " : "", starts[i].*field);
    }
    std::printf("]%s\n", last ? "" : ",");
}

} // namespace

int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const int runs = argc > 2 ? _wtoi(argv[1]) : 0;
    if (runs < 1) {
        std::fprintf(stderr, "usage: kanvo_start_bench RUNS PROGRAM...\n");
        return 2;
    }
    const std::vector<std::wstring> programs(argv + 2, argv + argc);
    std::vector<std::vector<Start>> starts(programs.size());
    std::vector<int> retried(programs.size(), 0);
    try {
        for (std::size_t index = 0; index < programs.size(); ++index) {
            startOnce(programs[index], retried[index]);
        }
        for (int run = 0; run < runs; ++run) {
            for (std::size_t turn = 0; turn < programs.size(); ++turn) {
                const std::size_t index = run % 2 != 0 ? programs.size() - 1 - turn : turn;
                starts[index].push_back(startOnce(programs[index], retried[index]));
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "start_bench: %s\n", error.what());
        return 1;
    }
    std::printf("[\n");
    for (std::size_t index = 0; index < programs.size(); ++index) {
        std::printf("  {\n");
        printList("milliseconds", starts[index], &Start::milliseconds, false);
        printList("peak_kib", starts[index], &Start::peakKib, false);
        std::printf("    \"retried\": %d\n", retried[index]);
        std::printf("  }%s\n", index + 1 < programs.size() ? "," : "");
    }
    std::printf("]\n");
    return 0;
}

// Linked into every Windows test program built with GoogleTest: the program
// does not end while one of its threads is still starting.
//
// 32-bit Wine 8 ends a thread that has not yet finished starting with a signal
// that the thread cannot yet handle, and the whole process dies of SIGSEGV,
// however its tests went. GoogleTest on Windows starts such a thread, which
// watches the test thread for its per-thread state, the first time a test
// touches that state (a SCOPED_TRACE, a failure), often a few milliseconds
// before the program ends. A thread has finished starting once the loader has
// run the TLS callbacks for it, so the exit waits until it has seen every
// thread of the process there.
#include "started_threads.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// Filled by the loader's callbacks, which may run before any constructor.
SRWLOCK lock = SRWLOCK_INIT;
CONDITION_VARIABLE threadStarted = CONDITION_VARIABLE_INIT;
DWORD started[1024];
DWORD startedCount = 0;
// More threads at once than the list holds leave the exit without a wait.
bool overflowed = false;

bool hasStarted(DWORD id)
{
    for (DWORD i = 0; i < startedCount; ++i) {
        if (started[i] == id) {
            return true;
        }
    }
    return false;
}

void NTAPI onThread(PVOID /*module*/, DWORD reason, PVOID /*reserved*/)
{
    const DWORD id = GetCurrentThreadId();
    AcquireSRWLockExclusive(&lock);
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH) {
        if (startedCount < std::size(started)) {
            started[startedCount++] = id;
        } else {
            overflowed = true;
        }
    } else if (reason == DLL_THREAD_DETACH) {
        for (DWORD i = 0; i < startedCount; ++i) {
            if (started[i] == id) {
                started[i] = started[--startedCount];
                break;
            }
        }
    }
    ReleaseSRWLockExclusive(&lock);
    if (reason == DLL_THREAD_ATTACH) {
        WakeAllConditionVariable(&threadStarted);
    }
}

// With the lock held: the id of a thread of this process that the loader has
// not started yet, or 0.
DWORD threadNotStarted()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD waiting = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more != FALSE && waiting == 0;
         more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && !hasStarted(entry.th32ThreadID)) {
            waiting = entry.th32ThreadID;
        }
    }
    CloseHandle(snapshot);
    return waiting;
}

[[maybe_unused]] const int registered = std::atexit(wine_harness::waitForStartingThreads);

} // namespace

// The loader calls the entries between .CRT$XLA and .CRT$XLZ for every thread.
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK wine_harness_on_thread =
    onThread;

void wine_harness::waitForStartingThreads()
{
    constexpr DWORD step_ms = 100;
    constexpr DWORD limit_ms = 30000;
    AcquireSRWLockExclusive(&lock);
    DWORD waiting = overflowed ? 0 : threadNotStarted();
    for (DWORD waited = 0; waiting != 0 && waited < limit_ms; waited += step_ms) {
        SleepConditionVariableSRW(&threadStarted, &lock, step_ms, 0);
        waiting = threadNotStarted();
    }
    ReleaseSRWLockExclusive(&lock);
    if (waiting != 0) {
        std::fprintf(stderr, "wine harness: thread %lu did not start within %lu s; ending without it\n",
                     static_cast<unsigned long>(waiting), static_cast<unsigned long>(limit_ms / 1000));
    }
}

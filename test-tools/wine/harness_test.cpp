// The harness's own parts that every Windows test program carries.
#include "started_threads.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

DWORD WINAPI returnAtOnce(LPVOID /*unused*/)
{
    return 0;
}

DWORD WINAPI waitForStartingThreads(LPVOID /*unused*/)
{
    wine_harness::waitForStartingThreads();
    return 0;
}

} // namespace

// A thread created suspended has not been started by the loader; the wait
// holds while it is so and ends once it runs.
TEST(StartedThreads, TheExitWaitsForAThreadThatHasNotStartedYet)
{
    HANDLE suspended = CreateThread(nullptr, 0, returnAtOnce, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(suspended, nullptr);
    HANDLE waiter = CreateThread(nullptr, 0, waitForStartingThreads, nullptr, 0, nullptr);
    ASSERT_NE(waiter, nullptr);

    EXPECT_EQ(WaitForSingleObject(waiter, 500), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the wait ended while a thread had not started";
    ResumeThread(suspended);
    EXPECT_EQ(WaitForSingleObject(waiter, 20000), WAIT_OBJECT_0)
        << "the wait went on after the thread started";

    WaitForSingleObject(suspended, INFINITE);
    CloseHandle(suspended);
    CloseHandle(waiter);
}

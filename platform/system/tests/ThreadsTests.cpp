// The critical section (re-entrant for its owner, excluding others, counting its waiters),
// per-thread priorities and the ids.
#include "platform/files/Files.h"
#include "platform/system/Threads.h"
#include "testing/ScopedEnv.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace
{

using namespace Platform;

// Exercises the Windows-style critical section, thread and named mutex calls with real threads
// and, for the mutex, with child processes. What another thread finds out comes back through
// locals captured by reference, which the test thread reads after the join; the one flag read
// earlier is atomic. Priority and last error are checked from a second thread to show that each
// thread has its own. The mutex test is one long sequence in which every step depends on the
// handles left open by the steps before it.
TEST(CriticalSection, ReentrantForItsOwnerAndClosedToOthers)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section)); // the owner enters again

    // Tries from a new thread, because a try by the owner would succeed as a re-entry. A try that
    // succeeds is undone by the same thread, so the section is left as it was found.
    auto otherThreadEnters = [&] {
        BOOL entered = FALSE;
        std::thread other([&] {
            entered = TryEnterCriticalSection(&section);
            if (entered)
                LeaveCriticalSection(&section);
        });
        other.join();
        return entered != FALSE;
    };
    EXPECT_FALSE(otherThreadEnters());
    // The enter and the successful try each count as one hold, so the section opens to others only
    // after the second leave.
    LeaveCriticalSection(&section);
    EXPECT_FALSE(otherThreadEnters()); // still held once
    LeaveCriticalSection(&section);
    EXPECT_TRUE(otherThreadEnters());
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesOtherThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    long counter = 0; // plain on purpose: only the section protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                // Two nested holds make each round enter at depth two; if either were not
                // released, the other threads would wait forever and the joins would hang.
                ScopedCriticalSection hold(section);
                ScopedCriticalSection again(section);
                // Read and write are separate steps so that a failed exclusion shows: two threads
                // that both see 5 would both write 6, and the total would fall short of 80000.
                long seen = counter;
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(CriticalSection, CountsTheThreadsWaitingToEnter)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section); // the owner never waits
    EXPECT_EQ(section.waiting, 0);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        ScopedCriticalSection hold(section);
        entered = true;
    });
    // Waits until the other thread is counted, so the checks below run while it is really at the
    // section. There is no time limit: if the count never rose, the test would not end.
    while (section.waiting == 0)
        std::this_thread::yield();
    EXPECT_FALSE(entered);
    // Both holds must go before the other thread can get in and set the flag.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(section.waiting, 0);
    DeleteCriticalSection(&section);
}

TEST(Threads, PriorityIsKeptPerThread)
{
    HANDLE self = GetCurrentThread();
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
    ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_HIGHEST);

    int seenByOther = 0;
    std::thread other([&] { seenByOther = GetThreadPriority(GetCurrentThread()); });
    other.join();
    EXPECT_EQ(seenByOther, THREAD_PRIORITY_NORMAL);

    EXPECT_FALSE(SetThreadPriority(self, 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The address of a local is a non-null pointer that is no thread handle. The getter has no
    // separate success flag, so it reports failure through a special priority value.
    int notAThread = 0;
    EXPECT_FALSE(SetThreadPriority(&notAThread, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(&notAThread), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // The setting stays with the thread after the test, so it is put back for later tests that run
    // on this thread.
    ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(CloseHandle(self)); // closing the pseudo-handle does nothing, as on Windows
}

TEST(Threads, Ids)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    DWORD otherProcess = 0;
    std::thread thread([&] {
        other = GetCurrentThreadId();
        otherProcess = GetCurrentProcessId();
    });
    thread.join();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    // This thread is alive while the other one runs, so the two ids cannot be one id used again.
    EXPECT_NE(other, mine);
    EXPECT_EQ(otherProcess, GetCurrentProcessId());
}

TEST(Threads, LastErrorIsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at a value other than ERROR_SUCCESS, so the check below passes only if the new thread
    // really read a clean error of its own.
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
    });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Whether a create of the name in a new process finds the mutex held: exits 1 if so, 0 if not.
void ExitWithWhetherHeld(const char* name)
{
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    // A create that finds the name still returns a handle; only the last error tells the cases
    // apart. A create that fails outright also exits with 0. _exit ends the child without running
    // exit handlers or static destructors.
    _exit(mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
}

// The DeathTest ending makes googletest run this suite ahead of the ordinary ones, before their
// threads exist. Each EXPECT_EXIT runs its statement in a child process and checks the exit code.
TEST(NamedMutexDeathTest, TellsWhetherAnotherInstanceRuns)
{
    Testing::TempFolder runtime;
    PlatformTesting::ScopedEnv folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    const char* name = "HollowmereMutex";
    // The child creates the mutex itself, so its exit must also give the name up, or the create
    // below would report ERROR_ALREADY_EXISTS.
    EXPECT_EXIT(ExitWithWhetherHeld(name), testing::ExitedWithCode(0), "");

    HANDLE first = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_EXIT(ExitWithWhetherHeld(name), testing::ExitedWithCode(1), ""); // another process sees it

    HANDLE other = CreateMutexA(nullptr, FALSE, "OtherMutex");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(other);

    // The name stays taken while any handle to it is open: closing the first leaves the second,
    // and only closing that one frees the name.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EXIT(ExitWithWhetherHeld(name), testing::ExitedWithCode(1), ""); // still one handle open
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_EXIT(ExitWithWhetherHeld(name), testing::ExitedWithCode(0), "");
    HANDLE again = CreateMutexA(nullptr, TRUE, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
    // The closed handle is used on purpose: it must be refused as invalid.
    EXPECT_FALSE(ReleaseMutex(again));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace

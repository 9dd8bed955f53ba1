// The fault catcher in child processes: each signal reaches the filter with its exception code,
// one report per process (a second faulting thread waits, a fault inside the filter ends the
// process at once), every process ends by its signal, and the actions replaced come back.
#include "platform/crash/Exceptions.h"
#include "platform/crash/StackWalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

int gReportPipe = -1;
std::atomic<bool> gInFilter{false};

void Tell(const char* text)
{
    [[maybe_unused]] ssize_t ignored = ::write(gReportPipe, text, std::strlen(text));
}

void TellHex(std::uint64_t value)
{
    char digits[20];
    std::snprintf(digits, sizeof digits, "%llX ", static_cast<unsigned long long>(value));
    Tell(digits);
}

struct Ended
{
    int signal = 0;
    int exitCode = -1;
    std::string told;
};

// Runs the body in a child that has no core files and a pipe to tell through.
Ended RunChild(const std::function<void()>& body)
{
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        ::close(ends[0]);
        rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        gReportPipe = ends[1];
        body();
        ::_exit(0);
    }
    ::close(ends[1]);
    Ended ended;
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        ended.told.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ended;
}

Platform::LONG TellCode(Platform::EXCEPTION_POINTERS* pointers)
{
    TellHex(pointers->ExceptionRecord->ExceptionCode);
    if (pointers->ExceptionRecord->NumberParameters == 2)
    {
        TellHex(pointers->ExceptionRecord->ExceptionInformation[0]);
        TellHex(pointers->ExceptionRecord->ExceptionInformation[1]);
    }
    Tell(Platform::CrashInProgress() ? "crash" : "calm");
    return Platform::EXCEPTION_CONTINUE_SEARCH;
}

__attribute__((no_sanitize("address", "undefined"))) void Trap()
{
    __builtin_trap();
}

TEST(FaultCatcherTest, EachSignalReachesTheFilterWithItsCodeAndEndsTheProcess)
{
    struct Case
    {
        const char* what;
        std::function<void()> fault;
        int signal;
        const char* told;
    };
    const Case cases[] = {
        {"null write", [] { Platform::RaiseAccessViolation(); }, SIGSEGV, "C0000005 1 0 crash"},
        {"trap", [] { Trap(); }, SIGILL, "C000001D crash"},
        // Signals sent rather than caused by an instruction.
        {"raised bus error", [] { std::raise(SIGBUS); }, SIGBUS, "C0000006 crash"},
        {"raised breakpoint", [] { std::raise(SIGTRAP); }, SIGTRAP, "80000003 crash"},
        {"raised floating point", [] { std::raise(SIGFPE); }, SIGFPE, "E0000008 crash"},
        {"abort", [] { std::abort(); }, SIGABRT, "E0000006 crash"},
        {"uncaught exception",
         [] {
             Platform::MarkUncaughtException();
             std::abort();
         },
         SIGABRT, "E06D7363 crash"},
    };
    for (const Case& c : cases)
    {
        const Ended ended = RunChild([&] {
            Platform::SetUnhandledExceptionFilter(TellCode);
            c.fault();
        });
        EXPECT_EQ(ended.signal, c.signal) << c.what;
        EXPECT_EQ(ended.told, c.told) << c.what;
    }
}

Platform::LONG ReportWhileAnotherThreadFaults(Platform::EXCEPTION_POINTERS*)
{
    Tell("report ");
    gInFilter = true;
    // The other thread faults now; the report waits until it is seen waiting (bounded, so that
    // a fault that never waits cannot hang the test).
    for (long spins = 0; Platform::FaultsWaiting() == 0 && spins < 2'000'000'000L; ++spins)
    {
    }
    TellHex(static_cast<std::uint64_t>(Platform::FaultsWaiting()));
    return Platform::EXCEPTION_CONTINUE_SEARCH;
}

TEST(FaultCatcherTest, SecondThreadFaultingDuringAReportWaits)
{
    const Ended ended = RunChild([] {
        Platform::SetUnhandledExceptionFilter(ReportWhileAnotherThreadFaults);
        std::thread second([] {
            Platform::ThreadFaultGuard guard;
            while (!gInFilter)
            {
            }
            Platform::RaiseAccessViolation();
        });
        Platform::RaiseAccessViolation();
        second.join();
    });
    EXPECT_EQ(ended.signal, SIGSEGV);
    EXPECT_EQ(ended.told, "report 1 ");
}

Platform::LONG FaultInside(Platform::EXCEPTION_POINTERS*)
{
    Tell("in ");
    Platform::RaiseAccessViolation();
}

TEST(FaultCatcherTest, FaultInsideTheFilterEndsTheProcessAtOnce)
{
    for (const std::function<void()>& fault :
         {std::function<void()>([] { Platform::RaiseAccessViolation(); }),
          std::function<void()>([] { std::abort(); })})
    {
        const Ended ended = RunChild([&] {
            Platform::SetUnhandledExceptionFilter(FaultInside);
            fault();
        });
        EXPECT_NE(ended.signal, 0);
        EXPECT_EQ(ended.told, "in ");
    }
}

void OldHandler(int)
{
    Tell("old");
    ::_exit(42);
}

TEST(FaultCatcherTest, NullFilterPutsThePreviousActionsBack)
{
    const Ended ended = RunChild([] {
        std::signal(SIGSEGV, OldHandler);
        EXPECT_EQ(Platform::SetUnhandledExceptionFilter(TellCode), nullptr);
        EXPECT_EQ(Platform::SetUnhandledExceptionFilter(nullptr), TellCode);
        Platform::RaiseAccessViolation();
    });
    EXPECT_EQ(ended.exitCode, 42);
    EXPECT_EQ(ended.told, "old");
}

TEST(ThreadFaultGuardTest, PreparedThreadKnowsItsStack)
{
    std::thread thread([] {
        std::uintptr_t low = 0;
        std::uintptr_t high = 0;
        const Platform::DWORD self = static_cast<Platform::DWORD>(gettid());
        EXPECT_FALSE(Platform::GetThreadStackBounds(self, low, high));
        {
            Platform::ThreadFaultGuard guard;
            int local = 0;
            ASSERT_TRUE(Platform::GetThreadStackBounds(self, low, high));
            const auto here = reinterpret_cast<std::uintptr_t>(&local);
            EXPECT_LE(low, here);
            EXPECT_LT(here, high);
        }
        EXPECT_FALSE(Platform::GetThreadStackBounds(self, low, high));
    });
    thread.join();
}

// A thread body run on a thread that is already prepared (the loading thread's body on the main
// thread, when no thread can be started) must leave that thread's alternate stack in place.
TEST(ThreadFaultGuardTest, SecondGuardOnAThreadKeepsTheFirst)
{
    std::thread thread([] {
        const Platform::DWORD self = static_cast<Platform::DWORD>(gettid());
        std::uintptr_t low = 0;
        std::uintptr_t high = 0;
        Platform::ThreadFaultGuard outer;
        {
            Platform::ThreadFaultGuard inner;
        }
        EXPECT_TRUE(Platform::GetThreadStackBounds(self, low, high));
        stack_t current = {};
        ASSERT_EQ(sigaltstack(nullptr, &current), 0);
        EXPECT_EQ(current.ss_flags & SS_DISABLE, 0);
    });
    thread.join();
}

TEST(SafeReadTest, ReadsWhatIsThereAndRefusesWhatIsNot)
{
    const std::uint64_t value = 0x1122334455667788ull;
    std::uint64_t copy = 0;
    EXPECT_TRUE(
        Platform::ReadProcessMemorySafely(reinterpret_cast<std::uintptr_t>(&value), &copy, sizeof copy));
    EXPECT_EQ(copy, value);
    EXPECT_FALSE(Platform::ReadProcessMemorySafely(0, &copy, sizeof copy));
    EXPECT_FALSE(Platform::ReadProcessMemorySafely(16, &copy, sizeof copy));
}

TEST(FramePointerChainTest, FollowsRisingFramesAndStopsAtOneBelow)
{
    // Frames in memory: each a saved frame pointer and a return address.
    alignas(16) std::uint64_t stack[12] = {};
    const auto at = [&](int word) { return reinterpret_cast<std::uint64_t>(&stack[word]); };
    stack[0] = at(4);
    stack[1] = 0x1111;
    stack[4] = at(8);
    stack[5] = 0x2222;
    stack[8] = at(2); // below: the chain ends here
    stack[9] = 0x3333;
    Platform::CONTEXT context;
    context.Rip = 0xAAAA;
    context.Rbp = at(0);
    Platform::FramePointerFrame frames[8];
    ASSERT_EQ(Platform::WalkFramePointerChain(context, frames, 8), 3);
    EXPECT_EQ(frames[0].pc, 0xAAAAu);
    EXPECT_EQ(frames[0].frame, at(0));
    EXPECT_EQ(frames[1].pc, 0x1111u);
    EXPECT_EQ(frames[1].frame, at(4));
    EXPECT_EQ(frames[2].pc, 0x2222u);
    EXPECT_EQ(frames[2].frame, at(8));

    // A second frame pointer below the first: one frame only.
    stack[0] = at(0) - 64;
    EXPECT_EQ(Platform::WalkFramePointerChain(context, frames, 8), 1);
    // A first frame that cannot be read, or is not aligned: one frame, not read.
    context.Rbp = 8;
    EXPECT_EQ(Platform::WalkFramePointerChain(context, frames, 8), 1);
    context.Rbp = at(0) + 3;
    EXPECT_EQ(Platform::WalkFramePointerChain(context, frames, 8), 1);
}

} // namespace

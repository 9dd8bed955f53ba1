// Unhandled faults, as the program's crash reporter sees them: an exception record (a Windows
// exception code and the address of the faulting instruction), the faulting thread's registers
// and the one process-wide filter that is told of every fault no code of the program handles.
//
// A fault here is one of the signals SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP and SIGABRT. The
// filter runs inside the signal handler on the faulting thread, on that thread's alternate stack
// (the stack of a thread prepared with ThreadFaultGuard, or the main thread's): it may do only
// async-signal-safe work. After the filter the process always ends by the same signal with its
// default action, so that the parent of the process sees how it ended.
//
// One report per process: while a filter runs, a fault on another thread waits until the
// process ends; a fault inside the filter itself ends the process at once.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace Platform
{

// The exception codes that faults are mapped to (the nearest Windows code of each signal).
inline constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
inline constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
inline constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003;
inline constexpr DWORD EXCEPTION_SINGLE_STEP = 0x80000004;
inline constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006;
inline constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
inline constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
inline constexpr DWORD EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008D;
inline constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
inline constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
inline constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
inline constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091;
inline constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
inline constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095;
inline constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096;
inline constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
// An exception of the C++ language that nothing caught (the program's terminate handler marks
// the abort that follows it).
inline constexpr DWORD EXCEPTION_CPP_UNCAUGHT = 0xE06D7363;
// A fault signal with no Windows counterpart (SIGABRT from abort, a signal sent by another
// process) has this code plus the signal number: an application-defined code, which no row of
// a table of system codes names.
inline constexpr DWORD EXCEPTION_SIGNAL_BASE = 0xE0000000;

inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;

inline constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

struct EXCEPTION_RECORD
{
    DWORD ExceptionCode = 0;
    DWORD ExceptionFlags = 0;
    // The faulting instruction.
    std::uint64_t ExceptionAddress = 0;
    // For an access violation: [0] 0 for a read, 1 for a write; [1] the address accessed.
    DWORD NumberParameters = 0;
    std::uint64_t ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS] = {};
    // What the system told: the signal and its code.
    int Signal = 0;
    int SignalCode = 0;
};

// The faulting thread's registers, at this machine's width (x86-64; other machines fill the
// instruction, stack and frame pointers only).
struct CONTEXT
{
    std::uint64_t Rax = 0, Rbx = 0, Rcx = 0, Rdx = 0, Rsi = 0, Rdi = 0;
    std::uint64_t R8 = 0, R9 = 0, R10 = 0, R11 = 0, R12 = 0, R13 = 0, R14 = 0, R15 = 0;
    std::uint64_t Rip = 0, Rsp = 0, Rbp = 0;
    WORD SegCs = 0, SegSs = 0, SegDs = 0, SegEs = 0, SegFs = 0, SegGs = 0;
    DWORD EFlags = 0;
};

struct EXCEPTION_POINTERS
{
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    CONTEXT* ContextRecord = nullptr;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* pointers);

// Installs the filter and answers the one it replaces (null at first). The first filter
// installs the signal handlers (keeping the actions they replace) and prepares the calling
// thread; a null filter puts the kept actions back. Not to be called from a filter.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// Set from the moment a fault reaches the filter: the threads that go on running (the mixer,
// the main loop) read it to fall silent and take the window down.
bool CrashInProgress();
// Faults of other threads that are waiting for the running report (for tests).
int FaultsWaiting();

// Prepares the thread that makes it for faults, for its lifetime: an alternate signal stack of
// its own (so that a stack overflow can still be reported) and its stack's bounds, which the
// stack walk and the stack-overflow test read. Made first thing in the body of every thread the
// program starts.
class ThreadFaultGuard
{
public:
    ThreadFaultGuard();
    ~ThreadFaultGuard();
    ThreadFaultGuard(const ThreadFaultGuard&) = delete;
    ThreadFaultGuard& operator=(const ThreadFaultGuard&) = delete;

private:
    int mSlot = -1;
};

// The stack of a prepared thread (async-signal-safe): [low, high). False for a thread that was
// not prepared.
bool GetThreadStackBounds(DWORD threadId, std::uintptr_t& low, std::uintptr_t& high);

// Reads memory of this process without faulting (async-signal-safe): false when the bytes are
// not all readable.
bool ReadProcessMemorySafely(std::uintptr_t address, void* out, std::size_t bytes);

// An access violation on purpose: a write through a null pointer.
[[noreturn]] void RaiseAccessViolation();

// Marks the abort that the C++ run time's terminate handler is about to make as an uncaught
// exception of the language (EXCEPTION_CPP_UNCAUGHT).
void MarkUncaughtException();

} // namespace Platform

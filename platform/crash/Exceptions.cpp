// The fault signals' handler: one report per process, the signal mapped to its exception code,
// the registers copied, the filter called, and the process ended by the signal.
#include "platform/crash/Exceptions.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace Platform
{

namespace
{

constexpr std::array<int, 6> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

// Room for the handler, the filter and the unwinder, with the sanitizers' larger frames.
constexpr std::size_t kAlternateStackBytes = 256 * 1024;
// How far below its lowest page a stack's overflow may touch: the guard pages of started
// threads, and the gap the system keeps below the main thread's stack.
constexpr std::uintptr_t kStackGuardReach = 1024 * 1024;
constexpr std::uintptr_t kPageBytes = 4096;
constexpr int kMaxThreads = 256;

struct ThreadSlot
{
    std::atomic<pid_t> threadId{0};
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
    void* alternateStack = nullptr;
};

std::array<ThreadSlot, kMaxThreads> gThreads;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> gFilter{nullptr};
std::array<struct sigaction, kFaultSignals.size()> gPrevious{};
bool gInstalled = false;
std::atomic<pid_t> gReporter{0};
std::atomic<int> gWaiting{0};
std::atomic<bool> gCrashInProgress{false};
std::atomic<bool> gUncaughtException{false};
// The main thread's preparation, made with the first filter and kept to the end.
ThreadFaultGuard* gMainThreadGuard = nullptr;

pid_t CurrentThread()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The thread's stack from its attributes (the main thread's from the size limit of its stack).
void FindStackBounds(std::uintptr_t& low, std::uintptr_t& high)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0)
    {
        low = reinterpret_cast<std::uintptr_t>(address);
        high = low + size;
    }
    pthread_attr_destroy(&attributes);
}

const ThreadSlot* FindSlot(pid_t thread)
{
    for (const ThreadSlot& slot : gThreads)
    {
        if (slot.threadId.load(std::memory_order_acquire) == thread)
            return &slot;
    }
    return nullptr;
}

DWORD SignalToCode(int signal, const siginfo_t* info, const CONTEXT& context)
{
    const int code = info != nullptr ? info->si_code : 0;
    switch (signal)
    {
    case SIGSEGV: {
        std::uintptr_t low = 0;
        std::uintptr_t high = 0;
        if (GetThreadStackBounds(static_cast<DWORD>(CurrentThread()), low, high))
        {
            const auto fault = reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr);
            const bool faultInGuard = fault + kStackGuardReach >= low && fault < low + kPageBytes;
            const bool stackExhausted = context.Rsp != 0 && context.Rsp < low + kPageBytes;
            if (faultInGuard || stackExhausted)
                return EXCEPTION_STACK_OVERFLOW;
        }
        return EXCEPTION_ACCESS_VIOLATION;
    }
    case SIGBUS:
        return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        switch (code)
        {
        case FPE_INTDIV:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV:
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND:
            return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES:
            return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV:
            return EXCEPTION_FLT_INVALID_OPERATION;
        case FPE_FLTSUB:
            return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default:
            return EXCEPTION_SIGNAL_BASE + static_cast<DWORD>(signal);
        }
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                        : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGTRAP:
        return code == TRAP_TRACE ? EXCEPTION_SINGLE_STEP : EXCEPTION_BREAKPOINT;
    case SIGABRT:
        if (gUncaughtException.load())
            return EXCEPTION_CPP_UNCAUGHT;
        return EXCEPTION_SIGNAL_BASE + static_cast<DWORD>(signal);
    default:
        return EXCEPTION_SIGNAL_BASE + static_cast<DWORD>(signal);
    }
}

void FillContext(const void* userContext, CONTEXT& context)
{
    const auto* uc = static_cast<const ucontext_t*>(userContext);
    if (uc == nullptr)
        return;
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    context.Rax = static_cast<std::uint64_t>(r[REG_RAX]);
    context.Rbx = static_cast<std::uint64_t>(r[REG_RBX]);
    context.Rcx = static_cast<std::uint64_t>(r[REG_RCX]);
    context.Rdx = static_cast<std::uint64_t>(r[REG_RDX]);
    context.Rsi = static_cast<std::uint64_t>(r[REG_RSI]);
    context.Rdi = static_cast<std::uint64_t>(r[REG_RDI]);
    context.R8 = static_cast<std::uint64_t>(r[REG_R8]);
    context.R9 = static_cast<std::uint64_t>(r[REG_R9]);
    context.R10 = static_cast<std::uint64_t>(r[REG_R10]);
    context.R11 = static_cast<std::uint64_t>(r[REG_R11]);
    context.R12 = static_cast<std::uint64_t>(r[REG_R12]);
    context.R13 = static_cast<std::uint64_t>(r[REG_R13]);
    context.R14 = static_cast<std::uint64_t>(r[REG_R14]);
    context.R15 = static_cast<std::uint64_t>(r[REG_R15]);
    context.Rip = static_cast<std::uint64_t>(r[REG_RIP]);
    context.Rsp = static_cast<std::uint64_t>(r[REG_RSP]);
    context.Rbp = static_cast<std::uint64_t>(r[REG_RBP]);
    context.EFlags = static_cast<DWORD>(r[REG_EFL]);
    // The saved word holds CS, GS and FS, 16 bits each from the lowest; the data segments are
    // not saved, and read as they are now (user space never changes them).
    const auto segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);
    context.SegCs = static_cast<WORD>(segments & 0xFFFF);
    context.SegGs = static_cast<WORD>((segments >> 16) & 0xFFFF);
    context.SegFs = static_cast<WORD>((segments >> 32) & 0xFFFF);
    std::uint16_t ss = 0, ds = 0, es = 0;
    asm volatile("mov %%ss, %0" : "=r"(ss));
    asm volatile("mov %%ds, %0" : "=r"(ds));
    asm volatile("mov %%es, %0" : "=r"(es));
    context.SegSs = ss;
    context.SegDs = ds;
    context.SegEs = es;
#elif defined(__aarch64__)
    context.Rip = uc->uc_mcontext.pc;
    context.Rsp = uc->uc_mcontext.sp;
    context.Rbp = uc->uc_mcontext.regs[29];
#endif
}

// Ends the process by the signal, with its default action, whatever was installed.
[[noreturn]] void EndBySignal(int signal)
{
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), CurrentThread(), signal);
    // A signal whose default is to go on (none of ours) still ends the process.
    ::_exit(128 + signal);
}

void FaultHandler(int signal, siginfo_t* info, void* userContext)
{
    const int savedErrno = errno;
    const pid_t self = CurrentThread();
    pid_t expected = 0;
    if (!gReporter.compare_exchange_strong(expected, self))
    {
        // A fault inside the report itself: no second try.
        if (expected == self)
            EndBySignal(signal);
        // Another thread is reporting: this one waits for the end of the process, which comes
        // when that report is done.
        gWaiting.fetch_add(1);
        for (;;)
            ::pause();
    }
    gCrashInProgress.store(true);

    CONTEXT context;
    FillContext(userContext, context);
    EXCEPTION_RECORD record;
    record.ExceptionCode = SignalToCode(signal, info, context);
    record.ExceptionAddress = context.Rip;
    record.Signal = signal;
    record.SignalCode = info != nullptr ? info->si_code : 0;
    // A signal that another process or the program sent has no faulting address.
    if ((signal == SIGSEGV || signal == SIGBUS) && info != nullptr && info->si_code > 0)
    {
        record.NumberParameters = 2;
#if defined(__x86_64__)
        // Bit 1 of the page-fault error code tells a write.
        const auto* uc = static_cast<const ucontext_t*>(userContext);
        record.ExceptionInformation[0] = uc != nullptr ? (uc->uc_mcontext.gregs[REG_ERR] >> 1) & 1 : 0;
#endif
        record.ExceptionInformation[1] =
            reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr);
    }
    EXCEPTION_POINTERS pointers;
    pointers.ExceptionRecord = &record;
    pointers.ContextRecord = &context;
    if (LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load())
        filter(&pointers);
    errno = savedErrno;
    EndBySignal(signal);
}

void InstallHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = FaultHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Every fault signal is held while the handler runs on its thread: a fault inside it then
    // ends the process at once, by the system's own action.
    sigemptyset(&action.sa_mask);
    for (int signal : kFaultSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i)
        ::sigaction(kFaultSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
}

void RestoreHandlers()
{
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i)
        ::sigaction(kFaultSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
}

} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    if (filter != nullptr && !gInstalled)
    {
        // The unwinder is loaded on its first use, which must not be inside a handler.
        void* frames[4];
        ::backtrace(frames, 4);
        if (gMainThreadGuard == nullptr)
            gMainThreadGuard = new ThreadFaultGuard();
        InstallHandlers();
    }
    LPTOP_LEVEL_EXCEPTION_FILTER previous = gFilter.exchange(filter);
    if (filter == nullptr && gInstalled)
        RestoreHandlers();
    return previous;
}

bool CrashInProgress()
{
    return gCrashInProgress.load(std::memory_order_relaxed);
}

int FaultsWaiting()
{
    return gWaiting.load();
}

ThreadFaultGuard::ThreadFaultGuard()
{
    const pid_t self = CurrentThread();
    // A thread already prepared keeps its preparation: a second guard (a thread body run on the
    // main thread when no thread could be started) must not take the alternate stack away when
    // it ends.
    if (FindSlot(self) != nullptr)
        return;
    for (int i = 0; i < kMaxThreads; ++i)
    {
        pid_t free = 0;
        if (gThreads[i].threadId.load() == 0 && gThreads[i].threadId.compare_exchange_strong(free, -1))
        {
            mSlot = i;
            break;
        }
    }
    if (mSlot < 0)
        return;
    ThreadSlot& slot = gThreads[mSlot];
    FindStackBounds(slot.low, slot.high);
    void* stack =
        ::mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack != MAP_FAILED)
    {
        stack_t alternate = {};
        alternate.ss_sp = stack;
        alternate.ss_size = kAlternateStackBytes;
        if (::sigaltstack(&alternate, nullptr) == 0)
            slot.alternateStack = stack;
        else
            ::munmap(stack, kAlternateStackBytes);
    }
    slot.threadId.store(self, std::memory_order_release);
}

ThreadFaultGuard::~ThreadFaultGuard()
{
    if (mSlot < 0)
        return;
    ThreadSlot& slot = gThreads[mSlot];
    if (slot.alternateStack != nullptr)
    {
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(slot.alternateStack, kAlternateStackBytes);
        slot.alternateStack = nullptr;
    }
    slot.low = 0;
    slot.high = 0;
    slot.threadId.store(0, std::memory_order_release);
}

bool GetThreadStackBounds(DWORD threadId, std::uintptr_t& low, std::uintptr_t& high)
{
    const ThreadSlot* slot = FindSlot(static_cast<pid_t>(threadId));
    if (slot == nullptr || slot->high <= slot->low)
        return false;
    low = slot->low;
    high = slot->high;
    return true;
}

bool ReadProcessMemorySafely(std::uintptr_t address, void* out, std::size_t bytes)
{
    if (bytes == 0)
        return true;
    iovec local = {out, bytes};
    iovec remote = {reinterpret_cast<void*>(address), bytes};
    const ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(bytes))
        return true;
    if (got >= 0 || (errno != ENOSYS && errno != EPERM))
        return false;
    // Where the system refuses that call, a pipe tells too: writing unreadable bytes to it fails
    // with EFAULT instead of faulting.
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    bool ok = true;
    auto* target = static_cast<char*>(out);
    for (std::size_t done = 0; ok && done < bytes;)
    {
        const std::size_t step = bytes - done < kPageBytes ? bytes - done : kPageBytes;
        ok = ::write(ends[1], reinterpret_cast<const void*>(address + done), step) ==
                 static_cast<ssize_t>(step) &&
             ::read(ends[0], target + done, step) == static_cast<ssize_t>(step);
        done += step;
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return ok;
}

// The sanitizers would report the null write themselves instead of letting it fault.
__attribute__((no_sanitize("address", "undefined"))) void RaiseAccessViolation()
{
    // Through a value the compiler cannot see, so the write is made as written.
    volatile std::uintptr_t zero = 0;
    *reinterpret_cast<volatile int*>(zero) = 0;
    __builtin_unreachable();
}

void MarkUncaughtException()
{
    gUncaughtException.store(true);
}

} // namespace Platform

// Critical sections over std::recursive_mutex, per-thread priorities and the thread and
// process ids.
#include "platform/Threads.h"

#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace Platform
{

namespace
{

// Windows' pseudo-handle of the calling thread: (HANDLE)-2.
HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(~std::uintptr_t(1));

thread_local int tPriority = THREAD_PRIORITY_NORMAL;

bool IsValidPriority(int priority)
{
    return (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
           priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
}

} // namespace

// The mutex is made with the section itself; Initialize and Delete have nothing left to do.
void InitializeCriticalSection(CRITICAL_SECTION*) {}

void DeleteCriticalSection(CRITICAL_SECTION*) {}

void EnterCriticalSection(CRITICAL_SECTION* section)
{
    section->mutex.lock();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section)
{
    return section->mutex.try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    section->mutex.unlock();
}

HANDLE GetCurrentThread()
{
    return kCurrentThreadPseudoHandle;
}

int GetThreadPriority(HANDLE thread)
{
    if (thread != kCurrentThreadPseudoHandle)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return tPriority;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != kCurrentThreadPseudoHandle)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsValidPriority(priority))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    tPriority = priority;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::gettid());
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

} // namespace Platform

// Threads and locks: the critical section (re-entrant for its owner, as Windows' is), thread
// and process ids, and thread priorities (recorded per thread; this system does not change
// scheduling for them).
#pragma once

#include "platform/system/WinTypes.h"

#include <atomic>
#include <mutex>

namespace Platform
{

struct CRITICAL_SECTION
{
    std::recursive_mutex mutex;
    // The threads waiting to enter it at this moment (Windows keeps the like in its lock
    // count); tests read it to see that a thread waits for the lock.
    std::atomic<LONG> waiting{0};
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Holds a critical section for the life of a scope.
class ScopedCriticalSection
{
public:
    explicit ScopedCriticalSection(CRITICAL_SECTION& section) : mSection(section)
    {
        EnterCriticalSection(&mSection);
    }
    ~ScopedCriticalSection() { LeaveCriticalSection(&mSection); }
    ScopedCriticalSection(const ScopedCriticalSection&) = delete;
    ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;

private:
    CRITICAL_SECTION& mSection;
};

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Pseudo-handle of the calling thread, as GetCurrentThread gives it.
HANDLE GetCurrentThread();
// The priority last set for the calling thread (normal at first). Only the calling thread's
// pseudo-handle is accepted; any other handle fails (FALSE, or THREAD_PRIORITY_ERROR_RETURN),
// and so does a priority that Windows does not know (ERROR_INVALID_PARAMETER).
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// Named mutexes as the program uses them: to tell whether another instance runs. A named
// mutex is a lock on a file of the user's own run-time folder (RuntimeFolder.h: owner-only,
// out of other users' reach; a link in its place is never followed) held while a handle of it
// is open in this process; a create that finds it held, by this process or another of the
// user's, still gives a handle and leaves ERROR_ALREADY_EXISTS (else ERROR_SUCCESS), as on
// Windows. Without a safe folder the create fails (null, with the reason in the last error).
// Names are compared exactly. Waiting on the mutex is not offered: the initial owner flag is
// accepted and changes nothing. Closed with CloseHandle.
HANDLE CreateMutexA(void* security, BOOL initialOwner, const char* name);
// Accepted for a mutex handle (TRUE); any other handle fails with ERROR_INVALID_HANDLE.
BOOL ReleaseMutex(HANDLE mutex);

} // namespace Platform

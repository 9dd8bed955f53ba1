// Critical sections over std::recursive_mutex, per-thread priorities, the thread and process
// ids, and named mutexes over file locks.
#include "platform/system/Threads.h"

#include "platform/ipc/RuntimeFolder.h"
#include "platform/system/Handles.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace Platform
{

namespace
{

// Windows' pseudo-handle of the calling thread: (HANDLE)-2.
HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(~std::uintptr_t(1));

thread_local int tPriority = THREAD_PRIORITY_NORMAL;

// Longer names share a lock file with names that begin alike; no mutex name of the program
// comes near it.
constexpr std::size_t kMaxLockStem = 200;

// A named mutex: the lock file, held while any handle of it is open in this process.
class NamedMutex : public HandleObject
{
public:
    explicit NamedMutex(int fd) : fd(fd) {}
    ~NamedMutex() override
    {
        if (fd >= 0)
            ::close(fd); // lets the lock go
    }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    const int fd; // -1 when another process holds the lock
};

struct NamedMutexes
{
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<NamedMutex>> byName;
};

NamedMutexes& TheNamedMutexes()
{
    static NamedMutexes* table = new NamedMutexes;
    return *table;
}

// The lock file of a name in the user's own run-time folder; empty without a safe folder.
std::string LockFileFor(const std::string& name)
{
    const std::string folder = GetUserRuntimeFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + RuntimeFileStem(name, kMaxLockStem) + ".lock";
}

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
    if (section->mutex.try_lock())
        return;
    ++section->waiting;
    section->mutex.lock();
    --section->waiting;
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

HANDLE CreateMutexA(void*, BOOL, const char* name)
{
    if (!name || !*name)
    {
        // An unnamed mutex: nothing else can find it.
        HANDLE handle = RegisterHandle(std::make_shared<NamedMutex>(-1));
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    NamedMutexes& table = TheNamedMutexes();
    std::unique_lock lock(table.mutex);
    if (std::shared_ptr<NamedMutex> existing = table.byName[name].lock())
    {
        lock.unlock();
        HANDLE handle = RegisterHandle(existing);
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    std::string file = LockFileFor(name);
    if (file.empty())
        return nullptr;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    bool heldElsewhere = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        fd = -1;
        if (!heldElsewhere)
        {
            SetLastErrorFromErrno(errno);
            return nullptr;
        }
    }
    auto mutex = std::make_shared<NamedMutex>(fd);
    // Only a mutex that holds the lock is found by later creates of this process.
    if (!heldElsewhere)
        table.byName[name] = mutex;
    lock.unlock();
    HANDLE handle = RegisterHandle(mutex);
    SetLastError(heldElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    if (!LookupHandleAs<NamedMutex>(mutex))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace Platform

// The framework's critical section: a Windows critical section that lives as long as the
// object. It is re-entrant for the thread that holds it. Callers enter and leave it with
// Platform::EnterCriticalSection / LeaveCriticalSection on mCriticalSection, or hold it for a
// scope with CriticalSectionLock.
#pragma once

#include "platform/system/Threads.h"

namespace Vesk
{

class CriticalSection
{
public:
    CriticalSection() { Platform::InitializeCriticalSection(&mCriticalSection); }
    ~CriticalSection() { Platform::DeleteCriticalSection(&mCriticalSection); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    Platform::CRITICAL_SECTION mCriticalSection;
};

// Holds a critical section from construction to the end of the scope.
class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& section) : mLock(section.mCriticalSection) {}

private:
    Platform::ScopedCriticalSection mLock;
};

} // namespace Vesk

// The Windows version queries, answered from the version this system reports.
#include "platform/system/Version.h"

#include <cstddef>
#include <cstring>
#include <mutex>

namespace Platform
{

// Answers the version query for both record forms from one mutex-guarded ReportedVersion. The size
// field in the record, not the pointer's type, decides the form, so each overload passes the
// other's size on to it. A refused query sets the last error and leaves the record untouched. The
// asserts guard the casts between the forms, which rely on equal leading fields and exact sizes: 5
// * 4 + 128 = 148, and 8 more make 156.
static_assert(sizeof(OSVERSIONINFOA) == kOSVersionInfoSize);
static_assert(sizeof(OSVERSIONINFOEXA) == kOSVersionInfoExSize);
static_assert(offsetof(OSVERSIONINFOEXA, szCSDVersion) == offsetof(OSVERSIONINFOA, szCSDVersion));

namespace
{

constexpr BYTE VER_NT_WORKSTATION = 1;

std::mutex gMutex;
ReportedVersion gVersion;

// Returns a copy, so a query works from one consistent version even if another thread replaces it
// meanwhile.
ReportedVersion Reported()
{
    std::lock_guard lock(gMutex);
    return gVersion;
}

// Fills the fields both record forms share.
template <class Record> void FillCommon(Record* info, const ReportedVersion& version)
{
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = version.build;
    info->dwPlatformId = version.platformId;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
}

BOOL Fail()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace

BOOL GetVersionExA(OSVERSIONINFOEXA* info)
{
    if (!info)
        return Fail();
    // The two overloads cannot call each other endlessly: each forwards only the size that the
    // other handles itself.
    if (info->dwOSVersionInfoSize == kOSVersionInfoSize)
        return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info));
    ReportedVersion version = Reported();
    if (info->dwOSVersionInfoSize != kOSVersionInfoExSize || version.failExtended)
        return Fail();
    FillCommon(info, version);
    info->wServicePackMajor = 0;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = VER_NT_WORKSTATION;
    info->wReserved = 0;
    return TRUE;
}

// A size field of 156 promises that many writable bytes behind the pointer, since the extended
// overload then fills them.
BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info)
        return Fail();
    // Callers pass an extended record as the plain form with the larger size in it.
    if (info->dwOSVersionInfoSize == kOSVersionInfoExSize)
        return GetVersionExA(reinterpret_cast<OSVERSIONINFOEXA*>(info));
    ReportedVersion version = Reported();
    if (info->dwOSVersionInfoSize != kOSVersionInfoSize || version.failPlain)
        return Fail();
    FillCommon(info, version);
    return TRUE;
}

void SetReportedVersion(const ReportedVersion& version)
{
    std::lock_guard lock(gMutex);
    gVersion = version;
}

void ResetReportedVersion()
{
    SetReportedVersion(ReportedVersion{});
}

} // namespace Platform

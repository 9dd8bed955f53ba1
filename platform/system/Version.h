// The Windows version queries. This system answers as Windows 6.1 of the NT family
// (build 7601, no service-pack text), so the program takes its newer-Windows paths.
// Tests may make the query fail or report another version.
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};

struct OSVERSIONINFOEXA
{
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
    WORD wServicePackMajor = 0;
    WORD wServicePackMinor = 0;
    WORD wSuiteMask = 0;
    BYTE wProductType = 0;
    BYTE wReserved = 0;
};

// Windows' record sizes, which callers put in dwOSVersionInfoSize.
inline constexpr DWORD kOSVersionInfoSize = 148;
inline constexpr DWORD kOSVersionInfoExSize = 156;

// Fills the record whose size field is one of the two sizes above; any other size fails.
// The record is passed as the plain form; an extended record is filled in full.
BOOL GetVersionExA(OSVERSIONINFOA* info);
BOOL GetVersionExA(OSVERSIONINFOEXA* info);

struct ReportedVersion
{
    DWORD major = 6;
    DWORD minor = 1;
    DWORD build = 7601;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    bool failExtended = false; // the extended size is refused
    bool failPlain = false;    // the plain size is refused
};
// Tests: what the queries report from now on; Reset restores the default.
void SetReportedVersion(const ReportedVersion& version);
void ResetReportedVersion();

} // namespace Platform

// File mappings. A mapping of a file handle maps the file's bytes read-only (or read-write)
// into memory; a mapping of INVALID_HANDLE_VALUE is named shared memory, which here is a table
// inside the process: a second CreateFileMappingA of the same name opens the same block
// (GetLastError gives ERROR_ALREADY_EXISTS), and nothing another process makes can be reached.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

namespace Platform
{

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const char* name);
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, const char* name);
// A view of the whole mapping from the offset; null on failure. A view of a named block
// stays valid while any handle or view of it is open.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes);
BOOL UnmapViewOfFile(const void* view);

} // namespace Platform

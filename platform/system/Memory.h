// File mappings, and the heap's free memory. A mapping of a file handle maps the file's bytes read-only (or
// read-write) into memory; a mapping of INVALID_HANDLE_VALUE is named shared memory, which here is a table
// inside the process: a second CreateFileMappingA of the same name opens the same block
// (GetLastError gives ERROR_ALREADY_EXISTS), and nothing another process makes can be reached.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstddef>

namespace Platform
{

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Maps a file (size 0: its whole length; a larger size grows a read-write file; an empty file
// cannot be mapped: ERROR_FILE_INVALID), or with INVALID_HANDLE_VALUE makes a zero-filled block
// of memory, named or not. Blocks are rounded up to whole pages, so a 4-byte block also holds
// a 64-bit pointer. A second create of a name that is still alive gives the same block (its
// first size) with ERROR_ALREADY_EXISTS; a new one leaves ERROR_SUCCESS. Names are compared
// exactly, as Windows compares kernel object names. Null on failure. Closed with CloseHandle.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          const char* name);
// The named block or mapping that is alive under the name; null with ERROR_FILE_NOT_FOUND.
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, const char* name);
// A view from the offset, of the given number of bytes (0: to the end); null on failure. Every
// view has an address of its own, and all views of a mapping share its bytes. A mapping
// stays alive while any handle or view of it is open. Offsets need no alignment here.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes);
// Unmaps a view by the address MapViewOfFile gave; any other address: ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(const void* view);

// Has every thread allocate from the one heap of the process, for the program's whole run; to be
// called first in main, before any other thread starts. A heap of a thread's own keeps the end
// that was freed last (up to twice the largest block freed lately, a picture's 2 MB: 4 MB for
// each of the loading thread and the three picture decoders) and keeps its freed pages apart
// from the other threads'; the one heap reuses them for all.
void ShareOneHeapAmongThreads();

// Gives the pages the heap holds free back to the system, in the heap of every thread: a
// thread's heap keeps what was freed in it (the loading thread's file buffers, the picture
// decoders' pixels) and gives back only a large free end of its own. Their contents are gone;
// the heap fills them again as it reuses them.
void ReleaseFreeHeapMemory();

} // namespace Platform

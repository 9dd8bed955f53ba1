// The clipboard over SDL's, and the movable global memory that clipboard data travels in.
// Text is UTF-8 on SDL's side: CF_TEXT is the program's 8-bit text (UTF-8) as it is, and
// CF_UNICODETEXT is UTF-16, converted. Data put on the clipboard reaches SDL when the clipboard
// is closed; the 16-bit form wins when both were put. Main thread only.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstddef>

namespace Platform
{

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of the given size (zeroed with GMEM_ZEROINIT); null when it cannot be had.
HANDLE GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HANDLE memory);
BOOL GlobalUnlock(HANDLE memory);
// Null on success, the handle back on failure.
HANDLE GlobalFree(HANDLE memory);
std::size_t GlobalSize(HANDLE memory);

// Fails while the clipboard is open already.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard owns the memory from now on. Only text formats are kept.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The clipboard's text in the format asked for, in memory the clipboard owns (valid until the
// clipboard is closed); null when it holds no text.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

} // namespace Platform

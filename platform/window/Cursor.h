// Mouse cursors over SDL: the system's cursors by their Windows ids, and monochrome cursors
// made from Windows' AND and XOR masks (1 bit a pixel, rows padded to 16 bits). SetCursor
// shows a cursor (null hides it) and ShowCursor keeps Windows' display count: the cursor shows
// while the count is 0 or more. A cursor SDL cannot make (headless) is accepted and shows
// nothing. Main thread only.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstdint>
#include <vector>

namespace Platform
{

using HCURSOR = HANDLE;

// The system cursors' resource ids, as MAKEINTRESOURCE makes names of them.
inline const char16_t* MakeIntResource(std::uintptr_t id)
{
    return reinterpret_cast<const char16_t*>(id);
}
inline const char16_t* const IDC_ARROW = MakeIntResource(32512);
inline const char16_t* const IDC_IBEAM = MakeIntResource(32513);
inline const char16_t* const IDC_WAIT = MakeIntResource(32514);
inline const char16_t* const IDC_CROSS = MakeIntResource(32515);
inline const char16_t* const IDC_UPARROW = MakeIntResource(32516);
inline const char16_t* const IDC_SIZENWSE = MakeIntResource(32642);
inline const char16_t* const IDC_SIZENESW = MakeIntResource(32643);
inline const char16_t* const IDC_SIZEWE = MakeIntResource(32644);
inline const char16_t* const IDC_SIZENS = MakeIntResource(32645);
inline const char16_t* const IDC_SIZEALL = MakeIntResource(32646);
inline const char16_t* const IDC_NO = MakeIntResource(32648);
inline const char16_t* const IDC_HAND = MakeIntResource(32649);

// A system cursor (the instance must be null); the same handle each time. Null for an unknown
// id.
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);
// A cursor of width x height pixels with its hot spot; per pixel the AND and XOR bits give
// screen (1, 0), black (0, 0), white (0, 1) or inverted screen (1, 1).
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andPlane,
                     const void* xorPlane);
// Frees a made cursor; the system's cursors stay.
BOOL DestroyCursor(HCURSOR cursor);
// Answers the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Answers the new display count.
int ShowCursor(BOOL show);

// SDL's form of the two masks: its data bit is black (or inverted where the mask bit is 0), its
// mask bit opaque. Rows of SDL's form are padded to 8 bits.
void CursorMasksToSdl(const std::uint8_t* andPlane, const std::uint8_t* xorPlane, int width, int height,
                      std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& mask);

} // namespace Platform

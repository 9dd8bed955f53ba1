// The system caret: one per thread's queue in Windows, one for the program here. It belongs to a
// window; where it stands is where the system's input helpers (an on-screen keyboard, a text
// composition window) show themselves: SetCaretPos tells SDL so. The caret is never drawn: the
// program draws its own. Main thread only.
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

// Replaces any caret of another window. The bitmap must be null here; width and height are kept.
BOOL CreateCaret(HWND window, HANDLE bitmap, int width, int height);
// FALSE when there is no caret.
BOOL DestroyCaret();
// Hidden and shown carets count, as in Windows: it shows after as many ShowCaret as HideCaret.
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
// In the window's client coordinates.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);

} // namespace Platform

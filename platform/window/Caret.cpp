// The caret: its window, position and show count, and where SDL is told text input happens.
#include "platform/window/Caret.h"

#include "platform/window/Window.h"

#include <SDL.h>

namespace Platform
{

namespace
{

struct CaretState
{
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    POINT position;
    int hideCount = 1; // a new caret starts hidden
};

CaretState& State()
{
    static CaretState state;
    return state;
}

// SDL places its text helpers by the rectangle of the window that has the keyboard focus.
void TellSdl(const CaretState& caret)
{
    if (caret.window == nullptr || GetSdlWindow(caret.window) == nullptr)
        return;
    SDL_Rect area{caret.position.x, caret.position.y, caret.width > 0 ? caret.width : 1,
                  caret.height > 0 ? caret.height : 1};
    SDL_SetTextInputRect(&area);
}

} // namespace

BOOL CreateCaret(HWND window, HANDLE bitmap, int width, int height)
{
    if (window == nullptr || bitmap != nullptr || !IsWindow(window))
        return FALSE;
    CaretState& caret = State();
    caret = CaretState{};
    caret.window = window;
    caret.width = width;
    caret.height = height;
    return TRUE;
}

BOOL DestroyCaret()
{
    CaretState& caret = State();
    if (caret.window == nullptr)
        return FALSE;
    caret = CaretState{};
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    CaretState& caret = State();
    if (caret.window == nullptr || (window != nullptr && window != caret.window) || caret.hideCount == 0)
        return FALSE;
    if (--caret.hideCount == 0)
        TellSdl(caret);
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    CaretState& caret = State();
    if (caret.window == nullptr || (window != nullptr && window != caret.window))
        return FALSE;
    ++caret.hideCount;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    CaretState& caret = State();
    if (caret.window == nullptr)
        return FALSE;
    caret.position = POINT{x, y};
    if (caret.hideCount == 0)
        TellSdl(caret);
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    const CaretState& caret = State();
    if (point == nullptr || caret.window == nullptr)
        return FALSE;
    *point = caret.position;
    return TRUE;
}

} // namespace Platform

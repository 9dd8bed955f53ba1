// SDL's input events as window messages: keys become WM_KEYDOWN / WM_SYSKEYDOWN and their ups
// with virtual-key codes, typed text becomes WM_CHAR messages of UTF-16 code units, mouse
// motion, buttons (double clicks included) and the wheel become the mouse messages with
// Windows' wParam and lParam layouts. The translator keeps the modifier and button state that
// the messages carry. Window events (focus, size, close) are the window stand-in's own.
#pragma once

#include "platform/window/WindowMessages.h"

#include <vector>

union SDL_Event;

namespace Platform
{

// The virtual-key code of an SDL key: looked up by its key code (which follows the keyboard
// layout, as Windows' letter codes do), else by the key's position (its scan code) on a US
// keyboard. 0 for a key that has no code.
WPARAM VirtualKeyFromSdl(int keycode, int scancode);

// The character that TranslateMessage adds for a key-down message (WM_KEYDOWN or
// WM_SYSKEYDOWN): the keys whose characters the system's text input does not give, Return
// (13, or 10 with Ctrl), Backspace (8, or 127 with Ctrl), Tab (9), Escape (27), and Ctrl with
// a letter (its control character, 1 to 26). WM_SYSCHAR when Alt is held without Ctrl. False
// when the key makes no such character.
bool CharacterForKey(const MSG& keyMessage, bool ctrl, bool alt, MSG* character);

class InputTranslator
{
public:
    // Appends the messages the event stands for, addressed to the window whose client area
    // starts at clientOrigin on the screen. Events that are no input add nothing.
    void Translate(const SDL_Event& event, HWND window, POINT clientOrigin, DWORD time,
                   std::vector<MSG>& out);

    // The key flags of mouse messages (MK_*) for the current state.
    WPARAM MouseKeyFlags() const;
    // The last pointer position seen, in client coordinates.
    POINT LastClientPosition() const { return mLastPosition; }
    void Reset();

private:
    void TranslateKey(const SDL_Event& event, HWND window, MSG base, std::vector<MSG>& out);
    void TranslateText(const SDL_Event& event, HWND window, MSG base, std::vector<MSG>& out);
    void TranslateButton(const SDL_Event& event, HWND window, MSG base, std::vector<MSG>& out);

    bool mCtrl = false;
    bool mAlt = false;
    bool mShift = false;
    WPARAM mButtons = 0; // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
    POINT mLastPosition;
};

} // namespace Platform

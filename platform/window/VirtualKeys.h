// Windows' virtual-key codes: the wParam of key messages, the index of the widget manager's key
// table and the key byte of demo records. Letters and digits are their upper-case ASCII codes
// ('A' to 'Z', '0' to '9').
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

// Names the numbers by which keys and mouse buttons travel in messages and index the key-state
// table in Window.cpp. That table has 256 entries and the codes here all lie below 256.
// NoteKeyState sets the entries as messages are removed from the queue, and GetKeyState and
// TranslateMessage read them back.
inline constexpr WPARAM VK_LBUTTON = 0x01;
inline constexpr WPARAM VK_RBUTTON = 0x02;
inline constexpr WPARAM VK_MBUTTON = 0x04;
// Backspace, Tab, Return, Escape and Space equal their ASCII codes, but many others do not:
// VK_DELETE is 0x2E, the ASCII full stop. A key code must not be taken for a character.
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_CLEAR = 0x0C;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
// The Alt key; TranslateMessage reads it as such when it makes characters.
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_PAUSE = 0x13;
inline constexpr WPARAM VK_CAPITAL = 0x14;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
// Page Up, with Page Down as VK_NEXT.
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
// The arrows run clockwise from the left: left, up, right, down.
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_SELECT = 0x29;
inline constexpr WPARAM VK_PRINT = 0x2A;
inline constexpr WPARAM VK_EXECUTE = 0x2B;
// The Print Screen key; VK_PRINT is a different key.
inline constexpr WPARAM VK_SNAPSHOT = 0x2C;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_HELP = 0x2F;
inline constexpr WPARAM VK_LWIN = 0x5B;
inline constexpr WPARAM VK_RWIN = 0x5C;
inline constexpr WPARAM VK_APPS = 0x5D;
inline constexpr WPARAM VK_SLEEP = 0x5F;
// The keypad digits are consecutive, so digit 7 is 0x60 + 7 = 0x67, apart from 0x37 of the top
// row. They share numbers with lower-case ASCII ('a' is 0x61, VK_NUMPAD1), which is why letters
// must be upper case.
inline constexpr WPARAM VK_NUMPAD0 = 0x60;
inline constexpr WPARAM VK_NUMPAD1 = 0x61;
inline constexpr WPARAM VK_NUMPAD2 = 0x62;
inline constexpr WPARAM VK_NUMPAD3 = 0x63;
inline constexpr WPARAM VK_NUMPAD4 = 0x64;
inline constexpr WPARAM VK_NUMPAD5 = 0x65;
inline constexpr WPARAM VK_NUMPAD6 = 0x66;
inline constexpr WPARAM VK_NUMPAD7 = 0x67;
inline constexpr WPARAM VK_NUMPAD8 = 0x68;
inline constexpr WPARAM VK_NUMPAD9 = 0x69;
inline constexpr WPARAM VK_MULTIPLY = 0x6A;
inline constexpr WPARAM VK_ADD = 0x6B;
inline constexpr WPARAM VK_SEPARATOR = 0x6C;
inline constexpr WPARAM VK_SUBTRACT = 0x6D;
inline constexpr WPARAM VK_DECIMAL = 0x6E;
inline constexpr WPARAM VK_DIVIDE = 0x6F;
// Function keys are consecutive too: key n is VK_F1 + n - 1, so F12 is 0x70 + 11 = 0x7B.
inline constexpr WPARAM VK_F1 = 0x70;
inline constexpr WPARAM VK_F2 = 0x71;
inline constexpr WPARAM VK_F3 = 0x72;
// DefWindowProcW turns this key in a WM_SYSKEYDOWN into a close command.
inline constexpr WPARAM VK_F4 = 0x73;
inline constexpr WPARAM VK_F5 = 0x74;
inline constexpr WPARAM VK_F6 = 0x75;
inline constexpr WPARAM VK_F7 = 0x76;
inline constexpr WPARAM VK_F8 = 0x77;
inline constexpr WPARAM VK_F9 = 0x78;
inline constexpr WPARAM VK_F10 = 0x79;
inline constexpr WPARAM VK_F11 = 0x7A;
inline constexpr WPARAM VK_F12 = 0x7B;
inline constexpr WPARAM VK_F13 = 0x7C;
inline constexpr WPARAM VK_F14 = 0x7D;
inline constexpr WPARAM VK_F15 = 0x7E;
inline constexpr WPARAM VK_F16 = 0x7F;
inline constexpr WPARAM VK_F17 = 0x80;
inline constexpr WPARAM VK_F18 = 0x81;
inline constexpr WPARAM VK_F19 = 0x82;
inline constexpr WPARAM VK_F20 = 0x83;
inline constexpr WPARAM VK_F21 = 0x84;
inline constexpr WPARAM VK_F22 = 0x85;
inline constexpr WPARAM VK_F23 = 0x86;
inline constexpr WPARAM VK_F24 = 0x87;
// For the lock keys, the key table tells whether the key is held down, not whether the lock is on.
inline constexpr WPARAM VK_NUMLOCK = 0x90;
inline constexpr WPARAM VK_SCROLL = 0x91;
inline constexpr WPARAM VK_VOLUME_MUTE = 0xAD;
inline constexpr WPARAM VK_VOLUME_DOWN = 0xAE;
inline constexpr WPARAM VK_VOLUME_UP = 0xAF;
inline constexpr WPARAM VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr WPARAM VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr WPARAM VK_MEDIA_STOP = 0xB2;
inline constexpr WPARAM VK_MEDIA_PLAY_PAUSE = 0xB3;
// Punctuation keys have codes of their own, not ASCII: ';' is 0x3B as a character but 0xBA as a
// key. The numbered ones stand for other characters on other keyboard layouts.
inline constexpr WPARAM VK_OEM_1 = 0xBA;      // ';:' on a US keyboard
inline constexpr WPARAM VK_OEM_PLUS = 0xBB;   // '=+'
inline constexpr WPARAM VK_OEM_COMMA = 0xBC;  // ',<'
inline constexpr WPARAM VK_OEM_MINUS = 0xBD;  // '-_'
inline constexpr WPARAM VK_OEM_PERIOD = 0xBE; // '.>'
inline constexpr WPARAM VK_OEM_2 = 0xBF;      // '/?'
inline constexpr WPARAM VK_OEM_3 = 0xC0;      // '`~'
inline constexpr WPARAM VK_OEM_4 = 0xDB;      // '[{'
inline constexpr WPARAM VK_OEM_5 = 0xDC;      // '\|'
inline constexpr WPARAM VK_OEM_6 = 0xDD;      // ']}'
inline constexpr WPARAM VK_OEM_7 = 0xDE;      // quote
inline constexpr WPARAM VK_OEM_102 = 0xE2;    // the extra key beside left Shift

} // namespace Platform

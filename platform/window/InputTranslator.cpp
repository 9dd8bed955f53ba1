// SDL input events as window messages, through one table of SDL key codes and virtual-key codes.
#include "platform/window/InputTranslator.h"

#include "platform/system/Unicode.h"
#include "platform/window/VirtualKeys.h"

#include <SDL.h>

#include <array>
#include <string_view>

namespace Platform
{

namespace
{

// A row ties one SDL key code to the virtual key it stands for. Several rows may share a virtual
// key: left and right Ctrl both give VK_CONTROL, and only the extended bit tells them apart.
struct KeyEntry
{
    SDL_Keycode keycode;
    WPARAM vk;
    bool extended; // the key's messages carry the extended-key bit
};

// Every key the program can see. Character keys appear twice: by the character the layout
// gives them, and by their position (the key code of their scan code), which answers for
// layouts whose keys give other characters.
constexpr KeyEntry kKeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK, false},
    {SDLK_TAB, VK_TAB, false},
    {SDLK_CLEAR, VK_CLEAR, false},
    {SDLK_RETURN, VK_RETURN, false},
    {SDLK_ESCAPE, VK_ESCAPE, false},
    {SDLK_SPACE, VK_SPACE, false},
    {SDLK_LSHIFT, VK_SHIFT, false},
    {SDLK_RSHIFT, VK_SHIFT, false},
    {SDLK_LCTRL, VK_CONTROL, false},
    {SDLK_RCTRL, VK_CONTROL, true},
    {SDLK_LALT, VK_MENU, false},
    {SDLK_RALT, VK_MENU, true},
    {SDLK_LGUI, VK_LWIN, true},
    {SDLK_RGUI, VK_RWIN, true},
    {SDLK_APPLICATION, VK_APPS, true},
    {SDLK_PAUSE, VK_PAUSE, false},
    {SDLK_CAPSLOCK, VK_CAPITAL, false},
    {SDLK_PAGEUP, VK_PRIOR, true},
    {SDLK_PAGEDOWN, VK_NEXT, true},
    {SDLK_END, VK_END, true},
    {SDLK_HOME, VK_HOME, true},
    {SDLK_LEFT, VK_LEFT, true},
    {SDLK_UP, VK_UP, true},
    {SDLK_RIGHT, VK_RIGHT, true},
    {SDLK_DOWN, VK_DOWN, true},
    {SDLK_SELECT, VK_SELECT, false},
    {SDLK_EXECUTE, VK_EXECUTE, false},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT, true},
    {SDLK_INSERT, VK_INSERT, true},
    {SDLK_DELETE, VK_DELETE, true},
    {SDLK_HELP, VK_HELP, false},
    {SDLK_SLEEP, VK_SLEEP, false},
    {SDLK_0, '0', false},
    {SDLK_1, '1', false},
    {SDLK_2, '2', false},
    {SDLK_3, '3', false},
    {SDLK_4, '4', false},
    {SDLK_5, '5', false},
    {SDLK_6, '6', false},
    {SDLK_7, '7', false},
    {SDLK_8, '8', false},
    {SDLK_9, '9', false},
    {SDLK_a, 'A', false},
    {SDLK_b, 'B', false},
    {SDLK_c, 'C', false},
    {SDLK_d, 'D', false},
    {SDLK_e, 'E', false},
    {SDLK_f, 'F', false},
    {SDLK_g, 'G', false},
    {SDLK_h, 'H', false},
    {SDLK_i, 'I', false},
    {SDLK_j, 'J', false},
    {SDLK_k, 'K', false},
    {SDLK_l, 'L', false},
    {SDLK_m, 'M', false},
    {SDLK_n, 'N', false},
    {SDLK_o, 'O', false},
    {SDLK_p, 'P', false},
    {SDLK_q, 'Q', false},
    {SDLK_r, 'R', false},
    {SDLK_s, 'S', false},
    {SDLK_t, 'T', false},
    {SDLK_u, 'U', false},
    {SDLK_v, 'V', false},
    {SDLK_w, 'W', false},
    {SDLK_x, 'X', false},
    {SDLK_y, 'Y', false},
    {SDLK_z, 'Z', false},
    {SDLK_KP_0, VK_NUMPAD0, false},
    {SDLK_KP_1, VK_NUMPAD1, false},
    {SDLK_KP_2, VK_NUMPAD2, false},
    {SDLK_KP_3, VK_NUMPAD3, false},
    {SDLK_KP_4, VK_NUMPAD4, false},
    {SDLK_KP_5, VK_NUMPAD5, false},
    {SDLK_KP_6, VK_NUMPAD6, false},
    {SDLK_KP_7, VK_NUMPAD7, false},
    {SDLK_KP_8, VK_NUMPAD8, false},
    {SDLK_KP_9, VK_NUMPAD9, false},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDLK_KP_PLUS, VK_ADD, false},
    {SDLK_KP_MINUS, VK_SUBTRACT, false},
    {SDLK_KP_PERIOD, VK_DECIMAL, false},
    {SDLK_KP_DIVIDE, VK_DIVIDE, true},
    {SDLK_KP_ENTER, VK_RETURN, true},
    {SDLK_F1, VK_F1, false},
    {SDLK_F2, VK_F2, false},
    {SDLK_F3, VK_F3, false},
    {SDLK_F4, VK_F4, false},
    {SDLK_F5, VK_F5, false},
    {SDLK_F6, VK_F6, false},
    {SDLK_F7, VK_F7, false},
    {SDLK_F8, VK_F8, false},
    {SDLK_F9, VK_F9, false},
    {SDLK_F10, VK_F10, false},
    {SDLK_F11, VK_F11, false},
    {SDLK_F12, VK_F12, false},
    {SDLK_F13, VK_F13, false},
    {SDLK_F14, VK_F14, false},
    {SDLK_F15, VK_F15, false},
    {SDLK_F16, VK_F16, false},
    {SDLK_F17, VK_F17, false},
    {SDLK_F18, VK_F18, false},
    {SDLK_F19, VK_F19, false},
    {SDLK_F20, VK_F20, false},
    {SDLK_F21, VK_F21, false},
    {SDLK_F22, VK_F22, false},
    {SDLK_F23, VK_F23, false},
    {SDLK_F24, VK_F24, false},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, true},
    {SDLK_SCROLLLOCK, VK_SCROLL, false},
    {SDLK_MUTE, VK_VOLUME_MUTE, true},
    {SDLK_VOLUMEDOWN, VK_VOLUME_DOWN, true},
    {SDLK_VOLUMEUP, VK_VOLUME_UP, true},
    {SDLK_AUDIONEXT, VK_MEDIA_NEXT_TRACK, true},
    {SDLK_AUDIOPREV, VK_MEDIA_PREV_TRACK, true},
    {SDLK_AUDIOSTOP, VK_MEDIA_STOP, true},
    {SDLK_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, true},
    {SDLK_SEMICOLON, VK_OEM_1, false},
    {SDLK_EQUALS, VK_OEM_PLUS, false},
    {SDLK_PLUS, VK_OEM_PLUS, false},
    {SDLK_COMMA, VK_OEM_COMMA, false},
    {SDLK_MINUS, VK_OEM_MINUS, false},
    {SDLK_PERIOD, VK_OEM_PERIOD, false},
    {SDLK_SLASH, VK_OEM_2, false},
    {SDLK_BACKQUOTE, VK_OEM_3, false},
    {SDLK_LEFTBRACKET, VK_OEM_4, false},
    {SDLK_BACKSLASH, VK_OEM_5, false},
    {SDLK_RIGHTBRACKET, VK_OEM_6, false},
    {SDLK_QUOTE, VK_OEM_7, false},
    // The character keys by position.
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_A), 'A', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_B), 'B', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_C), 'C', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_D), 'D', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_E), 'E', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_F), 'F', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_G), 'G', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_H), 'H', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_I), 'I', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_J), 'J', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_K), 'K', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_L), 'L', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_M), 'M', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_N), 'N', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_O), 'O', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_P), 'P', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_Q), 'Q', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_R), 'R', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_S), 'S', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_T), 'T', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_U), 'U', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_V), 'V', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_W), 'W', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_X), 'X', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_Y), 'Y', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_Z), 'Z', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_1), '1', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_2), '2', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_3), '3', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_4), '4', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_5), '5', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_6), '6', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_7), '7', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_8), '8', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_9), '9', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_0), '0', false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_SEMICOLON), VK_OEM_1, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_EQUALS), VK_OEM_PLUS, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_COMMA), VK_OEM_COMMA, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_MINUS), VK_OEM_MINUS, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_PERIOD), VK_OEM_PERIOD, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_SLASH), VK_OEM_2, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_GRAVE), VK_OEM_3, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_LEFTBRACKET), VK_OEM_4, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_BACKSLASH), VK_OEM_5, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_NONUSHASH), VK_OEM_5, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_RIGHTBRACKET), VK_OEM_6, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_APOSTROPHE), VK_OEM_7, false},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_NONUSBACKSLASH), VK_OEM_102, false},
};

// Searches from the top and takes the first row that matches, so of two rows with the same key
// code the later one would have no effect. Null when no row matches.
const KeyEntry* FindKey(SDL_Keycode keycode)
{
    for (const KeyEntry& entry : kKeyTable)
    {
        if (entry.keycode == keycode)
            return &entry;
    }
    return nullptr;
}

// The layout's character goes first and the position is only the fallback. On a French layout the
// key at the US Q position gives SDLK_a and is found as 'A'; on a Russian layout the key at the US
// A position gives a Cyrillic letter that has no row, so its scan code finds 'A' instead.
const KeyEntry* FindKey(int keycode, int scancode)
{
    const KeyEntry* entry = FindKey(static_cast<SDL_Keycode>(keycode));
    // Scan code 0 is SDL's unknown key, and values from SDL_NUM_SCANCODES up are no keys, so
    // neither is turned into a key code.
    if (entry == nullptr && scancode > 0 && scancode < SDL_NUM_SCANCODES)
        entry = FindKey(SDL_SCANCODE_TO_KEYCODE(scancode));
    return entry;
}

constexpr char16_t kCharReturn = 13;
constexpr char16_t kCharLineFeed = 10;
constexpr char16_t kCharBackspace = 8;
constexpr char16_t kCharDelete = 127;
constexpr char16_t kCharTab = 9;
constexpr char16_t kCharEscape = 27;
// A key message has eight bits for the scan code, while SDL's scan codes go beyond 255; the mask
// keeps a larger one from spilling into the flag bits above.
constexpr int kScanCodeMask = 0xFF;

// Packs x into the low 16 bits and y into the high 16 bits: (100, 50) becomes 0x00320064. A
// negative coordinate, as on a screen left of the first one, is kept in two's complement (-5 as
// 0xFFFB), so a reader must take each half as signed.
LPARAM PointLParam(int x, int y)
{
    return MAKELPARAM(x, y);
}

} // namespace

// The extended bit is not part of the answer, so the main Return and the keypad's Enter both give
// VK_RETURN.
WPARAM VirtualKeyFromSdl(int keycode, int scancode)
{
    const KeyEntry* entry = FindKey(keycode, scancode);
    return entry != nullptr ? entry->vk : 0;
}

// Works from the virtual key of a finished key message and takes the modifiers from the caller,
// since the message's wParam does not hold them. Where it answers false, the output message is
// left untouched. A repeated key-down gives its character again, as nothing here looks at the
// repeat bits.
bool CharacterForKey(const MSG& keyMessage, bool ctrl, bool alt, MSG* character)
{
    if (keyMessage.message != WM_KEYDOWN && keyMessage.message != WM_SYSKEYDOWN)
        return false;
    char16_t code = 0;
    switch (keyMessage.wParam)
    {
    case VK_RETURN:
        code = ctrl ? kCharLineFeed : kCharReturn;
        break;
    case VK_BACK:
        code = ctrl ? kCharDelete : kCharBackspace;
        break;
    case VK_TAB:
        code = kCharTab;
        break;
    case VK_ESCAPE:
        code = kCharEscape;
        break;
    default:
        // Ctrl+C gives 'C' - 'A' + 1 = 3. Ctrl with Alt is left out because some layouts type
        // characters with that pair, and those arrive as text input.
        if (ctrl && !alt && keyMessage.wParam >= 'A' && keyMessage.wParam <= 'Z')
            code = static_cast<char16_t>(keyMessage.wParam - 'A' + 1);
        break;
    }
    // No key here makes character 0, so 0 can stand for "no character".
    if (code == 0)
        return false;
    *character = keyMessage;
    // The rest of the key message, such as its window, time, pointer position and lParam, was
    // copied just above; only the message and its wParam change.
    character->message = alt && !ctrl ? WM_SYSCHAR : WM_CHAR;
    character->wParam = code;
    return true;
}

// Starting over from a fresh object drops held buttons and modifiers as well as the pointer
// position, so a button whose release never arrived does not stay set in later mouse messages.
void InputTranslator::Reset()
{
    *this = InputTranslator();
}

// The held buttons are stored as MK_ bits already, so they go in unchanged. Shift and Ctrl are
// those of the last key event, since mouse events do not update them. Alt is tracked too but adds
// nothing to these flags.
WPARAM InputTranslator::MouseKeyFlags() const
{
    WPARAM flags = mButtons;
    if (mShift)
        flags |= MK_SHIFT;
    if (mCtrl)
        flags |= MK_CONTROL;
    return flags;
}

// Fills in what the messages share, then hands a copy to the helper for the event's kind. In a
// mouse message pt is on the screen, while lParam is in client coordinates except for the wheel:
// with the client area at (200, 100), a motion to (30, 40) gives pt (230, 140) and lParam (30,
// 40).
void InputTranslator::Translate(const SDL_Event& event, HWND window, POINT clientOrigin, DWORD time,
                                std::vector<MSG>& out)
{
    MSG base;
    base.hwnd = window;
    base.time = time;
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Key and text events carry no pointer position, so the last one a mouse event reported
        // stands in. Before the first such event, and after Reset, that is the position a new
        // translator starts with.
        base.pt = {clientOrigin.x + mLastPosition.x, clientOrigin.y + mLastPosition.y};
        TranslateKey(event, window, base, out);
        break;
    case SDL_TEXTINPUT:
        base.pt = {clientOrigin.x + mLastPosition.x, clientOrigin.y + mLastPosition.y};
        TranslateText(event, window, base, out);
        break;
    case SDL_MOUSEMOTION:
        // SDL marks the mouse events it makes from touches with this id. They are skipped before
        // the position is stored, so a touch does not move the remembered pointer either.
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        mLastPosition = {event.motion.x, event.motion.y};
        base.pt = {clientOrigin.x + mLastPosition.x, clientOrigin.y + mLastPosition.y};
        base.message = WM_MOUSEMOVE;
        base.wParam = MouseKeyFlags();
        base.lParam = PointLParam(mLastPosition.x, mLastPosition.y);
        out.push_back(base);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID)
            break;
        // The position must be stored before TranslateButton runs, which builds its lParam from
        // the stored one and not from the event.
        mLastPosition = {event.button.x, event.button.y};
        base.pt = {clientOrigin.x + mLastPosition.x, clientOrigin.y + mLastPosition.y};
        TranslateButton(event, window, base, out);
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        int steps = event.wheel.y;
        // With a flipped direction SDL reports the wheel's values with the opposite sign; turning
        // them back keeps a positive step meaning away from the user.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        // A purely horizontal scroll has y 0 and makes no message.
        if (steps == 0)
            break;
        // The wheel message carries the pointer in screen coordinates.
        base.pt = {clientOrigin.x + mLastPosition.x, clientOrigin.y + mLastPosition.y};
        base.message = WM_MOUSEWHEEL;
        // The low word holds the key flags and the high word the signed distance. Two steps toward
        // the user give -2 * 120 = -240, which stands in the high word as 0xFF10. Several steps in
        // one event stay one message.
        base.wParam = MAKEWPARAM(static_cast<int>(MouseKeyFlags()), steps * WHEEL_DELTA);
        base.lParam = PointLParam(base.pt.x, base.pt.y);
        out.push_back(base);
        break;
    }
    default:
        break;
    }
}

// Turns one key event into at most one message. The character that may belong to a key-down is not
// added here; CharacterForKey makes it from the finished message.
void InputTranslator::TranslateKey(const SDL_Event& event, HWND /*window*/, MSG base, std::vector<MSG>& out)
{
    const SDL_Keysym& key = event.key.keysym;
    // The modifiers are taken before the table lookup, so a key without a row still brings them up
    // to date for the text and mouse messages that follow.
    mCtrl = (key.mod & KMOD_CTRL) != 0;
    mAlt = (key.mod & KMOD_ALT) != 0;
    mShift = (key.mod & KMOD_SHIFT) != 0;
    const KeyEntry* entry = FindKey(key.sym, key.scancode);
    if (entry == nullptr)
        return;

    const bool down = event.type == SDL_KEYDOWN;
    // Alt makes the system's key messages, except together with Ctrl (the combination that
    // some layouts type characters with); F10 is always one. A released Alt still counts.
    const bool altHeld = mAlt || entry->vk == VK_MENU;
    // Alt+X is a system key and Ctrl+Alt+X an ordinary one, while F10 is a system key whatever is
    // held. When Alt itself is released, SDL's modifiers no longer show it, and altHeld covers
    // that case.
    const bool system = (altHeld && !mCtrl) || entry->vk == VK_F10;
    base.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    base.wParam = entry->vk;
    // The low bits are a repeat count of 1, because each repeat from SDL becomes a message of its
    // own. The scan code is SDL's number: the A key, 4, gives 0x00040001 in Windows' layout.
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.scancode & kScanCodeMask) << kKeyScanCodeShift);
    if (entry->extended)
        lParam |= kKeyExtendedBit;
    // F10 alone is a system key without Alt held, so it goes out without this bit.
    if (system && altHeld)
        lParam |= kKeyAltDownBit;
    // A first press has this bit clear and an automatic repeat has it set, which is how a receiver
    // tells them apart. A release always has it, since the key was down until then.
    if (!down || event.key.repeat != 0)
        lParam |= kKeyWasDownBit;
    // A release thus carries both upper bits: for the A key, 0xC0040001 in the low 32 bits.
    if (!down)
        lParam |= kKeyReleasedBit;
    base.lParam = lParam;
    out.push_back(base);
}

// One text event may hold several characters, and each UTF-16 unit becomes a message in the order
// typed. Empty text adds nothing.
void InputTranslator::TranslateText(const SDL_Event& event, HWND /*window*/, MSG base, std::vector<MSG>& out)
{
    std::u16string units = Utf8ToUtf16(std::string_view(event.text.text));
    // Text events have no modifiers of their own, so the state left by the last key event decides.
    // Text typed with Ctrl and Alt together stays WM_CHAR.
    base.message = mAlt && !mCtrl ? WM_SYSCHAR : WM_CHAR;
    // A text event names no key, so the scan code bits stay 0 and only the count of 1 and the Alt
    // bit are filled in.
    base.lParam = 1 | (mAlt ? kKeyAltDownBit : 0);
    // A character beyond 16 bits arrives as its two surrogates, one message each.
    for (char16_t unit : units)
    {
        // U+1F600, for example, goes out as 0xD83D and then 0xDE00; the receiver has to join the
        // two.
        base.wParam = unit;
        out.push_back(base);
    }
}

// The event's position has already been stored by Translate. What is left is to choose the
// message, update the held buttons, and then build the flags from them.
void InputTranslator::TranslateButton(const SDL_Event& event, HWND /*window*/, MSG base,
                                      std::vector<MSG>& out)
{
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Every second click of a series is a double click, as Windows counts them.
    const bool doubleClick = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
    // The flag of the button that changed, used below to set or clear it in mButtons.
    WPARAM bit = 0;
    switch (event.button.button)
    {
    case SDL_BUTTON_LEFT:
        bit = MK_LBUTTON;
        base.message = down ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        bit = MK_RBUTTON;
        base.message = down ? (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = MK_MBUTTON;
        base.message = down ? (doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
        break;
    default:
        // Other buttons, such as the side buttons, make no message and leave the held buttons
        // alone, though the pointer position they brought has been kept.
        return;
    }
    // This must come before MouseKeyFlags: a button's own press then shows its bit and its release
    // does not. Pressing the right button while the left is held gives MK_LBUTTON | MK_RBUTTON,
    // and releasing the right one gives MK_LBUTTON.
    if (down)
        mButtons |= bit;
    else
        mButtons &= ~bit;
    base.wParam = MouseKeyFlags();
    base.lParam = PointLParam(mLastPosition.x, mLastPosition.y);
    out.push_back(base);
}

} // namespace Platform

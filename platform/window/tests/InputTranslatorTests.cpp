// SDL input as window messages: the key table, system keys, typed text in UTF-16, the control
// characters that TranslateMessage adds, mouse buttons with double clicks, and the wheel.
#include "platform/window/InputTranslator.h"
#include "platform/window/VirtualKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace Platform;

// The tests feed hand-built SDL events to an InputTranslator and check the messages it appends,
// with no real window or SDL event queue. Key and Button build the events, and Translate passes
// them on with a made-up window handle and collects the result. A translator remembers held Alt,
// held mouse buttons and the last pointer place, so the order of events matters wherever a test
// keeps one translator for several of them. VirtualKeyFromSdl and CharacterForKey are free
// functions and are checked directly, without a translator.
HWND const kWindow = reinterpret_cast<HWND>(std::uintptr_t(0x1000));

// mod has to be what SDL would report at that moment: with Alt's own press it already holds Alt,
// with Alt's release it no longer does. Fields not set here stay zero, so type alone tells a press
// from a release.
SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

// clicks is SDL's running count for the button, and x and y are client coordinates, which may be
// negative.
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Each call starts with an empty vector, so a size check counts the messages of this one event.
// The translator comes by reference because its state must carry over to the next call.
std::vector<MSG> Translate(InputTranslator& translator, const SDL_Event& event, POINT origin = {})
{
    std::vector<MSG> out;
    translator.Translate(event, kWindow, origin, 0, out);
    return out;
}

TEST(InputTranslator, KeysMapToVirtualKeyCodes)
{
    struct Case
    {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        WPARAM vk;
    };
    // Left and right modifiers share one code, as do the two Enter keys, while a keypad digit has
    // its own. A key with neither a known character nor a known position gives 0.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
        {SDLK_RALT, SDL_SCANCODE_RALT, VK_MENU},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
        {SDLK_F3, SDL_SCANCODE_F3, VK_F3},
        {SDLK_F11, SDL_SCANCODE_F11, VK_F11},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, VK_NUMPAD7},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, VK_OEM_MINUS},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
        // A layout whose key gives 'q' where a US keyboard has 'a': the character decides.
        {SDLK_q, SDL_SCANCODE_A, 'Q'},
        // A key giving a character that has no code of its own: its position decides.
        {0xE4, SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
        {0x0444, SDL_SCANCODE_A, 'A'},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.sym, c.scancode), c.vk) << "key " << c.sym;
}

TEST(InputTranslator, AltMakesSystemKeysExceptWithCtrl)
{
    struct Case
    {
        Uint32 type;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        UINT message;
        bool altBit;
    };
    // Alt's release must still be a system key with the Alt bit set, although its mod is already
    // KMOD_NONE. Ctrl with Alt gives an ordinary key with the bit clear. F10 is a system key
    // without Alt, so the message and the bit are checked apart.
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, WM_KEYDOWN, false},
        {SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, WM_KEYUP, false},
        {SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, WM_SYSKEYDOWN, true},
        {SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, WM_SYSKEYDOWN, true},
        {SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE, WM_SYSKEYUP, true},
        {SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT, WM_SYSKEYDOWN, true},
        {SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D, KMOD_LALT | KMOD_LCTRL, WM_KEYDOWN, false},
        {SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, WM_SYSKEYDOWN, false},
    };
    for (const Case& c : cases)
    {
        // A new translator for each row keeps an Alt pressed in one row from changing the next.
        InputTranslator translator;
        std::vector<MSG> out = Translate(translator, Key(c.type, c.sym, c.scancode, c.mod));
        ASSERT_EQ(out.size(), 1u) << "key " << c.sym;
        EXPECT_EQ(out[0].message, c.message) << "key " << c.sym;
        EXPECT_EQ((out[0].lParam & kKeyAltDownBit) != 0, c.altBit) << "key " << c.sym;
        // The low word is the repeat count, 1 for a single event.
        EXPECT_EQ(out[0].lParam & 0xFFFF, 1);
        EXPECT_EQ((out[0].lParam & kKeyReleasedBit) != 0, c.type == SDL_KEYUP);
    }
}

TEST(InputTranslator, RepeatedKeysCarryTheirPreviousState)
{
    InputTranslator translator;
    std::vector<MSG> first = Translate(translator, Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, 0));
    // The last argument marks this press as SDL's auto-repeat; nothing else differs from the first
    // press.
    std::vector<MSG> repeat = Translate(translator, Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 1));
    ASSERT_EQ(repeat.size(), 1u);
    EXPECT_EQ(first[0].lParam & kKeyWasDownBit, 0);
    EXPECT_NE(repeat[0].lParam & kKeyWasDownBit, 0);
    // Arrow keys carry the extended bit, which on Windows tells them from the same keys on the
    // numeric keypad.
    EXPECT_NE(repeat[0].lParam & kKeyExtendedBit, 0);
}

TEST(InputTranslator, TextBecomesUtf16Characters)
{
    InputTranslator translator;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // "aé€" and one character beyond 16 bits.
    std::strcpy(text.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x84");
    // The ten UTF-8 bytes (1 + 2 + 3 + 4) become five messages, because U+1F404 needs the
    // surrogate pair D83D DC04.
    std::vector<MSG> out = Translate(translator, text);
    std::u16string units;
    for (const MSG& msg : out)
    {
        EXPECT_EQ(msg.message, WM_CHAR);
        // wParam holds one UTF-16 unit, so the halves of a pair come as two messages, high half
        // first.
        units.push_back(static_cast<char16_t>(msg.wParam));
    }
    EXPECT_EQ(units, u"a\u00E9\u20AC\U0001F404");

    // With Alt held alone, typed characters are the system's.
    Translate(translator, Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT));
    std::strcpy(text.text.text, "r");
    // A text event carries no modifiers, so WM_SYSCHAR can come only from the Alt press this same
    // translator saw just before.
    out = Translate(translator, text);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_SYSCHAR);
}

TEST(InputTranslator, KeysWithoutTextGetTheirControlCharacters)
{
    struct Case
    {
        UINT message;
        WPARAM vk;
        bool ctrl;
        bool alt;
        bool made;
        UINT charMessage;
        WPARAM character;
    };
    // Ctrl with a letter gives its place in the alphabet: 'V' - 'A' + 1 = 22. Ctrl turns Enter's
    // 13 into 10 but leaves Tab at 9. Ctrl with Alt makes no character, nor does a key release.
    const Case cases[] = {
        {WM_KEYDOWN, VK_RETURN, false, false, true, WM_CHAR, 13},
        {WM_KEYDOWN, VK_RETURN, true, false, true, WM_CHAR, 10},
        {WM_SYSKEYDOWN, VK_RETURN, false, true, true, WM_SYSCHAR, 13},
        {WM_KEYDOWN, VK_BACK, false, false, true, WM_CHAR, 8},
        {WM_KEYDOWN, VK_TAB, true, false, true, WM_CHAR, 9},
        {WM_KEYDOWN, VK_ESCAPE, false, false, true, WM_CHAR, 27},
        {WM_KEYDOWN, 'A', true, false, true, WM_CHAR, 1},
        {WM_KEYDOWN, 'V', true, false, true, WM_CHAR, 22},
        {WM_KEYDOWN, 'A', false, false, false, 0, 0}, // typed text brings the letter
        {WM_KEYDOWN, 'D', true, true, false, 0, 0},
        {WM_KEYUP, VK_RETURN, false, false, false, 0, 0},
        {WM_KEYDOWN, VK_F3, false, false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        MSG key;
        key.message = c.message;
        key.wParam = c.vk;
        MSG character;
        ASSERT_EQ(CharacterForKey(key, c.ctrl, c.alt, &character), c.made) << "key " << c.vk;
        // Where no character is made, the row's last two values are placeholders and the output is
        // not looked at.
        if (c.made)
        {
            EXPECT_EQ(character.message, c.charMessage) << "key " << c.vk;
            EXPECT_EQ(character.wParam, c.character) << "key " << c.vk;
        }
    }
}

TEST(InputTranslator, EverySecondClickIsADoubleClick)
{
    struct Case
    {
        Uint32 type;
        Uint8 button;
        Uint8 clicks;
        UINT message;
        WPARAM flags;
    };
    // The rows are one continuous sequence. SDL counts on to 3, but Windows knows no triple click,
    // so odd counts are plain presses and even ones double clicks. The flags show the buttons
    // after the event: the right press while the left is held gives both, and the left release
    // then leaves MK_RBUTTON alone.
    const Case sequence[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN, MK_LBUTTON},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, WM_LBUTTONUP, 0},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, WM_LBUTTONDBLCLK, MK_LBUTTON},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, WM_LBUTTONUP, MK_RBUTTON},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, WM_RBUTTONUP, 0},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, WM_RBUTTONDBLCLK, MK_RBUTTON},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, WM_RBUTTONUP, 0},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, WM_LBUTTONDOWN, MK_LBUTTON},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, WM_LBUTTONUP, 0},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONDOWN, MK_MBUTTON},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONUP, 0},
    };
    // One translator serves all rows, since the flags of a row depend on the buttons pressed in
    // earlier ones.
    InputTranslator translator;
    for (const Case& c : sequence)
    {
        std::vector<MSG> out = Translate(translator, Button(c.type, c.button, c.clicks, 300, -5));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(out[0].wParam, c.flags);
        EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 300);
        // The y of -5 travels as the 16-bit word 0xFFFB and must be read back signed, or it would
        // come out as 65531.
        EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), -5);
    }
    // The extra side buttons have no message here, so a press of one yields nothing.
    EXPECT_TRUE(Translate(translator, Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 0, 0)).empty());
}

TEST(InputTranslator, WheelStepsAre120UnitsAtTheScreenPoint)
{
    InputTranslator translator;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 20;
    // This motion must come before the wheel events, as it sets the pointer place they report. The
    // move itself stays in client coordinates: the origin is not added.
    std::vector<MSG> moved = Translate(translator, motion, POINT{100, 50});
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(moved[0].lParam, MAKELPARAM(10, 20));

    struct Case
    {
        int y;
        Uint32 direction;
        int delta; // 0: no message
    };
    // Two notches give one message of -240, not two messages. A flipped direction reverses the
    // sign, and a y of 0 gives no message.
    const Case cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120},
        {-2, SDL_MOUSEWHEEL_NORMAL, -240},
        {1, SDL_MOUSEWHEEL_FLIPPED, -120},
        {0, SDL_MOUSEWHEEL_NORMAL, 0},
    };
    for (const Case& c : cases)
    {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = c.y;
        wheel.wheel.direction = c.direction;
        // The wheel event is given no position, so the point checked below is the remembered one
        // plus the origin: 10 + 100 = 110 and 20 + 50 = 70.
        std::vector<MSG> out = Translate(translator, wheel, POINT{100, 50});
        if (c.delta == 0)
        {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
        // The delta sits in the high word as a signed value: -240 is stored as 0xFF10.
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), c.delta);
        EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 110);
        EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 70);
    }
}

} // namespace

// The engine's own per-character case mapping (the simple one-to-one mappings of Unicode) for
// the scripts the game's texts use: Latin, Greek and Cyrillic. It does not follow the C
// library's locale, so every run maps the same way.
#include "engine/core/String.h"

namespace
{

bool In(char16_t c, unsigned first, unsigned last)
{
    return c >= first && c <= last;
}

bool Even(char16_t c)
{
    return (c & 1u) == 0;
}

} // namespace

char16_t CharToLower(char16_t c)
{
    if (c < 0x80)
        return In(c, 'A', 'Z') ? char16_t(c + 0x20) : c;
    // Latin-1: the capitals except the multiplication sign.
    if (In(c, 0xC0, 0xDE) && c != 0xD7)
        return char16_t(c + 0x20);
    // Latin Extended-A: capital and small letters alternate, with a few letters of their own.
    if (c == 0x130)
        return u'i';
    if (c == 0x178)
        return 0xFF;
    if ((In(c, 0x100, 0x137) || In(c, 0x14A, 0x177)) && Even(c))
        return char16_t(c + 1);
    if ((In(c, 0x139, 0x148) || In(c, 0x179, 0x17E)) && !Even(c))
        return char16_t(c + 1);
    // Greek.
    if (c == 0x386)
        return 0x3AC;
    if (In(c, 0x388, 0x38A))
        return char16_t(c + 37);
    if (c == 0x38C)
        return 0x3CC;
    if (In(c, 0x38E, 0x38F))
        return char16_t(c + 63);
    if (In(c, 0x391, 0x3A9) && c != 0x3A2)
        return char16_t(c + 0x20);
    // Cyrillic.
    if (In(c, 0x400, 0x40F))
        return char16_t(c + 0x50);
    if (In(c, 0x410, 0x42F))
        return char16_t(c + 0x20);
    if (c == 0x4C0)
        return 0x4CF;
    if ((In(c, 0x460, 0x481) || In(c, 0x48A, 0x4BF) || In(c, 0x4D0, 0x52F)) && Even(c))
        return char16_t(c + 1);
    if (In(c, 0x4C1, 0x4CE) && !Even(c))
        return char16_t(c + 1);
    // Latin Extended Additional.
    if ((In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF)) && Even(c))
        return char16_t(c + 1);
    // Full-width Latin.
    if (In(c, 0xFF21, 0xFF3A))
        return char16_t(c + 0x20);
    return c;
}

char16_t CharToUpper(char16_t c)
{
    if (c < 0x80)
        return In(c, 'a', 'z') ? char16_t(c - 0x20) : c;
    if (In(c, 0xE0, 0xFE) && c != 0xF7)
        return char16_t(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c == 0x131)
        return u'I';
    if (c == 0x17F)
        return u'S';
    if ((In(c, 0x101, 0x137) || In(c, 0x14B, 0x177)) && !Even(c))
        return char16_t(c - 1);
    if ((In(c, 0x13A, 0x148) || In(c, 0x17A, 0x17E)) && Even(c))
        return char16_t(c - 1);
    if (c == 0x3AC)
        return 0x386;
    if (In(c, 0x3AD, 0x3AF))
        return char16_t(c - 37);
    if (c == 0x3CC)
        return 0x38C;
    if (In(c, 0x3CD, 0x3CE))
        return char16_t(c - 63);
    // The final sigma has the ordinary capital.
    if (c == 0x3C2)
        return 0x3A3;
    if (In(c, 0x3B1, 0x3C9))
        return char16_t(c - 0x20);
    if (In(c, 0x430, 0x44F))
        return char16_t(c - 0x20);
    if (In(c, 0x450, 0x45F))
        return char16_t(c - 0x50);
    if (c == 0x4CF)
        return 0x4C0;
    if ((In(c, 0x461, 0x481) || In(c, 0x48B, 0x4BF) || In(c, 0x4D1, 0x52F)) && !Even(c))
        return char16_t(c - 1);
    if (In(c, 0x4C2, 0x4CE) && Even(c))
        return char16_t(c - 1);
    if ((In(c, 0x1E01, 0x1E95) || In(c, 0x1EA1, 0x1EFF)) && !Even(c))
        return char16_t(c - 1);
    if (In(c, 0xFF41, 0xFF5A))
        return char16_t(c - 0x20);
    return c;
}

String ToLower(const String& s)
{
    String result(s);
    for (char16_t& c : result)
        c = CharToLower(c);
    return result;
}

String ToUpper(const String& s)
{
    String result(s);
    for (char16_t& c : result)
        c = CharToUpper(c);
    return result;
}

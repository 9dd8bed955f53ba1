// The font interface's default operations.
#include "graphics/fonts/Font.h"

namespace Vesk
{

int Font::StringWidth(const WString&)
{
    return 0;
}

int Font::CharWidth(char16_t c)
{
    // A one-character string goes through the virtual StringWidth, so a font that overrides only
    // that measures single characters too.
    return StringWidth(WString(1, c));
}

int Font::CharWidthAfter(char16_t c, char16_t)
{
    return CharWidth(c);
}

void Font::DrawString(Graphics*, int, int, const WString&, const Color&, const Rect<int>&) {}

} // namespace Vesk

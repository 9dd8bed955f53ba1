// The framework's colour.
#include "graphics/base/Color.h"

namespace Vesk
{

int Color::ToInt() const
{
    // Unsigned steps so that spilling components wrap instead of overflowing.
    unsigned packed = static_cast<unsigned>(mAlpha);
    packed = (packed << 8) | static_cast<unsigned>(mRed);
    packed = (packed << 8) | static_cast<unsigned>(mGreen);
    packed = (packed << 8) | static_cast<unsigned>(mBlue);
    return static_cast<int>(packed);
}

bool Color::IsWhite() const
{
    return *this == White;
}

} // namespace Vesk

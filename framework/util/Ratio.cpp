// A fraction of two ints kept reduced.
#include "framework/util/Ratio.h"

#include <cstdint>

namespace Vesk
{

void Ratio::Set(int numerator, int denominator)
{
    // 64-bit steps: the int extremes (INT_MIN % -1, INT_MIN / -1) would overflow in int.
    std::int64_t a = numerator;
    std::int64_t b = denominator;
    while (b != 0)
    {
        std::int64_t r = a % b;
        a = b;
        b = r;
    }
    if (a == 0)
    {
        mNumerator = numerator;
        mDenominator = denominator;
        return;
    }
    mNumerator = static_cast<int>(numerator / a);
    mDenominator = static_cast<int>(denominator / a);
}

} // namespace Vesk

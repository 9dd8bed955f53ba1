// A fraction of two ints kept reduced: the display's aspect ratios.
#pragma once

namespace Vesk
{

class Ratio
{
public:
    Ratio() = default;
    Ratio(int numerator, int denominator) { Set(numerator, denominator); }

    // Stores n/d divided by their greatest common divisor (Euclid with the truncating
    // remainder, so the sign stays with the numerator when only it is negative).
    // 0/0 has no divisor and is stored as it is.
    void Set(int numerator, int denominator);

    bool operator==(const Ratio& other) const = default;

    int mNumerator = 1;
    int mDenominator = 1;
};

} // namespace Vesk

#include "animals/LessByThirdFloat.h"

bool LessByThirdFloat(const RowColumnDistance& a, const RowColumnDistance& b)
{
    // A comparison with a NaN is false, which is the answer wanted for one.
    return a.distance < b.distance;
}

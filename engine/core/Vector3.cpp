// Vector3's length, normalisation and angle.
#include "engine/core/Vector3.h"

#include <algorithm>
#include <cmath>

// Computes the length, in-place normalisation and signed angle of vectors; the angle normalises
// its own by-value copies, so the caller's vectors stay unchanged.
float VectorLength(const Vector3& v)
{
    float sum = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

void Normalize3(Vector3& v)
{
    float length = VectorLength(v);
    if (length == 0.0f)
    {
        v = Vector3();
        return;
    }
    v = Vector3(v.x / length, v.y / length, v.z / length);
}

float VectorAngle(Vector3 a, Vector3 b)
{
    Normalize3(a);
    Normalize3(b);
    float s = a.x * b.y - a.y * b.x;
    // Rounding can push the sine just past 1, where asin gives NaN.
    s = std::clamp(s, -1.0f, 1.0f);
    return static_cast<float>(std::asin(static_cast<double>(s)));
}

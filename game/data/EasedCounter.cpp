// The eased money counter.
#include "game/data/EasedCounter.h"

#include "engine/core/MathHelpers.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// The change's progress per update. From 0 the sum reaches 1 on the 101st step: in single
// precision the 100th gives 0.99999934.
constexpr float kStep = 0.01f;

} // namespace

double SineEase(float t, double from, double to)
{
    if (t == 1.0f)
        return to;
    if (t == 0.0f)
        return from;
    // The angle is worked out in double with the single-precision pi, then rounded to single.
    float angle = static_cast<float>(static_cast<double>(t) * static_cast<double>(kPiF) * 0.5);
    return from + (to - from) * static_cast<double>(SinF(angle));
}

int EasedCounter::GetValue() const
{
    double x = SineEase(t, from, to);
    double whole = std::floor(x);
    return static_cast<int>(x - whole > 0.5 ? std::ceil(x) : whole);
}

int EasedCounter::Add(int amount)
{
    from = GetValue();
    t = 0.0f;
    std::int64_t sum = static_cast<std::int64_t>(to) + amount;
    if (sum > std::numeric_limits<int>::max())
        sum = std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        sum = std::numeric_limits<int>::min();
    to = static_cast<int>(sum);
    return to;
}

void EasedCounter::Set(int value)
{
    from = value;
    to = value;
    t = 1.0f;
}

void EasedCounter::Step()
{
    t += kStep;
    if (t > 1.0f)
        t = 1.0f;
}

// Gradient<T>: maps a position (normally 0..1) to a value by easing between key points.
// Used with Color (the progress rings) and with float (animated quantities).
#pragma once

#include "engine/core/Color.h"
#include "engine/core/EngineFailure.h"
#include "engine/core/List.h"
#include "engine/core/MathHelpers.h"

#include <algorithm>

// The easing modes of a segment.
inline constexpr int kGradientLinear = 1;
inline constexpr int kGradientSine = 2;        // fast start, gentle arrival
inline constexpr int kGradientSineInverse = 3; // gentle start, fast arrival
inline constexpr int kGradientSmooth = 4;      // gentle start and arrival
// A key's mode that defers to the gradient's own.
inline constexpr int kGradientDefaultMode = -1;

// The Color forms of the easing helpers: each channel eased separately, the final sum formed
// with Color's clamped addition (so no channel comes out above 1.0). The eased forms return
// the end colours untouched at t = 0 and t = 1.
Color Lerp(const Color& a, const Color& b, float t);
Color InterpolateSine(const Color& from, const Color& to, float t);
Color SmoothStep(const Color& start, const Color& end, float t);

template <class T> class Gradient
{
public:
    struct Value
    {
        T value{};
        float position = 0.0f;
        // The mode of the segment that ends at this key; kGradientDefaultMode for the gradient's.
        int mode = kGradientDefaultMode;

        bool operator==(const Value&) const = default;
    };

    struct Segment
    {
        Value start;
        Value end;
        float t = 0.0f;
        int mode = kGradientSine;
    };

    List<Value> keys;
    int mode = kGradientSine;

    // Appends the key (the list's add hook runs) and sorts the keys by position; a key goes
    // after the keys already at its position. The mode is that of the segment ending at the
    // key; by default the gradient's own.
    void AddKey(const T& value, float position, int keyMode = kGradientDefaultMode)
    {
        keys.Add(Value{value, position, keyMode});
        SortKeys();
    }

    // The keys around the position and the fraction between them. Before the first key (or for
    // a position that is not a number) and after the last, both ends are that key, t = 0.
    // Without keys this throws the engine's failure signal.
    Segment FindSegment(float position) const
    {
        int count = keys.Count();
        if (count == 0)
            ThrowEngineFailure();
        Segment s;
        const Value& first = keys.At(0);
        if (!(position > first.position))
        {
            s.start = s.end = first;
        }
        else
        {
            int next = 0;
            while (next < count && !(keys.At(next).position > position))
                ++next;
            if (next == count)
            {
                s.start = s.end = keys.At(count - 1);
            }
            else
            {
                s.start = keys.At(next - 1);
                s.end = keys.At(next);
            }
        }
        if (s.end.position != s.start.position)
            s.t = (position - s.start.position) / (s.end.position - s.start.position);
        s.mode = s.end.mode >= 0 ? s.end.mode : mode;
        return s;
    }

    T GetValue(float position) const
    {
        Segment s = FindSegment(position);
        switch (s.mode)
        {
        case kGradientSine:
            return InterpolateSine(s.start.value, s.end.value, s.t);
        case kGradientSineInverse:
            return InterpolateSine(s.end.value, s.start.value, 1.0f - s.t);
        case kGradientSmooth:
            return SmoothStep(s.start.value, s.end.value, s.t);
        default:
            return Lerp(s.start.value, s.end.value, s.t);
        }
    }

private:
    // Insertion sort: a key moves only past keys with a strictly greater position, so keys at
    // equal positions keep the order in which they were added. Safe for positions that are
    // not numbers (they stay where they are).
    void SortKeys()
    {
        for (auto it = keys.begin(); it != keys.end(); ++it)
        {
            for (auto j = it; j != keys.begin() && (j - 1)->position > j->position; --j)
                std::iter_swap(j - 1, j);
        }
    }
};

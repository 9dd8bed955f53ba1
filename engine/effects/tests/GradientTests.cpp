// Key-point gradients of floats and colours: segment lookup, the four modes, clamping.
#include "engine/effects/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Pins down how a gradient orders its keys, picks the segment for a position and blends the two
// values there. Most tests build a small gradient, set a mode where it matters and compare values
// worked out by hand; the colour test also calls the blending functions directly. This helper
// lists the key positions in stored order, so that sorting can be checked in one comparison.
std::vector<float> Positions(const Gradient<float>& g)
{
    std::vector<float> out;
    for (const auto& key : g.keys)
        out.push_back(key.position);
    return out;
}

TEST(GradientTest, KeysStaySortedAndEqualPositionsKeepTheirOrder)
{
    Gradient<float> g;
    EXPECT_EQ(g.mode, kGradientSine);
    g.AddKey(20.0f, 1.0f);
    g.AddKey(10.0f, 0.0f);
    EXPECT_EQ(Positions(g), (std::vector<float>{0.0f, 1.0f}));
    g.AddKey(30.0f, 0.5f); // C
    g.AddKey(40.0f, 0.5f); // D, added after C
    EXPECT_EQ(Positions(g), (std::vector<float>{0.0f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(g.keys.At(1).value, 30.0f);
    EXPECT_EQ(g.keys.At(2).value, 40.0f);
    // A key added without a mode holds a marker that defers to the gradient's own mode.
    EXPECT_EQ(g.keys.At(1).mode, kGradientDefaultMode);

    g.mode = kGradientLinear;
    // Below 0.5 the segment runs towards C; at and above 0.5 it starts from D.
    EXPECT_FLOAT_EQ(g.GetValue(0.25f), 20.0f);
    // Halfway from D's 40 down to the last key's 20 gives the 30 expected at 0.75.
    EXPECT_FLOAT_EQ(g.GetValue(0.5f), 40.0f);
    EXPECT_FLOAT_EQ(g.GetValue(0.75f), 30.0f);
}

TEST(GradientTest, SegmentLookup)
{
    Gradient<float> g;
    g.AddKey(1.0f, 0.0f);
    g.AddKey(2.0f, 0.5f);
    g.AddKey(3.0f, 1.0f);
    // A position exactly on an inner key opens the next segment with t = 0. Outside the keys both
    // ends are the nearest key, and a NaN lands on the first one.
    struct Case
    {
        float position;
        float start, end, t;
    } cases[] = {{-3.0f, 1, 1, 0},    {0.0f, 1, 1, 0},
                 {0.25f, 1, 2, 0.5f}, {0.5f, 2, 3, 0},
                 {0.75f, 2, 3, 0.5f}, {1.0f, 3, 3, 0},
                 {7.0f, 3, 3, 0},     {std::numeric_limits<float>::quiet_NaN(), 1, 1, 0}};
    for (const Case& c : cases)
    {
        auto s = g.FindSegment(c.position);
        EXPECT_EQ(s.start.value, c.start) << c.position;
        EXPECT_EQ(s.end.value, c.end) << c.position;
        EXPECT_FLOAT_EQ(s.t, c.t) << c.position;
        // The segment reports the mode already resolved, not the marker stored in its keys.
        EXPECT_EQ(s.mode, kGradientSine);
    }
}

TEST(GradientTest, FourModesBetweenTwoKeys)
{
    const float pi = kPiF;
    // At 0.25 the modes are well apart: sine gives about 3.83, inverse sine 0.76, smooth 1.46 and
    // linear 2.5.
    struct Case
    {
        int mode;
        float position;
        float expected;
    } cases[] = {
        {kGradientSine, 0.5f, 10.0f * std::sin(pi / 4)},
        {kGradientSine, 0.25f, 10.0f * std::sin(0.25f * pi * 0.5f)},
        {kGradientSineInverse, 0.25f, 10.0f - 10.0f * std::sin(0.75f * pi * 0.5f)},
        {kGradientSmooth, 0.5f, 5.0f},
        {kGradientSmooth, 0.25f, 10.0f * (std::sin(0.25f * pi - pi / 2) + 1) * 0.5f},
        {kGradientLinear, 0.25f, 2.5f},
        {7, 0.25f, 2.5f}, // an unknown mode is linear
    };
    for (const Case& c : cases)
    {
        Gradient<float> g;
        g.mode = c.mode;
        g.AddKey(0.0f, 0.0f);
        g.AddKey(10.0f, 1.0f);
        EXPECT_NEAR(g.GetValue(c.position), c.expected, 1e-5) << "mode " << c.mode;
        // Compared exactly, since positions outside the keys return the end values without easing.
        EXPECT_EQ(g.GetValue(-3.0f), 0.0f) << "mode " << c.mode;
        EXPECT_EQ(g.GetValue(7.0f), 10.0f) << "mode " << c.mode;
    }
    EXPECT_NEAR(10.0f * std::sin(pi / 4), 7.0710678f, 1e-6);
}

TEST(GradientTest, KeyModeOverridesOnlyItsOwnSegment)
{
    Gradient<float> g; // sine by default
    g.AddKey(0.0f, 0.0f);
    g.AddKey(20.0f, 2.0f);
    // Added last but sorted to index 1. A key's mode governs the segment that ends at it, so 0 to
    // 1 is linear and 1 to 2 stays sine.
    g.AddKey(10.0f, 1.0f, kGradientLinear);
    EXPECT_FLOAT_EQ(g.GetValue(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(g.GetValue(1.5f), 10.0f + 10.0f * std::sin(kPiF / 4));
    // Index 2 is the key at 2.0, which ends the second segment; smooth easing gives its midpoint,
    // 15.
    g.keys.At(2).mode = kGradientSmooth;
    EXPECT_FLOAT_EQ(g.GetValue(1.5f), 15.0f);
}

TEST(GradientTest, SingleKeyEverywhereAndNoKeyFails)
{
    Gradient<float> g;
    // Without keys the lookup throws an int 0, so the handler catches an int and not an exception
    // class.
    try
    {
        g.GetValue(0.5f);
        ADD_FAILURE() << "no failure without keys";
    }
    catch (int code)
    {
        EXPECT_EQ(code, 0);
    }
    g.AddKey(4.0f, 0.3f);
    for (float p : {-1.0f, 0.3f, 0.5f, 9.0f})
        EXPECT_EQ(g.GetValue(p), 4.0f) << p;
}

TEST(GradientTest, ColourChannelsAreClampedFromAboveOnly)
{
    Gradient<Color> g;
    g.mode = kGradientLinear;
    g.AddKey(Color(1.0f, 0.8f, 0.0f, 1.0f), 0.0f);
    g.AddKey(Color(1.0f, 1.0f, 0.5f, 1.0f), 1.0f);
    // The positions include both sides outside the keys, where the end colours must respect the
    // limit too.
    for (float p : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 2.0f})
    {
        Color c = g.GetValue(p);
        for (float channel : {c.r, c.g, c.b, c.a})
            EXPECT_LE(channel, 1.0f) << p;
    }
    EXPECT_FLOAT_EQ(g.GetValue(0.5f).g, 0.9f);
    EXPECT_FLOAT_EQ(g.GetValue(0.5f).b, 0.25f);

    // A channel that the arithmetic pushes above 1 is clamped, one below 0 is not.
    Color over(1.2f, -0.5f, 0.0f, 1.0f);
    // At t = 1 the red of 1.2 is cut to 1.0 while the green of -0.5 passes through.
    Color lerp = Lerp(Color(0.0f, 0.0f, 0.0f, 0.0f), over, 1.0f);
    EXPECT_EQ(lerp, Color(1.0f, -0.5f, 0.0f, 1.0f));
    // The eased modes give the end colours untouched.
    EXPECT_EQ(InterpolateSine(Color(0.0f, 0.0f, 0.0f, 0.0f), over, 1.0f), over);
    EXPECT_EQ(SmoothStep(over, Color::White, 0.0f), over);
    Color mid = SmoothStep(Color(0.0f, 0.0f, 0.0f, 0.0f), Color(1.0f, 0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.25f);
}

TEST(GradientTest, CopyIsIndependent)
{
    Gradient<float> g;
    g.AddKey(1.0f, 0.0f);
    Gradient<float> copy = g;
    copy.AddKey(2.0f, 1.0f);
    EXPECT_EQ(g.keys.Count(), 1);
    EXPECT_EQ(copy.keys.Count(), 2);
    // Assignment replaces the keys instead of appending: one key becomes two, not three.
    g = copy;
    EXPECT_EQ(g.keys.Count(), 2);
}

} // namespace

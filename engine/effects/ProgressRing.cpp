// The progress ring: its angle, colour and the pie of five triangles it is drawn with.
#include "engine/effects/ProgressRing.h"

#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "engine/render/Vertex.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>

namespace
{

// The default colours: green while little is done, through yellow and orange to red.
Gradient<Color> DefaultGradient()
{
    Gradient<Color> g;
    g.AddKey(Color(91, 253, 78), 0.0f);
    g.AddKey(Color(83, 251, 65), 0.25f);
    g.AddKey(Color(255, 227, 25), 0.5f);
    g.AddKey(Color(255, 144, 7), 0.75f);
    g.AddKey(Color(255, 0, 0), 1.0f);
    return g;
}

constexpr float kHalfPi = kPiF / 2.0f;
constexpr float kThreeHalvesPi = kPiF * 1.5f;
// The far point of the sweep line lies this far from the centre, in texture units.
constexpr float kSweepReach = 10.0f;
constexpr int kPieTriangles = 5;

struct TexturePoint
{
    float u;
    float v;
};

} // namespace

ProgressRing::ProgressRing(Vesk::MemoryImage* backgroundImage, Vesk::MemoryImage* fillImage, float x, float y)
    : gradient(DefaultGradient()), background(backgroundImage), fill(fillImage)
{
    Vesk::MemoryImage* sized = background != nullptr ? background : fill;
    rect = FRect(x, y, sized != nullptr ? sized->GetWidth() : 0, sized != nullptr ? sized->GetHeight() : 0);
    // The colour before the first update: that of the empty ring.
    currentColor = gradient.GetValue(0.0f);
}

void ProgressRing::SetTurnUpdates(float duration)
{
    // No time at all to fill is a ring that is full at once.
    speed = duration == 0.0f ? kRingFullTurn : kRingFullTurn / duration;
}

float ProgressRing::SetDuration(int updates, int percent)
{
    float duration = static_cast<float>(updates) * (1.0f + 0.01f * static_cast<float>(percent));
    SetTurnUpdates(duration);
    return duration;
}

Gradient<Color> ProgressRing::SetGradient(const Gradient<Color>& newGradient)
{
    gradient = newGradient;
    currentColor = gradient.GetValue(angle / kRingFullTurn);
    return newGradient;
}

void ProgressRing::Update(bool recolour)
{
    angle = std::clamp(angle + speed, 0.0f, kRingFullTurn);
    if (recolour)
        currentColor = gradient.GetValue(angle / kRingFullTurn);
}

void ProgressRing::Draw(Graphics& g, bool mirrored)
{
    if (background != nullptr)
        DrawImageRect(g, background, rect, Matrix::Identity, Color::White);
    if (fill == nullptr)
        return;
    angle = std::clamp(angle, 0.0f, kRingFullTurn);

    // Each triangle from its piece of the edge to the centre, clockwise from twelve o'clock.
    TexturePoint pie[kPieTriangles][3] = {
        {{0.5f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}},
        {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}}, {{0.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}},
        {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}},
    };

    // Where the sweep line leaves the square: the last triangle drawn ends there.
    float farU = 0.5f - kSweepReach * SinF(angle);
    float farV = 0.5f + kSweepReach * CosF(angle);
    struct EdgeTest
    {
        float limit; // tried only below this angle
        TexturePoint from;
        TexturePoint to;
        bool takesU; // the crossing's u, else its v, ends the triangle
    };
    const EdgeTest tests[kPieTriangles] = {
        {kHalfPi, {0.0f, 0.0f}, {1.0f, 0.0f}, true},
        {kPiF, {1.0f, 0.0f}, {1.0f, 1.0f}, false},
        {kThreeHalvesPi, {1.0f, 1.0f}, {0.0f, 1.0f}, true},
        {kRingFullTurn, {0.0f, 1.0f}, {0.0f, 0.0f}, false},
        {0.0f, {0.0f, 0.0f}, {1.0f, 0.0f}, true}, // no limit
    };
    int count = 0;
    for (int i = 0; i < kPieTriangles && count == 0; ++i)
    {
        const EdgeTest& t = tests[i];
        bool lastTest = i == kPieTriangles - 1;
        if (!lastTest && !(angle < t.limit))
            continue;
        float u = 0.0f;
        float v = 0.0f;
        if (SegmentsIntersect(0.5f, 0.5f, farU, farV, t.from.u, t.from.v, t.to.u, t.to.v, true, false, &u,
                              &v))
        {
            count = i + 1;
            if (t.takesU)
                pie[i][1].u = u;
            else
                pie[i][1].v = v;
        }
    }
    if (count == 0)
        return;

    Vertex vertices[kPieTriangles * 3];
    auto x = static_cast<float>(rect.x);
    auto y = static_cast<float>(rect.y);
    auto w = static_cast<float>(rect.width);
    auto h = static_cast<float>(rect.height);
    for (int t = 0; t < kPieTriangles; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Mirrored, the first and third corners change places so the winding stays.
            const TexturePoint& p = pie[t][mirrored && k != 1 ? 2 - k : k];
            Vertex& out = vertices[t * 3 + k];
            out.x = mirrored ? x + w - p.u * w : x + p.u * w;
            out.y = y + p.v * h;
            out.z = 0.0f;
            out.r = currentColor.r;
            out.g = currentColor.g;
            out.b = currentColor.b;
            out.a = currentColor.a;
            out.u = p.u;
            out.v = p.v;
        }
    }
    g.DrawVertices(fill, vertices, count);
}

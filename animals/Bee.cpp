#include "animals/Bee.h"

#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"
#include "homestead/Corral.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBeeDepthOffset = 100.0f;
// The entrance clip: the bee shows only inside this rectangle about the hive's position.
constexpr float kEntranceLeft = -100.0f;
constexpr float kEntranceRight = 20.0f;
constexpr float kEntranceDepth = 100.0f;

constexpr SpeciesSet kSets[] = {
    {u"stand", u"", {{kFacingBack}, {kFacingRightBack}, {kFacingRight}, {kFacingRightFront}, {kFacingFront}}},
    {u"walk", u"", {{kFacingBack}, {kFacingRightBack}, {kFacingRight}, {kFacingRightFront}, {kFacingFront}}},
};

const SpeciesTable kTable{u"Bee\\Bee", u"_", kSets, {}, {}, {}};

FPoint Rotated(double x, double y, float angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return FPoint(x * c - y * s, x * s + y * c);
}

} // namespace

Bee::Bee(Swarm* beeSwarm, Level* level, Corral* hive) : Animal(level, hive), swarm(beeSwarm)
{
    flightStep = RandomFloat(0.3f, 0.4f);
    eightPhase = RandomFloat(0.0f, 2.0f);
    eightRadius = RandomFloat(10.0f, 12.0f);
    eightScaleX = RandomFloat(0.75f, 1.25f);
    eightScaleY = RandomFloat(0.75f, 1.25f);
    eightOffsetX = RandomFloat(-5.0f, 5.0f);
    eightOffsetY = RandomFloat(-5.0f, 5.0f);
    eightRotation = RandomFloat(0.0f, kTwoPi);
    hoverPhase = RandomFloat(0.0f, 1.0f);
    RandomizeHover();
    // Each set has its own animations on the same data, so a change between the two resumes
    // the wings where they were.
    if (level != nullptr && level->game != nullptr)
        SpeciesBuilder(this, level->game->animationRegistry).Build(kTable);
    DepthOffset = kBeeDepthOffset;
    Step = flightStep;
    ArriveRadius = flightStep + 0.1f;
    TurnsOnMoveTo = true;
}

void Bee::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kTable, out);
}

bool Bee::IsIdle() const
{
    return atHive && moveMode == 0;
}

void Bee::RandomizeHover()
{
    hoverSpeed = RandomFloat(0.012f, 0.08f);
    hoverRadius = 20.0f;
    hoverScaleX = RandomFloat(0.75f, 1.25f);
    hoverScaleY = RandomFloat(0.25f, 0.5f);
    hoverOffsetX = RandomFloat(-2.0f, 2.0f);
    hoverOffsetY = RandomFloat(-2.0f, 2.0f);
    hoverRotation = RandomFloat(-1.0f, 1.0f);
}

FPoint Bee::GetEightPoint(const FPoint& flightCenter) const
{
    // Two circles that touch at the centre: the right loop for the first half of the phase,
    // the left loop, run the other way, for the second.
    const float t = eightPhase;
    const float r = eightRadius;
    FPoint v;
    if (t < 1.0f)
    {
        v = Rotated(-r, 0.0, kTwoPi * t);
        v.x += r;
    }
    else
    {
        v = Rotated(-r, 0.0, kTwoPi * (2.0f - t) + kPi);
        v.x -= r;
    }
    const FPoint p = Rotated(v.x * eightScaleX, v.y * eightScaleY, eightRotation);
    return FPoint(p.x + flightCenter.x + eightOffsetX, p.y + flightCenter.y + eightOffsetY);
}

FPoint Bee::GetHoverPoint(const FPoint& honeyCenter) const
{
    const FPoint v = Rotated(hoverRadius, 0.0, kTwoPi * hoverPhase);
    const FPoint p = Rotated(v.x * hoverScaleX, v.y * hoverScaleY, hoverRotation);
    return FPoint(p.x + honeyCenter.x + hoverOffsetX, p.y + honeyCenter.y + hoverOffsetY + 15.0);
}

void Bee::FlyTo(const FPoint& p, float step, bool withArriveRadius)
{
    Step = step;
    if (withArriveRadius)
        ArriveRadius = step + 0.1f;
    moveMode = 1;
    MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
}

void Bee::Update()
{
    // The flight itself; the hive's entrance, the flowers and the honey comb steer it once the
    // swarm runs it.
    LiveObject::Update();
    UpdateRect();
}

void Bee::Draw(Graphics* g)
{
    if (g == nullptr || (atHive && moveMode == 0))
        return;
    if (atHive && corral != nullptr)
    {
        const float hx = corral->Position.x;
        const float hy = corral->Position.y;
        const FRect old = g->GetViewport();
        g->SetViewport(FRect(hx + kEntranceLeft, hy, kEntranceRight - kEntranceLeft, kEntranceDepth));
        Animal::Draw(g);
        g->SetViewport(old);
        return;
    }
    Animal::Draw(g);
}

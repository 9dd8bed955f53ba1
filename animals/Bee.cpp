#include "animals/Bee.h"

#include "animals/SpeciesTable.h"
#include "animals/Swarm.h"
#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"
#include "homestead/Beehive.h"
#include "homestead/Corral.h"
#include "homestead/FlowerBed.h"
#include "homestead/Honey.h"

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
// Out of the entrance a bee waits this far left of the hive's spot for the entrance to free.
constexpr float kOutsideX = -20.0f;
// On a flower: three sips, each a dwell of the flower's timer, crawling slowly between them.
constexpr int kSips = 3;
constexpr float kDwellTime = 1.0f;
constexpr float kSipStep = 0.1f;
constexpr float kSipShiftX = 10.0f;
constexpr float kSipShiftY = 5.0f;
constexpr float kEightStep = 0.1f;
// The carriers' corners of the honey comb and the speeds about it.
constexpr float kCarryX = -20.0f;
constexpr float kCarryLeftY = -5.0f;
constexpr float kCarryRightY = 13.0f;
constexpr float kCarryStepFactor = 2.0f;
constexpr float kHoverStepFactor = 1.5f;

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
    LiveObject::Update();
    Beehive* hive = swarm != nullptr ? swarm->hive : nullptr;
    if (beeMode < 0)
    {
        if (Arrived())
            Forage(hive);
    }
    else if (beeMode < kBeeCircles)
    {
        // Carrying: each carrier keeps its corner of the honey comb as the comb turns; the wings
        // beat twice as fast.
        const Vector3 centre = swarm->GetHoneyPoint();
        const FPoint offset = beeMode == 0                 ? FPoint(0.0, 0.0)
                              : beeMode == kBeeCarriesLeft ? FPoint(kCarryX, kCarryLeftY)
                                                           : FPoint(kCarryX, kCarryRightY);
        const float angle = swarm->honey ? swarm->honey->Tilt : 0.0f;
        const FPoint turned = Rotated(offset.x, offset.y, angle);
        FlyTo(FPoint(turned.x + centre.x, turned.y + centre.y), kCarryStepFactor * flightStep, true);
        if (Current)
            Current->Update(1.0f);
    }
    else if (Arrived())
    {
        const Vector3 centre = swarm->GetHoneyPoint();
        FlyTo(GetHoverPoint(FPoint(centre.x, centre.y)), kHoverStepFactor * flightStep, true);
        hoverPhase += hoverSpeed;
        if (hoverPhase >= 1.0f)
        {
            hoverPhase -= 1.0f;
            RandomizeHover();
        }
    }
    UpdateRect();
}

void Bee::Forage(Beehive* hive)
{
    if (targetFlower == nullptr && hive != nullptr)
    {
        const bool goingOut = hive->state == kHiveGather;
        const bool comingHome = hive->state == kHiveCallHome || hive->state == kHiveSettle;
        if (atHive && goingOut)
        {
            // One bee at a time through the entrance: out to the spot left of it.
            if (hive->entranceHolder == nullptr)
            {
                hive->entranceHolder = this;
                FPoint spot;
                hive->PickWanderPoint(&spot, this);
                FlyTo(FPoint(spot.x + kOutsideX, spot.y), flightStep, true);
                return;
            }
            if (hive->entranceHolder == this)
            {
                hive->entranceHolder = nullptr;
                atHive = false;
                flowersVisited = 0;
            }
        }
        else if (atHive && comingHome)
        {
            if (hive->entranceHolder == this)
            {
                hive->entranceHolder = nullptr;
                moveMode = 0;
            }
        }
        else if (!atHive && comingHome && hive->entranceHolder == nullptr)
        {
            hive->entranceHolder = this;
            FPoint spot;
            hive->PickWanderPoint(&spot, this);
            FlyTo(spot, flightStep, true);
            atHive = true;
            return;
        }
    }
    if (atHive)
        return;
    if (onFlower && Current)
        Current->SetFrame(1);

    if (targetFlower == nullptr)
    {
        if (Flower* flower = FreeFlower(hive))
        {
            flower->visitor = this;
            targetFlower = flower;
            FPoint landing;
            flower->GetLandingPoint(&landing);
            FlyTo(landing, flightStep, true);
        }
    }
    else if (targetFlower->waitTimer <= 0.0f)
    {
        if (!onFlower)
        {
            onFlower = true;
            Step = kSipStep;
            sipsLeft = kSips;
            targetFlower->waitTimer = kDwellTime;
        }
        else if (--sipsLeft <= 0)
        {
            // Done: the flower's nectar is used up; it withers slowly and no bee chooses it again.
            targetFlower->ResetTimer();
            targetFlower->Wither(false);
            targetFlower = nullptr;
            ++flowersVisited;
            Step = flightStep;
            onFlower = false;
        }
        else
        {
            // A little further along the flower for the next sip.
            FPoint landing;
            targetFlower->GetLandingPoint(&landing);
            const float dx = RandomFloat(-kSipShiftX, kSipShiftX);
            const float dy = RandomFloat(-kSipShiftY, kSipShiftY);
            Step = kSipStep;
            moveMode = 1;
            MoveTo(static_cast<float>(landing.x) + dx, static_cast<float>(landing.y) + dy);
            targetFlower->waitTimer = kDwellTime;
        }
    }
    if (targetFlower == nullptr)
    {
        // No free flower: round the figure of eight by the hive until one is.
        moveMode = 1;
        const FPoint p = GetEightPoint(FPoint(swarm->homeX, swarm->homeY));
        MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
        eightPhase += kEightStep;
        if (eightPhase >= 2.0f)
            eightPhase -= 2.0f;
    }
}

Flower* Bee::FreeFlower(Beehive* hive) const
{
    Level* level = Owner;
    if (level == nullptr || hive == nullptr)
        return nullptr;
    const int bed = hive->firstHive ? 0 : 1;
    if (bed >= level->FlowerBeds.Count() || !level->FlowerBeds[bed])
        return nullptr;
    for (const gc<Flower*>& flower : level->FlowerBeds[bed]->flowers)
    {
        if (flower && flower->visitor == nullptr && flower->waitTimer <= 0.0f && !flower->IsDead())
            return flower.Get();
    }
    return nullptr;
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

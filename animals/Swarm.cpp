/*
 * Plays a timed sequence in which bees bring a honey jar out of a hive, and updates the bees the
 * rest of the time too. Update starts the sequence when the hive reaches its honey state, then
 * advances one timer from which ApplySequence works out the jar's place and tilt. The result goes
 * into position, which both the jar and GetHoneyPoint use. At the end the swarm lets go of the
 * jar, which stays in the level's list, and hands the hive its next state.
 */
#include "animals/Swarm.h"

#include "animals/Bee.h"
#include "engine/core/MathHelpers.h"
#include "gameplay/Level.h"
#include "homestead/Beehive.h"
#include "homestead/FlowerBed.h"
#include "homestead/Honey.h"

#include <numbers>

namespace
{

constexpr int kSwarmBees = 3;
constexpr float kHomeLeft = 35.0f;
constexpr float kJarLine = 30.0f;
constexpr float kJarRise = 20.0f;
constexpr float kJarOut = 45.0f;
constexpr float kJarRestFirst = -23.0f;
constexpr float kJarRestSecond = -29.0f;
constexpr float kMaskDx = 10.0f;
constexpr float kMaskDy = 38.0f;
constexpr float kCarriersLetGo = 0.66f;
constexpr float kLying = -std::numbers::pi_v<float> / 2.0f;

struct Phase
{
    float start;
    float end;
};
constexpr Phase kSlide = {0.0f, 2.0f};
constexpr Phase kRise = {0.5f, 2.0f};
constexpr Phase kDrop = {2.0f, 3.0f};

// The phase's share at t, or a negative value outside it.
float Share(const Phase& phase, float t)
{
    // The end is left out so that phases can meet without overlapping: at t = 2 the slide and the
    // rise are over and the drop begins. Half-way through the rise, t = 1.25 gives 0.5.
    if (t < phase.start || t >= phase.end)
        return -1.0f;
    return (t - phase.start) / (phase.end - phase.start);
}

} // namespace

Swarm::Swarm(Level* swarmLevel, Beehive* ownHive) : level(swarmLevel), hive(ownHive)
{
    // The bees are made before homeX and homeY get their values, so a Bee constructor that read
    // them would find 0.
    for (int i = 0; i < kSwarmBees; ++i)
        bees.Add(gc<Bee*>(new Bee(this, level, hive)));
    FPoint home;
    if (hive != nullptr)
        hive->PickWanderPoint(&home, nullptr);
    homeX = static_cast<float>(home.x) - kHomeLeft;
    homeY = static_cast<float>(home.y);
}

Swarm::~Swarm() = default;

Vector3 Swarm::GetHoneyPoint() const
{
    const float half = honey ? static_cast<float>(honey->Bounds.height) / 2.0f : 0.0f;
    return Vector3(position.x, position.y + half, position.z);
}

void Swarm::ApplySequence()
{
    if (hive == nullptr)
        return;
    const float hx = hive->Position.x;
    const float baseY = hive->Position.y + kJarLine;
    if (const float u = Share(kSlide, timer); u >= 0.0f)
        position.x =
            InterpolateSine(hx + kJarOut, hx + (hive->firstHive ? kJarRestFirst : kJarRestSecond), u);
    if (const float u = Share(kRise, timer); u >= 0.0f)
    {
        if (honey)
        {
            honey->Clickable = true;
            honey->Tilt = SmoothStep(kLying, 0.0f, u);
        }
        position.y = SmoothStep(baseY, baseY - kJarRise, u);
        // The rise is 1.5 long, so the carriers let go at about 1.49 on the timer and circle the
        // jar through the rest of the rise and the drop.
        if (u > kCarriersLetGo)
        {
            for (const gc<Bee*>& bee : bees)
                bee->beeMode = kBeeCircles;
        }
    }
    if (const float u = Share(kDrop, timer); u >= 0.0f)
        position.y = SmoothStep(baseY - kJarRise, baseY, u);
}

void Swarm::Update()
{
    if (hive == nullptr)
        return;
    const float baseY = hive->Position.y + kJarLine;
    if (hive->state == kHiveHoney && active == 0)
    {
        timer = 0.0f;
        active = 1;
        honey = gc<Honey*>(new Honey(level, 0.0f, 0.0f));
        if (level != nullptr)
        {
            const int bed = hive->firstHive ? 0 : 1;
            if (bed < level->FlowerBeds.Count())
                honey->Bed = level->FlowerBeds[bed].Get();
        }
        honey->Tilt = kLying;
        honey->Clickable = false;
        honey->CarriedBySwarm = true;
        honey->SwarmPoint = FPoint(hive->Position.x + kMaskDx, hive->Position.y + kMaskDy);
        if (level != nullptr)
            level->Honeys.Add(honey);
        // Only y needs a starting value, since the rise does not set it before 0.5; the slide sets
        // x in this same update.
        position.y = baseY;
        if (bees.Count() >= 2)
        {
            for (int i = 0; i < bees.Count(); ++i)
                bees[i]->beeMode = i == 0 ? kBeeCarriesLeft : i == 1 ? kBeeCarriesRight : kBeeCircles;
        }
    }
    if (active == 1)
    {
        timer += kSwarmTimerStep;
        ApplySequence();
    }
    if (honey)
        honey->SetPosition(FPoint(position.x, position.y));
    for (int i = 0; i < bees.Count(); ++i)
        bees[i]->Update();
    if (timer > kSwarmSequenceEnd)
    {
        if (honey)
        {
            honey->Clickable = true;
            honey->CarriedBySwarm = false;
        }
        honey = gc<Honey*>();
        // The state and active must change together: with the hive still in its honey state and
        // active at 0, the next update would start another jar.
        hive->state = kHiveSettle;
        active = 0;
        for (const gc<Bee*>& bee : bees)
        {
            bee->beeMode = kBeeFree;
            bee->atHive = false;
        }
        timer = 0.0f;
    }
}

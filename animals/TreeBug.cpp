/*
 * Moves a small animal about inside a circle, resting between crawls, while it grows in and later
 * fades out. Each Update moves it, grows it, counts down its rest and checks the corral's
 * bugsActive, and Draw combines growth and fade into one opacity. Without a tree there is no
 * crown, and the bug starts fading at its first update.
 */
#include "animals/TreeBug.h"

#include "engine/animation/AnimationRegistry.h"
#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"
#include "homestead/plants/TreeCorral.h"
#include "homestead/plants/Trees.h"

#include <algorithm>

namespace
{

const String kStand(u"stand");
const String kWalk(u"walk");

constexpr float kFullAngle = 6.2831855f;
constexpr float kStepLow = 0.3f;
constexpr float kStepHigh = 0.4f;
constexpr float kArriveExtra = 0.1f;
constexpr int kRestLow = 10;
constexpr int kRestHigh = 50;

// The five sprites by the facing they show; the other three are their mirror images.
struct BugSprite
{
    int facing;
    const char16_t* name;
};
const BugSprite kSprites[] = {
    {kDirectionBack, u"TreeBug\\TreeBug_Back"},   {kDirectionBackLeft, u"TreeBug\\TreeBug_LeftBack"},
    {kDirectionLeft, u"TreeBug\\TreeBug_Left"},   {kDirectionFrontLeft, u"TreeBug\\TreeBug_LeftFront"},
    {kDirectionFront, u"TreeBug\\TreeBug_Front"},
};

gc<DirectionSet> MakeSet(Level* level)
{
    gc<DirectionSet> set(new DirectionSet(0.0f, 0.0f));
    if (level == nullptr || level->game == nullptr)
        return set;
    const AnimationRegistry& registry = level->game->animationRegistry;
    for (const BugSprite& sprite : kSprites)
    {
        // A sprite the content set lacks leaves its facing empty: the bug is then not drawn
        // while it faces that way, and nothing else changes.
        auto found = registry.animations.find(ToLower(String(sprite.name)));
        if (found != registry.animations.end() && found->second)
        {
            const gc<AnimationData>& data = found->second;
            set->dir[sprite.facing] = gc<Animation>(new Animation(0.0f, 0.0f, data));
        }
    }
    set->Complete(nullptr, nullptr, 1);
    return set;
}

} // namespace

void TreeBug::ListNames(std::vector<String>* out)
{
    for (const BugSprite& sprite : kSprites)
        out->push_back(sprite.name);
}

TreeBug::TreeBug(Level* level, Tree* tree)
    : Animal(level, tree != nullptr ? tree->bugs.Get() : nullptr),
      crown(tree != nullptr ? tree->bugs.Get() : nullptr)
{
    // Both sets use the same sprites but hold their own animations, so freezing the standing one
    // on frame 0 leaves the walking one alone.
    AddDirectionSet(kStand, MakeSet(level));
    AddDirectionSet(kWalk, MakeSet(level));
    SetPosition(PickCrawlPoint());
    Step = RandomFloat(kStepLow, kStepHigh);
    crawlWait = 0;
    // The arrival radius is larger than one step, so a bug cannot step over its target and miss
    // it: a step of 0.35 gives 0.45.
    ArriveRadius = Step + kArriveExtra;
    SetScale(0.0f);
    fade = 1.0f;
    hasNeeds = false;
}

TreeBug::~TreeBug() = default;

FPoint TreeBug::PickCrawlPoint()
{
    const float a = RandomFloat(0.0f, kFullAngle);
    const float radius = crown != nullptr ? crown->radius : 0.0f;
    // With the distance drawn evenly, half the points fall within half the radius, which is only a
    // quarter of the area.
    const float r = RandomFloat(0.0f, radius);
    const FPoint centre = crown != nullptr ? crown->centre : FPoint();
    return FPoint(centre.x + SinF(a) * r, centre.y + CosF(a) * r);
}

void TreeBug::Update()
{
    // Calls LiveObject's update directly and so passes over Animal's own.
    LiveObject::Update();
    if (currentKey == kStand && Current)
        Current->SetFrame(0);
    SetScale(std::min(ScaleX + kTreeBugGrowth, 1.0f));
    if (Position == Target)
    {
        --crawlWait;
        // A wait of 10 ends at the eleventh update at rest, when the count drops below 0. The next
        // wait is drawn on leaving but is not counted until the bug has arrived.
        if (crawlWait < 0)
        {
            const FPoint p = PickCrawlPoint();
            moveMode = 1;
            MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
            crawlWait = RandomInt(kRestLow, kRestHigh);
        }
    }
    if (crown == nullptr || !crown->bugsActive)
    {
        // Growth goes on during the fade, and nothing here raises fade again, so a bug that has
        // begun to fade stays fainter even if bugsActive returns.
        fade -= kTreeBugFading;
        if (fade < 0.0f)
        {
            fade = 0.0f;
            Dead = true;
        }
    }
    UpdateRect();
}

void TreeBug::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    // A bug half grown and faded to 0.4 is drawn at 0.2.
    const float opacity = std::min(fade * ScaleX, 1.0f);
    const Color saved = g->currentColor;
    g->currentColor.a = saved.a * opacity;
    Animal::Draw(g);
    g->currentColor = saved;
}

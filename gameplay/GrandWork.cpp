// Grand's work animations at the well and the fields, his idle gestures and his drawing.
#include "animals/Dust.h"
#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Grand.h"
#include "gameplay/Level.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/CowCorral.h"
#include "homestead/Well.h"

#include <algorithm>

namespace
{

// Where the hand holding the scythe (or the fork) is on each frame of the work animation, in
// the animation's frame strip; an entry far off the field means no hay is in the air.
constexpr float kScytheHand[][2] = {{28, 99}, {121, 115}, {230, 124}, {319, 115}, {414, 105}, {537, 96}};
constexpr float kHayHand[][2] = {{64, 62},         {152, 66},        {250, 78},        {345, 87},
                                 {-10000, -10000}, {-10000, -10000}, {-110000, -10000}};
constexpr int kScytheHandEntries = 6;
constexpr int kHayHandEntries = 7;

// A field job ends after this many loops of the work animation.
constexpr int kFieldWorkLoops = 3;
// A well job ends after this many buckets.
constexpr int kBucketsPerJob = 2;
// The head shake plays its loop this many cycles.
constexpr int kHeadShakes = 3;
// Idle seconds before the next gesture (at speed 1 the timer passes it on the 201st update).
constexpr float kIdleGestureDelay = 2.0f;
// The pile overlays show frames 0 to this one as the loops count up.
constexpr int kLastPileFrame = 2;
// From this frame of the hay animation on the stack shows in the current loop.
constexpr int kHayStackFrame = 4;
// The dust puff of a scythe swing: where it rises from his feet, and how strong it shows.
constexpr float kDustX = -50.0f;
constexpr float kDustY = -20.0f;
constexpr float kDustOpacity = 0.33f;

// Pump well timetable rows, in steps of the well's work counter.
constexpr int kPumpPressFrom = 30;
constexpr int kPumpSecondFrom = 100;
constexpr int kPumpRefillFrom = 130;
constexpr int kPumpBackFrom = 200;
constexpr int kPumpDone = 230;
constexpr int kPumpFirstFrameSteps = 10;
constexpr int kPumpBucketFrameSteps = 14;

void Fire(Ruv::ruvParticleSystem* system, const FPoint& at)
{
    if (system == nullptr)
        return;
    const float x = static_cast<float>(at.x);
    const float y = static_cast<float>(at.y);
    if (!system->IsRunning())
        system->FireAt(x, y, 0.0f);
    system->MoveTo(x, y, false);
}

void Stop(Ruv::ruvParticleSystem* system)
{
    if (system != nullptr)
        system->Stop();
}

void Render(Graphics& g, Ruv::ruvParticleSystem* system)
{
    if (system != nullptr)
        system->Render(g, 0.0f, 0.0f);
}

void DrawFrame(Graphics& g, Animation* animation, int frame, float x, float y)
{
    if (animation == nullptr)
        return;
    animation->SetFrame(frame);
    animation->Draw(g, x, y, false);
}

} // namespace

int Grand::Cycles(const Animation* animation)
{
    if (animation == nullptr)
        return 0;
    if (animation->data && animation->data->Type != kAnimationForward)
        return animation->loops / 2;
    return animation->loops;
}

bool Grand::IsCowCorralEmpty() const
{
    // The stump shows while the corral holds no cows; a level without a cow corral object has
    // none.
    return Owner == nullptr || !Owner->CowCorral || Owner->CowCorral->IsEmpty();
}

FPoint Grand::HandPoint(const Animation& animation, const float (*table)[2], int entries) const
{
    // A frame past the table's end takes its last entry.
    const int f = std::clamp(animation.frame, 0, entries - 1);
    const double x =
        Bounds.x + animation.x + (table[f][0] - animation.GetFrameWidth() * static_cast<float>(f));
    const double y = Bounds.y + animation.y + table[f][1];
    return FPoint(x, y);
}

void Grand::StartWellWork()
{
    WorkState = kGrandAtWell;
    ClearLayers();
    Current = WellAnimation;
    if (Current)
    {
        Current->SetFrame(0);
        Current->loops = 0;
    }
    Layers[0] = Current;
    BucketCount = 0;
}

void Grand::StartGrainFieldWork()
{
    WorkState = kGrandCuttingGrain;
    DustReady = true;
    ClearLayers();
    Current = ScytheAnimation;
    if (Current)
    {
        Current->SetFrame(0);
        Current->loops = 0;
        Game* game = Owner != nullptr ? Owner->game : nullptr;
        Current->speed = game != nullptr && game->player ? game->player->scytheFactor : 1.0f;
    }
    Layers[0] = Current;
}

void Grand::StartCloverFieldWork()
{
    StartGrainFieldWork();
    WorkState = kGrandCuttingClover;
}

void Grand::StartHayFieldWork()
{
    WorkState = kGrandStackingHay;
    if (Current)
        Current->Reset();
    ClearLayers();
    if (HasItem(Owner != nullptr ? Owner->CurrentProgress() : nullptr, u"gloves"))
    {
        Current = HayGlovedAnimation;
        Game* game = Owner != nullptr ? Owner->game : nullptr;
        if (Current)
            Current->speed = game != nullptr && game->player ? game->player->glovesFactor : 1.0f;
    }
    else
    {
        Current = HayAnimation;
    }
    if (Current)
        Current->Reset();
    Layers[0] = Current;
}

void Grand::StartIdle()
{
    ClearLayers();
    IdleRepeat = kHeadShakes;
    Layers[0] = ShakeLeadIn;
    if (ShakeLeadIn)
        ShakeLeadIn->Reset();
    Refused = false;
}

void Grand::UpdateWork()
{
    switch (WorkState)
    {
    case kGrandAtWell:
        UpdateWellWork();
        break;
    case kGrandCuttingGrain:
        UpdateCutting(false);
        break;
    case kGrandCuttingClover:
        UpdateCutting(true);
        break;
    case kGrandStackingHay:
        UpdateStacking();
        break;
    case kGrandSeated:
        UpdateSeated();
        break;
    default:
        break;
    }
}

void Grand::UpdateWellWork()
{
    ::Well* well = Owner != nullptr ? Owner->Well.Get() : nullptr;
    if (WellKind == kWellPump)
    {
        // He follows the pump's own timetable; the pump adds the buckets.
        const int c = well != nullptr ? well->PumpCounter : kPumpDone;
        if (c < kPumpPressFrom)
        {
            Layers[0] = WellAnimation;
            if (WellAnimation)
                WellAnimation->SetFrame(c / kPumpFirstFrameSteps);
        }
        else if (c < kPumpSecondFrom)
        {
            Layers[0] = WellPushButtonAnimation;
            if (BucketWaterAnimation)
                BucketWaterAnimation->Update(1.0f);
            if (BucketAnimation)
                BucketAnimation->SetFrame((c - kPumpPressFrom) / kPumpBucketFrameSteps);
            if (WellSecondBucketAnimation)
                WellSecondBucketAnimation->Reset();
        }
        else if (c < kPumpRefillFrom)
        {
            Layers[0] = WellSecondBucketAnimation;
            if (WellSecondBucketAnimation && WellSecondBucketAnimation->loops > 0)
                WellSecondBucketAnimation->SetFrame(WellSecondBucketAnimation->GetFrameCount() - 1);
        }
        else if (c < kPumpBackFrom)
        {
            if (Layers[0] && Layers[0]->loops > 0)
                Layers[0]->SetFrame(Layers[0]->GetFrameCount() - 1);
            if (BucketWaterAnimation)
                BucketWaterAnimation->Update(1.0f);
            if (BucketAnimation)
                BucketAnimation->SetFrame((c - kPumpRefillFrom) / kPumpBucketFrameSteps);
        }
        else if (c < kPumpDone)
        {
            Layers[0] = WellAnimation;
            if (WellAnimation)
                WellAnimation->SetFrame(2 - (c - kPumpBackFrom) / kPumpFirstFrameSteps);
        }
        else
        {
            SetDirection(Direction);
            WorkState = kGrandReady;
        }
        return;
    }

    Animation* main = WellAnimation.Get();
    if (main == nullptr)
    {
        // Nothing to play: the job is over at once.
        SetDirection(Direction);
        WorkState = kGrandReady;
        return;
    }
    const int perBucket = Well::CyclesPerBucket(WellKind);
    // The winch's first frame is its rest pose, shown only before the first loop.
    if (WellKind == kWellTwo && (main->loops > 0 || BucketCount > 0) && main->frame == 0)
        main->SetFrame(1);
    // The bucket comes up full on one loop and goes down empty on the next.
    if (WellKind == kWellThree)
    {
        if (BucketWaterAnimation)
            BucketWaterAnimation->Update(1.0f);
        if (BucketAnimation)
            BucketAnimation->SetFrame(main->loops % 2 != 0 ? BucketAnimation->GetFrameCount() - 1
                                                           : main->frame);
    }
    // A bucket's cycles done: it goes to the well, and the job ends once the place is full or the job's
    // buckets are drawn.
    if (Cycles(main) >= perBucket)
    {
        if (well != nullptr)
            well->AddBucket();
        ++BucketCount;
        main->loops = 0;
        if ((well != nullptr && well->IsPlaceFull()) || BucketCount >= kBucketsPerJob)
        {
            SetDirection(Direction);
            WorkState = kGrandReady;
        }
    }
}

void Grand::UpdateCutting(bool clover)
{
    Animation* scythe = Current.Get();
    if (scythe == nullptr)
    {
        SetDirection(Direction);
        WorkState = kGrandReady;
        return;
    }
    Ruv::ruvParticleSystem* crop = clover ? ShaveParticles.Get() : GrainParticles.Get();
    // The cut crop flies from his hand.
    Fire(crop, HandPoint(*scythe, kScytheHand, kScytheHandEntries));
    // Asked again every update, the one looping instance keeps running.
    if (Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(clover ? SOUND_CLOVER : SOUND_GRAIN, true, this);
    if (scythe->loops >= kFieldWorkLoops)
    {
        // The job's swings done: he is ready again and the crop stops flying.
        SetDirection(Direction);
        WorkState = kGrandReady;
        Stop(ShaveParticles.Get());
        Stop(GrainParticles.Get());
    }
    else if (scythe->frame == 0)
    {
        // One puff at the start of each swing, the first at once.
        if (DustReady)
        {
            OwnEffects.Add(
                gc<LiveObject*>(new Dust(Owner, Position.x + kDustX, Position.y + kDustY, kDustOpacity)));
            DustReady = false;
        }
    }
    else
    {
        DustReady = true;
    }
}

void Grand::UpdateStacking()
{
    Animation* hay = Current.Get();
    if (hay == nullptr)
    {
        SetDirection(Direction);
        WorkState = kGrandReady;
        return;
    }
    // Hay flies off the fork only while it swings up.
    const FPoint hand = HandPoint(*hay, kHayHand, kHayHandEntries);
    if (hand.x > 0.0)
        Fire(HayParticles.Get(), hand);
    else
        Stop(HayParticles.Get());
    // Asked again every update, the one looping instance keeps running.
    if (Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_HAY, true, this);
    // The job's forkfuls done: he is ready again.
    if (hay->loops >= kFieldWorkLoops)
    {
        SetDirection(Direction);
        WorkState = kGrandReady;
        Stop(HayParticles.Get());
    }
}

void Grand::UpdateSeated()
{
    // The sit-down has run backwards past its first frame: he sits.
    if (Current && Current == SitDownAnimation && Current->loops < 0)
    {
        Current = SitAnimation;
        if (Current)
            Current->Reset();
        Layers[0] = Current;
    }
    // A job stands him up; the sit-down played forwards once, he goes.
    if (Actions.Count() == 0)
        return;
    if (Current == SitAnimation)
    {
        Current = SitDownAnimation;
        if (Current)
        {
            Current->SetFrame(0);
            Current->loops = 0;
            Current->step = 1;
        }
        Layers[0] = Current;
    }
    else if (!Current || Current->loops >= 1)
    {
        SetDirection(Direction);
        WorkState = kGrandReady;
    }
}

void Grand::ProcessActions()
{
    // A lead-in has played: its loop follows.
    gc<Animation*> layer = Layers[0];
    if (layer && layer->loops >= 1)
    {
        gc<Animation*> loop;
        if (layer == HeadLeadIn)
            loop = HeadLoop;
        else if (layer == BeardLeadIn)
            loop = BeardLoop;
        else if (layer == ShakeLeadIn)
            loop = ShakeLoop;
        if (loop)
        {
            Layers[0] = loop;
            loop->Reset();
            layer = loop;
        }
    }
    // Gestures only while he stands, ready or seated.
    if (!(Position == Target) || (WorkState != kGrandReady && WorkState != kGrandSeated))
        return;
    // Refused and nothing to do: he idles.
    if (Refused && Actions.Count() == 0)
    {
        StartIdle();
        return;
    }
    // Idle or seated long enough: another gesture than the last, a lead-in repeated a few times.
    if (layer && (layer == IdleAnimation || layer == SitAnimation))
    {
        IdleTimer += Speed * 0.01f;
        if (IdleTimer <= kIdleGestureDelay)
            return;
        IdleTimer = 0.0f;
        const bool seated = WorkState == kGrandSeated;
        const int last = seated ? 1 : 5;
        int r = RandomInt(0, last);
        while (r == LastIdleChoice)
            r = RandomInt(0, last);
        LastIdleChoice = r;
        gc<Animation*> clip = seated ? SeatedClips[r] : StandingClips[r];
        if (!seated && r == 4)
            clip = BeardLeadIn;
        else if (!seated && r == 5)
            clip = HeadLeadIn;
        if (!clip)
            return;
        clip->Reset();
        Layers[0] = clip;
        IdleRepeat = !seated && (r == 4 || r == 5) ? RandomInt(2, 4) : 1;
        return;
    }
    // A gesture played its repeats: seated he sits again, a loop plays its lead-in backwards to end, and then
    // he stands.
    if (!layer || layer == SitDownAnimation || Cycles(layer.Get()) < IdleRepeat)
        return;
    if (WorkState == kGrandSeated)
    {
        Layers[0] = SitAnimation;
        return;
    }
    gc<Animation*> leadIn;
    if (layer == HeadLoop)
        leadIn = HeadLeadIn;
    else if (layer == BeardLoop)
        leadIn = BeardLeadIn;
    else if (layer == ShakeLoop)
        leadIn = ShakeLeadIn;
    if (leadIn)
    {
        // The lead-in played backwards is the lead-out.
        Layers[0] = leadIn;
        leadIn->Reset();
        leadIn->SetFrame(leadIn->GetFrameCount() - 1);
        leadIn->step = -1;
        IdleRepeat = -10;
        return;
    }
    const bool isLeadIn = layer == HeadLeadIn || layer == BeardLeadIn || layer == ShakeLeadIn;
    if (isLeadIn && layer->loops >= 0)
        return;
    SetDirection(kDirectionStanding);
}

void Grand::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    // Mirrored about the vertical line through his feet, with everything he draws.
    const bool mirrored = Actions.Count() > 0 && Actions[0].started && Actions[0].keeper;
    if (mirrored)
        g->PushTransform(g->GetWorldTransform() * Matrix::Reflection(Vector3(Position.x, Position.y, 0.0f),
                                                                     Vector3(1.0f, 0.0f, 0.0f)));
    // The hay behind him, his layers, the work picture, then the boots', clover's and grain's particles.
    Render(*g, HayParticles.Get());
    LiveObject::Draw(g);
    if (WorkImage != nullptr)
    {
        if (auto* image = dynamic_cast<Vesk::MemoryImage*>(WorkImage))
            DrawImageAt(*g, image, static_cast<float>(WorkImagePosition.x),
                        static_cast<float>(WorkImagePosition.y));
    }
    Render(*g, BootsParticles.Get());
    Render(*g, ShaveParticles.Get());
    Render(*g, GrainParticles.Get());
    // The crop he has cut or stacked so far.
    const int scytheLoops = ScytheAnimation ? ScytheAnimation->loops : 0;
    if (WorkState == kGrandCuttingClover)
    {
        DrawFrame(*g, CloverPileAnimation.Get(), std::min(scytheLoops, kLastPileFrame), Position.x - 57.0f,
                  Position.y - 12.0f);
    }
    else if (WorkState == kGrandCuttingGrain)
    {
        DrawFrame(*g, GrainPileAnimation.Get(), std::min(scytheLoops, kLastPileFrame), Position.x - 32.0f,
                  Position.y - 13.0f);
    }
    else if (WorkState == kGrandStackingHay && Current)
    {
        int n = Current->loops;
        if (Current->frame < kHayStackFrame)
            --n;
        if (n >= 0)
            DrawFrame(*g, HayStackAnimation.Get(), std::min(n, kLastPileFrame), Position.x - 11.0f,
                      Position.y - 28.0f);
    }
    // His dust.
    for (int i = 0; i < OwnEffects.Count(); ++i)
    {
        if (OwnEffects[i])
            OwnEffects[i]->Draw(g);
    }
    if (mirrored)
        g->PopTransform();
}

void Grand::DrawAtWell(Graphics* g)
{
    if (g == nullptr)
        return;
    const float left = static_cast<float>(Bounds.x);
    const float top = static_cast<float>(Bounds.y);
    if (WellKind == kWellThree)
    {
        if (WorkState != kGrandAtWell)
            return;
        if (BucketAnimation)
            BucketAnimation->Draw(*g, left, top, false);
        const int loops = Current ? Current->loops : 0;
        if (BucketWaterAnimation && loops % 2 == 0)
            BucketWaterAnimation->Draw(*g, left, top, false);
        return;
    }
    if (WellKind != kWellPump)
        return;
    const int c = Owner != nullptr && Owner->Well ? Owner->Well->PumpCounter : 0;
    float x = 0.0f;
    float y = 0.0f;
    if (c >= kPumpPressFrom && c < kPumpSecondFrom)
    {
        x = left + 3.0f;
        y = top - 30.0f;
    }
    else if (c >= kPumpRefillFrom && c < kPumpBackFrom)
    {
        x = left + 16.0f;
        y = top - 20.0f;
    }
    else
    {
        return;
    }
    if (BucketAnimation)
        BucketAnimation->Draw(*g, x, y, false);
    if (BucketWaterAnimation)
        BucketWaterAnimation->Draw(*g, x, y, false);
}

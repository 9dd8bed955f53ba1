// Grand's construction, queue, update and walk along his track. His work animations, idle
// gestures and drawing are in GrandWork.cpp.
#include "gameplay/Grand.h"

#include <cstdio>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/Marta.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/CloverField.h"
#include "homestead/Field.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "homestead/Place.h"
#include "homestead/Well.h"

namespace
{

// The empty-queue updates that make one idle spell; every second spell he goes to sit.
constexpr int kIdleSpellUpdates = 100;
// While he works a kind-2 well he stands behind everything else in the depth order: the
// well draws his layers itself then.
constexpr float kBehindWellDepth = -1100.0f;

constexpr const char* kShaveParticles = "Data\\Particles\\shave.psi";
constexpr const char* kGrainParticles = "Data\\Particles\\grain.psi";
constexpr const char* kHayParticles = "Data\\Particles\\hay.psi";
constexpr const char* kBootsParticles = "Data\\Particles\\grand_boots.psi";

gc<Ruv::ruvParticleSystem*> MakeParticles(Game* game, const char* file)
{
    // Without a running game there is no particle image and no archive to read presets from.
    if (game == nullptr)
        return gc<Ruv::ruvParticleSystem*>();
    return gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(file, 0.0f));
}

} // namespace

gc<Animation*> Grand::LoadAnimation(const char16_t* name, float x, float y)
{
    if (Owner == nullptr || Owner->game == nullptr)
        return gc<Animation*>();
    gc<AnimationData> data = GetAnimation(Owner->game->animationRegistry, name);
    if (!data)
        return gc<Animation*>();
    return gc<Animation*>(new Animation(x, y, data));
}

Grand::Grand(Level* level) : LiveObject(level, 0.0f, 0.0f)
{
    // He starts standing at the well's work point, which depends on its kind.
    ::Well* well = level != nullptr ? level->Well.Get() : nullptr;
    WellKind = well != nullptr && well->Stage >= 0 ? well->Stage : kWellPlain;
    FPoint start = Well::WorkPointOf(WellKind);
    if (well != nullptr)
        well->GetWorkPoint(&start);
    SetPosition(start);

    // The walking speed of his boots.
    Game* game = level != nullptr ? level->game : nullptr;
    const float factor = game != nullptr && game->player ? game->player->grandWalkSpeedFactor : 1.0f;
    Step = kDefaultWalkStep * factor;
    ArriveRadius = 1.5f * Step;
    IdleSitEnabled = true;
    HasDirections = true;
    EmptyQueueFrames = 0;
    EmptyQueueSpells = 0;

    // The walk, the well work of the well's kind, the seat, the cutting, the bucket and the
    // stacking.
    IdleAnimation = LoadAnimation(u"Grand\\GrandIdle", 0.0f, 0.0f);
    BackAnimation = LoadAnimation(u"Grand\\Grandback", 0.0f, 0.0f);
    FrontAnimation = LoadAnimation(u"Grand\\Grandfront", 0.0f, 0.0f);
    SideAnimation = LoadAnimation(u"Grand\\Grandleft", 0.0f, 0.0f);
    BackSideAnimation = LoadAnimation(u"Grand\\Grandleft_back", 0.0f, 0.0f);
    FrontSideAnimation = LoadAnimation(u"Grand\\Grandleft_front", 0.0f, 0.0f);
    switch (WellKind)
    {
    case kWellTwo:
        WellAnimation = LoadAnimation(u"Grand\\GrandWell2", -20.0f, 0.0f);
        break;
    case kWellThree:
        WellAnimation = LoadAnimation(u"Grand\\GrandWellThreeAnimation", -20.0f, 0.0f);
        break;
    case kWellPump:
        WellAnimation = LoadAnimation(u"Grand\\GrandWellFourFirstBucket", 0.0f, 0.0f);
        WellSecondBucketAnimation = LoadAnimation(u"Grand\\GrandWellFourSecondBucket", -4.0f, 0.0f);
        WellPushButtonAnimation = LoadAnimation(u"Grand\\GrandWellFourPushButton", -4.0f, 0.0f);
        break;
    default:
        WellAnimation = LoadAnimation(u"Grand\\Grandwell_anima", -20.0f, 0.0f);
        break;
    }
    SitAnimation = LoadAnimation(u"Grand\\GrandIdle_Sit", 2.0f, 0.0f);
    ScytheAnimation = LoadAnimation(u"Grand\\Animate", -25.0f, 10.0f);
    BucketAnimation = LoadAnimation(u"Grand\\Bucket_WellThreeAnimation", -33.0f, 82.0f);
    BucketWaterAnimation = LoadAnimation(u"Grand\\BucketWater_WellThreeAnimation", -23.0f, 73.0f);
    HayAnimation = LoadAnimation(u"Grand\\GrandStacksHay", 0.0f, 0.0f);
    HayGlovedAnimation = LoadAnimation(u"Grand\\GrandStacksHayGloved", 0.0f, 0.0f);
    CloverPileAnimation = LoadAnimation(u"Grand\\ScytheClover", 0.0f, 0.0f);
    GrainPileAnimation = LoadAnimation(u"Grand\\ScytheGrain", 0.0f, 0.0f);
    HayStackAnimation = LoadAnimation(u"Grand\\StackHay", 0.0f, 0.0f);

    // The crop and the hay that fly from his work.
    ShaveParticles = MakeParticles(game, kShaveParticles);
    GrainParticles = MakeParticles(game, kGrainParticles);
    HayParticles = MakeParticles(game, kHayParticles);

    // The gestures; the idle clips are the same objects as their members.
    BeardLeadIn = LoadAnimation(u"Grand\\GrandBeforeAfterScratchBeard", 0.0f, 0.0f);
    HeadLeadIn = LoadAnimation(u"Grand\\GrandBeforeAfterScratchHead", -24.0f, -12.0f);
    ShakeLeadIn = LoadAnimation(u"Grand\\GrandBeforeAftreNono", 0.0f, 0.0f);
    BlinkAnimation = StandingClips[0] = LoadAnimation(u"Grand\\GrandBlink", 0.0f, 0.0f);
    SitBlinkAnimation = SeatedClips[0] = LoadAnimation(u"Grand\\GrandBlink_Sit", 2.0f, 0.0f);
    FootShakeAnimation = StandingClips[1] = LoadAnimation(u"Grand\\GrandFootShake", -1.0f, 0.0f);
    KneadBackAnimation = StandingClips[2] = LoadAnimation(u"Grand\\GrandKneadBack", 0.0f, 0.0f);
    LookAnimation = StandingClips[3] = LoadAnimation(u"Grand\\GrandLookForward", 0.0f, 0.0f);
    SitLookAnimation = SeatedClips[1] = LoadAnimation(u"Grand\\GrandLookForward_Sit", 2.0f, -1.0f);
    ShakeLoop = LoadAnimation(u"Grand\\GrandNono", 0.0f, -1.0f);
    BeardLoop = StandingClips[4] = LoadAnimation(u"Grand\\GrandScratchBeard", 0.0f, 0.0f);
    HeadLoop = StandingClips[5] = LoadAnimation(u"Grand\\GrandScratchHead", -2.0f, 6.0f);
    SitDownAnimation = LoadAnimation(u"Grand\\GrandSitdown", 2.0f, 0.0f);

    // Standing, with the girl's shadow under him.
    LiveObject::SetDirection(kDirectionStanding);
    Direction = kDirectionStanding;
    WorkState = kGrandReady;
    Shadow = dynamic_cast<Vesk::MemoryImage*>(IMAGE_SHADOW_GIRL);

    // A track without the points that serve his targets would send him to the wrong place
    // or read past its end: he walks straight to his work points instead.
    const bool loaded = TrackSpline.LoadFile(kGrandTrackFile);
    TrackUsable = loaded && TrackSpline.GetPointCount() >= kGrandTrackPoints;
    if (!TrackUsable && game != nullptr)
    {
        static bool reported = false;
        if (!reported)
            std::fprintf(stderr, "%s: %s; the grandfather walks straight to his work\n", kGrandTrackFile,
                         loaded ? "fewer than 5 control points" : "missing or damaged");
        reported = true;
    }
    DestinationNode = -1;
    DustReady = true;

    // The dust his boots raise when the player has bought them.
    BootsParticles = MakeParticles(game, kBootsParticles);
    BootsDust = HasItem(level != nullptr ? level->CurrentProgress() : nullptr, kGrandBootsItem);

    // He starts with no gesture chosen, no work picture and nothing refused.
    IdleTimer = 0.0f;
    LastIdleChoice = -1;
    WorkImage = nullptr;
    DrawLayer = -1;
    Refused = false;
    UpdateRect();
}

Grand::~Grand()
{
    // Releases in the order his parts were made, backwards.
    OwnEffects.Clear();
    BootsParticles.Release();
    for (gc<Animation*>& clip : SeatedClips)
        clip.Release();
    for (gc<Animation*>& clip : StandingClips)
        clip.Release();
    Actions.Clear();
}

void Grand::AddAction(LiveObject* target, int action, float x, float y)
{
    ObjectAction record;
    record.x = x;
    record.y = y;
    record.target = target;
    record.action = action;
    record.keeper = false;
    record.started = false;
    record.node = -1;
    record.marker = 0;
    Actions.Add(record);
    Refused = false;
}

int Grand::CountPendingActions(LiveObject* target) const
{
    int count = 0;
    for (int i = 0; i < Actions.Count(); ++i)
    {
        if (Actions[i].target == target && !Actions[i].started)
            ++count;
    }
    return count;
}

ObjectAction* Grand::FindPendingAction(LiveObject* target)
{
    for (int i = 0; i < Actions.Count(); ++i)
    {
        if (Actions[i].target == target && !Actions[i].started)
            return &Actions[i];
    }
    return nullptr;
}

int Grand::GetTrackNode(LiveObject* target) const
{
    if (dynamic_cast<CloverField*>(target) != nullptr)
        return kTrackCloverHay;
    if (dynamic_cast<HayField*>(target) != nullptr)
        return kTrackCloverHay;
    if (dynamic_cast<Grand*>(target) != nullptr)
        return kTrackCloverHay;
    if (dynamic_cast<::Well*>(target) != nullptr)
        return kTrackWell;
    return -1;
}

void Grand::RemoveAction(const ObjectAction& action)
{
    for (int i = 0; i < Actions.Count(); ++i)
    {
        const ObjectAction& a = Actions[i];
        if (a.x == action.x && a.y == action.y && a.target == action.target && a.action == action.action)
        {
            Actions.RemoveAt(i);
            return;
        }
    }
}

int Grand::NodeFor(LiveObject* target)
{
    if (dynamic_cast<GrainField*>(target) != nullptr)
        return kTrackGrain;
    // A building serves Marta at its own node of her graph.
    if (auto* keeper = dynamic_cast<Marta*>(this))
    {
        const int node = keeper->GetMartaNode(target);
        if (node >= 0)
            return node;
    }
    return GetTrackNode(target);
}

bool Grand::IsFieldPlaceFull(LiveObject* target) const
{
    auto* field = dynamic_cast<Field*>(target);
    if (field == nullptr || !field->cropPlace)
        return false;
    return field->cropPlace->Goods.Count() >= field->cropPlace->Capacity;
}

void Grand::ServeHeadAction()
{
    const ObjectAction head = Actions[0];
    if (Position == PointF(head.x, head.y))
    {
        Actions[0].started = true;
        LiveObject* target = head.target;
        const int result = target != nullptr ? target->DoAction(head.action) : -1;
        if (result == 1 || result == -1)
        {
            // The target may have queued more jobs while it answered (Marta's buildings do,
            // in front of or behind this one): the job asked is the one that leaves.
            int index = -1;
            for (int i = 0; i < Actions.Count(); ++i)
            {
                const ObjectAction& a = Actions[i];
                if (a.started && a.x == head.x && a.y == head.y && a.target == head.target &&
                    a.action == head.action)
                {
                    index = i;
                    break;
                }
            }
            if (Actions.Count() == 1 && index == 0 && dynamic_cast<::Well*>(target) == nullptr &&
                target != this && TrackUsable)
            {
                const int node =
                    dynamic_cast<GrainField*>(target) != nullptr ? kTrackGrain : GetTrackNode(target);
                if (node >= 0)
                {
                    const SplinePoint p = TrackSpline.GetPoint(node);
                    WalkTo(-1, static_cast<float>(p.x), static_cast<float>(p.y));
                    DestinationNode = kGrandWalkingBack;
                }
            }
            if (index >= 0)
                Actions.RemoveAt(index);
        }
    }
    else if (Direction == kDirectionStanding)
    {
        WalkTo(NodeFor(head.target), head.x, head.y);
    }
}

void Grand::Update()
{
    LiveObject::Update();

    // At the start point of his walk along the track.
    if (Direction == kDirectionStanding && Position == Target && DestinationNode != -1)
    {
        if (DestinationNode >= 0)
        {
            DrawLayer = -1;
            FollowTrack(&TrackSpline, DestinationNode);
            // No update is spent standing at the start of the track.
            LiveObject::Update();
        }
        else if (DestinationNode == kGrandWalkingBack)
        {
            DrawLayer = -1;
        }
        DestinationNode = -1;
    }

    // A planned seat gives way to a job.
    if (ObjectAction* seat = FindPendingAction(this))
    {
        if (seat->action == kGrandSeatAction && Actions.Count() > 1)
            RemoveAction(ObjectAction(*seat));
    }

    // At the third well's work point he is drawn behind it.
    DepthOffset = 0.0f;
    if (Owner != nullptr && Owner->Well && Owner->Well->Stage == kWellThree)
    {
        FPoint work;
        Owner->Well->GetWorkPoint(&work);
        if (Position == PointF(static_cast<float>(work.x), static_cast<float>(work.y)))
            DepthOffset = kBehindWellDepth;
    }

    if (WorkState != kGrandReady)
    {
        UpdateWork();
    }
    else if (Actions.Count() == 0)
    {
        // The frame counter is not reset here: each empty spell counts once.
        if (IdleSitEnabled)
        {
            ++EmptyQueueFrames;
            if (EmptyQueueFrames == kIdleSpellUpdates)
            {
                ++EmptyQueueSpells;
                if (EmptyQueueSpells % 2 == 0 && IsCowCorralEmpty())
                    AddAction(this, kGrandSeatAction, kGrandSeatX, kGrandSeatY);
            }
        }
    }
    else
    {
        // A job to do: the first one is served.
        ServeHeadAction();
        EmptyQueueFrames = 0;
    }

    // The gestures, his rectangle, his effects and his particles.
    ProcessActions();
    UpdateRect();
    for (int i = 0; i < OwnEffects.Count();)
    {
        gc<LiveObject*> effect = OwnEffects[i];
        if (effect)
            effect->Update();
        if (!effect || effect->Dead)
            OwnEffects.RemoveAt(i);
        else
            ++i;
    }
    if (BootsParticles)
    {
        if (Position == Target)
        {
            BootsParticles->Stop();
        }
        else if (BootsDust)
        {
            if (!BootsParticles->IsRunning())
                BootsParticles->FireAt(Position.x, Position.y, 0.0f);
            BootsParticles->MoveTo(Position.x, Position.y, false);
        }
    }
    for (Ruv::ruvParticleSystem* system :
         {ShaveParticles.Get(), GrainParticles.Get(), HayParticles.Get(), BootsParticles.Get()})
    {
        if (system != nullptr)
            system->Update(0.01f, false);
    }
}

void Grand::WalkTo(int node, float x, float y)
{
    // A straight walk.
    if (node < 0)
    {
        MoveTo(x, y);
        DestinationNode = -1;
        return;
    }
    // Without a usable track every walk to a target is its last stretch.
    if (!TrackUsable)
    {
        DestinationNode = -1;
        DrawLayer = -1;
        FinishStretch(x, y);
        return;
    }
    // The track point nearest to him.
    const int nearest =
        TrackSpline.FindNearestPoint(static_cast<int>(Position.x), static_cast<int>(Position.y));
    if (nearest == node)
    {
        // At the target's track point: the last stretch to the work point.
        DrawLayer = -1;
        FinishStretch(x, y);
        return;
    }
    // Straight to the nearest track point first; the update then sends him along the track.
    DestinationNode = node;
    const SplinePoint p = TrackSpline.GetPoint(nearest);
    MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
    TrackPos = TrackSpline.GetSegmentLength(nearest);
}

void Grand::FinishStretch(float x, float y)
{
    LiveObject* target = Actions.Count() > 0 ? Actions[0].target : nullptr;
    if (target != nullptr && IsFieldPlaceFull(target))
    {
        // The field's crop place is full: the job is dropped with a head shake.
        Actions.RemoveAt(0);
        StartIdle();
        return;
    }
    MoveTo(x, y);
    if (Actions.Count() > 0 && dynamic_cast<CloverField*>(target) != nullptr)
        DrawLayer = 1;
}

int Grand::DoAction(int action)
{
    if (action == kGrandSeatAction)
    {
        WorkState = kGrandSeated;
        ClearLayers();
        Current = SitDownAnimation;
        if (Current)
        {
            Current->SetFrame(Current->GetFrameCount() - 1);
            Current->loops = 0;
            Current->step = -1;
        }
        Layers[0] = Current;
    }
    return -1;
}

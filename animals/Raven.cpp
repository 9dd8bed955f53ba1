/*
 * Moves a raven through its raid by flags and counters that Update reads afresh at each call.
 * UpdateFlight handles tracks, descent and departure; UpdateGround handles the stay, the trip to a
 * field and the pecking, including a hop, where flying and pecking are both set. Both set targets
 * and modes, and BlastAnimal::Update then runs last on what they chose. OnTurnEnd counts finished
 * pecks against the field's shared bites, while FindField keeps the field and spot in step with
 * the crop. Leaving can start from OnBlast or from the last portion, and leaveStage then steers
 * the rest.
 */
#include "animals/Raven.h"

#include "animals/RavenCorral.h"
#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Field.h"

#include <cmath>
#include <vector>

const char* const Raven::kTrackFiles[kRavenTrackCount] = {"Data\\Images\\Raven\\track01.xml",
                                                          "Data\\Images\\Raven\\track02.xml",
                                                          "Data\\Images\\Raven\\track03.xml"};
NaturalCubicSpline Raven::tracks[kRavenTrackCount];
int Raven::lastTrack = -1;

namespace
{

const String kStand(u"stand");
const String kWalk(u"walk");
const String kCaws(u"caws");
const String kPecks(u"pecks");
const String kScared(u"scared");
const String kFly(u"fly");

constexpr int B = kFacingBack;
constexpr int F = kFacingFront;
constexpr int L = kFacingLeft;
constexpr int LB = kFacingLeftBack;
constexpr int LF = kFacingLeftFront;

// The raven's sprites face left; completion mirrors them to the right.
constexpr SpeciesSet kSets[] = {
    {u"stand", u"Stands", {{B, 0, 0, LB}, {F}, {L}, {LB}, {LF}}},
    {u"fly", u"Fly", {{B, 0, 13}, {LB, 0, 13}, {L, 0, 13}, {LF, 0, 13}, {F, 0, 13}}},
    {u"walk", u"Walk", {{B}, {F}, {L, 0, 1}, {LB, 0, 2}, {LF, 0, 2}}},
    {u"caws", u"Caws", {{L, -1, 0}, {LB, -1, 0}, {LF, -1, 0}}},
    {u"lookleft", u"LookLeft", {{L, 3, 0}, {LB, -3, 0}, {LF, 3, 0}}},
    {u"lookright", u"LookRight", {{L, 4, 0}, {LB, 4, 0}, {LF, -3, 0}}},
    {u"pecks", u"Pecks", {{L, 1, 0}, {B, 0, 0, LB}, {LB}, {LF, 0, 5}, {F, 0, 5, LF}}},
    {u"scared", u"Scared", {{L}, {LF}, {B, 0, 0, L}, {LB, 0, 0, LF}, {F, 0, 0, L}}},
};

constexpr const char16_t* kIdleKeys[] = {u"caws", u"lookleft", u"lookright", u"pecks"};

const SpeciesTable kTable{u"Raven\\Raven", u"_", kSets, kIdleKeys, {}, {}};

// The raven comes in and leaves beyond these edges; past the drop lines it is gone.
constexpr float kHomeLeft = -100.0f;
constexpr float kHomeRight = 900.0f;
// The drop lines lie 10 inside the home points, so a raven bound for -100 or 900 crosses one
// before it arrives.
constexpr float kDropLeft = -90.0f;
constexpr float kDropRight = 890.0f;
constexpr float kExitSideLine = 400.0f;
constexpr float kFlyStep = 1.25f;
constexpr float kGroundStep = 1.0f;
constexpr float kLeaveStep = 2.0f;
constexpr float kClimbPerUpdate = 0.5f;
// A hop to the hay field rises to this share of the flight altitude at its middle.
constexpr float kHopHeight = 0.33f;
// Updates on the ground while no field has crop: the stay starts over.
constexpr int kStayWithoutField = 1000;
// Between two of its own pecks at its spot.
constexpr int kPeckPause = 50;
// While pecking it moves this far about its spot after each bite.
constexpr int kPeckWander = 10;
// Tracks a leaving raven "flies" before it heads out (only the last one is flown).
constexpr int kLeavingLegs = 10;
// The caw follows a scare and a caw animation after these times (the timer falls by 0.01).
constexpr float kScaredCawDelay = 0.15f;
constexpr float kCawDelay = 0.01f;
constexpr float kCawTimerStep = 0.01f;
// Passes of the walk after which the raven stops to caw.
constexpr int kWalkPassesBeforeCaw = 3;
// At the full altitude of 100 this gives a DepthOffset of 500.
constexpr int kDepthPerAltitude = 5;

float DistanceF(const PointF& a, const PointF& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

float DistanceF(const PointF& a, const FPoint& b)
{
    return DistanceF(a, PointF(static_cast<float>(b.x), static_cast<float>(b.y)));
}

// The usable work points of a field: its stage, none while it is bare or for sale.
int UsableSpots(const Field* field)
{
    return RavenCorral::Portions(field);
}

} // namespace

std::string Raven::LoadTracks()
{
    std::string error;
    for (int i = 0; i < kRavenTrackCount; ++i)
    {
        // All three tracks are loaded even after a failure; the error kept is the first one.
        const std::string trackError = LoadTrack(tracks[i], kTrackFiles[i], "raven");
        if (error.empty())
            error = trackError;
    }
    return error;
}

void Raven::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kTable, out);
}

Raven::Raven(Level* level, Corral* animalCorral) : BlastAnimal(level, animalCorral)
{
    if (level != nullptr && level->game != nullptr)
    {
        SpeciesBuilder builder(this, level->game->animationRegistry);
        builder.Build(kTable);
    }
    // The flight sprites are held apart and played under "walk" while the raven is in the air.
    flySet = directionSets[kFly];
    // With "fly" gone from the map, "walk" is the one key for moving, and TakeOff and Land choose
    // which set it shows.
    directionSets.erase(kFly);
    walkSet = directionSets[kWalk];

    // TakeOff does nothing for a raven already in the air, so the flag must be false here for the
    // flight set and step to be put in.
    flying = false;
    TakeOff();

    pendingTrack = nullptr;
    leaveStage = 0;
    spot = -1;
    flightLegs = 1;
    approaching = false;
    pecking = false;
    peckShown = false;
    pecksLeft = 3;
    // Without level data the raven stays 1000 updates and takes one portion.
    const PestSettings* settings = level != nullptr && level->Data ? &level->Data->RavenSettings : nullptr;
    stayCountdown = settings != nullptr ? settings->ThrowDelay : 1000;
    portionsLeft = settings != nullptr ? settings->EatCount : 1;

    homePoint.x = RandomInt(0, 1) == 1 ? kHomeLeft : kHomeRight;
    homePoint.y = RandomFloat(100.0f, 300.0f);
    SetPosition(homePoint);

    SetAltitude(kRavenFlightAltitude);
    Shadow = AsPicture(IMAGE_SHADOW_GOSLING);
    cawTimer = -1.0f;

    // The outlines: "walk" holds the flight sprites now, which have none, so the walking
    // sprites' outlines are stored under "walk" in a second pass.
    strokePrefix = u"Raven\\";
    BuildStrokeSets(directionSets);
    BuildStrokeSets({{kWalk, walkSet}});
}

Raven::~Raven()
{
    field = gc<Field>();
    flySet = gc<DirectionSet>();
    walkSet = gc<DirectionSet>();
}

// Swaps the set under "walk" and the step length, but starts no animation and leaves the altitude
// alone; the climb is made bit by bit in UpdateFlight.
void Raven::TakeOff()
{
    if (flying)
        return;
    flying = true;
    walkStep = kFlyStep;
    directionSets[kWalk] = flySet;
}

void Raven::Land()
{
    if (!flying)
        return;
    flying = false;
    walkStep = kGroundStep;
    directionSets[kWalk] = walkSet;
}

// Sets the caw timer that Update counts down: 0.15 gives a delay of about 15 updates after a
// scare, 0.01 sounds at the next one. Facing is corrected before the base call, which plays the
// key for the facing it finds.
bool Raven::PlayAnimation(const String& key)
{
    const String lower = ToLower(key);
    if (lower == kScared)
        cawTimer = kScaredCawDelay;
    else if (lower == kCaws)
        cawTimer = kCawDelay;
    else if (lower == kPecks)
    {
        if (facing == kDirectionBack)
            facing = kDirectionBackLeft;
        else if (facing == kDirectionFront)
            facing = kDirectionFrontLeft;
    }
    return BlastAnimal::PlayAnimation(lower);
}

// Besides naming the key, this turns a raven that pecks sideways to the front diagonal on the same
// side, so the call changes facing as well as the result.
void Raven::GetIdleKey(String* out)
{
    if (!pecking)
    {
        Animal::GetIdleKey(out);
        return;
    }
    if (facing == kDirectionRight)
        facing = kDirectionFrontRight;
    else if (facing == kDirectionLeft)
        facing = kDirectionFrontLeft;
    *out = kPecks;
}

// The random choice is left to a raven waiting out its stay on the ground. In the air, or once the
// stay has run out, it gets -1, since UpdateFlight and UpdateGround give the moves then.
int Raven::ChooseIdleAction()
{
    if (pecking)
        return 2;
    if (flying || stayCountdown < 0)
        return -1;
    return RandomInt(0, 2);
}

void Raven::SetDirection(int dir)
{
    if (currentKey == kCaws)
        return;
    Animal::SetDirection(dir);
}

bool Raven::HitTest(float x, float y)
{
    return !flying && Animal::HitTest(x, y);
}

// Cancels whatever the raven was doing on the ground and starts its departure. The flying check
// also makes a second call harmless, because the first one has already put it in the air. Facings
// toward the back are turned sideways or to the front before "scared" is played.
void Raven::OnBlast()
{
    if (flying)
        return;
    if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
        hints->CloseHint(kRavenHint);
    switch (facing)
    {
    case kDirectionBack:
    case kDirectionBackRight:
        facing = kDirectionRight;
        break;
    case kDirectionFront:
        facing = kDirectionFrontRight;
        break;
    case kDirectionBackLeft:
        facing = kDirectionFrontLeft;
        break;
    default:
        break;
    }
    leaveStage = 1;
    // The raven counts as flying from here, but it neither climbs nor picks a track until "scared"
    // has ended, because UpdateFlight waits for that key to go.
    TakeOff();
    Direction = kDirectionStanding;
    // Dropping the old target keeps it from gliding on to its former goal during the scare.
    Target = Position;
    pecking = false;
    pendingTrack = nullptr;
    moveMode = 0;
    PlayAnimation(kScared);
    // One pass of "scared", then the base behaviour ends the act.
    idleActionRunning = 1;
}

// Runs the two nested counts of a raid. From 3, pecksLeft falls to 2, 1 and 0 without effect, and
// the fourth peck makes it -1 and takes a bite. From 3, ravenPecks likewise allows three bites,
// and the fourth costs the field a stage. A raven alone at a field thus needs 4 x 4 = 16 pecks for
// a portion when both counts start at 3.
void Raven::OnTurnEnd()
{
    if (!pecking || currentKey != kPecks || !field)
        return;
    if (--pecksLeft >= 0)
        return;
    pecksLeft = 3;
    // The bites belong to the field: every raven at it takes from the same count.
    --field->ravenPecks;
    if (field->ravenPecks >= 0)
    {
        Step = walkStep;
        moveMode = 1;
        const int a = RandomInt(-kPeckWander, kPeckWander);
        const int b = RandomInt(-kPeckWander, kPeckWander);
        // The offset is taken from landingPoint and not from the current position, so repeated
        // shuffles never add up to a drift away from the spot.
        MoveTo(static_cast<float>(landingPoint.x + b), static_cast<float>(landingPoint.y + a));
        return;
    }
    // The stage may have become empty or for sale through another raven or the player; lowering it
    // then would leave the range of crop stages.
    if (field->stage != kFieldEmpty && field->stage != kFieldForSale)
        --field->stage;
    field->ravenPecks = 3;
    --portionsLeft;
    // stayCountdown is still below 0, so with portions left UpdateGround sends the raven to a spot
    // again at once, without a new stay.
    pecking = false;
    if (portionsLeft <= 0)
    {
        leaveStage = 1;
        TakeOff();
        pendingTrack = nullptr;
    }
}

void Raven::FindField()
{
    if (field)
    {
        const int s = UsableSpots(field.Get());
        // Spots count from 0 up to the stage less one. If the raven holds spot 2 and the stage
        // falls to 1, it moves down to spot 0; a bare field gives -1 and is given up.
        if (spot > s - 1)
            spot = s - 1;
        if (spot < 0)
            field = gc<Field>();
    }
    auto* ravens = dynamic_cast<RavenCorral*>(corral);
    if (!field && ravens != nullptr)
    {
        std::vector<gc<Field>> candidates;
        for (int k = 0; k < 3; ++k)
            if (gc<Field> f = ravens->RaidableField(k))
                candidates.push_back(f);
        const int n = static_cast<int>(candidates.size());
        for (int i = 0; i < n; ++i)
        {
            gc<Field> taken = candidates[static_cast<std::size_t>(i)];
            candidates.erase(candidates.begin() + i);
            // After the erase the list holds n - 1 entries, so index n - 1 is its end and still a
            // valid place to insert.
            candidates.insert(candidates.begin() + RandomInt(0, n - 1), taken);
        }
        for (const gc<Field>& f : candidates)
        {
            const int s = UsableSpots(f.Get());
            if (s >= 1)
            {
                field = f;
                spot = s - 1;
                break;
            }
        }
    }
    if (Owner != nullptr && Owner->GoalsMet)
        field = gc<Field>();
}

float Raven::RemainingShare() const
{
    // A descent or hop that began at its goal has nothing ahead: the raven stays on the ground,
    // and its depth stays a number.
    if (!(flightDistance > 0.0f))
        return 0.0f;
    // Falls from 1 at the start to 0 at the goal, provided flightDistance was measured to the same
    // goal as Target. With 50 of 200 left it is 0.25.
    return DistanceF(Position, Target) / flightDistance;
}

// The order matters: the field is settled before movement uses it, the flight or ground step sets
// target and mode, and the leaving speed is put in just before the base update.
void Raven::Update()
{
    if (Owner != nullptr && Owner->GoalsMet)
        field = gc<Field>();
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    if (hints != nullptr && hints->CurrentId == kRavenHint)
    {
        Position = PointF(RoundHalfUp(Position.x), RoundHalfUp(Position.y));
        // While the raven hint is the current one the raven is pinned in place, on whole pixels.
        Target = Position;
    }
    if (cawTimer > 0.0f)
    {
        cawTimer -= kCawTimerStep;
        if (cawTimer <= 0.0f && Owner != nullptr && Owner->game != nullptr)
            Owner->game->PlaySharedSound(SOUND_CAW, false, nullptr);
    }
    if (leaveStage != 0)
    {
        // Tested only for a leaving raven: a newcomer starts at -100 or 900, beyond these lines,
        // and would be dropped at once.
        if (Position.x < kDropLeft || Position.x > kDropRight)
            Dead = true;
        field = gc<Field>();
    }
    else
    {
        FindField();
    }
    DepthOffset = static_cast<float>(kDepthPerAltitude) * Altitude();

    // A hop to the hay field has both flags set and belongs to UpdateGround, which owns its arc
    // and its landing.
    if (flying && !pecking)
        UpdateFlight();
    else
        UpdateGround();

    if (currentKey == kPecks && pecking && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_CROW_EAT, true, this);
    // Grand harvesting its field scares a raven that has pecked there.
    if (pecking && peckShown && field && field->workStep == 1)
        OnBlast();
    if (leaveStage != 0)
        Step = kLeaveStep;
    BlastAnimal::Update();
}

void Raven::UpdateFlight()
{
    // Refilled at each update so that the count never falls below 0 and turns the departure into a
    // landing.
    if (leaveStage != 0)
        flightLegs = kLeavingLegs;
    // Starting from 1, the count goes to 0 and then -1 as tracks are begun, so two tracks are
    // flown before the descent.
    if (flightLegs < 0)
    {
        if (!approaching)
        {
            FPoint p;
            if (corral != nullptr)
                corral->PickWanderPoint(&p, this);
            MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
            approaching = true;
            // The full length of the descent, against which RemainingShare measures the height.
            flightDistance = DistanceF(Position, p);
        }
        else if (moveMode == 0 && idleActionRunning == 0)
        {
            approaching = false;
            Land();
            SetAltitude(0.0f);
        }
        else
        {
            // The height shrinks in step with the distance: a quarter of the way from the goal it
            // is 25.
            SetAltitude(kRavenFlightAltitude * RemainingShare());
        }
    }
    else if (currentKey != kScared)
    {
        // From the ground the climb to 100 takes 200 updates and goes on while the raven is
        // already heading for its track.
        if (Altitude() < kRavenFlightAltitude)
            SetAltitude(Altitude() + kClimbPerUpdate);
        if (moveMode == 0 && idleActionRunning == 0)
        {
            // A track takes two rounds: one picks it and sends the raven to its start, the next,
            // on arrival, follows it from there.
            if (pendingTrack != nullptr)
            {
                FollowTrack(pendingTrack, trackEndPoint);
                pendingTrack = nullptr;
                --flightLegs;
            }
            else
            {
                // Stage 1 picks the last track and becomes 2; once that track is flown, stage 2
                // sets the way out and becomes 3. Following the track does not advance the stage.
                if (leaveStage == 2)
                {
                    // Out on the side where its last track ended.
                    homePoint.x = Position.x <= kExitSideLine ? kHomeLeft : kHomeRight;
                    MoveTo(static_cast<float>(homePoint.x), static_cast<float>(homePoint.y));
                }
                else
                {
                    int t;
                    do
                        t = RandomInt(0, kRavenTrackCount - 1);
                    while (t == lastTrack);
                    lastTrack = t;
                    pendingTrack = &tracks[t];
                    const FPoint p0 = pendingTrack->GetPointAt(0.0f);
                    const float length = pendingTrack->GetLength();
                    const FPoint p1 = pendingTrack->GetPointAt(length);
                    const float d0 = DistanceF(Position, p0);
                    const float d1 = DistanceF(Position, p1);
                    // The track is entered at its nearer end. With the first point 40 away and the
                    // last 300, it is flown forwards from 0 to the last point; with the distances
                    // swapped, from its full length back to point 0.
                    if (d1 > d0)
                    {
                        TrackPos = 0.0f;
                        MoveTo(static_cast<float>(p0.x), static_cast<float>(p0.y));
                        trackEndPoint = pendingTrack->GetPointCount() - 1;
                    }
                    else
                    {
                        // The nearer end, or either when both are as near: flown backwards.
                        TrackPos = length;
                        MoveTo(static_cast<float>(p1.x), static_cast<float>(p1.y));
                        trackEndPoint = 0;
                    }
                }
                if (leaveStage != 0)
                    ++leaveStage;
            }
        }
    }
    // Set again after each flight step, so the tests above pass only when the move has been ended
    // since. Step is read here because Land may just have changed walkStep.
    moveMode = 1;
    Step = walkStep;
}

void Raven::UpdateGround()
{
    if (currentKey == kWalk && Current && Current->loops > kWalkPassesBeforeCaw)
    {
        // Loops must exceed 3, so the caw comes with the fourth completed pass of the walk.
        PlayAnimation(kCaws);
    }
    else if (currentKey == kCaws)
    {
        // It stops where it is to caw.
        Position = PointF(RoundHalfUp(Position.x), RoundHalfUp(Position.y));
        Target = Position;
        if (Current && Current->loops >= 1)
            PlayAnimation(kStand);
    }

    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    if (hints != nullptr)
        hints->ShowHint(kRavenHint);
    // The stay does not run down while the raven hint is being shown.
    if (hints == nullptr || hints->CurrentId != kRavenHint)
        --stayCountdown;
    if (!field)
    {
        // Renewed at each update without a field, so a full stay follows when crop appears again.
        stayCountdown = kStayWithoutField;
        pecking = false;
    }
    if (stayCountdown >= 0)
        return;
    if (flying)
        SetAltitude(kRavenFlightAltitude * kHopHeight * std::sin(kPiF * RemainingShare()));
    if (moveMode != 0 || idleActionRunning != 0)
        return;
    if (!pecking)
    {
        // Off to its spot at the field.
        FPoint p;
        field->GetWorkPoint(&p, spot);
        landingPoint = p;
        MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
        // Has to come before Step is set, since it raises walkStep from 1 to 1.25 for the hop.
        if (field->Kind == FieldKind::Hay)
            TakeOff();
        flightDistance = DistanceF(Position, p);
        moveMode = 1;
        Step = walkStep;
        // Set at departure, not on arrival: it keeps a hopping raven in UpdateGround. peckShown
        // tells whether pecking has really begun.
        pecking = true;
        peckShown = false;
        pecksLeft = 3;
        peckWait = 0;
        return;
    }
    // Ends a hop; after a walk it does nothing.
    Land();
    // peckWait starts at 0, so the first peck comes at once on arrival. Later ones wait out 50
    // updates, counted only while the raven neither moves nor plays an act.
    if (--peckWait < 0)
    {
        peckShown = true;
        PlayAnimation(kPecks);
        idleActionRunning = 1;
        peckWait = kPeckPause;
    }
}

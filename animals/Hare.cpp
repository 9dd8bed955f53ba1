/*
 * Sends a hare from point to point along a preloaded track to the garden, lets it eat at a chosen
 * plant and takes it back when it is scared, has no plant or has finished one. Update first
 * settles the target and from it the sign of trackStep, then handles disturbances, then lets
 * Decide start the next run or bite once the hare stands with no rests left. OnBlast rewinds
 * trackIndex, and OnActionListDone counts bites. LoadTracks has to run before the first hare is
 * built, because the constructor takes its start position from a track.
 */
#include "animals/Hare.h"

#include "animals/SpeciesTable.h"

#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/plants/Veget.h"

#include <algorithm>

// Shared by all hares, each of which keeps a pointer into this array.
NaturalCubicSpline Hare::tracks[kHareTrackCount];
// -1 matches no row, so the first hare is free to take any.
int Hare::lastTrackRow = -1;

namespace
{

const String kAmazement(u"amazement");
const String kEat(u"eat");

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

// There is no back-facing idle: "stand" shows the RightBack idle there.
constexpr SpeciesSet kSets[] = {
    {u"stand", u"Idle", {{B, 0, 0, RB}, {F}, {R}, {RB}, {RF}}},
    {u"walk", u"Run", {{B}, {F}, {R}, {RB}, {RF}}},
    {u"standup", u"StandUp", {{F, 0, -10}, {R, -1, 0}, {RB, -1, 0}, {RF, -1, -6}}},
    {u"amazement", u"Amazement", {{F, 0, -10}, {R, -8, 0}, {RB, -4, 0}, {RF, -4, -6}}},
    {u"lookleft", u"LookLeft", {{F, 4, 0}, {R, -1, 0}, {RB, -3, 0}, {RF, 2, 0}}},
    {u"lookright", u"LookRight", {{F, -5, 0}, {R}, {RB, 2, 0}, {RF, -2, 0}}},
    {u"throw", u"Throw", {{R, 2, 0}, {RB, 2, 1}, {RF, 2, 0}}},
    {u"eat", u"Eatpingpong", {{R}, {RB}, {RF}}},
};

// "amazement" twice: it comes up half the time.
constexpr const char16_t* kIdleKeys[] = {u"amazement", u"amazement", u"lookleft", u"lookright"};

// The "eat" list, one throw and three rounds of eating, counts as a single bite when
// OnActionListDone sees it end.
constexpr SpeciesActionList kActionLists[] = {
    {u"amazement", {{u"standup"}, {u"amazement"}, {u"standup", true}}},
    {u"lookleft", {{u"lookleft"}, {u"lookleft", true}, {u"lookright"}, {u"lookright", true}}},
    {u"lookright", {{u"lookright"}, {u"lookright", true}, {u"lookleft"}, {u"lookleft", true}}},
    {u"eat", {{u"throw"}, {u"eat"}, {u"eat"}, {u"eat"}}},
};

const SpeciesTable kTable{u"BrownHare\\Hare", u"_", kSets, kIdleKeys, {}, kActionLists};

// Where an eating hare stands, from the plant's position, by its spot (1 to 3).
const FPoint kEatOffsets[4] = {{0, 0}, {-21, 18}, {-41, -1}, {-32, -15}};
// The middle of the garden, which an amazed hare turns to.
const FPoint kGardenMiddle(584, 452);
// The garden, in which the girl disturbs the hares of a wild level, as two triangles.
const FPoint kGarden[2][3] = {{{481, 405}, {800, 365}, {594, 563}}, {{800, 365}, {594, 563}, {800, 550}}};
// At the track's end a hare right of this line faces left, one left of it faces right.
constexpr float kTurnLine = 600.0f;
// Growth stages of a plant that the girl is tending: watering, and hoeing or spraying.
constexpr int kPlantWatered = 3;
constexpr int kPlantHoed = 6;
// The rests at each point on the way in, and after fleeing from the plant.
constexpr int kRestsOnTheWay = 3;
constexpr int kRestsAfterFleeing = 2;

// The two triangles share the edge from (800, 365) to (594, 563) and together form one four-sided
// area, so a hit in either is enough.
bool InGarden(const PointF& p)
{
    for (const auto& t : kGarden)
    {
        if (PointInTriangle(p.x, p.y, static_cast<float>(t[0].x), static_cast<float>(t[0].y),
                            static_cast<float>(t[1].x), static_cast<float>(t[1].y),
                            static_cast<float>(t[2].x), static_cast<float>(t[2].y)))
            return true;
    }
    return false;
}

} // namespace

// The number has the column plus one as its tens and the row plus one as its units: entry 0 gives
// track11.xml, the first entry of the second row track12.xml.
std::string Hare::TrackFile(int entry)
{
    const int row = entry / kHareTrackColumns;
    const int column = entry % kHareTrackColumns;
    return "Data\\Images\\BrownHare\\track" + std::to_string(10 * (column + 1) + row + 1) + ".xml";
}

// A failed track does not stop the others from loading. The first error is returned, or an empty
// string when there was none.
std::string Hare::LoadTracks()
{
    std::string error;
    for (int row = 0; row < kHareTrackRows; ++row)
    {
        for (int column = 0; column < kHareTrackColumns; ++column)
        {
            const int entry = kHareTrackColumns * row + column;
            const std::string trackError = LoadTrack(tracks[entry], TrackFile(entry), "hare");
            if (error.empty())
                error = trackError;
        }
    }
    return error;
}

void Hare::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kTable, out);
}

Hare::Hare(Level* level, Corral* animalCorral) : BlastAnimal(level, animalCorral)
{
    if (level != nullptr && level->game != nullptr)
    {
        SpeciesBuilder builder(this, level->game->animationRegistry);
        builder.Build(kTable);
    }

    walkStep = 1.5f;

    // Two hares in a row never take the same way in.
    int row;
    // Needs at least two rows: with one, the second hare's loop would never end.
    do
        row = RandomInt(0, kHareTrackRows - 1);
    while (row == lastTrackRow);
    lastTrackRow = row;
    // TrackId counts from 1. The clamp turns 0 into the first column and too large a number into
    // the last, so the index stays inside the array.
    const int trackId = level != nullptr && level->Data ? level->Data->HareSettings.TrackId : 1;
    const int column = std::clamp(trackId, 1, kHareTrackColumns) - 1;
    track = &tracks[kHareTrackColumns * row + column];
    const SplinePoint start = track->GetPoint(0);
    SetPosition(FPoint(start.x, start.y));

    trackIndex = 0;
    restCount = 0;
    departing = false;
    trackStep = 1;
    eating = false;
    // Serves both as the index into kEatOffsets and as the facing while eating, so it must stay
    // within 1 to 3. Spot 1, for example, lies left of and below the plant, and the hare looks
    // right and back towards it.
    eatSpot = RandomInt(1, 3);

    Shadow = AsPicture(IMAGE_SHADOW_LAMB);
    strokePrefix = u"BrownHare\\";
    BuildStrokeSets(directionSets);
}

Hare::~Hare()
{
    target = gc<Veget>();
}

int Hare::PointCount() const
{
    return track != nullptr ? track->GetPointCount() : 0;
}

SplinePoint Hare::TrackPoint(int i) const
{
    return track != nullptr ? track->GetPoint(i) : SplinePoint{};
}

// For a plant at (600, 450), spot 2 gives (559, 449).
FPoint Hare::EatingSpot() const
{
    if (!target || eatSpot < 1 || eatSpot > 3)
        return FPoint();
    return FPoint(target->Position.x + kEatOffsets[eatSpot].x, target->Position.y + kEatOffsets[eatSpot].y);
}

// The girl matters on wild levels alone; elsewhere, or without level data or a girl, this is true.
bool Hare::IsUndisturbed() const
{
    if (Owner == nullptr || !Owner->Data || Owner->Data->HareSettings.Wild != 1 || !Owner->Girl)
        return true;
    return !InGarden(Owner->Girl->Position);
}

void Hare::ChooseTarget()
{
    if (Owner == nullptr)
    {
        target = gc<Veget>();
        return;
    }
    if (target)
    {
        // A target is kept as long as it still stands in the garden, so the hare does not switch
        // plants from one update to the next.
        for (const gc<Veget*>& plant : Owner->FruitPlaces)
            if (plant.Get() == target.Get())
                return;
    }
    target = gc<Veget>();
    for (const gc<Veget*>& plant : Owner->FruitPlaces)
    {
        if (!plant || plant->lost || !plant->Current || plant->Current->frame <= 0)
            continue;
        // The plant chosen least often wins, and the first one wins a tie: counts of 1, 0, 0 give
        // the second plant. Raising the count below steers the next hare elsewhere.
        if (!target || plant->hareCount < target->hareCount)
            target = plant;
    }
    if (target)
        ++target->hareCount;
    if (Owner->GoalsMet)
        target = gc<Veget>();
}

void Hare::Update()
{
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    const int hint = hints != nullptr ? hints->CurrentId : -1;

    // While a hare hint shows the hares hold where they are (a track run still creeps on).
    const bool held = hint == kHareHintFirst || hint == kHareHintSecond;
    if (held)
    {
        Position = PointF(RoundHalfUp(Position.x), RoundHalfUp(Position.y));
        Target = Position;
    }
    if (Owner != nullptr && Owner->GoalsMet)
        target = gc<Veget>();

    // A step of -2 marks a hare that has finished its plant. It must not choose again, as a new
    // target would set the step back to 1 and turn it round.
    if (trackStep < -1)
    {
        target = gc<Veget>();
        eating = false;
    }
    else
    {
        ChooseTarget();
        if (!target)
        {
            // Without a plant the hare goes back one point a run; should one turn up before it is
            // gone, the step becomes 1 again.
            trackStep = -1;
            eating = false;
        }
        else
        {
            trackStep = 1;
        }
    }
    if (departing)
        restCount = 0;

    // OnBlast clears eating and starts a run, so neither Decide nor the second check below acts in
    // the same update.
    if (eating && !IsUndisturbed())
        OnBlast();

    if (moveMode == 0 && idleActionRunning == 0 && restCount == 0 && !held)
        Decide();

    if (eating && moveMode == 0 && target && (target->stage == kPlantWatered || target->stage == kPlantHoed))
        OnBlast();

    // Comes last, so the base works with the run or action list chosen above.
    BlastAnimal::Update();
}

void Hare::Decide()
{
    // Home again: the hare is gone (its pen drops it after this update).
    if (departing && trackIndex == 0)
        Dead = true;

    if (eating)
    {
        const FPoint spot = EatingSpot();
        // The match is exact. If the plant has shifted at all, the hare first runs to the new
        // spot, and a later Decide tests again.
        if (static_cast<double>(Position.x) == spot.x && static_cast<double>(Position.y) == spot.y)
        {
            facing = eatSpot;
            // The same list object serves every bite and may have been cut short by a blast, so
            // its position and pass count are reset.
            gc<ActionList>& list = actionLists[kEat];
            list->index = -1;
            list->passes = 0;
            actionList = list;
            idleActionRunning = 1;
            if (Owner != nullptr && Owner->game != nullptr)
                Owner->game->PlaySharedSound(SOUND_CHAMP, false, nullptr);
            // The plant rocks under the bite.
            target->wobble = 1.0f;
            target->wobbleTime = 0.0f;
        }
        else
        {
            moveMode = 1;
            MoveTo(static_cast<float>(spot.x), static_cast<float>(spot.y));
        }
        return;
    }

    // Reached from the third point on the way in. ShowHint may not bring the hint up, so CurrentId
    // is checked: when it did, the hare item is noted once and the run waits; otherwise the hare
    // goes on.
    if (trackStep > 0 && trackIndex >= 2)
    {
        HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
        const int id = hints != nullptr && !hints->IsShown(kHareHintFirst) ? kHareHintFirst : kHareHintSecond;
        if (hints != nullptr)
            hints->ShowHint(id);
        if (Owner != nullptr)
            Owner->Enabled[kGateHares] = true;
        if (hints != nullptr && hints->CurrentId == id)
        {
            PlayerProgress* progress = Owner != nullptr ? Owner->CurrentProgress() : nullptr;
            if (progress != nullptr && !HasItem(progress, String(kHareItem)))
                progress->items.Add(String(kHareItem));
            return;
        }
    }

    const int count = PointCount();
    // With five points and a step of 1, index 3 may still move on to 4, and at 4 the way in is
    // over. Backward steps pass this test too; from index 1 a step of -2 gives -1, which is raised
    // to 0.
    if (trackIndex < count - trackStep)
    {
        trackIndex += trackStep;
        if (trackIndex < 0)
            trackIndex = 0;
        moveMode = 1;
        FollowTrack(track, trackIndex);
        // The first rest comes right on arrival.
        idleWait = 1;
        if (trackStep > 0)
            restCount = kRestsOnTheWay;
    }
    else if (IsUndisturbed())
    {
        // The run to the plant starts with a later Decide. While the girl is in a wild level's
        // garden this is not reached, and the hare tries again whenever Decide is called.
        eating = true;
    }
}

void Hare::OnBlast()
{
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    if (hints != nullptr && hints->CurrentId == kHareHintFirst)
    {
        hints->CloseHint(kHareHintFirst);
        if (Owner != nullptr)
            Owner->Enabled[kGateHares] = false;
    }
    const int count = PointCount();
    if (eating)
    {
        // Off to the first point, counting down from the last, that does not lie right of it.
        int n = count - 1;
        // With points at x 100, 300, 500 and 620 and the hare at 560, n goes from 3 to 2 and
        // stops, so the hare does not flee to a point on its right.
        while (n > 0 && Position.x < static_cast<float>(TrackPoint(n).x))
            --n;
        // A track without points would leave n at -1.
        if (n < 0)
            n = 0;
        trackIndex = n;
        // Where the track following puts the end of a run to that point, so that the next run
        // there ends at once.
        TrackPos = track != nullptr ? track->GetSegmentLength(n) : 0.0f;
        const SplinePoint p = TrackPoint(n);
        MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
        moveMode = 1;
        idleActionRunning = 0;
        actionList = gc<ActionList>();
        eating = false;
        restCount = kRestsAfterFleeing;
        return;
    }

    // Falling back: it stops, and its next run goes to the point behind.
    Target = Position;
    Track = nullptr;
    moveMode = 0;
    idleActionRunning = 0;
    actionList = gc<ActionList>();
    restCount = 0;
    // Whatever the step, the next run, which adds trackStep, then aims at the point before the old
    // index: with index 3 and step 1 this leaves 1, and the run goes to 2. The loop below moves
    // further back while that point lies right of the hare.
    trackIndex -= 1 + trackStep;
    int j = trackIndex + trackStep;
    while (j > 0 && Position.x < static_cast<float>(TrackPoint(j).x))
    {
        --trackIndex;
        --j;
        TrackPos = track != nullptr ? track->GetSegmentLength(j) : 0.0f;
        const SplinePoint p = TrackPoint(j);
        MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
        moveMode = 1;
    }
    if (trackIndex <= -1)
    {
        // From -1 the next run leads to point 0 for a step of 1, -1 or -2. With departing set,
        // Decide then removes the hare once it stands there.
        trackIndex = -1;
        departing = true;
        if (hints != nullptr && hints->CurrentId == kHareHintSecond)
            hints->CloseHint(kHareHintSecond);
    }
}

void Hare::OnActionListDone()
{
    // Uses find because the [] operator would add an empty entry when there is no "eat" list. The
    // pointer comparison tells a finished bite from a finished idle list.
    auto it = actionLists.find(kEat);
    if (it == actionLists.end() || actionList.Get() != it->second.Get() || !target)
        return;
    // The test is for below 0, so a plant with bitesLeft at 2 is finished by the third bite.
    if (--target->bitesLeft < 0)
    {
        // The plant is eaten up: home, two points a run.
        trackStep = -2;
        departing = true;
    }
}

int Hare::ChooseIdleAction()
{
    if (eating)
        return -1;
    // A rest is used up whichever result is drawn, so the wait before the next Decide comes to an
    // end.
    if (restCount > 0)
        --restCount;
    return RandomInt(0, 1) == 0 ? 2 : -1;
}

void Hare::GetIdleKey(String* out)
{
    Animal::GetIdleKey(out);
    if (*out == kAmazement)
    {
        // A negative direction leaves the facing as it was.
        const int d = GetDirection(FPoint(Position.x, Position.y), kGardenMiddle);
        if (d >= 0)
            facing = d;
    }
}

void Hare::SetDirection(int dir)
{
    // Applies to a hare standing at the last point. At x 650 one facing right turns to back left;
    // at x 600 or less one facing left turns to back right. One facing front, or already the right
    // way, is left alone.
    if (dir == kDirectionStanding && trackIndex >= PointCount() - 1)
    {
        if (Position.x > kTurnLine)
        {
            if (facing < kDirectionFront)
                facing = kDirectionBackLeft;
        }
        else if (facing > kDirectionFront)
        {
            facing = kDirectionBackRight;
        }
    }
    // Called after the turn so that the base starts from the new facing; the shadow is then chosen
    // from the facing the base leaves.
    Animal::SetDirection(dir);
    switch (facing)
    {
    case kDirectionBackRight:
    case kDirectionFrontRight:
        // The shadow shifts away from where the body points, so a hare facing right has it 5 to
        // the left.
        ShadowOffset = FPoint(-5, -7);
        break;
    case kDirectionRight:
        ShadowOffset = FPoint(-5, 0);
        break;
    case kDirectionFrontLeft:
    case kDirectionBackLeft:
        ShadowOffset = FPoint(5, -7);
        break;
    case kDirectionLeft:
        ShadowOffset = FPoint(5, 0);
        break;
    default:
        ShadowOffset = FPoint(0, 0);
        break;
    }
}

// The kept-animal pens and the hares' spawner: their areas, signs, slots and wait points, and
// the steps each adds around the corral's update.
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/HareCorral.h"
#include "homestead/SheepCorral.h"

#include "animals/Animal.h"
#include "engine/core/MathHelpers.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "homestead/plants/Veget.h"

#include <algorithm>

namespace
{

// Corners run top left, top right, bottom left, bottom right, so that the second and third form
// the diagonal the two wander triangles share.
struct PenLayout
{
    FPoint corners[4];
    FPoint emptySign;
    FPoint ringPoints[3];
    FPoint imagePoints[3];
};

constexpr PenLayout kGooseLayout{
    {{277, 447}, {366, 482}, {162, 560}, {368, 560}},
    {69, 388},
    {{210, 504}, {274, 504}, {336, 504}},
    {{226, 537}, {290, 537}, {352, 537}},
};
// Exactly two lost birds sit closer together, in slots 0 and 2.
constexpr FPoint kGooseTwoRingPoints[2] = {{238, 504}, {311, 504}};
// Each picture keeps the layout's offset from its ring, 16 right and 33 down: 238 + 16 = 254 and
// 504 + 33 = 537.
constexpr FPoint kGooseTwoImagePoints[2] = {{254, 537}, {327, 537}};

constexpr PenLayout kSheepLayout{
    {{39, 378}, {128, 380}, {43, 553}, {99, 575}},
    {0, 299},
    {{37, 380}, {40, 423}, {65, 465}},
    {{14, 391}, {22, 446}, {46, 487}},
};
constexpr FPoint kSheepWaitPoints[3] = {{67, 459}, {73, 514}, {61, 406}};
// While all three wait points are held the first two close up.
constexpr FPoint kSheepCrowdedWaitPoints[2] = {{61, 451}, {76, 509}};

constexpr PenLayout kCowLayout{
    {{46, 280}, {173, 280}, {46, 330}, {143, 330}},
    {0, 181},
    {{37, 228}, {37, 255}, {37, 282}},
    {{14, 239}, {14, 266}, {14, 293}},
};
constexpr FPoint kCowWaitPoint{81, 290};

constexpr FPoint kHareArea[4] = {{100, 100}, {700, 100}, {100, 500}, {700, 500}};

void ApplyLayout(Corral& corral, const PenLayout& layout)
{
    std::copy(std::begin(layout.corners), std::end(layout.corners), corral.corners);
    corral.emptySignPosition = layout.emptySign;
    std::copy(std::begin(layout.ringPoints), std::end(layout.ringPoints), corral.slotRingPoints);
    std::copy(std::begin(layout.imagePoints), std::end(layout.imagePoints), corral.slotImagePoints);
}

// The free ticks keep their default of 1000, so a new point can be taken at once.
void AddWaitPoint(Corral& corral, FPoint at)
{
    Corral::WaitPoint point;
    point.x = at.x;
    point.y = at.y;
    corral.waitPoints.Add(point);
}

// Counted in updates of the spawner. Without level data it is 0, which lets the timer run out on
// the next countdown.
int HareDelay(const Level* level)
{
    if (level == nullptr || !level->Data)
        return 0;
    return RandomInt(level->Data->HareSettings.MinDelay, level->Data->HareSettings.MaxDelay);
}

} // namespace

GooseCorral::GooseCorral(Level* level) : Corral(level)
{
    // The area is set before the animals are made, since their constructors are given this corral.
    ApplyLayout(*this, kGooseLayout);
    CreateAnimals(GooseCorralTable());
    emptySign = IMAGE_FIRST_GOOSE;
    for (Vesk::Image*& image : slotImages)
        image = IMAGE_ICON_VEG;
}

void GooseCorral::Update()
{
    // The normal places are restored first because the two-bird case overwrites slots 0 and 2. The
    // count is the one left by the previous update, so the spacing follows a change one update
    // later.
    std::copy(std::begin(kGooseLayout.ringPoints), std::end(kGooseLayout.ringPoints), slotRingPoints);
    std::copy(std::begin(kGooseLayout.imagePoints), std::end(kGooseLayout.imagePoints), slotImagePoints);
    if (lostAnimals.Count() == 2)
    {
        slotRingPoints[0] = kGooseTwoRingPoints[0];
        slotRingPoints[2] = kGooseTwoRingPoints[1];
        slotImagePoints[0] = kGooseTwoImagePoints[0];
        slotImagePoints[2] = kGooseTwoImagePoints[1];
    }
    Corral::Update();
    // Runs after the update so that a flag raised in it takes effect in the same round.
    GrowUp(GooseCorralTable());
}

SheepCorral::SheepCorral(Level* level) : Corral(level)
{
    ApplyLayout(*this, kSheepLayout);
    CreateAnimals(SheepCorralTable());
    emptySign = IMAGE_FIRST_SHEEP;
    slotImages[0] = IMAGE_ICON_COW_DOWN;
    slotImages[1] = IMAGE_ICON_SHEEP;
    slotImages[2] = IMAGE_ICON_SHEEP;
    for (const FPoint& at : kSheepWaitPoints)
        AddWaitPoint(*this, at);
}

void SheepCorral::Update()
{
    // A point let go less than four ageings ago still counts as held: free ticks of 0, 2 and 3
    // make three held, and the first point moves from (67, 459) to (61, 451).
    int held = 0;
    for (const WaitPoint& point : waitPoints)
        if (point.freeTicks <= kWaitPointFreeAbove)
            ++held;
    const FPoint* first = held > 2 ? kSheepCrowdedWaitPoints : kSheepWaitPoints;
    // Only the coordinates change; indices and free ticks stay, so holders keep their points. The
    // third point never moves.
    for (int k = 0; k < 2 && k < waitPoints.Count(); ++k)
    {
        waitPoints[k].x = first[k].x;
        waitPoints[k].y = first[k].y;
    }
    Corral::Update();
    GrowUp(SheepCorralTable());
}

CowCorral::CowCorral(Level* level) : Corral(level)
{
    ApplyLayout(*this, kCowLayout);
    CreateAnimals(CowCorralTable());
    emptySign = IMAGE_FIRST_COW;
    AddWaitPoint(*this, kCowWaitPoint);
}

void CowCorral::Update()
{
    Corral::Update();
    GrowUp(CowCorralTable());
}

HareCorral::HareCorral(Level* level) : Corral(level)
{
    std::copy(std::begin(kHareArea), std::end(kHareArea), corners);
    throwTimer = HareDelay(level);
}

void HareCorral::Update()
{
    Corral::Update();
    if (Owner == nullptr)
        return;
    int planted = 0;
    // Only places with a plant that isn't lost count.
    for (const gc<Veget*>& plant : Owner->FruitPlaces)
        if (plant && !plant->lost)
            ++planted;
    const int count = Owner->Data ? Owner->Data->HareSettings.Count : 0;
    if (planted <= 0 || Owner->GoalsMet)
    {
        // Drawn anew on each such update, so the countdown starts in full once there is something
        // planted.
        throwTimer = HareDelay(Owner);
        return;
    }
    // The timer stands still while the limit is reached. Two plants and a Count of 5 allow two
    // hares.
    if (animals.Count() >= std::min(planted, count))
        return;
    // A delay of 3 counts 2, 1, 0 and lets the fourth update through.
    if (--throwTimer >= 0)
        return;
    // Without a maker no hare comes, but the delay still starts over. A new hare gets its first
    // corral update next time.
    gc<Animal> hare = makeHare ? makeHare(Owner, this) : gc<Animal>();
    if (hare)
        animals.Add(hare);
    throwTimer = HareDelay(Owner);
}

// The play screen's input: a press on the hint window goes to the hint manager, a click after
// the day's end fast-forwards the money count or leaves the level, a right click cancels the
// girl's pending actions and any other click picks the object under the pointer and clicks it.
// FindObjectAt is the one picking rule; the hover mark of every update uses it too.
#include "gameplay/Level.h"

#include "animals/Animal.h"
#include "animals/Pig.h"
#include "animals/RavenCorral.h"
#include "animals/StrongBull.h"
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/HareCorral.h"
#include "homestead/Pan.h"
#include "homestead/SheepCorral.h"

#include "animals/Egg.h"
#include "engine/effects/ProgressRing.h"
#include "game/app/Game.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LiveObject.h"
#include "homestead/Beehive.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/CloverField.h"
#include "homestead/Eggs.h"
#include "homestead/FlowerBed.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "homestead/Honey.h"
#include "homestead/Place.h"
#include "homestead/Well.h"
#include "homestead/plants/Veget.h"
#include "homestead/plants/VegetTab.h"
#include "platform/window/VirtualKeys.h"

#include "homestead/BakeryBuilding.h"
#include "homestead/BuildingItemObject.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/Windmill.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{

// Nothing on the 800 x 600 screen lies this far from a point: nothing found yet.
constexpr float kFarAway = 10000.0f;
// The fast-forward waits until the end count is this near its end.
constexpr float kFastForwardDelay = 3.0f;
// A failed day can be left by a click only after its first second.
constexpr float kFailedLeaveDelay = 4.0f;
constexpr float kLeaveAtOnce = -100.0f;
constexpr int kRightClick = -1;
constexpr int kKeyEscape = static_cast<int>(Platform::VK_ESCAPE);

// The tutorial chains: a hint closed through its continue control shows the next.
struct HintChain
{
    int closed;
    int next;
};
constexpr HintChain kHintChains[] = {{310, 320}, {710, 720}, {1710, 1720}, {2710, 2720}};

float DistanceToCentre(const FRect& rect, float x, float y)
{
    const float dx = x - static_cast<float>(rect.x + rect.width * 0.5);
    const float dy = y - static_cast<float>(rect.y + rect.height * 0.5);
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

void Level::MouseDown(int x, int y, int clickCode)
{
    GameWidget::MouseDown(x, y, clickCode);
    HintManager* hints = Hints();
    // The hint window's click happens on its release.
    if (!Enabled[kGateInput] ||
        (hints != nullptr && hints->HitTest(static_cast<float>(x), static_cast<float>(y))) || IsMenuShown())
        return;

    // A click while the money is counted makes the count run ten times faster, once a level.
    if (ExtraMoneyCaption && ExtraMoneyCaption->StartDelay <= 0.0f && !FastForwardUsed &&
        EndDelay <= kFastForwardDelay)
    {
        ClickedAfterEnd = true;
        FastForwardUsed = true;
    }

    if (DayOver)
    {
        if (DayFailed && EndDelay < kFailedLeaveDelay)
            EndDelay = kLeaveAtOnce;
        // The statistics open here; they wait while EndDelay is above 0.
        ShowStatistics();
        return;
    }

    if (clickCode == kRightClick)
    {
        // The girl drops her actions that have not started and stops.
        if (Girl)
            Girl->CancelPendingActions();
        return;
    }

    // Every other code clicks: the left button, its double click, the right double click and
    // the middle button.
    if (gc<LiveObject*> picked = FindObjectAt(pointerX, pointerY))
        picked->OnClick();
}

void Level::MouseUp(int x, int y, int clickCode)
{
    GameWidget::MouseUp(x, y, clickCode);
    HintManager* hints = Hints();
    if (hints == nullptr || !hints->HitTest(static_cast<float>(x), static_cast<float>(y)))
        return;
    const int id = hints->CurrentId;
    hints->OnClick();
    if (!hints->ClosedByClick)
        return;
    for (const HintChain& chain : kHintChains)
    {
        if (chain.closed == id)
            hints->ShowHint(chain.next);
    }
}

void Level::KeyDown(int key)
{
    // Escape opens the in-game menu. Once the day is over any other key opens the statistics
    // (they wait while EndDelay is above 0).
    GameWidget::KeyDown(key);
    if (DayOver && key != kKeyEscape && children.Count() == 0 && !IsMenuShown())
        ShowStatistics();
}

gc<LiveObject*> Level::FindObjectAt(float x, float y)
{
    HintManager* hints = Hints();
    if (hints != nullptr && hints->HitTest(x, y))
        return gc<LiveObject*>();
    if (GoalsMet || !Enabled[kGateInput] || (hints != nullptr && hints->IsCurrentClick()))
        return gc<LiveObject*>();

    // A status ring's object first, the nearest ring centre winning; the earlier wins a tie.
    LiveObject* result = nullptr;
    float best = kFarAway;
    PickedByClickRect = false;
    for (int i = 0; i < ClickObjects.Count(); ++i)
    {
        const ClickObject& entry = ClickObjects[i];
        if (entry.Object == nullptr || entry.Object->Dead || !entry.Rect.Contains(x, y))
            continue;
        const float d = DistanceToCentre(entry.Rect, x, y);
        if (d < best)
        {
            result = entry.Object;
            best = d;
            PickedByClickRect = true;
        }
    }

    if (result == nullptr)
    {
        std::vector<LiveObject*> candidates;
        CollectPickCandidates(candidates);
        best = kFarAway;
        for (LiveObject* candidate : candidates)
        {
            if (candidate == nullptr || !candidate->HitTest(x, y))
                continue;
            FRect rect;
            candidate->GetRect(&rect);
            const float d = DistanceToCentre(rect, x, y);
            if (d < best)
            {
                result = candidate;
                best = d;
            }
        }
    }
    // The level holds every object it picks from (its members, or RetiredObjects): the handle
    // points without owning, so letting it go never deletes what the level still holds.
    return gc<LiveObject*>::Weak(result);
}

bool Level::PlaceShown(int index) const
{
    switch (index)
    {
    case kPlaceWell:
        return true;
    case kPlaceGrain:
        return FieldPenHasAnimals(GrainField.Get());
    case kPlaceClover:
        return FieldPenHasAnimals(CloverField.Get());
    case kPlaceHay:
        return FieldPenHasAnimals(HayField.Get());
    case kPlaceBakery:
        return Bakery && Bakery->Present;
    case kPlaceCheese:
        return Cheese && Cheese->Present;
    case kPlaceCloth:
        return Cloth && Cloth->Present;
    default:
        return false;
    }
}

void Level::CollectClickObjects()
{
    ClickObjects.Clear();
    const auto gather = [this](LiveObject* object) {
        if (object == nullptr)
            return;
        if (const ProgressRing* ring = object->ClickRing())
            ClickObjects.Add(ClickObject(object, ring->rect, ring->angle));
    };
    for (int i = 0; i < kDeliveryPlaces; ++i)
    {
        if (PlaceShown(i))
            gather(Places[i].Get());
    }
    for (const gc<Veget*>& plant : FruitPlaces)
        gather(plant.Get());
    for (Corral* pen : {static_cast<Corral*>(GooseCorral.Get()), static_cast<Corral*>(SheepCorral.Get()),
                        static_cast<Corral*>(CowCorral.Get()), static_cast<Corral*>(HareCorral.Get()),
                        static_cast<Corral*>(RavenCorral.Get())})
    {
        if (pen == nullptr)
            continue;
        for (const gc<Animal>& animal : pen->animals)
            gather(animal.Get());
        for (const gc<Animal>& animal : pen->shopAnimals)
            gather(animal.Get());
        gather(pen->offeredAnimal.Get());
    }
    for (int i = 0; i < Eggs.Count(); ++i)
        gather(Eggs[i].Get());
    for (int i = 0; i < Honeys.Count(); ++i)
        gather(Honeys[i].Get());
    for (const gc<Pan*>& pan : Pans)
        gather(pan.Get());
    for (int i = 0; i < FlowerBeds.Count(); ++i)
        gather(FlowerBeds[i].Get());
}

bool Level::FieldPenHasAnimals(const Field* field) const
{
    Corral* pen = nullptr;
    if (field != nullptr && field == GrainField.Get())
        pen = GooseCorral.Get();
    else if (field != nullptr && field == CloverField.Get())
        pen = SheepCorral.Get();
    else if (field != nullptr && field == HayField.Get())
        pen = CowCorral.Get();
    return pen != nullptr && !pen->IsEmpty();
}

std::vector<Corral*> Level::KeptAnimalPens() const
{
    std::vector<Corral*> pens;
    for (Corral* pen : {static_cast<Corral*>(GooseCorral.Get()), static_cast<Corral*>(SheepCorral.Get()),
                        static_cast<Corral*>(CowCorral.Get())})
        if (pen != nullptr)
            pens.push_back(pen);
    return pens;
}

std::vector<Field*> Level::OfferedFields() const
{
    std::vector<Field*> offered;
    const std::pair<Field*, LevelGate> fields[] = {
        {GrainField.Get(), kGateGrain}, {CloverField.Get(), kGateClover}, {HayField.Get(), kGateHay}};
    for (const auto& [field, gate] : fields)
    {
        if (field != nullptr && Enabled[gate] && FieldPenHasAnimals(field))
            offered.push_back(field);
    }
    return offered;
}

void Level::CollectPickCandidates(std::vector<LiveObject*>& out)
{
    // In this order, each only when present; each class adds its objects here: each fruit
    // place's tree, or its tab while it holds none; with the places gate, the well's place, the
    // grain, clover and hay places while their pen holds animals and their own gate is open,
    // and the production buildings' places once their building is built; the six pans; every
    // egg, then every honey; the sheep and goats of the sheep pen and the cows of the cow pen
    // (never the young, never the geese); the hares with their gate and the ravens with theirs;
    // the well with its gate; the vehicle; the grain, clover and hay fields as their places; the
    // pig and the vehicle's arrow; the windmill and the three buildings once built, each
    // followed by its item objects; the strong bull while shown; the flower bed of each bought
    // hive.
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (FruitPlaces[i])
            out.push_back(FruitPlaces[i].Get());
        else if (Tabs[i])
            out.push_back(Tabs[i].Get());
    }
    if (Enabled[kGatePlaces])
    {
        if (Places[kPlaceWell])
            out.push_back(Places[kPlaceWell].Get());
        const std::pair<int, std::pair<Field*, LevelGate>> fieldPlaces[] = {
            {kPlaceGrain, {GrainField.Get(), kGateGrain}},
            {kPlaceClover, {CloverField.Get(), kGateClover}},
            {kPlaceHay, {HayField.Get(), kGateHay}}};
        for (const auto& [index, fieldGate] : fieldPlaces)
        {
            const auto& [field, gate] = fieldGate;
            if (Places[index] && field != nullptr && FieldPenHasAnimals(field) && Enabled[gate])
                out.push_back(Places[index].Get());
        }
        // The production buildings' places join once their buildings are built.
        const std::pair<Building*, int> buildingPlaces[] = {
            {Bakery.Get(), kPlaceBakery}, {Cheese.Get(), kPlaceCheese}, {Cloth.Get(), kPlaceCloth}};
        for (const auto& [building, index] : buildingPlaces)
        {
            if (building != nullptr && building->Present && Places[index])
                out.push_back(Places[index].Get());
        }
    }
    for (const gc<Pan*>& pan : Pans)
        if (pan)
            out.push_back(pan.Get());
    for (int i = 0; i < Eggs.Count(); ++i)
        out.push_back(Eggs[i].Get());
    for (int i = 0; i < Honeys.Count(); ++i)
        out.push_back(Honeys[i].Get());
    // The grown sheep, goats and cows take clicks of their own (their wool or milk); the young
    // and the birds do not.
    if (SheepCorral)
        for (const gc<Animal>& animal : SheepCorral->animals)
            if (animal->IsA(ObjectClass::Sheep) || animal->IsA(ObjectClass::Goat))
                out.push_back(animal.Get());
    if (CowCorral)
        for (const gc<Animal>& animal : CowCorral->animals)
            if (animal->IsA(ObjectClass::Cow))
                out.push_back(animal.Get());
    if (Enabled[kGateHares] && HareCorral)
        for (const gc<Animal>& hare : HareCorral->animals)
            out.push_back(hare.Get());
    if (Enabled[kGateRavens] && RavenCorral)
    {
        for (const gc<Animal>& raven : RavenCorral->animals)
            out.push_back(raven.Get());
    }
    if (Enabled[kGateWell] && Well)
        out.push_back(Well.Get());
    if (Bike)
        out.push_back(Bike.Get());
    for (Field* field : OfferedFields())
        out.push_back(field);
    if (Pig)
        out.push_back(Pig.Get());
    if (BikeArrow)
        out.push_back(BikeArrow.Get());
    // The windmill and the three buildings once built, each after its slots' rings, so that a
    // click on a ring reaches the ring.
    const Building* buildings[] = {Windmill.Get(), Bakery.Get(), Cheese.Get(), Cloth.Get()};
    for (const Building* building : buildings)
    {
        if (building == nullptr || !building->Present)
            continue;
        for (int i = 0; i < building->SlotCount && i < building->ItemObjects.Count(); ++i)
            out.push_back(building->ItemObjects[i].Get());
        out.push_back(const_cast<Building*>(building));
    }
    if (StrongBull && StrongBull->owned)
        out.push_back(StrongBull.Get());
    for (int i = 0; i < kBeehives && i < FlowerBeds.Count(); ++i)
    {
        if (HivePresent(i) && FlowerBeds[i])
            out.push_back(FlowerBeds[i].Get());
    }
}

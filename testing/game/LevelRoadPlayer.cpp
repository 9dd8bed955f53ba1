#include "testing/game/LevelRoadPlayer.h"

#include "animals/Sheep.h"
#include "engine/core/FRect.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Bike.h"
#include "homestead/CloverField.h"
#include "homestead/Field.h"
#include "homestead/Goods.h"
#include "homestead/GrainField.h"
#include "homestead/HareCorral.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"
#include "homestead/plants/Veget.h"

#include <algorithm>
#include <utility>

namespace Testing
{

namespace
{

// The level's own picking at a point, with what it changes while it picks (the click
// rectangle's mark, the hint's hovered button) put back: a look leaves the level as it found it.
LiveObject* PickAt(Level& level, float x, float y)
{
    const bool picked = level.PickedByClickRect;
    HintManager* hints = level.Hints();
    HintManager::Hint* hint = hints != nullptr ? hints->Current() : nullptr;
    const bool onCheck = hint != nullptr && hint->CheckHover;
    const bool onButton = hint != nullptr && hint->ContinueHover;
    LiveObject* found = level.FindObjectAt(x, y).Get();
    level.PickedByClickRect = picked;
    if (hint != nullptr)
    {
        hint->CheckHover = onCheck;
        hint->ContinueHover = onButton;
    }
    return found;
}

} // namespace

LevelRoadPlayer::LevelRoadPlayer(const RoadGoals& goals, const RoadPoints& points, Click click)
    : mGoals(goals), mPoints(points), mClick(std::move(click))
{
}

bool LevelRoadPlayer::ClickOn(Level& l, LiveObject* object)
{
    FRect rect;
    object->GetRect(&rect);
    // The point and its neighbours lead there: an animal walking over the edge of another
    // object during the click's own update does not take the click.
    constexpr float kMargin = 4.0f;
    const auto leadsThere = [&](float x, float y) {
        for (float dy : {-kMargin, 0.0f, kMargin})
            for (float dx : {-kMargin, 0.0f, kMargin})
                if (PickAt(l, x + dx, y + dy) != object)
                    return false;
        return true;
    };
    constexpr int kSteps = 8;
    for (int j = 1; j < kSteps; ++j)
        for (int i = 1; i < kSteps; ++i)
        {
            const float x = static_cast<float>(rect.x + rect.width * i / kSteps);
            const float y = static_cast<float>(rect.y + rect.height * j / kSteps);
            if (leadsThere(x, y))
            {
                mClick(x, y);
                return true;
            }
        }
    return false;
}

bool LevelRoadPlayer::Holds(const Level& l, ObjectClass kind)
{
    const ::Girl& girl = *l.Girl;
    return (girl.GetLeftHandItem() && girl.GetLeftHandItem()->IsA(kind)) ||
           (girl.GetRightHandItem() && girl.GetRightHandItem()->IsA(kind));
}

bool LevelRoadPlayer::MoneyShort(const Level& l) const
{
    return mGoals.money > 0 && l.game->player->current->extraMoney.to < mGoals.money;
}

bool LevelRoadPlayer::LookAtTheBread(Level& l, bool bucket, bool carrying, bool bucketWaiting)
{
    BakeryBuilding& bakery = *l.Bakery;
    ::Windmill& windmill = *l.Windmill;
    Place& grainPlace = *l.Places[kPlaceGrain];
    Place& breadPlace = *l.Places[kPlaceBakery];
    if (Holds(l, ObjectClass::Grain))
        return ClickOn(l, &windmill);
    if (bucket && !carrying && bakery.Counts[1] == 0)
        return ClickOn(l, &bakery);
    if (carrying)
        return false;
    if (breadPlace.Goods.Count() > 0 && !bucket)
        return ClickOn(l, &breadPlace);
    if (grainPlace.Goods.Count() > 0 && !bucket && windmill.Counts[0] + bakery.Counts[0] < 2)
        return ClickOn(l, &grainPlace);
    GrainField& field = *l.GrainField;
    if (grainPlace.Goods.Count() == 0 && field.stage >= 1 && field.stage <= kFieldFull &&
        l.Grand->CountPendingActions(&field) == 0 && windmill.Counts[0] == 0)
        return ClickOn(l, &field);
    // Water for the bakery: Grand draws the buckets, the next look takes one along.
    if (!bucket && !bucketWaiting && bakery.Counts[1] == 0 && l.Grand->CountPendingActions(l.Well.Get()) == 0)
    {
        ClickAt(mPoints.well);
        return true;
    }
    return false;
}

bool LevelRoadPlayer::LookAtTheSheep(Level& l, bool bucket, bool carrying, bool bucketWaiting)
{
    ::Girl& girl = *l.Girl;
    Pan& food = *l.Pans[kPanSheepFood];
    Pan& water = *l.Pans[kPanSheepWater];
    // The clover stays in her hands until the pan is empty: it is no good for the vehicle.
    const auto wants = [&](Pan& pan) {
        return pan.state == 0 && pan.servingsLeft == 0 && girl.CountPendingActions(&pan) == 0;
    };
    if (Holds(l, ObjectClass::Clover))
        return !wants(food) || ClickOn(l, &food);
    if (bucket && wants(water) && ClickOn(l, &water))
        return true;
    const bool handFree = !girl.GetLeftHandItem() || !girl.GetRightHandItem();
    if (handFree)
        for (const gc<Animal>& animal : l.SheepCorral->animals)
        {
            Sheep* sheep = dynamic_cast<Sheep*>(animal.Get());
            if (sheep != nullptr && sheep->woolly && ClickOn(l, sheep))
                return true;
        }
    if (carrying)
        return false;
    Place& cloverPlace = *l.Places[kPlaceClover];
    if (wants(food) && cloverPlace.Goods.Count() > 0 && !bucket)
        return ClickOn(l, &cloverPlace);
    ::CloverField& field = *l.CloverField;
    if (wants(food) && cloverPlace.Goods.Count() == 0 && field.stage >= 1 && field.stage <= kFieldFull &&
        l.Grand->CountPendingActions(&field) == 0)
        return ClickOn(l, &field);
    // An eaten field is sown again when the money allows: its six portions fetch more wool
    // than it costs.
    if (field.IsBuyable() && cloverPlace.Goods.Count() == 0 && l.Grand->CountPendingActions(&field) == 0 &&
        l.game->player->current->extraMoney.to >= kCloverFieldPrice && MoneyShort(l))
        return ClickOn(l, &field);
    if (wants(water) && !bucket && !bucketWaiting && l.Grand->CountPendingActions(l.Well.Get()) == 0)
    {
        ClickAt(mPoints.well);
        return true;
    }
    return false;
}

bool LevelRoadPlayer::Look(Level& l)
{
    HintManager& hints = *l.Hints();
    if (HintManager::Hint* hint = hints.Current(); hint != nullptr && hints.IsCurrentClick())
    {
        // The level's hit test of the pointer has laid the window's button out by now.
        const FRect& button = hint->ContinueRect;
        if (button.width <= 0.0)
            return false;
        mClick(static_cast<float>(button.x + button.width / 2),
               static_cast<float>(button.y + button.height / 2));
        return true;
    }
    ::Girl& girl = *l.Girl;
    if (girl.Actions.Count() > mGoals.queued)
        return false;
    // Wool and fruit are carried as a bucket is: only the bucket itself waters.
    const auto isBucket = [](const gc<HandObject>& item) { return item && item->IsA(ObjectClass::Bucket); };
    const bool bucket = isBucket(girl.GetLeftHandItem()) || isBucket(girl.GetRightHandItem());
    const bool carrying = (girl.GetLeftHandItem() && !isBucket(girl.GetLeftHandItem())) ||
                          (girl.GetRightHandItem() && !isBucket(girl.GetRightHandItem()));
    const bool bucketWaiting = l.Places[kPlaceWell]->Goods.Count() > 0;
    if (mGoals.breads > 0 && LookAtTheBread(l, bucket, carrying, bucketWaiting))
        return true;
    // A hare in the garden is kicked back along its track before it eats a plant.
    if (l.HareCorral)
        for (const gc<Animal>& hare : l.HareCorral->animals)
            if (ClickOn(l, hare.Get()))
                return true;
    // The sheep's chain before the plants: a sheep left waiting at an empty pan leaves.
    if (mGoals.wool > 0 && LookAtTheSheep(l, bucket, carrying, bucketWaiting))
        return true;
    // Grand's hint asks for the well, and a bucket waiting is taken along.
    if (hints.CurrentId == kWellHint)
    {
        ClickAt(mPoints.well);
        return true;
    }
    if (!bucket && !carrying && bucketWaiting)
    {
        ClickAt(mPoints.bucketPlace);
        return true;
    }
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        Veget* plant = l.FruitPlaces[i].Get();
        if (plant == nullptr || plant->lost)
            continue;
        // A tree stands tall over its place's sign: it is clicked where it is drawn.
        const auto clickPlant = [&] {
            if (!plant->isTree || !ClickOn(l, plant))
                ClickAt(mPoints.places[i]);
        };
        if (plant->stage == kThirsty)
        {
            if (bucket)
                clickPlant();
            else
                ClickAt(bucketWaiting ? mPoints.bucketPlace : mPoints.well);
            return true;
        }
        if (plant->stage == kWeedy || (plant->stage == kRipe && !carrying))
        {
            clickPlant();
            return true;
        }
    }
    const bool parked = l.Bike->State == kVehicleParked;
    const bool orchard = l.IsOrchard();
    if (carrying && parked)
    {
        ClickAt(mPoints.vehicle);
        return true;
    }
    // The vehicle back with its coin: a click takes the money.
    if (parked && l.Bike->WaitingCoin)
    {
        ClickAt(mPoints.vehicle);
        return true;
    }
    // On the orchard the vehicle waits for a few goods: while it is away her hands stay full
    // and the trees go thirsty. Once the goods' goals are met only the money is left to
    // earn, and every good is sent off as it comes.
    const bool goodsMet = l.GoalCount(kAppleGoal) >= mGoals.apples && l.GoalCount(kWoolGoal) >= mGoals.wool;
    const int load = orchard && !goodsMet ? kOrchardLoad : 1;
    if (!carrying && parked && l.Bike->Cargo.Count() >= load)
    {
        ClickAt(mPoints.arrow);
        return true;
    }
    // Enough pumpkins on their way: the rest of the places stay empty.
    int growing = 0;
    int empty = -1;
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (l.FruitPlaces[i] && !l.FruitPlaces[i]->lost)
            ++growing;
        else if (!l.FruitPlaces[i] && empty < 0)
            empty = i;
    }
    // On the orchard the first plant button chooses the apple tree, which bears three times.
    const int fruitGoal = orchard ? kAppleGoal : 0;
    const int wanted = orchard ? mGoals.apples : mGoals.pumpkins;
    const int needed = std::max(wanted, mGoals.money > 0 ? kFruitPlaces : 0);
    // While the money falls short every place bears: on the orchard the fruit is the money.
    const bool plantForMoney = orchard && MoneyShort(l);
    if (empty >= 0 &&
        (plantForMoney ||
         l.GoalCount(fruitGoal) + growing + l.Bike->Cargo.Count() + (carrying ? 1 : 0) < needed))
    {
        if (l.ChosenPlantKind() != (orchard ? kAppleKind : 0))
            ClickAt(mPoints.pumpkinButton);
        ClickAt(mPoints.places[empty]);
        return true;
    }
    return false;
}

} // namespace Testing

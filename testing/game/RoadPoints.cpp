#include "testing/game/RoadPoints.h"

#include "engine/core/FRect.h"
#include "game/app/Game.h"
#include "game/ui/Button.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/Place.h"
#include "homestead/Well.h"
#include "homestead/plants/VegetTab.h"

namespace Testing
{
namespace
{

// The welcome hint of the first levels, which waits for a click on its continue button.
constexpr int kWelcomeHint = 5;
// Updates within which the start sequence is over and the welcome hint shows.
constexpr int kStartUpdates = 2000;
// The plant kind of the apple tree, the first button's on an orchard level.
constexpr int kAppleKind = 4;

} // namespace

RoadPoint Centre(const FRect& rect)
{
    return RoadPoint{static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2)};
}

RoadPoint Centre(LiveObject* object)
{
    FRect rect;
    if (object != nullptr)
        object->GetRect(&rect);
    return Centre(rect);
}

RoadPoints FindRoadPlaces(Level& level)
{
    RoadPoints points;
    // The first button: the pumpkin's, on an orchard the apple tree's.
    const int firstKind = level.IsOrchard() ? kAppleKind : 0;
    for (int i = 0; i < kPlantButtons; ++i)
    {
        if (level.PlantButtons[i] && level.PlantButtonKind(i) == firstKind)
            points.pumpkinButton = Centre(level.PlantButtons[i]->rect);
    }
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        // The sign is clickable only while a kind is chosen; its size is the sign's.
        level.Tabs[i]->SetKind(firstKind);
        points.places[i] = Centre(level.Tabs[i].Get());
        level.Tabs[i]->SetKind(-1);
    }
    points.well = Centre(level.Well.Get());
    points.bucketPlace = Centre(level.Places[kPlaceWell].Get());
    points.vehicle = Centre(level.Bike.Get());
    points.arrow = Centre(level.BikeArrow.Get());
    return points;
}

RoadPoints FindRoadPoints(Level& level)
{
    RoadPoints points = FindRoadPlaces(level);
    if (HintManager* hints = level.Hints())
    {
        for (int i = 0; i < kStartUpdates && hints->CurrentId != kWelcomeHint; ++i)
        {
            level.Update();
            hints->Update();
        }
        if (HintManager::Hint* hint = hints->Current(); hint != nullptr && hints->CurrentId == kWelcomeHint)
        {
            // The hit test lays the window's button out.
            hints->HitTest(0.0f, 0.0f);
            points.hintContinue = Centre(hint->ContinueRect);
            points.hintLeft = static_cast<int>(hint->WindowX);
            points.hintTop = static_cast<int>(hint->WindowY);
            points.hintWidth =
                static_cast<int>(hint->ContinueRect.x + hint->ContinueRect.width - hint->WindowX);
            points.hintHeight =
                static_cast<int>(hint->ContinueRect.y + hint->ContinueRect.height - hint->WindowY);
        }
    }
    return points;
}

} // namespace Testing

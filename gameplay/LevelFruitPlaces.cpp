// The six fruit places and the shop's preview homestead: the planting times, the plant the
// preview shows, and the preview's update that stands in for the level's own.
#include "gameplay/Level.h"

#include "animals/Pig.h"
#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "homestead/CowCorral.h"
#include "homestead/FlowerBed.h"
#include "homestead/FruitDefence.h"
#include "homestead/GooseCorral.h"
#include "homestead/Pan.h"
#include "homestead/SheepCorral.h"
#include "homestead/Windmill.h"
#include "homestead/plants/Trees.h"
#include "homestead/plants/VegetTab.h"
#include "homestead/plants/Vegetables.h"

namespace
{

constexpr float kFruitTimerHigh = 3.0f;
constexpr float kFruitTimerStep = 0.01f;
constexpr float kPulseStep = 0.1f;
constexpr float kWaterSpeed = 1.0f;

// The preview's choice, first row that holds: the tree fruits count only on an orchard level.
struct PreviewRow
{
    const char16_t* id;
    bool treeFruit;
};
const PreviewRow kPreviewRows[] = {
    {u"peach", true},  {u"plum", true},        {u"pear", true},     {u"apple", true},
    {u"melon", false}, {u"watermelon", false}, {u"cabbage", false},
};
constexpr const char16_t* kPreviewFallback = u"pumpkin";

// The preview's plant ids as the planting tabs' kinds.
struct PreviewKindRow
{
    const char16_t* id;
    int kind;
};
const PreviewKindRow kPreviewKinds[] = {
    {u"pumpkin", kVegetPumpkin}, {u"cabbage", kVegetCabbage}, {u"watermelon", kVegetWatermelon},
    {u"melon", kVegetMelon},     {u"apple", kVegetApple},     {u"pear", kVegetPear},
    {u"plum", kVegetPlum},       {u"peach", kVegetPeach},
};

int PreviewKind(const String& id)
{
    for (const PreviewKindRow& row : kPreviewKinds)
    {
        if (id == row.id)
            return row.kind;
    }
    return kVegetPumpkin;
}

} // namespace

const float Level::kPlantPlaceTable[kFruitPlaces][2] = {
    {547, 437}, {586, 415}, {578, 481}, {634, 452}, {614, 529}, {682, 492},
};

void Level::ShuffleFruitTimers(const String& fruit)
{
    float low = 10000.0f;
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        FruitTimers[i] = RandomFloat(0.0f, kFruitTimerHigh);
        if (FruitTimers[i] < low)
            low = FruitTimers[i];
        FruitPlaces[i].Release();
    }
    for (float& timer : FruitTimers)
        timer -= low;
    PreviewFruit = fruit;
}

String Level::PreviewPlantId() const
{
    const PlayerProgress* progress = CurrentProgress();
    const bool orchard = IsOrchard();
    for (const PreviewRow& row : kPreviewRows)
    {
        if (row.treeFruit && !orchard)
            continue;
        if (PreviewFruit == row.id || HasItem(progress, row.id))
            return row.id;
    }
    return kPreviewFallback;
}

void Level::UpdateFruitPlaces()
{
    // The pens' animals roam without getting hungry; the pans update.
    for (Corral* pen : {static_cast<Corral*>(SheepCorral.Get()), static_cast<Corral*>(GooseCorral.Get()),
                        static_cast<Corral*>(CowCorral.Get())})
        if (pen != nullptr)
            pen->DelayHunger();
    for (gc<Pan*>& pan : Pans)
        if (pan)
            pan->Update();

    if (ShopPreview)
    {
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            if (!FruitPlaces[i] && FruitTimers[i] < 0.0f)
            {
                // Kept out of Objects: the preview's plants are run by this update alone.
                FruitPlaces[i] = MakePlant(PreviewKind(PreviewPlantId()), this, kPlantPlaceTable[i][0],
                                           kPlantPlaceTable[i][1]);
                if (FruitPlaces[i])
                    FruitPlaces[i]->placeIndex = i;
            }
            else if (!FruitPlaces[i])
            {
                FruitTimers[i] -= kFruitTimerStep;
            }
            // A plant made just now takes its first step in the same call.
            if (FruitPlaces[i])
                FruitPlaces[i]->Update();
        }
    }

    // The rotor turns (the watermill's water falls) as in a level.
    if (Windmill)
        Windmill->Update();
    PulsePhase += kPulseStep;
    // Each flower bed animates while its hive is present or offered, and stands upright
    // otherwise.
    for (int i = 0; i < kBeehives && i < FlowerBeds.Count(); ++i)
    {
        if (!FlowerBeds[i])
            continue;
        if (HiveShown(i))
        {
            FlowerBeds[i]->Update();
        }
        else
        {
            for (const gc<Flower*>& flower : FlowerBeds[i]->flowers)
                flower->swayTime = 0.0f;
        }
    }
    if (WaterAnimation)
        WaterAnimation->Update(kWaterSpeed);
    // The pig (its hover cleared after), and the fruit sprayers while they stand.
    if (Pig)
    {
        Pig->Update();
        Pig->Hovered = false;
    }
    if (FruitDefence && FruitDefence->present)
        FruitDefence->Update();
}

void Level::UpdatePlantPlaces()
{
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (gc<Veget*> plant = FruitPlaces[i])
        {
            plant->placeIndex = i;
            plant->Update();
            plant->Hovered = false;
            // A plant that has withered or been picked for the last time frees its place; its
            // handle stays among the retired objects for whatever still points at it.
            if (plant->Dead)
            {
                // A trip of the girl still queued on it would lead her to a plant that is gone.
                if (Girl)
                    Girl->CancelActions(plant.Get());
                RetireObject(plant);
                FruitPlaces[i].Release();
            }
        }
        else if (Tabs[i])
        {
            Tabs[i]->Update();
            Tabs[i]->Hovered = false;
        }
    }
}

void Level::CollectPlantPlaces(List<gc<LiveObject*>>& list) const
{
    // The preview's places are planted by its own update: it shows no tabs.
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (FruitPlaces[i])
            list.Add(FruitPlaces[i]);
        else if (Tabs[i] && !ShopPreview)
            list.Add(Tabs[i]);
    }
}

void Level::DrawPreviewTrees(Graphics& g)
{
    // The trees of the fruit the shop offers pulse over everything else, the vegetables not.
    if (PreviewFruit.empty())
        return;
    for (int i = 0; i < kFruitPlaces; ++i)
        if (FruitPlaces[i] && dynamic_cast<Tree*>(FruitPlaces[i].Get()) != nullptr)
            DrawPulsing(g, gc<LiveObject*>(FruitPlaces[i]));
}

void Level::DrawPlantPlaceGlows(Graphics& g)
{
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (Tabs[i])
            VegetTab::DrawGlow(Tabs[i].Get(), &g);
    }
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (FruitPlaces[i])
            FruitPlaces[i]->DrawWaterPool(&g);
    }
}

void Level::DrawPlantPlaceMarks(Graphics& g)
{
    // The plant the girl works on leaves its weeds and marker out of its own drawing and draws
    // them here, over her.
    if (!Girl || Girl->CurrentTarget == nullptr)
        return;
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (FruitPlaces[i] && static_cast<LiveObject*>(FruitPlaces[i].Get()) == Girl->CurrentTarget)
        {
            FruitPlaces[i]->DrawWeeds(&g);
            FruitPlaces[i]->DrawPendingMarker(&g);
        }
    }
}

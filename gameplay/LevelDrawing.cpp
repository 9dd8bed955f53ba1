// The play screen's drawing: the scenery, the fixed homestead pieces in a fixed order, every
// standing object sorted by depth, the particles, the foreground bushes, the effects and the
// overlay layer. The status rings drawn here register their click rectangles with the level,
// which the next update and the next clicks pick objects with; the rectangles of the draw before
// drive the warning hint that points at a ring past its half.
//
// The homestead's classes add their pieces here, at the step each takes in the order below: the
// order is the picture's layering, so a step is never moved to where it is handier.
#include "gameplay/Level.h"

#include "animals/BlastAnimal.h"
#include "animals/Dust.h"
#include "animals/Egg.h"
#include "animals/Pig.h"
#include "animals/RavenCorral.h"
#include "engine/animation/Animation.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LevelData.h"
#include "gameplay/LiveObject.h"
#include "gameplay/Marta.h"
#include "graphics/images/DDImage.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/CloverField.h"
#include "homestead/CowCorral.h"
#include "homestead/Eggs.h"
#include "homestead/Beehive.h"
#include "homestead/FlowerBed.h"
#include "homestead/FruitDefence.h"
#include "homestead/plants/VegetTab.h"
#include "homestead/Field.h"
#include "homestead/GooseCorral.h"
#include "homestead/GrainField.h"
#include "homestead/HareCorral.h"
#include "homestead/HayField.h"
#include "homestead/Honey.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/UpgradeObject.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"

namespace
{

// A ring more than half full draws the warning hint to it.
constexpr int kRingWarningHint = 620;
constexpr float kHalfRing = 3.1415927f;
constexpr float kRingHintOffsetX = -10.0f;
constexpr float kRingHintOffsetY = 5.0f;

constexpr int kFilterSmooth = 1;
constexpr int kFilterNone = 0;
constexpr int kNoFilterOverride = -1;

constexpr float kEnvironmentY = 136.0f;
constexpr float kFirstBushX = 714.0f;
constexpr float kFirstBushY = 146.0f;
constexpr float kWaterY = 139.0f;
constexpr float kPlantGrassX = 501.0f;
constexpr float kFruitGrassY = 368.0f;
constexpr float kVegetGrassY = 367.0f;
constexpr float kFlowerGrassX = 382.0f;
constexpr float kFlowerGrassY = 418.0f;
// Where a hive the player does not own shows its empty spot.
constexpr float kHivePlaceholders[kBeehives][2] = {{374, 372}, {376, 465}};

constexpr int kFirstBackground = 1;
constexpr int kWaterBackground = 3;

Vesk::Image* BackgroundImage(int background)
{
    switch (background)
    {
    case 1:
        return IMAGE_BACK1;
    case 2:
        return IMAGE_BACK2;
    case 3:
        return IMAGE_BACK3;
    default:
        return nullptr;
    }
}

Vesk::Image* BushesImage(int background)
{
    switch (background)
    {
    case 1:
        return IMAGE_BUSHES1;
    case 2:
        return IMAGE_BUSHES2;
    case 3:
        return IMAGE_BUSHES3;
    default:
        return nullptr;
    }
}

// A resource picture at its own size; one that is not loaded draws nothing.
void DrawPicture(Graphics& g, Vesk::Image* image, float x, float y)
{
    if (auto* memory = dynamic_cast<Vesk::MemoryImage*>(image))
        DrawImageAt(g, memory, x, y);
}

} // namespace

void Level::UpdateRingWarningHint()
{
    HintManager* hints = Hints();
    bool found = false;
    for (int i = 0; i < ClickObjects.Count(); ++i)
    {
        const ClickObject& entry = ClickObjects[i];
        if (entry.Value <= kHalfRing)
            continue;
        if (hints != nullptr && hints->CurrentId != kRingWarningHint)
        {
            hints->ShowHint(kRingWarningHint);
            hints->SetHintPoint(kRingWarningHint,
                                static_cast<float>(entry.Rect.x + entry.Rect.width * 0.5) + kRingHintOffsetX,
                                static_cast<float>(entry.Rect.y) + kRingHintOffsetY);
            HintTarget = entry.Object;
        }
        if (entry.Object == HintTarget)
            found = true;
    }
    if (!found)
    {
        if (hints != nullptr)
            hints->CloseHint(kRingWarningHint);
        HintTarget = nullptr;
    }
}

void Level::DrawContent(Graphics& g)
{
    // 1. What the shop bought glows only in the set-up right after the purchase.
    if (!ShopPreview)
    {
        if (PlayerProgress* progress = CurrentProgress())
            progress->newItems.Clear();
    }
    UpdateRingWarningHint();

    // 2, 3.
    DrawList.Clear();
    ClickObjects.Clear();
    g.PushFilter(ShopPreview ? kFilterSmooth : kFilterNone);
    if (ShopPreview)
        g.filterOverride = kFilterSmooth;

    // 4 to 8.
    DrawBackground(g);

    // 9. The production buildings that stand, brightened by their flash, each with its place,
    // which flashes with it; the one the shop offers pulses with its place.
    // Shared owners of the level's buildings: a gc made from a bare pointer would own it alone
    // and delete the building at the end of the call.
    const std::pair<gc<Building*>, int> buildings[] = {
        {Bakery, kPlaceBakery}, {Cheese, kPlaceCheese}, {Cloth, kPlaceCloth}};
    for (const auto& [building, place] : buildings)
    {
        if (!building || !(building->Present || building->ShopPreview))
            continue;
        const bool offered = building->ShopPreview;
        if (offered)
            DrawPulsing(g, gc<LiveObject*>(building));
        else
            DrawFlashing(g, false, building);
        if (Places[place])
        {
            if (!offered)
                Places[place]->Flash = building->Flash;
            DrawPlace(g, place, offered);
        }
    }
    // 10. Marta, where she is.
    if (Marta)
        Marta->Draw(&g);
    // 11 to 15. The tiles, the entrance and the main area, the plant places' glows, the plant
    // places' grass, the stone bed and the fruit sprayers. The grass lies under every plant.
    for (const gc<UpgradeObject*>& upgrade :
         {gc<UpgradeObject*>(Tiles), gc<UpgradeObject*>(Entrance), gc<UpgradeObject*>(MainArea)})
        DrawUpgrade(g, upgrade);
    DrawPlantPlaceGlows(g);
    const int background = Data ? Data->Background : 0;
    if (background == kWaterBackground)
        DrawPicture(g, IMAGE_FRU_GRASS, kPlantGrassX, kFruitGrassY);
    else
        DrawPicture(g, IMAGE_VEGET_GRASS, kPlantGrassX, kVegetGrassY);
    DrawUpgrade(g, gc<UpgradeObject*>(StoneVeg));
    // A place with a tree draws its sprayer with the tree, so that the two sort together.
    if (FruitDefence && FruitDefence->present)
    {
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            if (!FruitPlaces[i])
                FruitDefence->DrawSpray(&g, i);
        }
        if (FruitDefence->Flash > 0.0f)
            DrawFlashing(g, false, gc<LiveObject*>(FruitDefence));
    }

    List<gc<LiveObject*>> sorted;

    // 16. The upper shelters are drawn after the grandfather and the well.
    if (UpShelter)
    {
        float behind = 0.0f;
        bool any = false;
        for (const LiveObject* object :
             {static_cast<const LiveObject*>(Grand.Get()), static_cast<const LiveObject*>(Well.Get())})
        {
            if (object == nullptr)
                continue;
            const float order = object->Position.y + object->DepthOffset + 1.0f;
            behind = any ? std::max(behind, order) : order;
            any = true;
        }
        UpShelter->DepthOffset = behind;
    }
    for (const gc<LiveObject*>& upper :
         {gc<LiveObject*>(UpShelter), gc<LiveObject*>(CowUpShelter), gc<LiveObject*>(UpFlowersShelter)})
        if (upper)
            sorted.Add(upper);

    // 17. The well's place: its picture and status; its buckets go with the sorted objects.
    if (Places[kPlaceWell])
        Places[kPlaceWell]->DrawStatus(&g, false);

    // 18. A field's place shows while the pen its crop feeds holds animals. The hay place draws
    // its hay in the sort unless it flashes with its field.
    const std::pair<int, Field*> fieldPlaces[] = {
        {kPlaceGrain, GrainField.Get()}, {kPlaceClover, CloverField.Get()}, {kPlaceHay, HayField.Get()}};
    for (const auto& [index, field] : fieldPlaces)
    {
        if (!Places[index] || field == nullptr || !FieldPenHasAnimals(field))
            continue;
        Places[index]->Flash = field->Flash;
        if (index != kPlaceHay || Places[index]->Flash > 0.0f)
        {
            DrawPlace(g, index, false);
        }
        else
        {
            Places[index]->DrawStatus(&g, false);
            sorted.Add(gc<LiveObject*>(Places[index]));
        }
    }

    // 19. The fields, with the girl in her gap between them while she is on the building row.
    DrawFieldsAndGirl(g);

    // 20. The well pulses while the shop previews an upgrade of it; the shop's preview shows its
    // well here, and a level sorts it with the others below.
    if (Well && Well->ShopPreview)
        DrawPulsing(g, gc<LiveObject*>(Well));
    else if (Well && ShopPreview)
        Well->Draw(&g);

    // 21, 22. The vehicle, the pig, the lower shelters and grass. The flower boxes go just after
    // the cow pen's shelters.
    if (Bike)
        sorted.Add(gc<LiveObject*>(Bike));
    if (Pig)
        sorted.Add(gc<LiveObject*>(Pig));
    for (const gc<LiveObject*>& lower :
         {gc<LiveObject*>(DownShelter), gc<LiveObject*>(RightGrass), gc<LiveObject*>(LeftGrass),
          gc<LiveObject*>(CowDownShelter), gc<LiveObject*>(DownFlowersShelter)})
        if (lower)
            sorted.Add(lower);
    if (DownFlowersShelter && CowDownShelter)
        DownFlowersShelter->DepthOffset = CowDownShelter->Position.y + CowDownShelter->DepthOffset + 1.0f;
    if (UpFlowersShelter && CowUpShelter)
        UpFlowersShelter->DepthOffset = CowUpShelter->Position.y + CowUpShelter->DepthOffset + 10.0f;

    // 23. The flower beds' glows and pools, their grass, and each hive (or its empty spot).
    for (int i = 0; i < kBeehives && i < FlowerBeds.Count(); ++i)
    {
        if (HiveShown(i) && FlowerBeds[i])
        {
            VegetTab::DrawGlow(FlowerBeds[i]->tab.Get(), &g);
            FlowerBeds[i]->DrawFlash(&g);
        }
    }
    DrawPicture(g, IMAGE_FLOWER_PLACE_GRASS, kFlowerGrassX, kFlowerGrassY);
    for (int i = 0; i < kBeehives; ++i)
    {
        if (HiveShown(i))
        {
            // A hive sorts by its bottom edge, its bees and flowers with everything else.
            sorted.Add(gc<LiveObject*>(Beehives[i]));
            Beehives[i]->CollectBees(DrawList);
            if (i < FlowerBeds.Count() && FlowerBeds[i])
                FlowerBeds[i]->Draw(&g);
        }
        else
        {
            DrawPicture(g, i == 0 ? IMAGE_FIRST_HONEY_UP : IMAGE_FIRST_HONEY_DOWN, kHivePlaceholders[i][0],
                        kHivePlaceholders[i][1]);
        }
    }

    // 24 to 27. The pens' empty signs; the pans, the well's place, the trees and tabs, the eggs
    // and honey; the pens' animals (the pens themselves in the preview); the girl, the
    // grandfather and the well, outside the preview.
    for (Corral* pen : KeptAnimalPens())
        pen->DrawEmptySign(&g);
    for (const gc<Pan*>& pan : Pans)
        if (pan)
            sorted.Add(gc<LiveObject*>(pan));
    if (Places[kPlaceWell])
        sorted.Add(gc<LiveObject*>(Places[kPlaceWell]));
    for (int i = 0; i < Eggs.Count(); ++i)
        sorted.Add(gc<LiveObject*>(Eggs[i]));
    for (int i = 0; i < Honeys.Count(); ++i)
        sorted.Add(gc<LiveObject*>(Honeys[i]));

    // 27. Outside the preview the grandfather (unless he is drawn with the clover field) and the
    // well are sorted with the others: the well's depth puts it first.
    if (Grand && !ShopPreview && Grand->DrawLayer < 0)
        sorted.Add(gc<LiveObject*>(Grand));
    if (Well && !ShopPreview)
        sorted.Add(gc<LiveObject*>(Well));
    if (!ShopPreview && Girl && GirlFieldOrder() < 0)
        sorted.Add(gc<LiveObject*>(Girl));
    CollectPlantPlaces(sorted);

    // 28 to 30. What the objects handed over for this draw (a hive's bees, the pens' animals),
    // then all of them in depth order.
    if (ShopPreview)
    {
        for (Corral* pen : {static_cast<Corral*>(CowCorral.Get()), static_cast<Corral*>(GooseCorral.Get()),
                            static_cast<Corral*>(SheepCorral.Get())})
            if (pen != nullptr)
                pen->Draw(&g);
    }
    else
    {
        for (Corral* pen : {static_cast<Corral*>(GooseCorral.Get()), static_cast<Corral*>(SheepCorral.Get()),
                            static_cast<Corral*>(CowCorral.Get()), static_cast<Corral*>(HareCorral.Get()),
                            static_cast<Corral*>(RavenCorral.Get())})
            if (pen != nullptr)
                pen->Draw(&g);
    }
    for (int i = 0; i < DrawList.Count(); ++i)
        sorted.Add(DrawList[i]);
    DrawSorted(g, sorted);
    // The sprayers the shop shows pulse over the trees, bought or not.
    if (FruitDefence && FruitDefence->shopHighlight)
        DrawPulsing(g, gc<LiveObject*>(FruitDefence));

    // 31. The pans' pending marks; the vehicle's reserved slots.
    for (const gc<Pan*>& pan : Pans)
        if (pan)
            pan->DrawPendingMarker(&g);
    if (Bike)
        Bike->DrawReservedSlots(&g);

    // 32.
    for (int i = 0; i < Particles.Count(); ++i)
    {
        if (Particles[i])
            Particles[i]->Render(g, 0.0f, 0.0f);
    }
    if (game != nullptr)
    {
        for (int i = 0; i < game->sharedParticles.Count(); ++i)
        {
            if (game->sharedParticles[i])
                game->sharedParticles[i]->Render(g, 0.0f, 0.0f);
        }
    }

    // 33 to 36. The shop's previewed trees, the girl's target plant's state, the pans' and beds'
    // status rings (which register their click rectangles) and the vehicle's arrow.
    DrawPreviewTrees(g);
    DrawPlantPlaceMarks(g);
    for (const gc<Pan*>& pan : Pans)
        if (pan)
            pan->DrawStatus(&g);
    for (int i = 0; i < FlowerBeds.Count(); ++i)
    {
        if (FlowerBeds[i])
            FlowerBeds[i]->DrawStatus(&g);
    }
    if (BikeArrow && !ShopPreview)
        BikeArrow->Draw(&g);

    // 37. The foreground bushes stand on the bottom edge.
    if (Vesk::Image* bushes = BushesImage(background))
        DrawPicture(g, bushes, 0.0f, static_cast<float>(kScreenLayoutHeight - bushes->GetHeight()));

    // 38 to 42. The dust under the vehicle's goods (which come with it), the overlay layer
    // (money, goals, clock, buttons, hints) outside the preview, then the captions and trails
    // over it, and the blast cursor of the hovered pest that took the pointer.
    DrawEffects(g, true);
    // The vehicle's cargo value over every object.
    if (Bike)
    {
        for (JumpingLetters* letters : {Bike->PreviousLetters.Get(), Bike->CurrentLetters.Get()})
        {
            if (letters != nullptr)
                letters->Draw(&g);
        }
    }
    if (!ShopPreview)
        DrawOverlays(g);
    DrawEffects(g, false);
    if (game != nullptr && !game->pointerUnclaimed)
    {
        if (auto* pest = dynamic_cast<BlastAnimal*>(game->pointerClaimant))
            pest->DrawBlastCursor(&g);
    }

    // 43.
    g.PopFilter();
    g.filterOverride = kNoFilterOverride;
}

void Level::DrawBackground(Graphics& g)
{
    const int background = Data ? Data->Background : 0;
    DrawPicture(g, BackgroundImage(background), 0.0f, 0.0f);
    // 5. The fish shows while it jumps.
    if (FishTimer < 0.0f && FishAnimation)
        FishAnimation->Draw(g, 0.0f, 0.0f, false);
    // 6.
    DrawPicture(g, IMAGE_ENVIRONMENT, 0.0f, kEnvironmentY);
    if (background == kFirstBackground)
        DrawPicture(g, IMAGE_FIRST_BUSH, kFirstBushX, kFirstBushY);
    // 7. The windmill once built, or pulsing while the shop previews it.
    if (Windmill && Windmill->ShopPreview)
        DrawPulsing(g, gc<LiveObject*>(Windmill));
    else if (Windmill && Windmill->Present)
        DrawFlashing(g, false, gc<LiveObject*>(Windmill));
    // 8. The water, and the windmill's particles over it once it is built.
    if (background == kWaterBackground && WaterAnimation)
        WaterAnimation->Draw(g, 0.0f, kWaterY, false);
    if (background == kWaterBackground && Windmill && Windmill->Present && Windmill->Enabled &&
        Windmill->Bubbles)
        Windmill->Bubbles->Render(g, 0.0f, 0.0f);
}

void Level::DrawPlace(Graphics& g, int index, bool pulse)
{
    gc<Place*> place = Places[index];
    if (!place)
        return;
    DrawFlashing(g, pulse, gc<LiveObject*>(place),
                 [&place](Graphics& on) { place->DrawStatusWithExtra(&on); });
}

void Level::DrawSorted(Graphics& g, List<gc<LiveObject*>>& sorted)
{
    SortByDrawOrder(sorted);
    // Animals with their highlight, and the upgrades and pans the shop's preview shows, get the
    // pulsing draw; every other object its flashing draw.
    for (int i = 0; i < sorted.Count(); ++i)
    {
        if (!sorted[i])
            continue;
        LiveObject* object = sorted[i].Get();
        const auto* upgrade = dynamic_cast<const UpgradeObject*>(object);
        const auto* pan = dynamic_cast<const Pan*>(object);
        const bool marked =
            object->IsA(ObjectClass::Animal) || dynamic_cast<const Flower*>(object) != nullptr;
        const bool pulse = (marked && object->Highlight) || (upgrade != nullptr && upgrade->shopPreview) ||
                           (pan != nullptr && pan->shopPreview);
        if (pulse)
            DrawPulsing(g, sorted[i]);
        else
            DrawFlashing(g, false, sorted[i]);
    }
}

void Level::DrawEffects(Graphics& g, bool dust)
{
    // The dust lies under the overlay layer; the captions and trails over it.
    for (int i = 0; i < Effects.Count(); ++i)
    {
        if (Effects[i] && (dynamic_cast<const Dust*>(Effects[i].Get()) != nullptr) == dust)
            Effects[i]->Draw(&g);
    }
}

void Level::DrawUpgrade(Graphics& g, const gc<UpgradeObject*>& upgrade)
{
    if (!upgrade)
        return;
    if (upgrade->shopPreview)
        DrawPulsing(g, gc<LiveObject*>(upgrade));
    else
        DrawFlashing(g, false, gc<LiveObject*>(upgrade));
}

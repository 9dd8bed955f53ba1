// The play screen's fixed update: the start sequence, the effects and the homestead's objects in
// their fixed order, the hover mark, the day clock, the fish, and the fractional update that moves
// the walkers and the vehicle. The day's end and its money count are in LevelDayEnd.cpp.
//
// The homestead's classes add their objects' steps here, at the step their object takes in the
// order below: the order is what the player sees (a place updated before its pan, the eggs
// before the hover search that may mark one), so a step is never moved to where it is handier.
#include "gameplay/Level.h"

#include "animals/Egg.h"
#include "animals/Pig.h"
#include "animals/RavenCorral.h"
#include "animals/StrongBull.h"
#include "engine/animation/Animation.h"
#include "engine/core/Color.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/AnimalSearch.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LevelData.h"
#include "gameplay/LiveObject.h"
#include "gameplay/Marta.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Beehive.h"
#include "homestead/FlowerBed.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/CloverField.h"
#include "homestead/CowCorral.h"
#include "homestead/Eggs.h"
#include "homestead/FruitDefence.h"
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

#include <algorithm>
#include <iterator>

namespace
{

constexpr float kUpdateSeconds = 0.01f;
constexpr float kPulseStep = 0.1f;
constexpr float kMoneyWarningStep = 0.01f;
constexpr float kAnimationStep = 1.0f;
// The hay place sorts by its lower quarter, in front of the animals at the hay.
constexpr float kHayPlaceDepthShare = 0.75f;
// The ravens keep moving while the hint that explains them shows.
constexpr int kRavenHint = 1110;
// The hare hints let the hares come meanwhile.
constexpr int kHareHintFirst = 430;
constexpr int kHareHintSecond = 440;

// The tutorial hints that point at an animal: at the last white one of the kind in its pen.
enum class HintPen
{
    Goose,
    Sheep,
    Cow,
    Hare,
    Raven,
};
struct AnimalHint
{
    int hint;
    HintPen pen;
    AnimalKind kind;
    float dx;
    float dy;
};
constexpr AnimalHint kAnimalHints[] = {
    {310, HintPen::Goose, AnimalKind::Gosling, -10.0f, -25.0f},
    {370, HintPen::Goose, AnimalKind::Goose, -10.0f, -25.0f},
    {710, HintPen::Sheep, AnimalKind::Lamb, -10.0f, -25.0f},
    {770, HintPen::Sheep, AnimalKind::Sheep, 10.0f, -45.0f},
    {810, HintPen::Sheep, AnimalKind::Sheep, 10.0f, -45.0f},
    {2710, HintPen::Cow, AnimalKind::Calf, -10.0f, -25.0f},
    {2770, HintPen::Cow, AnimalKind::Cow, 10.0f, -45.0f},
};
// The pests have no kind of their own: every animal of their spawner is one.
constexpr float kPestHintX = -10.0f;
constexpr float kPestHintY = -25.0f;
// After a click during the end count the effects, the particles and the count run this many
// passes per update, so that the money is counted ten times faster.
constexpr int kFastPasses = 10;

// The start sequence: a caption every 1.75 seconds, then the opening hints.
constexpr float kStartStepTime = 1.75f;
constexpr int kStartReady = -1;
constexpr int kStartGo = 0;
constexpr int kStartHints = 1;
constexpr int kStartDone = 2;
// The hint that points at Marta: while it is current she waits under its hand.
constexpr int kMartaHint = 1330;
constexpr float kMartaHintRaise = 40.0f;
const Color kStartCaptionColour(1.0f, 1.0f, 0.0f, 1.0f);
// The hints a level may open with; the hint manager lets only those of the level become current.
constexpr int kOpeningHints[] = {5, 310, 710, 1310, 1710, 1930, 2210, 2710};

// The fish jumps in the water of the second scenery only, every 8 to 20 seconds.
constexpr int kFishBackground = 2;
constexpr float kFishRestLow = 8.0f;
constexpr float kFishRestHigh = 20.0f;

// The end countdown acts once it has passed this.
constexpr float kEndCountdownEnd = 5.0f;

// A fixed object's update, its hover mark cleared after it; an absent one is skipped.
template <class T> void UpdateAndUnhover(const gc<T*>& object)
{
    if (!object)
        return;
    object->Update();
    object->Hovered = false;
}

} // namespace

bool Level::IsArcade() const
{
    if (game == nullptr || !game->player)
        return false;
    return game->player->current == &game->player->arcade;
}

void Level::RetireObject(const gc<LiveObject*>& object)
{
    if (!object)
        return;
    if (!RetiredObjects.Contains(object))
        RetiredObjects.Add(object);
    Objects.Remove(object);
}

void Level::Update()
{
    // The screen's own update; the level redraws every update, and stands still under its menu.
    GameWidget::Update();
    MarkDirty();
    if (IsMenuShown() || disabled)
        return;
    const int passes = ClickedAfterEnd ? kFastPasses : 1;
    HintManager* hints = Hints();

    // The windmill, its hover cleared.
    UpdateAndUnhover(Windmill);
    if (WaterAnimation)
        WaterAnimation->Update(kAnimationStep);

    // The pulse of the glows, and the money warning fading.
    PulsePhase += kPulseStep;
    MoneyWarning = std::max(0.0f, MoneyWarning - kMoneyWarningStep);

    // Past the tutorial (or with hints off) nothing is gated any more.
    if ((hints == nullptr || !hints->HintsAllowed()) && (hints == nullptr || hints->CurrentId < 0))
    {
        std::fill(std::begin(Enabled), std::end(Enabled), true);
    }

    // The effects (ten passes an update after a click at the day's end), then the start's
    // countdown.
    UpdateEffects(passes);
    UpdateStartSequence();

    // The homestead's objects.
    UpdateHomestead();

    // The pens and the hints' pointers.
    UpdateCorralsAndHintPointers();

    // The mark stays set while the object draws and through its next update.
    if (gc<LiveObject*> hovered = FindObjectAt(pointerX, pointerY))
        hovered->Hovered = true;

    // The day clock, the money pulse and the fish.
    UpdateDayClock();
    StepMoneyPulse();
    UpdateFish();

    // A level whose goal panels are all gone closes any current hint at once, a click
    // hint too, so that nothing holds its day's end.
    UpdateGoals();
    if (Goals.Count() == 0 && hints != nullptr)
        hints->CloseHint(hints->CurrentId);

    // Started at 2.5 seconds by the last animal goal, or at 0.0001 by the vehicle packing the
    // last load; once past 5 seconds it acts in every update.
    if (EndCountdown > 0.0f)
    {
        EndCountdown += kUpdateSeconds;
        if (EndCountdown > kEndCountdownEnd)
        {
            // With CashInBikeAtEnd the vehicle cashes in here, when it comes; its landed coins
            // then meet the goals.
            if (!CashInBikeAtEnd)
                GoalsMet = true;
            else if (Bike)
                Bike->CashIn();
        }
    }

    // The vehicle cashes in on every update of a finished day, when it comes.
    if (IsDayOver())
    {
        if (Bike)
            Bike->CashIn();
        if (!DayOver)
            RunDayEnd();
    }
    else if (PlayerProgress* progress = CurrentProgress(); progress != nullptr && !DayOver)
    {
        // Once the day is over its cash stays the base of the extra money, also on an update
        // whose test answers "not over" (a click hint, or coins still flying after an arcade
        // clock has run out): what comes after the end is extra, for the caption and the panel.
        DayEndCash = progress->GetExtraMoney();
    }

    // The particles, and the day's end counting its figures.
    UpdateParticles(passes);
    if (DayOver)
    {
        for (int pass = 0; pass < passes; ++pass)
            RunEndCountPass();
    }

    // The statistics screen opens here once EndDelay has run out.
    if (DayOver)
        ShowStatistics();

    // What a click or the pointer picks until the next update, and the warning of a ring past
    // its half.
    CollectClickObjects();
    UpdateRingWarningHint();
}

void Level::UpdateEffects(int passes)
{
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int i = 0; i < Effects.Count();)
        {
            // The list holds a share while the effect updates: an effect that ends the level's
            // hold on itself still finishes its update.
            gc<GameObject*> effect = Effects[i];
            if (effect)
                effect->Update();
            if (!effect || effect->Dead)
                Effects.RemoveAt(i);
            else
                ++i;
        }
        JumpingLetters::ClearTheLine(Effects);
    }
}

void Level::UpdateStartSequence()
{
    if (StartStep >= kStartDone)
        return;
    StartTimer -= kUpdateSeconds;
    // 175 single-precision steps of 0.01 leave a millionth of 1.75 over, which would put each
    // caption one update late: the timer has run out once less than half a step is left.
    if (StartTimer >= kUpdateSeconds * 0.5f)
        return;
    StartTimer = kStartStepTime;
    switch (StartStep)
    {
    case kStartReady:
        Effects.Add(MakeCaption("READY", true, kStartCaptionColour));
        break;
    case kStartGo:
        Effects.Add(MakeCaption("GO", true, kStartCaptionColour));
        break;
    case kStartHints:
        if (HintManager* hints = Hints(); hints != nullptr && hints->CurrentId < 0)
        {
            for (int id : kOpeningHints)
                hints->ShowHint(id);
        }
        // Input is accepted from now on.
        Enabled[kGateInput] = true;
        break;
    default:
        break;
    }
    ++StartStep;
}

template <class T> void Level::UpdateLyingGoods(List<gc<T*>>& goods)
{
    for (int i = 0; i < goods.Count();)
    {
        gc<T*> good = goods[i];
        if (good)
        {
            good->Update();
            good->Hovered = false;
        }
        if (!good || good->Dead)
        {
            if (good && Girl)
                Girl->CancelActions(good.Get());
            goods.RemoveAt(i);
            RetireObject(gc<LiveObject*>(good));
            continue;
        }
        ++i;
    }
}

void Level::UpdateHomestead()
{
    // The fixed objects update in this order, the well, the fields, the pig and the vehicle's
    // arrow with their hover cleared after it: the flower and the animals' shelters, the main
    // area, the tiles, the entrance, the stone bed; the well; the vehicle's hover is cleared
    // without an update; the grain, clover and hay fields, the pig, the arrow; each place 0..6.
    // The cow pen's shelters update with the others, so that a
    // new purchase's glow fades on them too.
    for (const gc<UpgradeObject*>& upgrade :
         {gc<UpgradeObject*>(DownFlowersShelter), gc<UpgradeObject*>(UpFlowersShelter),
          gc<UpgradeObject*>(DownShelter), gc<UpgradeObject*>(UpShelter), gc<UpgradeObject*>(CowDownShelter),
          gc<UpgradeObject*>(CowUpShelter), gc<UpgradeObject*>(MainArea), gc<UpgradeObject*>(Tiles),
          gc<UpgradeObject*>(Entrance), gc<UpgradeObject*>(StoneVeg)})
        if (upgrade)
            upgrade->Update();
    UpdateAndUnhover(Well);
    if (Bike)
        Bike->Hovered = false;
    UpdateAndUnhover(GrainField);
    UpdateAndUnhover(CloverField);
    UpdateAndUnhover(HayField);
    UpdateAndUnhover(Pig);
    UpdateAndUnhover(BikeArrow);
    for (gc<Place*>& place : Places)
        UpdateAndUnhover(place);

    // The hay place sorts by its own lower quarter, in front of the animals at the hay.
    if (Places[kPlaceHay])
        Places[kPlaceHay]->DepthOffset =
            static_cast<float>(Places[kPlaceHay]->Bounds.height) * kHayPlaceDepthShare;
    // The six pans (hover cleared).
    for (gc<Pan*>& pan : Pans)
        UpdateAndUnhover(pan);

    // Eggs, then honey, by index: each updates with its hover cleared, and one that is dead
    // loses the girl's actions on it and leaves Eggs (or Honeys) and play through RetireObject.
    UpdateLyingGoods(Eggs);
    UpdateLyingGoods(Honeys);

    // Fruit places: each tab updates; a place's plant learns its index, updates, and when it
    // has died leaves play through RetireObject and empties its place.
    UpdatePlantPlaces();

    // The strong bull, owned or not (its hover cleared); the three production buildings
    // (their hover cleared after all three); the fruit sprayer while it is bought.
    if (StrongBull)
    {
        StrongBull->Update();
        StrongBull->Hovered = false;
    }
    const gc<Building*> buildings[] = {gc<Building*>(Bakery), gc<Building*>(Cheese), gc<Building*>(Cloth)};
    for (const gc<Building*>& building : buildings)
    {
        if (building)
            building->Update();
    }
    for (const gc<Building*>& building : buildings)
    {
        if (building)
            building->Hovered = false;
    }
    if (FruitDefence && FruitDefence->present)
    {
        FruitDefence->Update();
        FruitDefence->Hovered = false;
    }
    // For each beehive present on the field: the hive, then its flower bed (hover cleared).
    for (int i = 0; i < kBeehives; ++i)
    {
        if (!HivePresent(i))
            continue;
        Beehives[i]->Update();
        Beehives[i]->Hovered = false;
        if (i < FlowerBeds.Count() && FlowerBeds[i])
        {
            FlowerBeds[i]->Update();
            FlowerBeds[i]->Hovered = false;
        }
    }
}

void Level::UpdateCorralsAndHintPointers()
{
    // Without a current hint the goose, sheep, cow, hare and raven pens update in this
    // order. With one the animals stand still, except the hares for the hints 430 and 440 and
    // the ravens for 1110, and the current tutorial hint points at the last animal of its kind;
    // then every pen's hover is cleared. The kept animals' pens bring their steps with their
    // classes.
    HintManager* hints = Hints();
    const int hint = hints != nullptr ? hints->CurrentId : -1;
    Corral* pens[] = {GooseCorral.Get(), SheepCorral.Get(), CowCorral.Get(), HareCorral.Get(),
                      RavenCorral.Get()};
    if (hint <= 0)
    {
        for (Corral* pen : pens)
            if (pen != nullptr)
                pen->Update();
        return;
    }
    PointHintAtAnimals(hint);
    if ((hint == kHareHintFirst || hint == kHareHintSecond) && HareCorral)
        HareCorral->Update();
    if (hint == kRavenHint && RavenCorral)
        RavenCorral->Update();
    for (Corral* pen : pens)
        if (pen != nullptr)
            pen->ClearHover();
}

void Level::UpdateDayClock()
{
    if (DayOver)
        return;
    HintManager* hints = Hints();
    if (hints != nullptr && (hints->IsCurrentStop() || hints->IsCurrentClick()))
        return;
    // The casual mode has no clock: the day never runs out there.
    if (!IsArcade())
        return;
    if (DayClock)
        DayClock->Update(false);
    if (hints != nullptr)
        hints->UpdateTimedHints(ElapsedTime);
    ElapsedTime += kUpdateSeconds;
}

void Level::UpdateFish()
{
    if (!Data || Data->Background != kFishBackground || !FishAnimation)
        return;
    FishTimer -= kUpdateSeconds;
    if (FishTimer >= 0.0f)
        return;
    FishAnimation->Update(kAnimationStep);
    // A ping-pong run turns twice.
    int runs = FishAnimation->loops;
    if (FishAnimation->data && FishAnimation->data->Type != kAnimationForward)
        runs /= 2;
    if (runs > 0)
    {
        FishAnimation->Reset();
        FishAnimation->loops = 0;
        PlaceFish();
        FishTimer = RandomFloat(kFishRestLow, kFishRestHigh);
    }
}

void Level::UpdateParticles(int passes)
{
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int i = 0; i < Particles.Count();)
        {
            gc<Ruv::ruvParticleSystem*> system = Particles[i];
            if (system)
                system->Update(kUpdateSeconds, false);
            if (!system || (!system->IsRunning() && system->GetParticlesAlive() == 0))
                Particles.RemoveAt(i);
            else
                ++i;
        }
    }
}

gc<JumpingLetters*> Level::MakeCaption(const char* key, bool fadeOut, const Color& colour)
{
    TextRecord text;
    if (game != nullptr)
        text = game->strings.Get(WidenString(key));
    else
        text.text = WidenString(key);
    return gc<JumpingLetters*>(new JumpingLetters(game, text, fadeOut, colour, gc<Font*>()));
}

void Level::UpdateF(float fraction)
{
    const bool running = game != nullptr && game->loadingThreadCompleted && !IsMenuShown() && !disabled;
    if (!running && !RunFractionalUpdate)
        return;
    RunFractionalUpdate = false;

    // The girl and the grandfather: their speed is the fraction, and once the start sequence is
    // over each gets one more update (they stand still through "READY" and "GO").
    const bool started = StartStep >= kStartDone;
    if (Girl)
    {
        Girl->Speed = fraction;
        if (started)
            Girl->Update();
    }
    if (Grand)
    {
        Grand->Speed = fraction;
        if (started)
            Grand->Update();
    }
    // Marta the same, unless hint 1330, which points at her, is current: it then follows her
    // head, 40 pixels above her feet, and she waits.
    if (Marta)
    {
        HintManager* hints = Hints();
        if (hints != nullptr && hints->CurrentId == kMartaHint)
        {
            hints->SetHintPoint(kMartaHint, Marta->Position.x, Marta->Position.y - kMartaHintRaise);
        }
        else
        {
            Marta->Speed = fraction;
            if (started)
                Marta->Update();
        }
    }
    // The vehicle always, whatever the start step.
    if (Bike)
    {
        Bike->Speed = fraction;
        Bike->Update();
    }
}

void Level::PointHintAtAnimals(int hint)
{
    HintManager* hints = Hints();
    Corral* pens[] = {GooseCorral.Get(), SheepCorral.Get(), CowCorral.Get(), HareCorral.Get(),
                      RavenCorral.Get()};
    for (const AnimalHint& row : kAnimalHints)
        if (row.hint == hint)
            PointHintAtKind(hints, pens[static_cast<int>(row.pen)], row.kind, row.dx, row.dy);
    Corral* pests = nullptr;
    if (hint == kHareHintFirst || hint == kHareHintSecond)
        pests = HareCorral.Get();
    else if (hint == kRavenHint)
        pests = RavenCorral.Get();
    PointHintAtWhere(hints, pests, kPestHintX, kPestHintY, [](const Animal*) { return true; });
}

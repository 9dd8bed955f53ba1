// The level's set-up: the homestead's objects made anew for the level data and the player's
// purchases, the day's state, the level money, the hints, the controls and the gates.
//
// The steps run in a fixed order because the objects' constructors read what earlier steps made
// (the animals read the fields, the buildings their places, the keeper Marta the buildings, the
// pre-roll the finished homestead). The homestead's own classes (places, well, fields, pens,
// pans, buildings, hives and beds, tabs, upgrades, pests' spawners, characters, vehicle) each
// add their objects at their step here when they come; until then their members stay empty,
// which everything that reads them allows for.
#include "gameplay/Level.h"

#include "animals/Pig.h"
#include "animals/RavenCorral.h"
#include "animals/StrongBull.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "framework/sound/MusicInterface.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/MusicTracks.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/LiveObject.h"
#include "gameplay/Marta.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Beehive.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/CloverField.h"
#include "homestead/FruitDefence.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/HareCorral.h"
#include "homestead/PanKinds.h"
#include "homestead/SheepCorral.h"
#include "homestead/UpgradeObject.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{

constexpr int kUpdatesPerSecond = 100;
constexpr float kEndDelay = 2.0f;
constexpr float kMoneyPulseRest = 10.0f;
constexpr float kFishRest = 10.0f;
// A start step past the whole start sequence: the pre-roll's update runs none of it.
constexpr int kPreRollStartStep = 10;
constexpr float kPreRollFraction = 1.0f;

constexpr const char* kSparksFile = "Data\\Particles\\minigame_sparks.psi";
constexpr const char16_t* kWaterAnimation = u"Back\\water";
constexpr const char16_t* kFishAnimation = u"Back\\fish";

constexpr double kRestartFadeSpeed = 0.02;

// Where the shelters stand in the drawing order, and the cow pen's shelters' places.
constexpr float kDownShelterDepth = 350.0f;
constexpr float kRightGrassDepth = 351.0f;
constexpr float kLeftGrassDepth = 363.0f;
constexpr float kCowDownShelterX = 0.0f;
constexpr float kCowDownShelterY = 311.0f;
constexpr float kCowUpShelterX = -10.0f;
constexpr float kCowUpShelterY = 224.0f;
constexpr float kCowUpShelterDepth = 0.66f;

} // namespace

const float Level::kFishPointTable[kFishPoints][2] = {
    {681, 126}, {697, 131}, {712, 136}, {677, 140}, {695, 144}, {718, 151},
    {655, 143}, {670, 148}, {680, 155}, {694, 158}, {710, 162},
};

PlayerProgress* Level::CurrentProgress() const
{
    if (game == nullptr || !game->player)
        return nullptr;
    return game->player->current;
}

HintManager* Level::Hints() const
{
    return game != nullptr ? game->hints.Get() : nullptr;
}

bool Level::IsOrchard() const
{
    return Data && Data->Background == kOrchardBackground;
}

bool Level::HivePresent(int i) const
{
    return i >= 0 && i < kBeehives && Beehives[i] && Beehives[i]->present;
}

bool Level::HiveShown(int i) const
{
    return HivePresent(i) || (i >= 0 && i < kBeehives && Beehives[i] && Beehives[i]->shopHighlight);
}

void Level::PlaceFish()
{
    int point = RandomInt(0, kFishPoints - 1);
    if (!FishAnimation)
        return;
    FishAnimation->x = kFishPointTable[point][0];
    FishAnimation->y = kFishPointTable[point][1];
}

void Level::Setup(bool preRoll)
{
    PlayerProgress* progress = CurrentProgress();
    Player* player = game != nullptr ? game->player.Get() : nullptr;

    // What still names the last day's objects goes before those objects are replaced: the
    // click rectangles of the last draw would otherwise lead the pre-roll's hover search (and
    // any click before the next draw) to objects released below, and the retired objects were
    // kept only for what pointed at them that day.
    ClickObjects.Clear();
    HintTarget = nullptr;
    RetiredObjects.Clear();

    // The day's state.
    MoneyWarning = 0.0f;
    ClickedAfterEnd = false;
    FastForwardUsed = false;
    TimeBonusPending = 0;
    TimeBonusSteps = 0;
    ProductTime = 0;
    AnimalWait = 0;
    if (Data)
    {
        int failures = 0;
        if (progress != nullptr)
        {
            auto found = progress->failCounts.find(Data->LevelIndex);
            if (found != progress->failCounts.end())
                failures = found->second;
        }
        ProductTime = Data->FailMood * failures;
        // The sum the last equipment pass left: this set-up recomputes it only further down.
        AnimalWait = Data->AnimalWait + (player != nullptr ? player->valueBonus : 0);
    }
    ElapsedTime = 0.0f;
    ForceDayOver = false;
    GoalsMet = false;
    DayFailed = false;
    DayOver = false;
    EndPayOutDone = false;
    StatisticsOpened = false;
    EndDelay = kEndDelay;
    EndCountdown = 0.0f;
    CashInBikeAtEnd = true;
    Objects.Clear();
    // The goal panels come back with the first update; the trackers stay.
    Goals.Clear();
    if (game != nullptr)
        game->StopSharedParticles();
    controls.Clear();
    std::fill(std::begin(Counters), std::end(Counters), 0);

    // The well's place, then the well, which fills it.
    SetupPlace(kPlaceWell);
    Well = gc<::Well*>(new ::Well(this, Places[kPlaceWell]));
    // The grandfather, at the well's work point.
    Grand = gc<::Grand*>(new ::Grand(this));
    // The three fields, which the pens' animals read.
    GrainField = gc<::GrainField*>(new ::GrainField(this));
    CloverField = gc<::CloverField*>(new ::CloverField(this));
    HayField = gc<::HayField*>(new ::HayField(this));

    // The pig, a new one at every set-up.
    Pig = gc<::Pig*>(new ::Pig(this));
    // The vehicle's arrow.
    BikeArrow = gc<::BikeArrow*>(new ::BikeArrow(this));
    // The three pens with the player's animals, which read the fields.
    GooseCorral = gc<::GooseCorral*>(new ::GooseCorral(this));
    SheepCorral = gc<::SheepCorral*>(new ::SheepCorral(this));
    CowCorral = gc<::CowCorral*>(new ::CowCorral(this));

    // The other six places, in index order.
    for (int place = kPlaceGrain; place <= kPlaceCloth; ++place)
        SetupPlace(place);

    // The buildings, the bakery first: the windmill reads its recipe. Marta comes after them,
    // so each building puts itself into her stops once she is there.
    Marta = gc<::Marta*>();
    Bakery = gc<BakeryBuilding*>(new BakeryBuilding(this, Places[kPlaceBakery]));
    Windmill = gc<::Windmill*>(new ::Windmill(this));
    Cheese = gc<CheeseBuilding*>(new CheeseBuilding(this, Places[kPlaceCheese]));
    Cloth = gc<ClothBuilding*>(new ClothBuilding(this, Places[kPlaceCloth]));
    // The fields put their harvest on their places.
    GrainField->cropPlace = Places[kPlaceGrain];
    CloverField->cropPlace = Places[kPlaceClover];
    HayField->cropPlace = Places[kPlaceHay];
    // Marta where a building stands; the buildings then put themselves into her stops.
    if (Bakery->Present || Windmill->Present || Cheese->Present || Cloth->Present)
    {
        Marta = gc<::Marta*>(new ::Marta(this));
        Bakery->Attach();
        Windmill->Attach();
        Cheese->Attach();
        Cloth->Attach();
    }
    // The six pans, each its pen's; eggs and honey on the ground start afresh.
    SetupPans();
    Eggs.Clear();
    Honeys.Clear();

    // The bought pan sizes, the hives and beds, the level's buttons, the tabs and the fruit
    // timers.
    SetupPurchasesAndButtons();

    // The pests' spawners; the ravens raid the fields of the pens that hold animals.
    HareCorral = gc<::HareCorral*>(new ::HareCorral(this));
    HareCorral->makeHare = DefaultHareMaker();
    RavenCorral = gc<::RavenCorral*>(new ::RavenCorral(this));
    RavenCorral->makeRaven = DefaultRavenMaker();
    RavenCorral->SetFieldPens(GooseCorral.Get(), SheepCorral.Get(), CowCorral.Get());

    // The day clock.
    DayClock.Release();
    if (game != nullptr && Data)
    {
        // In updates; a day too long for the count stops at its end instead of wrapping round.
        const long long updates = static_cast<long long>(Data->GetDayTime(game->player)) * kUpdatesPerSecond;
        DayClock = gc<ProgressIndicator*>(new ProgressIndicator(
            game, static_cast<int>(std::clamp<long long>(updates, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()))));
    }

    // The level money, at once and without a roll.
    if (progress != nullptr && Data)
        progress->extraMoney.Set(Data->Money);

    // The pulse, the day and the hints start over; the first update runs the fractional update.
    PulsePhase = 0.0f;
    DayOver = false;
    RunFractionalUpdate = true;
    if (HintManager* hints = Hints())
        hints->ResetForLevel();

    // The bought upgrades of the scenery.
    SetupUpgrades();

    // The strong bull (owned or not), the girl and the vehicle; the equipment is worked out
    // anew for them.
    if (player != nullptr)
        player->ApplyEquipment();
    // She reads her walking speed and boots from the equipment just worked out. A new girl
    // each set-up: a restart starts her afresh at the gate. Her pictures are the game's, so a
    // level without a game has none.
    StrongBull = gc<::StrongBull*>(new ::StrongBull(this));
    Girl.Release();
    if (game != nullptr)
        Girl = gc<::Girl*>(new ::Girl(this));
    // Her walk and work read the boost from the bull.
    if (Girl)
        Girl->Drink = StrongBull.Get();
    // The vehicle after the girl, whose queue it reads; its kind follows the items owned.
    Bike = gc<::Bike*>(new ::Bike(this));

    // The effects and the start's countdown are gone; the money pulse waits its rest.
    Effects.Clear();
    StartStep = -1;
    StartTimer = 0.0f;
    MoneyPulse = 0.0f;
    MoneyPulseSpeed = 0.0f;
    MoneyPulseTimer = kMoneyPulseRest;

    // The sparks of a goal done, the water and its fish: the game's particle texture
    // and animations are there only once a game has loaded them.
    Sparks.Release();
    WaterAnimation.Release();
    FishAnimation.Release();
    if (game != nullptr)
    {
        Sparks = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kSparksFile, 0.0f));
        WaterAnimation =
            gc<Animation*>(new Animation(0.0f, 0.0f, GetAnimation(game->animationRegistry, kWaterAnimation)));
        FishAnimation =
            gc<Animation*>(new Animation(0.0f, 0.0f, GetAnimation(game->animationRegistry, kFishAnimation)));
    }

    // The fish waits its rest, somewhere on the water.
    FishTimer = kFishRest;
    PlaceFish();

    // The silent pre-roll over the finished homestead.
    if (preRoll)
    {
        StartStep = kPreRollStartStep;
        if (game != nullptr)
            game->SetSoundOff(true);
        UpdateF(kPreRollFraction);
        Update();
        if (game != nullptr)
            game->SetSoundOff(false);
        StartStep = -1;
    }

    // The click enables and the hint gates, after the pre-roll, which may have changed them.
    SetupGates();

    // No click has been picked through a click rectangle yet.
    PickedByClickRect = false;

    // A restart after the day's end: the win or game-over song gives way to the level's.
    // A first start gets its song from the screen switch, and a level song playing stays.
    if (game != nullptr && game->musicInterface != nullptr)
    {
        Vesk::MusicInterface& music = *game->musicInterface;
        const int levelSong = MusicTrack + kLevelMusicBase;
        if (!music.IsPlaying(levelSong) && (music.IsPlaying(kMusicWin) || music.IsPlaying(kMusicGameOver)))
        {
            music.FadeOut(kMusicWin, true, kRestartFadeSpeed);
            music.FadeOut(kMusicGameOver, true, kRestartFadeSpeed);
            music.FadeIn(levelSong, 1, kRestartFadeSpeed, false);
            // The screen switch fades out what it believes plays when the level is left.
            game->playingMusic = levelSong;
        }
    }
}

void Level::SetupPans()
{
    Pans[kPanGooseWater] = gc<Pan*>(new GooseDrink(this));
    Pans[kPanGooseFood] = gc<Pan*>(new GooseEat(this));
    Pans[kPanSheepWater] = gc<Pan*>(new SheepDrink(this));
    Pans[kPanSheepFood] = gc<Pan*>(new SheepEat(this));
    Pans[kPanCowWater] = gc<Pan*>(new CowDrink(this));
    Pans[kPanCowFood] = gc<Pan*>(new CowEat(this));
    GooseCorral->SetPans(Pans[kPanGooseWater], Pans[kPanGooseFood]);
    SheepCorral->SetPans(Pans[kPanSheepWater], Pans[kPanSheepFood]);
    CowCorral->SetPans(Pans[kPanCowWater], Pans[kPanCowFood]);
    // The bought pans hold two servings.
    const PlayerProgress* progress = CurrentProgress();
    const bool foodPans = HasItem(progress, u"foodpans");
    const bool waterPans = HasItem(progress, u"waterpans");
    for (const gc<Pan*>& pan : Pans)
        if (pan->IsFeedingPan() ? foodPans : waterPans)
            pan->singleServing = false;
}

void Level::SetupUpgrades()
{
    const PlayerProgress* progress = CurrentProgress();
    // Owned from the player's items; a purchase of the last visit to the shop glows.
    const auto own = [&](UpgradeObject& object, const char16_t* item) {
        object.owned = HasItem(progress, item);
        if (progress != nullptr && progress->newItems.Contains(String(item)))
            object.Flash = kNewItemGlow;
    };
    MainArea = gc<::MainArea*>(new ::MainArea());
    own(*MainArea, u"tiledarea");
    Tiles = gc<::Tiles*>(new ::Tiles());
    own(*Tiles, u"tiles");
    Entrance = gc<::Entrance*>(new ::Entrance());
    own(*Entrance, u"entrance");
    StoneVeg = gc<::StoneVeg*>(new ::StoneVeg());
    own(*StoneVeg, u"defence");
    // The orchard has no vegetable places to border.
    if (IsOrchard())
        StoneVeg->owned = false;
    // The fruit trees' sprayers stand only in an orchard level, even when bought.
    FruitDefence = gc<::FruitDefence*>(new ::FruitDefence(this));
    FruitDefence->present = HasItem(progress, u"fruitdefence");
    if (progress != nullptr && progress->newItems.Contains(u"fruitdefence"))
        FruitDefence->Flash = kNewItemGlow;
    if (!IsOrchard())
        FruitDefence->present = false;
    DownShelter = gc<::DownShelter*>(new ::DownShelter(this));
    own(*DownShelter, u"shelves");
    DownShelter->DepthOffset = kDownShelterDepth;
    RightGrass = gc<::RightGrass*>(new ::RightGrass(this));
    RightGrass->DepthOffset = kRightGrassDepth;
    LeftGrass = gc<::LeftGrass*>(new ::LeftGrass(this));
    LeftGrass->DepthOffset = kLeftGrassDepth;
    UpShelter = gc<::UpShelter*>(new ::UpShelter(this));
    own(*UpShelter, u"shelves");
    CowDownShelter = gc<::CowDownShelter*>(new ::CowDownShelter(this));
    own(*CowDownShelter, u"shelves");
    CowDownShelter->SetPosition(FPoint(kCowDownShelterX, kCowDownShelterY));
    CowDownShelter->DepthOffset = static_cast<float>(PictureHeight(IMAGE_RIGHT_SHELVE1_DOWN));
    CowUpShelter = gc<::CowUpShelter*>(new ::CowUpShelter(this));
    own(*CowUpShelter, u"shelves");
    CowUpShelter->SetPosition(FPoint(kCowUpShelterX, kCowUpShelterY));
    CowUpShelter->DepthOffset =
        kCowUpShelterDepth * static_cast<float>(PictureHeight(IMAGE_RIGHT_SHELVE1_UP));
    DownFlowersShelter = gc<::DownFlowersShelter*>(new ::DownFlowersShelter(this));
    own(*DownFlowersShelter, u"flowers");
    UpFlowersShelter = gc<::UpFlowersShelter*>(new ::UpFlowersShelter(this));
    own(*UpFlowersShelter, u"flowers");
}

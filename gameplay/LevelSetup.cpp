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
#include "gameplay/Girl.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/LiveObject.h"
#include "homestead/CloverField.h"
#include "homestead/FruitDefence.h"
#include "homestead/GrainField.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Beehive.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/HayField.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/Windmill.h"
#include "gameplay/Marta.h"
#include "homestead/Well.h"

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

    // 1. The day's state.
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

    // 2. The well's place, then the well, which fills it.
    SetupPlace(kPlaceWell);
    Well = gc<::Well*>(new ::Well(this, Places[kPlaceWell]));
    // 3. The grandfather, at the well's work point.
    Grand = gc<::Grand*>(new ::Grand(this));
    // 4. The three fields, which the pens' animals read.
    GrainField = gc<::GrainField*>(new ::GrainField(this));
    CloverField = gc<::CloverField*>(new ::CloverField(this));
    HayField = gc<::HayField*>(new ::HayField(this));

    // 5 to 8: the pig and the three pens with the player's animals come with their classes.
    // 6. The vehicle's arrow.
    BikeArrow = gc<::BikeArrow*>(new ::BikeArrow(this));

    // 9. The other six places, in index order.
    for (int place = kPlaceGrain; place <= kPlaceCloth; ++place)
        SetupPlace(place);

    // 10. The buildings, the bakery first: the windmill reads its recipe. Marta (step 12)
    // comes after them, so each building puts itself into her stops once she is there.
    Marta = gc<::Marta*>();
    Bakery = gc<BakeryBuilding*>(new BakeryBuilding(this, Places[kPlaceBakery]));
    Windmill = gc<::Windmill*>(new ::Windmill(this));
    Cheese = gc<CheeseBuilding*>(new CheeseBuilding(this, Places[kPlaceCheese]));
    Cloth = gc<ClothBuilding*>(new ClothBuilding(this, Places[kPlaceCloth]));
    // 11. The fields put their harvest on their places.
    GrainField->cropPlace = Places[kPlaceGrain];
    CloverField->cropPlace = Places[kPlaceClover];
    HayField->cropPlace = Places[kPlaceHay];
    // 12. Marta where a building stands; the buildings then put themselves into her stops.
    if (Bakery->Present || Windmill->Present || Cheese->Present || Cloth->Present)
    {
        Marta = gc<::Marta*>(new ::Marta(this));
        Bakery->Attach();
        Windmill->Attach();
        Cheese->Attach();
        Cloth->Attach();
    }
    // 13. The six pans come with their classes; eggs and honey on the ground start afresh either
    // way.
    Eggs.Clear();
    Honeys.Clear();

    // 14. The bought pan sizes, the hives and beds, the level's buttons, the tabs and the fruit
    // timers.
    SetupPurchasesAndButtons();

    // 15. The pests' spawners come with their classes.

    // 16. The day clock.
    DayClock.Release();
    if (game != nullptr && Data)
    {
        // In updates; a day too long for the count stops at its end instead of wrapping round.
        const long long updates = static_cast<long long>(Data->GetDayTime(game->player)) * kUpdatesPerSecond;
        DayClock = gc<ProgressIndicator*>(new ProgressIndicator(
            game, static_cast<int>(std::clamp<long long>(updates, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()))));
    }

    // 17. The level money, at once and without a roll.
    if (progress != nullptr && Data)
        progress->extraMoney.Set(Data->Money);

    // 18.
    PulsePhase = 0.0f;
    DayOver = false;
    RunFractionalUpdate = true;
    if (HintManager* hints = Hints())
        hints->ResetForLevel();

    // 19. The bought upgrades of the scenery come with their classes; the fruit trees' sprayers
    // stand only in an orchard level, even when bought.
    FruitDefence = gc<::FruitDefence*>(new ::FruitDefence(this));
    FruitDefence->present = HasItem(progress, u"fruitdefence");
    if (progress != nullptr && progress->newItems.Contains(u"fruitdefence"))
        FruitDefence->Flash = kNewItemGlow;
    if (!IsOrchard())
        FruitDefence->present = false;

    // 20. The strong bull, the girl and the vehicle come with their classes; the equipment is
    // worked out anew for them.
    if (player != nullptr)
        player->ApplyEquipment();
    // She reads her walking speed and boots from the equipment just worked out. A new girl
    // each set-up: a restart starts her afresh at the gate. Her pictures are the game's, so a
    // level without a game has none.
    Girl.Release();
    if (game != nullptr)
        Girl = gc<::Girl*>(new ::Girl(this));
    // The vehicle after the girl, whose queue it reads; its kind follows the items owned.
    Bike = gc<::Bike*>(new ::Bike(this));

    // 21.
    Effects.Clear();
    StartStep = -1;
    StartTimer = 0.0f;
    MoneyPulse = 0.0f;
    MoneyPulseSpeed = 0.0f;
    MoneyPulseTimer = kMoneyPulseRest;

    // 22, 23. The sparks of a goal done, the water and its fish: the game's particle texture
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

    // 24.
    FishTimer = kFishRest;
    PlaceFish();

    // 25. The silent pre-roll over the finished homestead.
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

    // 26. The click enables and the hint gates, after the pre-roll, which may have changed them.
    SetupGates();

    // 27.
    PickedByClickRect = false;

    // 28. A restart after the day's end: the win or game-over song gives way to the level's.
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

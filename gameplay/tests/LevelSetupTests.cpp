// The level's set-up on a game that has loaded the content set: the day's state and what a
// restart keeps, the pre-roll, the music on a restart, the waits and product times from the
// level and the player, the plant buttons and the menu button with their handlers, the click
// enables and hint gates, the fruit timers and the shop preview's choice of plant, and the
// first level that the end of loading builds.
#include "engine/animation/Animation.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "engine/text/Font.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/Game.h"
#include "game/app/tests/support/FakeSound.h"
#include "game/app/tests/support/GameFolder.h"
#include "game/data/Player.h"
#include "game/resources/MusicTracks.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/GameMenu.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/LiveObject.h"
#include "homestead/Windmill.h"
#include "homestead/plants/Veget.h"
#include "platform/registry/Registry.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Answers which songs play as the test says.
class PlayingMusic : public GameTesting::FakeMusic
{
public:
    // An id counts as playing only while it is in the set, so an empty set means silence and
    // several songs can play at once.
    bool IsPlaying(int songId) override { return playing.count(songId) != 0; }
    std::set<int> playing;
};

// A level that notes what its updates saw: the start step and the sound switch.
class RecordingLevel : public Level
{
public:
    using Level::Level;

    // One entry is added per call, in call order, so the vector shows both how often and in which
    // order the updates ran. The name is a string literal and needs no owner.
    struct Seen
    {
        const char* which;
        int startStep;
        bool soundOff;
    };

    void UpdateF(float fraction) override
    {
        // Noted before the base update is called, so the entry holds the values the update starts
        // from, whatever it changes afterwards.
        seen.push_back({"fractional", StartStep, game->soundOff});
        Level::UpdateF(fraction);
    }
    void Update() override
    {
        seen.push_back({"update", StartStep, game->soundOff});
        Level::Update();
    }

    std::vector<Seen> seen;
};

// A plain function, because GameMenu::maker takes the address of one. The menu button's test
// installs it and TearDown clears it again.
gc<GameMenu*> MakeMenu(Game* game)
{
    return gc<GameMenu*>(new GameMenu(game));
}

// One game for the whole program, started in its own folder as the program is, with the whole
// content set loaded: loading takes a while, and the set-up only reads what loading made. Each
// test has a player of its own.
class LevelSetupTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so even without the explicit reset in
    // TearDownTestSuite the game would go before the folder that holds its registry and data.
    struct Loaded
    {
        Testing::TempFolder folder;
        std::string dataHome;
        std::string workingFolder;
        std::unique_ptr<Game> game;
    };

    // Runs once, before the first test of the suite. When the content set has not been built it
    // leaves loaded null, and SetUp then fails each test with a message that names the script to
    // run.
    static void SetUpTestSuite()
    {
        if (!GameTesting::ContentSetBuilt())
            return;
        loaded = new Loaded();
        // The old folder is remembered before the change, as TearDownTestSuite has to go back to
        // it. The folder, the registry file and the data home must all be in place before the Game
        // is constructed.
        loaded->workingFolder = std::filesystem::current_path().string();
        std::filesystem::current_path(GameTesting::BinFolder());
        Platform::SetRegistryFile((loaded->folder.Path() / "registry.dat").string());
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after the setenv below. If the variable is not set, dataHome stays empty, and an empty
        // value counts as unset under the XDG rules.
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            loaded->dataHome = data;
        std::filesystem::create_directories(loaded->folder.Path() / "data");
        setenv("XDG_DATA_HOME", (loaded->folder.Path() / "data").c_str(), 1);
        loaded->game = std::make_unique<Game>();
        Game& g = *loaded->game;
        int step = 0;
        // Steps are asked for as 0, 1, 2 and so on until one returns false. The counter grows only
        // after a step that returned true.
        while (Game::LoadingStep(&g, step))
            ++step;
        // Checked before the completion call, which builds on what the steps loaded. The resource
        // manager's text says which resource stopped the loading.
        ASSERT_FALSE(g.LoadingFailed()) << g.resourceManager->GetErrorText();
        g.LoadingThreadCompleted();
        ASSERT_EQ(g.exitCode, 0);
        // Kept because SetUp puts a fake in its place for each test and TearDown has to put this
        // one back.
        realMusic = g.musicInterface;
    }
    static void TearDownTestSuite()
    {
        if (loaded == nullptr)
            return;
        // The game goes first, while the registry file, the data home and the working folder are
        // still the test's own. Anything it writes on its way out then lands in the temporary
        // folder and not in the user's files.
        loaded->game.reset();
        Platform::SetRegistryFile(std::string());
        setenv("XDG_DATA_HOME", loaded->dataHome.c_str(), 1);
        std::filesystem::current_path(loaded->workingFolder);
        delete loaded;
        loaded = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body but still call
        // TearDown, which is why TearDown checks loaded again.
        ASSERT_TRUE(loaded != nullptr && loaded->game)
            << "the content set is made by scripts/build-content.sh";
        // A fresh player has no items, failures or earned money, so nothing one test gives its
        // player reaches the next, although the game is shared.
        game().player = gc<Player*>(new Player(&game()));
        game().musicInterface = &music;
        game().soundOff = false;
        // Loads the six hints that the tests look up by id. They all start with level 1 and end
        // level 0, so the values the set-up writes into the hare and bull hints, such as 9 or -1,
        // can be told from the loaded ones.
        hints().Load(WidenString(folder
                                     .Write("hints.xml", "<hints>\n"
                                                         "<hint id=\"5\" level=\"1\" endlevel=\"0\"/>\n"
                                                         "<hint id=\"10\" level=\"1\" endlevel=\"0\"/>\n"
                                                         "<hint id=\"430\" level=\"1\" endlevel=\"0\"/>\n"
                                                         "<hint id=\"440\" level=\"1\" endlevel=\"0\"/>\n"
                                                         "<hint id=\"1930\" level=\"1\" endlevel=\"0\"/>\n"
                                                         "<hint id=\"1940\" level=\"1\" endlevel=\"0\"/>\n"
                                                         "</hints>\n")
                                     .string()));
    }
    void TearDown() override
    {
        if (loaded == nullptr || !loaded->game)
            return;
        // The fake is a member of the fixture and dies with it, while the game lives on to the
        // next test. Without this line the game would hold a dangling pointer.
        game().musicInterface = realMusic;
        // The maker is static, so a value left by one test would still be there for the next.
        GameMenu::maker = nullptr;
    }

    static Game& game() { return *loaded->game; }
    static HintManager& hints() { return *game().hints; }
    // Goes through the current player on each call. After a test replaces the player this gives
    // the new progress, so a reference taken earlier must not be kept across the replacement.
    static PlayerProgress& progress() { return *game().player->current; }

    // A level of this index and background, the game's current level definition.
    static gc<LevelData*> MakeData(int levelIndex, int background = 1)
    {
        // The money of 150 and the time of 300 are relied on by name of value elsewhere: the
        // restart test expects 150 as the level money and a clock of 300 * 100 steps.
        gc<LevelData*> data(new LevelData());
        data->LevelIndex = levelIndex;
        data->Background = background;
        data->Money = 150;
        data->Time = 300;
        // Each call replaces the game's current definition, so the data made last is the one in
        // force. A test should therefore build its level right after making the data.
        game().levelData = data;
        return data;
    }
    std::unique_ptr<Level> MakeLevel(gc<LevelData*> data, bool preRoll = true)
    {
        // The second argument is the shop preview switch, off here; the tests of the preview
        // construct their Level directly. The third is 1 to run the pre-roll and 0 to leave it
        // out.
        return std::make_unique<Level>(&game(), false, preRoll ? 1 : 0, std::move(data));
    }

    static Loaded* loaded;
    static Vesk::MusicInterface* realMusic;
    PlayingMusic music;
    Testing::TempFolder folder;
};

// Null until the suite's set-up has found the content set. SetUp and both tear-downs use that to
// tell whether there is a game to work on.
LevelSetupTest::Loaded* LevelSetupTest::loaded = nullptr;
Vesk::MusicInterface* LevelSetupTest::realMusic = nullptr;

TEST_F(LevelSetupTest, TheEndOfLoadingBuildsTheFirstLevelWithoutThePreRoll)
{
    // This is the level the game made itself at the end of loading. The other tests build levels
    // of their own and do not assign game().level, so the order of the tests does not matter here.
    ASSERT_TRUE(game().level);
    const Level& level = *game().level;
    ASSERT_TRUE(level.Data);
    EXPECT_EQ(level.Data->LevelIndex, 0);
    EXPECT_FALSE(level.ShopPreview);
    // The start step is -1 after a set-up with the pre-roll as well, so this value alone does not
    // tell the two apart. The untouched glow below is the other half of the check.
    EXPECT_EQ(level.StartStep, -1);
    // Nothing has run over it: a new button's glow is still whole (none is new for a fresh
    // player, so every glow is still 0) and the first level's gates are closed.
    for (const gc<Button*>& button : level.PlantButtons)
    {
        ASSERT_TRUE(button);
        EXPECT_EQ(button->time, 0.0f);
    }
    EXPECT_FALSE(level.Enabled[kGateWell]);
    EXPECT_FALSE(level.Enabled[kGatePlaces]);
    EXPECT_FALSE(level.Enabled[kGateInput]);
    EXPECT_TRUE(level.Enabled[kGateHares]);
}

TEST_F(LevelSetupTest, ARestartGivesTheDayItsSetUpValuesAndKeepsTheLevel)
{
    gc<LevelData*> data = MakeData(5);
    data->GoalTargets[99] = 500;
    std::unique_ptr<Level> level = MakeLevel(data);
    Level& l = *level;
    // Read before the restart, as the set-up is expected to leave these two as they were.
    const int track = l.MusicTrack;
    const bool hasGoals = l.HasGoals;
    // The old objects are remembered by address only. The restart replaces them and may free them,
    // so these pointers may be compared afterwards but not followed.
    const Button* oldMenu = l.MenuButton.Get();
    const Button* oldPlant = l.PlantButtons[0].Get();
    const ProgressIndicator* oldClock = l.DayClock.Get();
    const Ruv::ruvParticleSystem* oldSparks = l.Sparks.Get();
    const Animation* oldWater = l.WaterAnimation.Get();
    const Animation* oldFish = l.FishAnimation.Get();

    // A day played and over.
    l.MoneyWarning = 3.0f;
    l.ClickedAfterEnd = l.FastForwardUsed = true;
    l.TimeBonusPending = l.TimeBonusSteps = 7;
    l.ElapsedTime = 88.0f;
    l.ForceDayOver = l.GoalsMet = l.DayFailed = l.DayOver = l.EndPayOutDone = l.StatisticsOpened = true;
    // Each field gets a value that differs from the one expected after the restart, so a field the
    // set-up passes over would show. This one goes to 0 because its starting value is 2, as the
    // flag below goes to false because it starts true.
    l.EndDelay = 0.0f;
    l.EndCountdown = 4.0f;
    l.CashInBikeAtEnd = false;
    l.Counters[0] = l.Counters[29] = 9;
    l.PulsePhase = 12.0f;
    l.RunFractionalUpdate = false;
    l.StartStep = 6;
    l.StartTimer = l.MoneyPulse = l.MoneyPulseSpeed = 1.5f;
    l.MoneyPulseTimer = l.FishTimer = 0.0f;
    l.PickedByClickRect = true;
    // The lists get an entry each, so that a count of 0 afterwards proves that the restart empties
    // them.
    l.Objects.Add(gc<LiveObject*>(new LiveObject(&l, 1.0f, 2.0f)));
    l.Effects.Add(gc<GameObject*>(new LiveObject(&l, 1.0f, 2.0f)));
    l.BlastCursorEnabled = true;
    // Money earned during the old day. If the restart added the level money to it, the total would
    // not come back to 150.
    progress().AddExtraMoney(900);

    l.Setup(true);

    EXPECT_EQ(l.MoneyWarning, 0.0f);
    EXPECT_FALSE(l.ClickedAfterEnd || l.FastForwardUsed);
    EXPECT_EQ(l.TimeBonusPending + l.TimeBonusSteps, 0);
    // The pre-roll's one update has run over the new day: one step of the clock and of the
    // pulse, and the fractional update it asked for.
    EXPECT_FLOAT_EQ(l.ElapsedTime, 0.01f);
    EXPECT_FALSE(l.ForceDayOver || l.GoalsMet || l.DayFailed || l.DayOver || l.EndPayOutDone ||
                 l.StatisticsOpened);
    // The countdown values are still whole although an update has run, since the new day is not
    // over and its end delay has not begun to run.
    EXPECT_EQ(l.EndDelay, 2.0f);
    EXPECT_EQ(l.EndCountdown, 0.0f);
    EXPECT_TRUE(l.CashInBikeAtEnd);
    EXPECT_EQ(l.Counters[0] + l.Counters[29], 0);
    // One update moves the pulse by 0.1 from 0. Had the restart kept the old phase, this would be
    // near 12.
    EXPECT_FLOAT_EQ(l.PulsePhase, 0.1f);
    EXPECT_FALSE(l.RunFractionalUpdate);
    EXPECT_EQ(l.StartStep, -1);
    EXPECT_EQ(l.StartTimer + l.MoneyPulse + l.MoneyPulseSpeed, 0.0f);
    EXPECT_EQ(l.MoneyPulseTimer, 10.0f);
    EXPECT_EQ(l.FishTimer, 10.0f);
    EXPECT_FALSE(l.PickedByClickRect);
    EXPECT_EQ(l.Objects.Count(), 0);
    EXPECT_EQ(l.Effects.Count(), 0);
    EXPECT_EQ(l.HintTarget, nullptr);
    EXPECT_TRUE(l.PreviewFruit.empty());
    // The level money starts over, at once.
    EXPECT_EQ(progress().GetExtraMoney(), 150);
    // The starting point and the progress are checked besides the total: with from at 150 and t at
    // 1 no count-up from the old sum is still running.
    EXPECT_EQ(progress().extraMoney.from, 150);
    EXPECT_EQ(progress().extraMoney.t, 1.0f);

    // What set-up leaves alone.
    EXPECT_EQ(l.Data.Get(), data.Get());
    // A restart stays with the song the level first chose. The music test below depends on this,
    // as it works out the song's id once and then restarts several times.
    EXPECT_EQ(l.MusicTrack, track);
    EXPECT_EQ(l.HasGoals, hasGoals);
    EXPECT_TRUE(l.BlastCursorEnabled);
    EXPECT_FALSE(l.ShopPreview);

    // Every object is new, and the screen holds one set of controls: the menu and four plant
    // buttons.
    ASSERT_TRUE(l.MenuButton && l.DayClock && l.Sparks && l.WaterAnimation && l.FishAnimation);
    EXPECT_NE(l.MenuButton.Get(), oldMenu);
    EXPECT_NE(l.PlantButtons[0].Get(), oldPlant);
    EXPECT_NE(l.DayClock.Get(), oldClock);
    EXPECT_NE(l.Sparks.Get(), oldSparks);
    EXPECT_NE(l.WaterAnimation.Get(), oldWater);
    EXPECT_NE(l.FishAnimation.Get(), oldFish);
    // With four plant buttons this is 5. Had the old controls stayed in the list beside the new
    // ones, it would be 10.
    EXPECT_EQ(l.controls.Count(), 1 + kPlantButtons);
    // The clock counts update steps of 0.01, so a day time of 300 becomes 30000 steps.
    EXPECT_EQ(l.DayClock->duration, 300 * 100);
}

TEST_F(LevelSetupTest, TheDayClockRunsTheDayTimeTheFailedAttemptsLengthen)
{
    gc<LevelData*> data = MakeData(4);
    data->FailValue = 10;
    // Failures are counted by level index, so entry 4 belongs to the level made above. It has to
    // be written before the level is built, because the set-up works out the day time.
    progress().failCounts[4] = 2;
    std::unique_ptr<Level> level = MakeLevel(data);
    ASSERT_TRUE(level->DayClock);
    // Checked against the data's own answer and then against a fixed number, so that a wrong sum
    // in GetDayTime cannot hide by being used on both sides. The 360 is the 300 of the level plus
    // 30, a tenth of it, for each of the two failures.
    EXPECT_EQ(level->DayClock->duration, data->GetDayTime(game().player) * 100);
    EXPECT_EQ(level->DayClock->duration, 360 * 100);
}

TEST_F(LevelSetupTest, ThePreRollRunsOneSilentUpdateOnlyWhenAskedFor)
{
    gc<LevelData*> data = MakeData(5);
    progress().newItems.Add(u"pumpkin");
    // Built without the pre-roll, because during the base constructor a virtual call reaches
    // Level's own updates and not the recording ones, and the vector does not exist yet. Calling
    // Setup afterwards is what lets the overrides see the pre-roll.
    RecordingLevel level(&game(), false, 0, data);

    level.Setup(false);
    EXPECT_TRUE(level.seen.empty());
    EXPECT_EQ(level.StartStep, -1);
    // The pumpkin is a new purchase, so its button starts with the full glow, and with no update
    // run nothing has been taken off.
    EXPECT_EQ(level.PlantButtons[0]->flash, kNewItemGlow);

    level.Setup(true);
    // A fatal check, since the entries are read by index below. The fractional update comes first
    // and the whole update second.
    ASSERT_EQ(level.seen.size(), 2u);
    EXPECT_STREQ(level.seen[0].which, "fractional");
    EXPECT_STREQ(level.seen[1].which, "update");
    for (const RecordingLevel::Seen& seen : level.seen)
    {
        EXPECT_EQ(seen.startStep, 10) << seen.which;
        EXPECT_TRUE(seen.soundOff) << seen.which;
    }
    EXPECT_EQ(level.StartStep, -1);
    // The sound switch is off only while the pre-roll runs, and is back at the value it had before
    // Setup.
    EXPECT_FALSE(game().soundOff);
    // The update ran over the new controls: the glow has run down by one step.
    EXPECT_FLOAT_EQ(level.PlantButtons[0]->flash, kNewItemGlow - 0.01f);
}

TEST_F(LevelSetupTest, ARestartAfterTheDaysEndBringsTheLevelsSongBack)
{
    std::unique_ptr<Level> level = MakeLevel(MakeData(5));
    // A track number becomes a song id by adding the base. The track stays the same over the
    // restarts below, so the id can be worked out once.
    const int levelSong = kLevelMusicBase + level->MusicTrack;
    struct Case
    {
        std::set<int> playing;
        bool fades;
    };
    // The songs fade only when a day's-end song plays and the level's own does not. The first
    // three rows meet both conditions, and each of the others breaks at least one.
    const Case cases[] = {
        {{kMusicWin}, true},
        {{kMusicGameOver}, true},
        {{kMusicWin, kMusicGameOver}, true},
        {{kMusicWin, levelSong}, false}, // the level's song plays: nothing changes
        {{levelSong}, false},
        {{}, false}, // nothing plays: the screen switch brings the song in
        {{kMusicMenu}, false},
    };
    for (const Case& c : cases)
    {
        music.playing = c.playing;
        // The level's construction and the earlier cases have left calls in the fake, and only
        // those of the next restart count.
        music.calls.clear();
        // The game's own record has to agree with what the fake answers. With two songs in the set
        // it takes the smaller id, as the set is sorted, and -1 stands for no song.
        game().playingMusic = c.playing.empty() ? -1 : *c.playing.begin();
        level->Setup(true);
        if (!c.fades)
        {
            EXPECT_TRUE(music.calls.empty()) << c.playing.size();
            continue;
        }
        // Both end songs are told to fade out even when only one of them plays, so the first two
        // rows expect the same three calls as the row with both.
        ASSERT_EQ(music.calls.size(), 3u);
        EXPECT_EQ(music.calls[0].what, "out");
        EXPECT_EQ(music.calls[0].id, kMusicWin);
        EXPECT_EQ(music.calls[1].what, "out");
        EXPECT_EQ(music.calls[1].id, kMusicGameOver);
        EXPECT_EQ(music.calls[2].what, "in");
        EXPECT_EQ(music.calls[2].id, levelSong);
        EXPECT_EQ(music.lastSpeed, 0.02);
        EXPECT_EQ(music.lastOffset, 1);
        EXPECT_FALSE(music.lastNoLoop);
        // Leaving the level later fades the song that plays.
        EXPECT_EQ(game().playingMusic, levelSong);
    }
}

TEST_F(LevelSetupTest, TheAnimalsWaitAndTheGoodsLastByTheLevelAndThePlayer)
{
    struct Case
    {
        int animalWait; // 0: the level files give none
        int failMood;   // 0: the level files give none
        int failures;
        int panValue; // what the last equipment pass summed
        int expectedWait;
        int expectedProductTime;
    };
    // A zero in the table leaves the field untouched. The expected values then come from a default
    // LevelData, so the table does not repeat its numbers.
    const LevelData defaults;
    // The wait is the level's own plus the player's bonus, as in 35 + 12 = 47, and the product
    // time is the fail mood times the failures, as in 40 * 3 = 120. Without failures the product
    // time is 0.
    const Case cases[] = {
        {0, 0, 0, 0, defaults.AnimalWait, 0},
        {0, 0, 3, 0, defaults.AnimalWait, 3 * defaults.FailMood},
        {35, 40, 3, 0, 35, 120},
        {35, 40, 1, 12, 47, 40},
        {10, 40, 0, 5, 15, 0},
    };
    for (const Case& c : cases)
    {
        game().player = gc<Player*>(new Player(&game()));
        gc<LevelData*> data = MakeData(7);
        if (c.animalWait != 0)
            data->AnimalWait = c.animalWait;
        if (c.failMood != 0)
            data->FailMood = c.failMood;
        if (c.failures != 0)
            progress().failCounts[7] = c.failures;
        progress().failCounts[8] = 50; // another level's failures do not count
        // Written before the level is built, because the set-up reads the bonus first and works it
        // out anew only afterwards.
        game().player->valueBonus = c.panValue;
        std::unique_ptr<Level> level = MakeLevel(data);
        EXPECT_EQ(level->AnimalWait, c.expectedWait) << c.animalWait << " " << c.panValue;
        EXPECT_EQ(level->ProductTime, c.expectedProductTime) << c.failMood << " " << c.failures;
        // Set-up worked the equipment out anew for the next set-up: without the shop's table the
        // pans add nothing.
        level->Setup(true);
        // In the row with 35 and 12 the wait drops from 47 back to 35. The level data itself is
        // not changed by the bonus, or this second set-up would add to a value already raised.
        EXPECT_EQ(level->AnimalWait, data->AnimalWait);
    }
}

TEST_F(LevelSetupTest, ThePlantButtonsOfferTheLevelsKindsAndGlowForNewPurchases)
{
    struct Case
    {
        int background;
        std::vector<std::u16string> owned;
        std::vector<std::u16string> fresh;
        // By element of PlantButtons.
        Vesk::Image* const* icons[kPlantButtons];
        bool enabled[kPlantButtons];
        bool glows[kPlantButtons];
    };
    // The rows list the elements, not the screen order. On backgrounds 1 and 2 the pumpkin is open
    // without being owned, while on background 3 each tree has to be owned. The glow goes by
    // button and not by plant: a new apple lights element 0 even where it shows the pumpkin, and a
    // new watermelon lights element 1 where it shows the plum. Being new does not open a button,
    // as the peach in the third row shows.
    const Case cases[] = {
        {1,
         {},
         {},
         {&IMAGE_GUI_VEG_PUMPKIN, &IMAGE_GUI_VEG_WATERMELON, &IMAGE_GUI_VEG_CABBAGE, &IMAGE_GUI_TAB_MELON},
         {true, false, false, false},
         {false, false, false, false}},
        {2,
         {u"cabbage", u"melon"},
         {u"apple"},
         {&IMAGE_GUI_VEG_PUMPKIN, &IMAGE_GUI_VEG_WATERMELON, &IMAGE_GUI_VEG_CABBAGE, &IMAGE_GUI_TAB_MELON},
         {true, false, true, true},
         {true, false, false, false}},
        {3,
         {},
         {u"pumpkin", u"peach"},
         {&IMAGE_GUI_VEG_APPLE, &IMAGE_GUI_VEG_PLUM, &IMAGE_GUI_VEG_PEAR, &IMAGE_GUI_VEG_PEACH},
         {false, false, false, false},
         {true, false, false, true}},
        {3,
         {u"apple", u"plum", u"cabbage"},
         {u"watermelon"},
         {&IMAGE_GUI_VEG_APPLE, &IMAGE_GUI_VEG_PLUM, &IMAGE_GUI_VEG_PEAR, &IMAGE_GUI_VEG_PEACH},
         {true, true, false, false},
         {false, true, false, false}},
    };
    for (const Case& c : cases)
    {
        game().player = gc<Player*>(new Player(&game()));
        for (const std::u16string& id : c.owned)
            progress().items.Add(id);
        for (const std::u16string& id : c.fresh)
            progress().newItems.Add(id);
        // No pre-roll here, since its update would take 0.01 off the glow and the comparison with
        // the full value would fail.
        std::unique_ptr<Level> level = MakeLevel(MakeData(5, c.background), false);
        for (int e = 0; e < kPlantButtons; ++e)
        {
            const Button& button = *level->PlantButtons[e];
            EXPECT_EQ(button.icon, *c.icons[e]) << "background " << c.background << " element " << e;
            EXPECT_EQ(button.enabled, c.enabled[e]) << "background " << c.background << " element " << e;
            EXPECT_EQ(button.flash, c.glows[e] ? kNewItemGlow : 0.0f)
                << "background " << c.background << " element " << e;
            EXPECT_TRUE(button.fireOnPress);
            EXPECT_EQ(button.clickSound, -1);
            EXPECT_EQ(button.hoverSound, -1);
            EXPECT_EQ(button.pressShiftX + button.pressShiftY, 0.0f);
            EXPECT_EQ(button.cornerImage, IMAGE_GUI_VEG_MARKER);
            EXPECT_EQ(button.rect.y, 550.0f);
        }
        // Left to right on the screen: elements 0, 2, 1, 3.
        EXPECT_LT(level->PlantButtons[0]->rect.x, level->PlantButtons[2]->rect.x);
        EXPECT_LT(level->PlantButtons[2]->rect.x, level->PlantButtons[1]->rect.x);
        EXPECT_LT(level->PlantButtons[1]->rect.x, level->PlantButtons[3]->rect.x);
    }
}

TEST_F(LevelSetupTest, ThePlantButtonsSelectSwitchAndDeselectTheirKinds)
{
    for (int background : {1, 3})
    {
        std::unique_ptr<Level> level = MakeLevel(MakeData(5, background));
        // The orchard's kinds follow the four vegetables, so the same buttons stand for 0 to 3 on
        // background 1 and 4 to 7 on background 3.
        const int base = background == 3 ? 4 : 0;
        Button& first = *level->PlantButtons[0];
        Button& second = *level->PlantButtons[2]; // second on the screen
        // Opened by hand, as a fresh player owns nothing: on background 1 only the pumpkin would
        // be open, and on background 3 none.
        first.enabled = second.enabled = true;

        // The press alone is enough, with no release, because the plant buttons fire on press.
        first.MouseDown();
        EXPECT_TRUE(first.selected);
        EXPECT_EQ(level->ChosenPlantKind(), base + 0);

        // At most one kind is chosen, so pressing another button takes the selection from the
        // first.
        second.MouseDown();
        EXPECT_FALSE(first.selected);
        EXPECT_TRUE(second.selected);
        EXPECT_EQ(level->ChosenPlantKind(), base + 1);

        // Pressing the chosen button again gives the choice up, and -1 means that no kind is
        // chosen.
        second.MouseDown();
        EXPECT_FALSE(second.selected);
        EXPECT_EQ(level->ChosenPlantKind(), -1);

        // An action elsewhere takes the choice back.
        level->PlantButtons[1]->enabled = true;
        // Element 1 is the third button on the screen, and kinds are numbered in screen order, so
        // it stands for base + 2.
        level->PlantButtons[1]->MouseDown();
        EXPECT_EQ(level->ChosenPlantKind(), base + 2);
        level->ClearPlantChoice();
        EXPECT_EQ(level->ChosenPlantKind(), -1);
        for (const gc<Button*>& button : level->PlantButtons)
            EXPECT_FALSE(button->selected);
        EXPECT_EQ(level->PlantButtonKind(3), base + 3);
    }
}

TEST_F(LevelSetupTest, ThePlantButtonsTeachUntilTheChosenPlantHintIsClosed)
{
    std::unique_ptr<Level> level = MakeLevel(MakeData(0));
    Button& first = *level->PlantButtons[0];
    HintManager& h = hints();
    // Marked as shown by hand, so that its going away on the press below is a real change.
    h.Find(5)->Shown = true;

    first.MouseDown();
    EXPECT_EQ(h.CurrentId, 10);
    EXPECT_FALSE(h.IsShown(5));

    // The second press deselects, which swaps the two hints back: 10 goes and 5 returns.
    first.MouseDown();
    EXPECT_EQ(h.CurrentId, 5);
    EXPECT_FALSE(h.IsShown(10));

    // Once the chosen-plant hint has been closed the buttons touch no hint.
    h.CloseHint(5);
    // Both are marked as shown by hand so that a button that still touched hints would clear one
    // of them. The two presses and the clearing call cover choosing, deselecting and clearing.
    h.Find(10)->Shown = true;
    h.Find(5)->Shown = true;
    first.MouseDown();
    first.MouseDown();
    level->ClearPlantChoice();
    EXPECT_EQ(h.CurrentId, -1);
    EXPECT_TRUE(h.IsShown(5));
    EXPECT_TRUE(h.IsShown(10));
}

TEST_F(LevelSetupTest, TheMenuButtonOpensTheInGameMenu)
{
    // Installed before the button fires, because opening the menu needs a maker to create it.
    GameMenu::maker = &MakeMenu;
    std::unique_ptr<Level> level = MakeLevel(MakeData(5));
    ASSERT_TRUE(level->MenuButton);
    const Button& button = *level->MenuButton;
    EXPECT_EQ(button.rect.x, 6.0f);
    EXPECT_EQ(button.rect.y, 543.0f);
    EXPECT_EQ(button.normalImage, IMAGE_GUI_LEVEL_MENU_BUTTON_NORMAL);
    EXPECT_EQ(button.disabledImage, nullptr);
    EXPECT_FALSE(button.glowLabel);
    ASSERT_TRUE(button.font);
    EXPECT_EQ(button.font->color.r, 1.0f);
    EXPECT_EQ(button.font->color.b, 0.0f);
    // The game font's spacing is read after the level is built. If the set-up had widened the
    // shared font itself, the expected value would have grown too and, unless the spacing is zero,
    // the check would fail.
    EXPECT_FLOAT_EQ(button.font->letterSpacing, game().fontGame->letterSpacing * 1.4f);
    // Both sides are compared as base class pointers. The menu button is the first control, ahead
    // of the plant buttons.
    EXPECT_EQ(level->controls.At(0).Get(), static_cast<GUIObject*>(level->MenuButton.Get()));

    EXPECT_FALSE(level->IsMenuShown());
    // Fires the handlers directly, without a mouse event, so only the link from the button to the
    // menu is tried.
    level->MenuButton->handlers.Fire(level->MenuButton.Get());
    EXPECT_TRUE(level->IsMenuShown());
}

TEST_F(LevelSetupTest, TheTutorialLevelsStartWithTheirGatesClosed)
{
    struct Case
    {
        int levelIndex;
        std::set<int> closed;
    };
    // Each row names the gates that must be closed, and the loop below requires the remaining ones
    // to be open. The last three rows are levels that start with all gates open. The player is
    // fresh, so no new strong bull closes the input gate on its own.
    const Case cases[] = {
        {0, {kGateWell, kGatePlaces, kGateInput}},
        {2, {kGateInput}},
        {3, {kGateHares}},
        {12, {kGateInput}},
        {17, {kGateInput}},
        {21, {kGateInput}},
        {22, {kGateInput}},
        {1, {}},
        {23, {}},
        {59, {}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Level> level = MakeLevel(MakeData(c.levelIndex));
        for (int gate = 0; gate < kLevelGates; ++gate)
            EXPECT_EQ(level->Enabled[gate], c.closed.count(gate) == 0)
                << "level " << c.levelIndex << " gate " << gate;
    }
}

TEST_F(LevelSetupTest, TheHareAndStrongBullHintsAreGatedByThePlayersItems)
{
    struct Case
    {
        bool ownsHare;
        bool bullIsNew;
    };
    // All four combinations run in turn on the same hints, which are reloaded only per test. The
    // set-up therefore has to write the hint levels in both cases: from the first row to the
    // second the hare hints must go from 9 back to -1.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
    {
        game().player = gc<Player*>(new Player(&game()));
        if (c.ownsHare)
            progress().items.Add(u"hare");
        if (c.bullIsNew)
            progress().newItems.Add(u"strongbull");
        std::unique_ptr<Level> level = MakeLevel(MakeData(9));
        // The two rules run opposite ways. The hare hints are tied to this level while the hare is
        // not owned, and the bull hints while the bull is a new purchase. With -1 as both start
        // and end, a hint belongs to no level.
        const int hareLevel = c.ownsHare ? -1 : 9;
        const int bullLevel = c.bullIsNew ? 9 : -1;
        for (int id : {430, 440})
        {
            EXPECT_EQ(hints().Find(id)->StartLevel, hareLevel) << id;
            EXPECT_EQ(hints().Find(id)->EndLevel, hareLevel) << id;
        }
        for (int id : {1930, 1940})
        {
            EXPECT_EQ(hints().Find(id)->StartLevel, bullLevel) << id;
            EXPECT_EQ(hints().Find(id)->EndLevel, bullLevel) << id;
        }
        // A new strong bull also closes the input gate, which is open on this level otherwise.
        EXPECT_EQ(level->Enabled[kGateInput], !c.bullIsNew);
    }
}

TEST_F(LevelSetupTest, TheFruitTimersStartOneAtZeroAndNoneAboveThree)
{
    std::unique_ptr<Level> level = MakeLevel(MakeData(5));
    for (const char16_t* fruit : {u"", u"peach", u"peach", u"apple"})
    {
        // Repeated many times because the timers are dealt out anew on each call, and the limits
        // have to hold for all of the deals. The peach comes twice in the list to cover a call
        // with the fruit already set.
        for (int round = 0; round < 20; ++round)
        {
            level->ShuffleFruitTimers(fruit);
            int zeros = 0;
            for (int i = 0; i < kFruitPlaces; ++i)
            {
                EXPECT_GE(level->FruitTimers[i], 0.0f);
                EXPECT_LE(level->FruitTimers[i], 3.0f);
                EXPECT_FALSE(level->FruitPlaces[i]);
                zeros += level->FruitTimers[i] == 0.0f ? 1 : 0;
            }
            // One place is due at once. More than one zero is allowed, since another place may get
            // the same value.
            EXPECT_GE(zeros, 1);
            EXPECT_EQ(level->PreviewFruit, fruit);
        }
    }
}

TEST_F(LevelSetupTest, ThePreviewShowsTheFirstPlantItsRowsAllow)
{
    struct Case
    {
        int background;
        std::vector<std::u16string> owned;
        const char16_t* shown;
        const char16_t* plant;
    };
    // A row counts when its plant is owned or is the fruit on show, and the first such row wins
    // over later ones. An owned plum beats an apple on show, and an owned pear beats an owned
    // apple. When no row counts the pumpkin is left.
    const Case cases[] = {
        {3, {}, u"peach", u"peach"},
        {3, {u"plum"}, u"apple", u"plum"}, // the earlier row wins
        {3, {u"pear", u"apple"}, u"", u"pear"},
        {3, {u"melon"}, u"", u"melon"}, // no tree fruit: the vegetables
        {3, {}, u"", u"pumpkin"},
        {1, {}, u"apple", u"pumpkin"}, // no trees outside an orchard
        {2, {u"cabbage"}, u"apple", u"cabbage"},
        {1, {u"cabbage", u"watermelon"}, u"", u"watermelon"},
        {2, {}, u"melon", u"melon"},
        {1, {u"peach"}, u"", u"pumpkin"},
    };
    for (const Case& c : cases)
    {
        game().player = gc<Player*>(new Player(&game()));
        for (const std::u16string& id : c.owned)
            progress().items.Add(id);
        std::unique_ptr<Level> level = MakeLevel(MakeData(5, c.background), false);
        // Called after the level is built, because the set-up leaves the preview fruit empty.
        level->ShuffleFruitTimers(c.shown);
        EXPECT_EQ(level->PreviewPlantId(), c.plant) << "background " << c.background;
    }
}

TEST_F(LevelSetupTest, OnlyThePreviewCountsDownToPlanting)
{
    for (bool preview : {false, true})
    {
        Level level(&game(), preview, 1, MakeData(5));
        level.ShuffleFruitTimers(u"");
        // The timers differ from one deal to the next, so the starting values have to be copied to
        // work out what each place should hold.
        float before[kFruitPlaces];
        std::copy(std::begin(level.FruitTimers), std::end(level.FruitTimers), before);
        level.UpdateFruitPlaces();
        level.UpdateFruitPlaces();
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            // A place counts down while it is not yet due and stops once it is below 0, where
            // it is planted.
            float expected = before[i];
            // Subtracts step by step, as the level does, so that the rounding is the same and the
            // values can be compared exactly. Over two calls a timer of 0 goes to -0.01 and stays
            // there, and one of 3 goes down twice.
            for (int call = 0; preview && call < 2; ++call)
                if (!(expected < 0.0f))
                    expected -= 0.01f;
            EXPECT_EQ(level.FruitTimers[i], expected) << "place " << i << " preview " << preview;
        }
        // The rest of the homestead moves either way (after the pre-roll's update).
        EXPECT_FLOAT_EQ(level.PulsePhase, 0.3f);
    }
}

TEST_F(LevelSetupTest, ThePreviewTurnsItsMillAndStepsEachPlantFromTheCallThatMakesIt)
{
    // The mill on the ordinary scenery and the water wheel on the water scenery.
    for (int background : {2, 3})
    {
        SCOPED_TRACE(background);
        Level level(&game(), true, 1, MakeData(5, background));
        level.ShuffleFruitTimers(u"");
        ASSERT_TRUE(level.Windmill);
        // Switched on by hand, since the fresh player has not bought it and the rotor's movement
        // is what is measured.
        level.Windmill->Enabled = true;
        const float angle = level.Windmill->RotorAngle;
        int planted = 0;
        // A timer starts at 3 at most and loses 0.01 a call, so the last place is due after about
        // 300 calls. The 400 leave room to spare.
        for (int call = 0; call < 400; ++call)
        {
            bool empty[kFruitPlaces];
            // Noted before the call, so that afterwards a plant made by this very call can be told
            // from one that was already there.
            for (int i = 0; i < kFruitPlaces; ++i)
                empty[i] = !level.FruitPlaces[i];
            level.UpdateFruitPlaces();
            for (int i = 0; i < kFruitPlaces; ++i)
            {
                if (!empty[i] || !level.FruitPlaces[i])
                    continue;
                ++planted;
                EXPECT_FLOAT_EQ(level.FruitPlaces[i]->wobbleTime, 0.01f) << "place " << i << " stepped once";
            }
        }
        // Each place is filled exactly once: a lower count would mean a place left empty, and a
        // higher one a place planted twice.
        EXPECT_EQ(planted, kFruitPlaces);
        // 0.01 a call at rest.
        EXPECT_NEAR(level.Windmill->RotorAngle - angle, 4.0f, 0.05f);
    }
}

TEST_F(LevelSetupTest, TheFishSurfacesAtEveryOneOfItsPoints)
{
    std::unique_ptr<Level> level = MakeLevel(MakeData(5));
    ASSERT_TRUE(level->FishAnimation);
    std::set<std::pair<float, float>> seen;
    // Many draws, so that a point left out by chance is very unlikely. The set keeps each position
    // once.
    for (int i = 0; i < 2000; ++i)
    {
        level->PlaceFish();
        seen.insert({level->FishAnimation->x, level->FishAnimation->y});
    }
    std::set<std::pair<float, float>> points;
    for (const auto& point : Level::kFishPointTable)
        points.insert({point[0], point[1]});
    // Equality works both ways: no point of the table is missed and the fish appears nowhere else.
    // The floats can be compared exactly because the positions are taken from the table unchanged.
    EXPECT_EQ(seen, points);
}

TEST_F(LevelSetupTest, ARestartForgetsTheLastDrawsClickRectanglesBeforeItsObjectsGo)
{
    std::unique_ptr<Level> level = MakeLevel(MakeData(5));
    gc<LiveObject*> object(new LiveObject(level.get(), 300.0f, 300.0f));
    level->Objects.Add(object);
    // The rectangle runs from 290 to 310 both ways, so the pointer placed at 300, 300 below lies
    // inside it. If it outlived the restart, the pre-roll's update could pick the old object
    // through it.
    level->ClickObjects.Add(ClickObject(object.Get(), FRect(290, 290, 20, 20), 1.0f));
    level->HintTarget = object.Get();
    level->RetiredObjects.Add(gc<LiveObject*>(new LiveObject(level.get(), 1.0f, 1.0f)));
    // The test gives up its own hold, so that it does not keep the object alive through the
    // restart and hide a use of it after it is gone.
    object.Release();
    // The pre-roll's update runs with the pointer on the old rectangle.
    level->pointerX = level->pointerY = 300.0f;

    level->Setup(true);
    EXPECT_EQ(level->ClickObjects.Count(), 0);
    EXPECT_EQ(level->HintTarget, nullptr);
    EXPECT_EQ(level->RetiredObjects.Count(), 0);
    EXPECT_EQ(level->Objects.Count(), 0);
}

} // namespace

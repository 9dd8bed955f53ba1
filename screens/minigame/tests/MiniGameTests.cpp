// The bonus game on the game started on its content set: what a file makes of its things, groups
// and slots (and what it leaves out, with a message), the hit test, misses and their penalty,
// combos on the clock stand-in's ticks, the flights into the slots, giving up, running out of
// time, the end sequence with its time trails and fast-forward, the statistics and the money they
// move, replays, restarts and the in-game menu over the game. Small bonus games are written into
// the game's folder for the tests that need their own; the others play the content set's first.
#include "engine/animation/AnimationRegistry.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressIndicator.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/ui/Button.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/LevelData.h"
#include "gameplay/LevelStatistics.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "homestead/TimeTrail.h"
#include "platform/system/Debug.h"
#include "platform/system/Random.h"
#include "screens/briefing/Briefing.h"
#include "screens/map/Map.h"
#include "screens/menu/Menu.h"
#include "screens/minigame/MiniGame.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using Testing::TitleGame;

namespace
{

// FrameMatches puts a picture's name and ".png" behind this path. The path is relative, so the
// tests have to run from the folder that holds "screens".
constexpr const char* kFixtures = "screens/minigame/tests/fixtures/";
constexpr int kEscape = 27;
constexpr int kSpace = 32;
// Start and the briefing test run this many updates so that the screen switch is over before they
// press or compare anything. A hundred updates make one second of game time: a file's time of 45
// comes out as a totalTime of 4500.
constexpr int kFadeUpdates = 110;
// The map's bonus point the tests play: level 5.
constexpr int kBonusLevel = 4;
// The name goes to MiniGame without folder or extension, in the same form WriteGame returns.
constexpr const char16_t* kContentGame = u"mini01_meadow";
// Long enough for any end: the longest run-off of a 120-second game and its hold.
constexpr int kEnoughUpdates = 3000;

// A picture of the test games: opaque, but for a transparent first row.
struct Picture
{
    const char* file;
    int width;
    int height;
};

// The tests share one running game, kept in the static title, because starting it is done once for
// the suite. What a test changes in the progress, the hints or the level data therefore outlives
// it, and SetUp puts back the parts that the tests depend on. A test that changes other shared
// state has to restore it itself.
class MiniGameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { title = TitleGame::StartAtMainMenu(7, u"ANNA"); }
    // The files are removed here and not after each test, since the list is static and grows over
    // the whole suite. A name written by two tests or twice by one is listed twice; remove_all on
    // a path already gone simply removes nothing. The error_code overload keeps a failed removal
    // from throwing out of the teardown.
    static void TearDownTestSuite()
    {
        for (const std::filesystem::path& path : written)
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        written.clear();
        delete title;
        title = nullptr;
    }
    // A failed ASSERT here keeps the test body from running, so the bodies may use title and the
    // map unchecked. The asserts have to come first, as the lines after them reach through both.
    void SetUp() override
    {
        ASSERT_NE(title, nullptr) << "the content set is made by scripts/build-content.sh";
        ASSERT_FALSE(game().LoadingFailed());
        ASSERT_TRUE(game().map);
        // Both random sources get a fixed seed so that a test draws the same numbers whichever
        // tests ran before it.
        Platform::srand(3);
        Ruv::SetParticleRandomSeed(3);
        // With levels at 5, the bonus level is the newest one, and with the list of disabled
        // levels empty its next game counts as a first play, which can pay. The replay test moves
        // levels on to 6 to get the opposite.
        Progress().levels = kBonusLevel + 1;
        Progress().disabledLevels.Clear();
        Progress().money.Set(1000);
        Progress().gameMoney = 2000;
        game().map->selectedLevel = kBonusLevel;
        // The level data is loaded afresh for each test because the run-off test overwrites its
        // MoneyPerSecond.
        game().levelData = gc<LevelData*>(LevelData::LoadMapPoint(kBonusLevel));
        // A hint window takes the presses that land on it, so hints stay off except in the test
        // that is about them.
        game().hints->HintsOn = false;
        game().hints->ResetForLevel();
    }

    static Game& game() { return title->game(); }
    static PlayerProgress& Progress() { return *game().player->current; }
    static MiniGame& mini() { return *game().miniGame; }

    // A bonus game of the test's own, written into the game's folder: its file and pictures.
    static String WriteGame(const std::string& tag, const std::string& body,
                            const std::vector<Picture>& pictures)
    {
        // The prefix keeps the test files apart from the content set's own. The same name serves
        // the XML file, the picture folder and the game, and messages about the file contain it.
        const std::string name = "zztest_" + tag;
        const std::filesystem::path bin = TitleGame::BinFolder();
        std::filesystem::create_directories(bin / "properties");
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before a test starts the game that reads it. Bodies with quotes or
        // backslashes go in unchanged; the caller supplies valid XML.
        std::ofstream(bin / "properties" / (name + ".xml")) << "<minigame>" << body << "</minigame>";
        written.push_back(bin / "properties" / (name + ".xml"));
        const std::filesystem::path folder = bin / "data" / "images" / name;
        std::filesystem::create_directories(folder);
        written.push_back(folder);
        for (const Picture& p : pictures)
        {
            Vesk::MemoryImage image;
            image.Create(p.width, p.height);
            std::uint32_t* bits = image.GetBits();
            // The pixels lie row by row, so an index below the width is in the first row. In a 20
            // by 20 picture, pixels 0 to 19 are transparent and 20 to 399 opaque, which gives the
            // hit test an edge to be checked against.
            for (int i = 0; i < p.width * p.height; ++i)
                bits[i] = i < p.width ? 0x00000000u : 0xFFC08040u;
            image.BitsChanged();
            EXPECT_TRUE(Testing::SaveAsPng(image, folder / (std::string(p.file) + ".png")));
        }
        return WidenString(name);
    }

    // The game made the current screen, as the briefing hands it over, the switch run out.
    static void Start(const String& name)
    {
        // The game has to be in game().miniGame before the switch, since mini() reads it from
        // there. Calling Start again replaces the game with a new one, which is how a test plays
        // several cases in a row.
        game().miniGame = gc<MiniGame*>(new MiniGame(&game(), name));
        game().SetScreen(gc<GameWidget*>(game().miniGame));
        // Off the give-up button, which would take the presses.
        title->MoveTo(400, 300);
        title->Update(kFadeUpdates);
    }
    static void PressAt(float x, float y)
    {
        // The cast cuts off fractions, so a press lands on a whole pixel at or left of and above
        // the given point for positive coordinates.
        title->Press(static_cast<int>(x), static_cast<int>(y));
        title->Release(static_cast<int>(x), static_cast<int>(y));
    }
    // A press on the middle of the thing's scene picture (below its transparent first row).
    static void Find(const MiniGame::Item& item)
    {
        // The item holds its picture as a more general type, and the cast gives access to the
        // size. For a 20 by 20 picture at (100, 100) the press goes to (110, 111), well inside the
        // opaque rows. It is a real press through the hit test, so where things overlap, one
        // earlier in the list takes it.
        auto* picture = dynamic_cast<Vesk::MemoryImage*>(item.picture.Get());
        ASSERT_NE(picture, nullptr);
        PressAt(item.x + picture->mWidth / 2.0f, item.y + picture->mHeight / 2.0f + 1.0f);
    }
    static void FindAll()
    {
        // The search starts over after each press, because a find moves the thing to the end of
        // the list and an iterator held across it could no longer be relied on. The one update
        // between presses makes the finds follow each other closely, so they also count as combos.
        while (true)
        {
            const MiniGame::Item* next = nullptr;
            for (const gc<MiniGame::Item*>& item : mini().items)
            {
                if (!item->found)
                {
                    next = item.Get();
                    break;
                }
            }
            if (next == nullptr)
                return;
            Find(*next);
            title->Update(1);
        }
    }
    static void UpdateUntilFinished()
    {
        // The bound turns a game that does not end into a failed test instead of an endless loop.
        for (int i = 0; i < kEnoughUpdates && !mini().finished; ++i)
            title->Update(1);
        ASSERT_TRUE(mini().finished);
    }
    // Every statistics step at once, as a key press on the panel does.
    static void RunStatistics()
    {
        ASSERT_TRUE(mini().statistics);
        // The key takes the panel through its steps without updates, so a test can compare the
        // money directly before and after this call.
        mini().statistics->KeyDown(kSpace);
    }
    // The captions in the effects that show the string-table entry.
    static int CaptionsOf(const char16_t* text)
    {
        int n = 0;
        for (const gc<GameObject*>& effect : mini().effects)
        {
            auto* caption = dynamic_cast<JumpingLetters*>(effect.Get());
            if (caption == nullptr)
                continue;
            // A caption keeps its text as separate letters, so the text is put together again
            // before the comparison. It has to match in full: a "SUPER COMBO" caption is not
            // counted when the plain combo entry is asked for, even though one text may contain
            // the other.
            String letters;
            for (int i = 0; i < caption->Letters.Count(); ++i)
                letters += caption->Letters.At(i).Letter;
            if (letters == game().strings.Get(text).text)
                ++n;
        }
        return n;
    }
    ::testing::AssertionResult FrameMatches(const std::string& name)
    {
        // The reference pictures are stored at half size, so the drawn frame is halved before it
        // is compared.
        std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
        return Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + name + ".png");
    }

    static TitleGame* title;
    static std::vector<std::filesystem::path> written;
};

TitleGame* MiniGameTest::title = nullptr;
std::vector<std::filesystem::path> MiniGameTest::written;

// ---- The file ----

TEST_F(MiniGameTest, TheFileMakesGroupsSlotsAndTargets)
{
    struct Case
    {
        const char* tag;
        std::string body;
        std::vector<int> groups;   // the groups with things, ascending
        std::vector<float> slotsX; // their slots' x
    };
    // The second case lists its groups out of order and leaves gaps in the numbers. Slots go by
    // rank among the groups that have things: with three groups they start at 100 and lie 125
    // apart, so group 5, though first in the file, gets 100 + 2 * 125 = 350.
    const Case cases[] = {
        {"onegroup", "<item img=\"a\" x=\"10\" y=\"20\" group=\"1\"/>", {1}, {100}},
        {"threegroups",
         "<item img=\"a\" group=\"5\"/><item img=\"a\" x=\"100\" group=\"0\"/><item img=\"a\" x=\"200\" "
         "group=\"2\"/>"
         "<item img=\"a\" x=\"300\" group=\"2\"/>",
         {0, 2, 5},
         {100, 225, 350}},
    };
    for (const Case& c : cases)
    {
        Start(WriteGame(c.tag, c.body, {{"a", 20, 20}}));
        // This is an ASSERT because the loop below indexes the case's vectors by the number of
        // groups found.
        ASSERT_EQ(mini().groupCounts.size(), c.groups.size()) << c.tag;
        std::size_t k = 0;
        for (const auto& [group, count] : mini().groupCounts)
        {
            EXPECT_EQ(group, c.groups[k]) << c.tag;
            EXPECT_EQ(mini().groupFound.at(group), 0) << c.tag;
            const FPoint slot = mini().GetGroupSlot(group);
            EXPECT_EQ(slot.x, c.slotsX[k]) << c.tag;
            EXPECT_EQ(slot.y, 535.0f) << c.tag;
            ++k;
        }
        for (const gc<MiniGame::Item*>& item : mini().items)
        {
            // A thing's target is its group's slot moved by (30, 25): slot (100, 535) gives (130,
            // 560). Things of one group share the same target.
            const FPoint slot = mini().GetGroupSlot(item->group);
            EXPECT_EQ(item->targetX, slot.x + 30.0) << c.tag;
            EXPECT_EQ(item->targetY, 560.0) << c.tag;
        }
    }
    // One thing of group 1 at (10, 20), without a frame picture: it flies to (130, 560).
    Start(WriteGame("onegroup", cases[0].body, {{"a", 20, 20}}));
    ASSERT_EQ(mini().items.Count(), 1);
    const MiniGame::Item& item = *mini().items.At(0);
    EXPECT_EQ(item.x, 10.0f);
    EXPECT_EQ(item.y, 20.0f);
    EXPECT_FALSE(item.frame);
    EXPECT_EQ(mini().groupCounts.at(1), 1);
    // A group without things takes the slot the next group with things has.
    Start(WriteGame("threegroups", cases[1].body, {{"a", 20, 20}}));
    // Groups 0 and 2 come before 3, so it has the third place, the one that group 5 takes.
    EXPECT_EQ(mini().GetGroupSlot(3).x, 350.0f);
}

TEST_F(MiniGameTest, FramePicturesTimeAndNight)
{
    const String animation = u"goose\\goosestandright";
    gc<AnimationData> data = game().animationRegistry.Get(animation, false);
    ASSERT_TRUE(data);
    ASSERT_GE(data->GetFrameCount(), 1);
    // The file counts frames from 1, so frame="1" is compared with entry 0 of the animation's
    // list.
    const FRect first = data->frames.At(0);
    // The first item names an animation but no frame, and the other two spell the same name in
    // lower case. The third differs from the second by the flipx attribute, whose presence is what
    // mirrors the picture, whatever its value.
    const String name =
        WriteGame("frames",
                  "<time value=\"45\"/><darkness value=\"true\"/>"
                  "<item img=\"a\" animation=\"Goose\\GooseStandRight\"/>"
                  "<item img=\"a\" animation=\"goose\\goosestandright\" frame=\"1\" ax=\"5\" ay=\"6\"/>"
                  "<item img=\"a\" animation=\"goose\\goosestandright\" frame=\"1\" flipx=\"false\"/>",
                  {{"a", 20, 20}});
    Start(name);
    ASSERT_EQ(mini().items.Count(), 3);
    EXPECT_FALSE(mini().items.At(0)->frame) << "an animation without a frame gives no frame picture";
    ASSERT_TRUE(mini().items.At(1)->frame);
    EXPECT_EQ(mini().items.At(1)->frame->frame, first);
    // The centre is the attribute ax plus half the frame's width, so for a frame 40 wide it would
    // be 5 + 20 = 25.
    EXPECT_EQ(mini().items.At(1)->centre.x, 5.0f + first.width / 2.0f);
    ASSERT_TRUE(mini().items.At(2)->frame);
    const FRect mirrored = mini().items.At(2)->frame->frame;
    // Mirroring is written into the source rectangle: it begins at the right edge and has a
    // negative width. A frame at x 60 and 40 wide becomes x 100 with width -40, while the
    // picture's own width stays positive.
    EXPECT_EQ(mirrored.x, first.x + first.width) << "flipx of \"false\" still mirrors";
    EXPECT_EQ(mirrored.width, -first.width);
    EXPECT_EQ(mini().items.At(2)->frame->width, static_cast<float>(first.width));
    EXPECT_EQ(mini().totalTime, 4500);
    EXPECT_TRUE(mini().darkness);

    Start(WriteGame("notime", "<item img=\"a\"/><time value=\"0\"/>", {{"a", 20, 20}}));
    EXPECT_EQ(mini().totalTime, 9000) << "a time below one second leaves the 90 seconds";
}

TEST_F(MiniGameTest, ThingsThatCannotBePlayedAreLeftOutWithAMessage)
{
    std::vector<std::string> debug;
    // The sink holds a reference to the local vector, so it has to be taken out again before the
    // vector goes out of scope. That is done right after Start, before an assertion can leave the
    // test early.
    Platform::SetDebugOutputSink([&debug](const std::string& text) { debug.push_back(text); });
    // The first four items each fail in one way: a group number out of range, an unknown
    // animation, a frame past the end and a missing picture. The fifth is playable and has its own
    // x of 40, by which the survivor is recognised.
    const String name = WriteGame("faulty",
                                  "<item img=\"a\" group=\"12\"/>"
                                  "<item img=\"a\" animation=\"no\\suchanimation\" frame=\"1\"/>"
                                  "<item img=\"a\" animation=\"goose\\goosestandright\" frame=\"999\"/>"
                                  "<item img=\"missing\"/>"
                                  "<item img=\"a\" x=\"40\" group=\"3\"/>",
                                  {{"a", 20, 20}});
    Start(name);
    Platform::SetDebugOutputSink(nullptr);
    ASSERT_EQ(mini().items.Count(), 1) << "the rest of the file is still read";
    EXPECT_EQ(mini().items.At(0)->x, 40.0f);
    const std::string file = "zztest_faulty.xml";
    const char* expected[] = {"item 1", "item 2", "item 3", "item 4"};
    for (const char* item : expected)
    {
        bool said = false;
        // One line has to hold both the file name and the item's number, counted from 1 in file
        // order, so that the message leads straight to the entry.
        for (const std::string& line : debug)
            said = said || (line.find(file) != std::string::npos && line.find(item) != std::string::npos);
        EXPECT_TRUE(said) << item << " left out without a message";
    }
}

TEST_F(MiniGameTest, AFileThatCannotBeOpenedOrHoldsNoItemIsReportedEndsAndPaysNothing)
{
    // The file opens and sets a time but has no item, so it reaches the same end as a missing file
    // by another route.
    const String empty = WriteGame("empty", "<time value=\"2\"/>", {});
    for (const String& name : {String(u"zztest_nosuchgame"), empty})
    {
        // A first play, which would pay the time left of a game that was played.
        Progress().disabledLevels.Clear();
        std::vector<std::string> debug;
        Platform::SetDebugOutputSink([&debug](const std::string& text) { debug.push_back(text); });
        Start(name);
        Platform::SetDebugOutputSink(nullptr);
        bool said = false;
        for (const std::string& line : debug)
            said = said || line.find(NarrowString(name)) != std::string::npos;
        EXPECT_TRUE(said) << NarrowString(name);
        EXPECT_EQ(mini().items.Count(), 0);
        EXPECT_TRUE(mini().firstPlay);
        // It is a first play, yet it may not pay: being the first play is not enough without
        // things to find.
        EXPECT_FALSE(mini().moneyEligible) << NarrowString(name);
        // The sums are read before the statistics run, so that any payment made by them would show
        // as a difference afterwards.
        const int money = Progress().money.to;
        const int gameMoney = Progress().gameMoney;
        UpdateUntilFinished();
        EXPECT_FALSE(mini().extraCaption) << "the clock is not turned into extra money";
        EXPECT_EQ(mini().extraRow->Value, 0);
        EXPECT_EQ(mini().timeBonus, 0);
        // The panel says why, where the groups would be.
        const TextRecord why = game().strings.Get(u"BONUS UNREADABLE");
        bool shown = false;
        // The reason is looked for among the labels of the rows, as its position in the panel is
        // not part of what is checked.
        for (const gc<StatItem*>& row : mini().statistics->Items)
            shown = shown || row->Label.text == why.text;
        EXPECT_TRUE(shown) << NarrowString(name);
        RunStatistics();
        EXPECT_EQ(Progress().money.to, money) << NarrowString(name);
        EXPECT_EQ(Progress().gameMoney, gameMoney);
    }
}

// ---- Clicks ----

TEST_F(MiniGameTest, ThreeMissesWithinFiveSecondsCostFifteenSeconds)
{
    struct Case
    {
        const char* name;
        int gapUpdates;   // between the presses
        bool findBetween; // a find after the second miss
        bool penalty;
    };
    // With 100 updates between them the three presses fall at 0, 1 and 2 seconds, within the five.
    // With 300 they fall at 0, 3 and 6, and the first is too old when the third comes.
    const Case cases[] = {
        {"within 5 seconds", 100, false, true},
        {"spread over more than 5 seconds", 300, false, false},
        {"a find in between", 100, true, false},
    };
    // Two things are needed so that the find in the third case does not finish the game, and both
    // lie far from the presses at (300, 300).
    const String name =
        WriteGame("misses", "<item img=\"a\" x=\"500\" y=\"100\"/><item img=\"a\" x=\"600\" y=\"100\"/>",
                  {{"a", 20, 20}});
    for (const Case& c : cases)
    {
        Start(name);
        const float before = mini().clock->ring->angle;
        for (int press = 0; press < 3; ++press)
        {
            // The find comes after two misses and before the third press, which then no longer
            // completes a row of three.
            if (press == 2 && c.findBetween)
            {
                Find(*mini().items.At(0));
                title->Update(1);
            }
            PressAt(300, 300);
            title->Update(c.gapUpdates);
        }
        const float moved = mini().clock->ring->angle - before;
        // The ring also turns by itself while the test waits, and this part is worked out so that
        // it can be separated from the penalty. Three gaps of 100 updates are 300 of the 9000 in a
        // 90-second game, a thirtieth of a turn; the penalty adds 1500 of 9000, a sixth.
        const float ownTime = kRingFullTurn * 3.0f * static_cast<float>(c.gapUpdates) / 9000.0f;
        if (c.penalty)
        {
            EXPECT_NEAR(moved, ownTime + kRingFullTurn * 1500.0f / 9000.0f, 0.01f) << c.name;
            // The penalty uses up the misses, so the next one starts a new count.
            EXPECT_EQ(mini().missCount, 0) << c.name;
        }
        else
        {
            // The find case runs one update more than ownTime accounts for, so the limit is a
            // little above it and still far below a penalty.
            EXPECT_LT(moved, ownTime + 0.05f) << c.name;
        }
    }
}

TEST_F(MiniGameTest, PressesThatAreNotMisses)
{
    const String name = WriteGame("notmisses", "<item img=\"a\" x=\"500\" y=\"100\"/>", {{"a", 20, 20}});
    // On the give-up button.
    Start(name);
    // The pointer is moved and one update run before the press, so that the button has the mouse
    // over it when the press comes.
    title->MoveTo(20, 540);
    title->Update(1);
    PressAt(20, 540);
    EXPECT_EQ(mini().missCount, 0);
    // While the menu is shown.
    Start(name);
    title->Key(kEscape);
    ASSERT_TRUE(mini().IsMenuShown());
    // The point is empty ground in this game, where the one thing lies at x 500, so without the
    // menu the press would be a miss.
    PressAt(300, 100);
    EXPECT_EQ(mini().missCount, 0);
    title->Key(kEscape);
    // On the window of the game's first hint, on a first play of the newest level.
    Progress().levels = kBonusLevel + 1;
    game().map->selectedLevel = kBonusLevel;
    game().hints->HintsOn = true;
    // Hint 510 may have been shown before in this shared game, and clearing its mark lets it come
    // up again in the game started next.
    game().hints->ClearShown(510);
    Start(name);
    ASSERT_EQ(game().hints->CurrentId, 510);
    title->Update(50);
    // This makes sure the window is at the point pressed below, so that a miss counted there is
    // not put down to a window that was still elsewhere.
    ASSERT_TRUE(game().hints->HitTest(300.0f, 60.0f));
    PressAt(300, 60);
    EXPECT_EQ(mini().missCount, 0);
}

TEST_F(MiniGameTest, CombosFollowTheTicksBetweenFinds)
{
    struct Case
    {
        const char* name;
        int gapUpdates;
        int combo; // comboCount after the last find
        const char16_t* caption;
    };
    const Case cases[] = {
        {"0.9 seconds apart", 89, 2, u"COMBO"},
        {"1.2 seconds apart", 119, 1, nullptr},
    };
    // The third thing keeps the two-find cases from finishing the game; the last case finds all
    // three.
    const String name = WriteGame("combos",
                                  "<item img=\"a\" x=\"100\" y=\"100\"/><item img=\"a\" x=\"200\" y=\"100\"/>"
                                  "<item img=\"a\" x=\"300\" y=\"100\"/>",
                                  {{"a", 20, 20}});
    for (const Case& c : cases)
    {
        Start(name);
        Find(*mini().items.At(0));
        title->Update(c.gapUpdates);
        // Index 0 is right again, because the thing found before has moved to the end of the list
        // and the next unfound one has come forward.
        Find(*mini().items.At(0));
        title->Update(1);
        // A single find counts as 1, so 1 means no combo, and it is also where the count returns
        // when the gap is too long.
        EXPECT_EQ(mini().comboCount, c.combo) << c.name;
        EXPECT_EQ(CaptionsOf(u"COMBO"), c.caption != nullptr ? 1 : 0) << c.name;
    }
    // A third find within a second of the second: "SUPER COMBO".
    Start(name);
    // The finds are 50 updates apart, so the third comes a full second after the first but half a
    // second after the second. The chain is measured from find to find, not from its beginning.
    for (int i = 0; i < 3; ++i)
    {
        Find(*mini().items.At(0));
        title->Update(50);
    }
    EXPECT_EQ(mini().comboCount, 3);
    EXPECT_EQ(CaptionsOf(u"SUPER COMBO"), 1);
}

TEST_F(MiniGameTest, TheEarlierThingIsHitAndTransparentPixelsAreNot)
{
    Start(WriteGame("overlap", "<item img=\"a\" x=\"100\" y=\"100\"/><item img=\"a\" x=\"105\" y=\"105\"/>",
                    {{"a", 20, 20}}));
    // The pointers are taken before the press, since the find changes the order and the indexes
    // would then mean other things.
    MiniGame::Item* first = mini().items.At(0).Get();
    MiniGame::Item* second = mini().items.At(1).Get();
    EXPECT_FALSE(first->HitTest(110, 100)) << "the first row is transparent";
    EXPECT_TRUE(first->HitTest(110, 101));
    // A picture 20 wide at x 100 covers 100 to 119, so 120 is the first column outside it.
    EXPECT_FALSE(first->HitTest(120, 110)) << "right of the picture";
    // The point lies on opaque pixels of both pictures: (10, 10) in the first and (5, 5) in the
    // second.
    PressAt(110, 110);
    EXPECT_TRUE(first->found);
    EXPECT_FALSE(second->found);
    EXPECT_EQ(mini().items.At(1).Get(), first) << "a found thing is drawn last";
}

// ---- The flight and the end ----

TEST_F(MiniGameTest, TheGameEndsWhenTheLastThingHasArrived)
{
    Start(WriteGame("arrival", "<item img=\"a\" x=\"100\" y=\"100\" group=\"4\"/>", {{"a", 20, 20}}));
    Find(*mini().items.At(0));
    // The two checks enclose the arrival: the thing is still flying after 240 updates and has
    // arrived after 260. Other tests wait 300 updates to be sure that a flight is over.
    title->Update(240);
    EXPECT_EQ(mini().groupFound.at(4), 0);
    EXPECT_EQ(mini().endTimer, 0.0f) << "the game waits for the flight";
    title->Update(20);
    EXPECT_EQ(mini().groupFound.at(4), 1);
    // A thing leaves the list on arrival, not when it is found; until then it stays there with
    // found set.
    EXPECT_EQ(mini().items.Count(), 0);
    EXPECT_GT(mini().endTimer, 0.0f);
}

// ---- Money ----

TEST_F(MiniGameTest, TheTimeBonusFollowsTheElapsedSeconds)
{
    // The pairs sit on both sides of each limit, so that a limit moved by one second is noticed:
    // 29 seconds still give 150 and 30 give 100.
    const int cases[][2] = {{29, 150}, {30, 100}, {59, 100}, {60, 80},
                            {89, 80},  {90, 50},  {119, 50}, {120, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(MiniGame::TimeBonusFor(c[0]), c[1]) << c[0] << " seconds";
    // The seconds are read from the clock's ring.
    Start(WriteGame("bonus", "<time value=\"200\"/><item img=\"a\"/>", {{"a", 20, 20}}));
    // Three tenths of a turn in a game of 200 seconds are 60 seconds. The angle is set by hand, so
    // no waiting is needed.
    mini().clock->ring->angle = kRingFullTurn * 0.3f;
    EXPECT_EQ(mini().ElapsedSeconds(), 60);
}

TEST_F(MiniGameTest, TheRunOffSendsATrailEveryTenSteps)
{
    // A rate of 5 makes ten steps worth 50, which is the amount expected of a full trail.
    game().levelData->MoneyPerSecond = 5;
    Start(WriteGame("runoff", "<time value=\"40\"/><item img=\"a\" x=\"100\" y=\"100\"/>", {{"a", 20, 20}}));
    Find(*mini().items.At(0));
    std::vector<int> trailSteps;
    std::vector<int> amounts;
    // A trail stays in the effects for many updates, so the ones already noted are remembered and
    // each is recorded once, together with the step count at which it appeared.
    std::vector<const GameObject*> seen;
    for (int i = 0; i < kEnoughUpdates && !mini().finished; ++i)
    {
        title->Update(1);
        for (const gc<GameObject*>& effect : mini().effects)
        {
            auto* trail = dynamic_cast<TimeTrail*>(effect.Get());
            if (trail == nullptr || std::find(seen.begin(), seen.end(), trail) != seen.end())
                continue;
            seen.push_back(trail);
            trailSteps.push_back(mini().runOffSteps);
            amounts.push_back(trail->amount);
        }
        // Until the first trail leaves at step 10, the money gathers: after 7 steps 35 is pending.
        if (mini().runOffSteps > 0 && mini().runOffSteps < 10 && !mini().finished)
        {
            EXPECT_EQ(mini().pendingTrailMoney, 5 * mini().runOffSteps);
        }
    }
    ASSERT_TRUE(mini().finished);
    const int steps = mini().runOffSteps;
    ASSERT_GE(steps, 30);
    ASSERT_GE(trailSteps.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(trailSteps[k], static_cast<int>(10 * (k + 1)));
        EXPECT_EQ(amounts[k], 50);
    }
    int sum = 0;
    for (int amount : amounts)
        sum += amount;
    // With 34 steps, for example, three trails carry 50 each and the last one the remaining 20,
    // together 5 * 34 = 170.
    EXPECT_EQ(sum, 5 * steps) << "a last trail carries the remainder";
    EXPECT_EQ(mini().extraRow->Value, sum);
    // After a run-off the clock is full: the whole time sets the bonus.
    EXPECT_EQ(mini().timeBonus, MiniGame::TimeBonusFor(40));
}

TEST_F(MiniGameTest, GivingUpAndRunningOutPayOnlyTheFoundThings)
{
    enum How
    {
        kGiveUp,
        kTimeOut,
    };
    const String name = WriteGame("ending",
                                  "<time value=\"1\"/><item img=\"a\" x=\"100\" y=\"100\"/>"
                                  "<item img=\"a\" x=\"200\" y=\"100\"/>",
                                  {{"a", 20, 20}});
    for (How how : {kGiveUp, kTimeOut})
    {
        Start(name);
        Find(*mini().items.At(0));
        title->Update(300);
        ASSERT_EQ(mini().groupFound.at(0), 1);
        if (how == kGiveUp)
            title->Click(static_cast<int>(MiniGame::kGiveUpX) + 20,
                         static_cast<int>(MiniGame::kGiveUpY) + 20);
        for (int i = 0; i < 500 && !mini().finished; ++i)
            title->Update(1);
        ASSERT_TRUE(mini().finished) << how;
        // One thing was left unfound, so there is no run-off and the money consists of the bonus
        // for the found thing alone.
        EXPECT_FALSE(mini().extraCaption) << "no extra money is gathered";
        EXPECT_EQ(mini().extraRow->Value, 0);
        const int bonus = mini().timeBonus;
        EXPECT_GT(bonus, 0);
        const int money = Progress().money.to;
        const int gameMoney = Progress().gameMoney;
        RunStatistics();
        EXPECT_EQ(mini().groupRows[0]->Shown, 1);
        // The bonus is paid per found thing, and the same sum goes to both the player's money and
        // the game money.
        EXPECT_EQ(Progress().money.to, money + bonus) << "one found thing paid";
        EXPECT_EQ(Progress().gameMoney, gameMoney + bonus);
    }
}

TEST_F(MiniGameTest, FastForwardHurriesTheEnd)
{
    const String name =
        WriteGame("fast", "<time value=\"60\"/><item img=\"a\" x=\"100\" y=\"100\"/>", {{"a", 20, 20}});
    int updates[2] = {0, 0};
    for (int fast = 0; fast < 2; ++fast)
    {
        Start(name);
        Find(*mini().items.At(0));
        // Counting begins when the run-off does, so the flight of the thing, which is the same in
        // both rounds, stays out of the comparison.
        while (!mini().extraCaption)
            title->Update(1);
        title->Update(1);
        if (fast == 1)
        {
            PressAt(300, 300);
            EXPECT_TRUE(mini().fastForward);
            EXPECT_TRUE(mini().fastForwardUsed);
            PressAt(300, 300);
        }
        for (; updates[fast] < kEnoughUpdates && !mini().finished; ++updates[fast])
            title->Update(1);
        EXPECT_TRUE(mini().finished);
        EXPECT_GT(mini().extraRow->Value, 0);
    }
    // The trails fly ten times as fast and the hold after them is a second shorter.
    EXPECT_LT(updates[1] + 100, updates[0]);
}

TEST_F(MiniGameTest, AReplayPaysNothingAndListsTheLevelOnce)
{
    const String name = WriteGame("replay", "<item img=\"a\" x=\"100\" y=\"100\"/>", {{"a", 20, 20}});
    Start(name);
    EXPECT_TRUE(mini().firstPlay);
    FindAll();
    UpdateUntilFinished();
    RunStatistics();
    EXPECT_EQ(Progress().disabledLevels.Count(), 1);

    // The first play listed the level and the player has now moved past it, so the second game is
    // a replay. The money is read after the first game's payment.
    Progress().levels = kBonusLevel + 2;
    game().map->selectedLevel = kBonusLevel;
    const int money = Progress().money.to;
    Start(name);
    EXPECT_FALSE(mini().firstPlay);
    EXPECT_FALSE(mini().moneyEligible);
    FindAll();
    UpdateUntilFinished();
    // The bonus of a replay is zero from the start, and the rows stay empty for that reason, not
    // because the panel has yet to count.
    EXPECT_EQ(mini().timeBonus, 0);
    EXPECT_TRUE(mini().groupRows[0]->Label.text.empty());
    EXPECT_EQ(mini().groupRows[0]->Shown, 0);
    // The group rows are still there, but no event is queued to count them up.
    EXPECT_EQ(mini().statistics->Events.Count(), 2) << "no group counts on a replay";
    RunStatistics();
    EXPECT_EQ(mini().extraRow->Value, 0);
    EXPECT_EQ(mini().levelRow->Shown, 0);
    EXPECT_EQ(Progress().money.to, money);
    EXPECT_EQ(Progress().disabledLevels.Count(), 1) << "a replay does not list the level again";
}

TEST_F(MiniGameTest, ThreeGroupsPayEveryFoundThingIntoTheMoneyRows)
{
    Start(WriteGame(
        "pay3",
        "<item img=\"a\" x=\"100\" y=\"100\" group=\"0\"/><item img=\"a\" x=\"200\" y=\"100\" group=\"2\"/>"
        "<item img=\"a\" x=\"300\" y=\"100\" group=\"5\"/><item img=\"a\" x=\"400\" y=\"100\" group=\"5\"/>",
        {{"a", 20, 20}}));
    FindAll();
    UpdateUntilFinished();
    LevelStat& panel = *mini().statistics;
    // Three group rows, the money block's blank row, and the three money rows.
    ASSERT_EQ(panel.Items.Count(), 7);
    // Group rows go by rank and not by group number: groups 0, 2 and 5 are at the indexes 0, 1 and
    // 2. The money rows come after the blank one at index 3, so the extra money is at 4.
    EXPECT_EQ(mini().groupRows.size(), 3u);
    EXPECT_EQ(panel.Items[4].Get(), mini().extraRow.Get());
    const int bonus = mini().timeBonus;
    const int extra = mini().extraRow->Value;
    const int money = Progress().money.to;
    RunStatistics();
    EXPECT_EQ(mini().groupRows[2]->Shown, 2);
    // Four things were found, so with a bonus of 150 and 200 of extra money the level would bring
    // 4 * 150 + 200 = 800.
    EXPECT_EQ(mini().levelRow->Value, 4 * bonus + extra);
    EXPECT_EQ(Progress().money.to, money + 4 * bonus + extra);
    // The 2000 is the game money set by SetUp, which is why this line needs no reading taken
    // beforehand.
    EXPECT_EQ(Progress().gameMoney, 2000 + 4 * bonus + extra);
    EXPECT_EQ(mini().extraRow->Label.text, game().strings.Get(u"EXTRA MONEY").text);
    EXPECT_EQ(mini().gameRow->Label.text, game().strings.Get(u"GAME MONEY").text);
}

TEST_F(MiniGameTest, ARestartAfterTheEndBeganStartsClean)
{
    Start(WriteGame("restart", "<item img=\"a\" x=\"100\" y=\"100\"/><item img=\"a\" x=\"200\" y=\"100\"/>",
                    {{"a", 20, 20}}));
    Find(*mini().items.At(0));
    title->Update(60);
    // The second thing is found 60 updates after the first, which brings the combo count to 2. The
    // restart then has something to reset.
    Find(*mini().items.At(0));
    while (!mini().extraCaption)
        title->Update(1);
    // The press during the run-off turns on fast-forward. The end timer, the caption, the combo
    // and this flag are now all away from their starting values, and without that the checks after
    // the restart would prove little.
    PressAt(300, 300);
    ASSERT_TRUE(mini().fastForward);
    ASSERT_EQ(mini().comboCount, 2);

    title->Key(kEscape);
    Menu* menu = dynamic_cast<Menu*>(mini().menu.Get());
    ASSERT_NE(menu, nullptr);
    // The handler is called directly, so the test does not depend on where the button lies in the
    // menu.
    menu->OnRestart(nullptr);
    EXPECT_FALSE(mini().IsMenuShown());
    EXPECT_EQ(mini().endTimer, 0.0f);
    EXPECT_FALSE(mini().extraCaption);
    EXPECT_EQ(mini().comboCount, 1);
    EXPECT_FALSE(mini().fastForward);
    EXPECT_FALSE(mini().finished);
    // Both things had left the list on arrival, so a count of 2 shows that the file's things were
    // set up again.
    EXPECT_EQ(mini().items.Count(), 2);
    EXPECT_EQ(mini().groupFound.at(0), 0);
}

TEST_F(MiniGameTest, NothingMovesBehindTheMenu)
{
    Start(kContentGame);
    title->Key(kEscape);
    ASSERT_TRUE(mini().IsMenuShown());
    const float angle = mini().clock->ring->angle;
    title->Update(200);
    // The comparison is exact on purpose: even one update reaching the clock would change the
    // angle.
    EXPECT_EQ(mini().clock->ring->angle, angle);
    title->Key(kEscape);
    title->Update(10);
    EXPECT_GT(mini().clock->ring->angle, angle);
}

// ---- Pictures ----

TEST_F(MiniGameTest, TheGameOnTheScreen)
{
    Start(kContentGame);
    // The screen before it ran on through the first half of the switch, drawing random numbers
    // as its state had it: the game starts again on seeded numbers.
    Platform::srand(3);
    Ruv::SetParticleRandomSeed(3);
    // Loading again resets the game in place without another screen switch, so no other screen
    // draws from the seeded numbers. From here on the updates and presses decide the pictures;
    // adding or moving one can make the later comparisons fail.
    mini().Load();
    title->Update(1);
    ASSERT_EQ(mini().items.Count(), 8);
    EXPECT_TRUE(FrameMatches("start"));

    // The first goose found: its flight at 0.5, 1.5 and 2.5 seconds.
    Find(*mini().items.At(0));
    title->Update(50);
    EXPECT_TRUE(FrameMatches("find-0.5"));
    title->Update(100);
    EXPECT_TRUE(FrameMatches("find-1.5"));
    title->Update(100);
    EXPECT_TRUE(FrameMatches("find-2.5"));

    // The bottom row as the groups fill: the geese's slot goes once its three are in.
    for (int i = 0; i < 2; ++i)
    {
        // Find changes the order of the list that this loop walks through, so the loop is left
        // right after it and the next round searches afresh.
        for (const gc<MiniGame::Item*>& item : mini().items)
        {
            if (!item->found && item->group == 2)
            {
                Find(*item);
                break;
            }
        }
        title->Update(5);
    }
    // The wait is longer than a flight, so the two geese found last have arrived before their
    // group is checked.
    title->Update(300);
    EXPECT_EQ(mini().groupFound.at(2), 3);
    EXPECT_TRUE(FrameMatches("geese-complete"));

    FindAll();
    UpdateUntilFinished();
    // The panel fills step by step here, unlike in the tests that press a key, so it gets time
    // before its picture is compared.
    title->Update(300);
    EXPECT_TRUE(FrameMatches("statistics"));
}

// The briefing of a bonus game shows its own panel: the coin, "BONUS LEVEL", the most the game
// pays (150 for each thing of its two lowest groups) and those two groups to find.
TEST_F(MiniGameTest, TheGameBehindItsBriefing)
{
    // The level is started from the map, with the selection made in SetUp, so that the briefing
    // and the game behind it come about as they do in play and not through Start.
    game().map->StartSelectedLevel();
    title->Update(kFadeUpdates);
    ASSERT_TRUE(game().briefing);
    // The briefing has to hold the very object that mini() returns, not a second game of the same
    // name.
    ASSERT_TRUE(game().briefing->playScreen == game().miniGame);
    EXPECT_TRUE(FrameMatches("behind-briefing"));
}

} // namespace

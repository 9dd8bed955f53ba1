// The level briefing: its file reader (the root's children, "noarrow", names in any case, names
// that would leave the data root, damaged files and the fuzzer's finds kept as fixtures), the
// picture row's layout, the goal panel's rows, the bonus game's panel, the four-second bar and
// the keys and buttons before and after it, cheat mode, the goals put back for a level, the
// picture cache, and the briefing over a plain test screen on the display against golden
// pictures at half size (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change; look at
// them before committing).
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "platform/system/Random.h"
#include "screens/briefing/Briefing.h"
#include "screens/briefing/BriefingFile.h"
#include "screens/map/Map.h"
#include "testing/TempFolder.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Testing::TitleGame;

namespace
{

constexpr const char* kFixtures = "screens/briefing/tests/fixtures/";
constexpr int kEscape = 27;
constexpr int kFadeUpdates = 110;
constexpr int kBarUpdates = 400;

// ---- The file ----

struct FileCase
{
    const char* name;
    const char* xml;
    std::vector<std::pair<const char16_t*, bool>> entries; // file, arrow after
};

TEST(BriefingFileTest, ReadsTheRootsChildren)
{
    const FileCase cases[] = {
        {"plain row",
         "<briefing><image file=\"A\"/><image file=\"B\"/></briefing>",
         {{u"A", true}, {u"B", true}}},
        {"noarrow first changes nothing",
         "<briefing><noarrow/><image file=\"A\"/><image file=\"B\"/></briefing>",
         {{u"A", true}, {u"B", true}}},
        {"noarrow after the second image",
         "<briefing><image file=\"A\"/><image file=\"B\"/><noarrow/><image file=\"C\"/></briefing>",
         {{u"A", true}, {u"B", false}, {u"C", true}}},
        {"names in any case",
         "<BRIEFING><Image FILE=\"A\" x=\"3\" y=\"4\"/><NoArrow/></BRIEFING>",
         {{u"A", false}}},
        {"an image without a file",
         "<briefing><image/><image file=\"B\"/></briefing>",
         {{u"", true}, {u"B", true}}},
        {"goals and other children are skipped",
         "<briefing><goal text=\"T\" image=\"I\" value=\"3\"/><title>x</title><image file=\"A\"/></briefing>",
         {{u"A", true}}},
        {"deeper elements are not the row's",
         "<briefing><group><image file=\"A\"/><noarrow/></group><image file=\"B\"/></briefing>",
         {{u"B", true}}},
        {"another root holds no row", "<brief><image file=\"A\"/></brief>", {}},
        {"a leading ..", "<briefing><image file=\"..\\Pig\\PigIdle_Left\"/></briefing>", {{u"", true}}},
        {"a .. inside", "<briefing><image file=\"a\\..\\..\\..\\secret\"/></briefing>", {{u"", true}}},
        {"a root",
         "<briefing><image file=\"\\etc\\passwd\"/><image file=\"/etc/passwd\"/></briefing>",
         {{u"", true}, {u"", true}}},
        {"a drive",
         "<briefing><image file=\"C:\\x\"/><image file=\"C:x\"/></briefing>",
         {{u"", true}, {u"", true}}},
        {"dots inside a name",
         "<briefing><image file=\"..FFFF\"/><image file=\"a..b\"/></briefing>",
         {{u"", true}, {u"", true}}},
        {"a sub-folder is fine", "<briefing><image file=\"Sub\\Pic\"/></briefing>", {{u"Sub\\Pic", true}}},
        {"damage keeps what came before",
         "<briefing><image file=\"A\"/><noarrow/><image file=\"B\" <<<",
         {{u"A", false}}},
    };
    Testing::TempFolder folder;
    for (const FileCase& c : cases)
    {
        const std::filesystem::path file = folder.Write("brief.xml", c.xml);
        const std::vector<BriefingFileEntry> read = ReadBriefingFile(file.string());
        ASSERT_EQ(read.size(), c.entries.size()) << c.name;
        for (std::size_t i = 0; i < read.size(); ++i)
        {
            EXPECT_EQ(read[i].file, c.entries[i].first) << c.name << " " << i;
            EXPECT_EQ(read[i].arrowAfter, c.entries[i].second) << c.name << " " << i;
        }
    }
    EXPECT_TRUE(ReadBriefingFile((folder.Path() / "none.xml").string()).empty());
}

TEST(BriefingFileTest, NamedByTwoDigits)
{
    EXPECT_EQ(BriefingFileName(7), "properties\\brief07.xml");
    EXPECT_EQ(BriefingFileName(12), "properties\\brief12.xml");
    EXPECT_EQ(BriefingFileName(60), "properties\\brief60.xml");
}

// Every damaged file kept beside the tests (hand-made and the fuzzer's finds) reads without a
// fault, and keeps no name that leaves the help folder.
TEST(BriefingFileTest, DamagedFilesKeptAsFixtures)
{
    const std::filesystem::path folder = std::filesystem::path(HM_SOURCE_DIR) / kFixtures / "files";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        for (const BriefingFileEntry& e : ReadBriefingFile(entry.path().string()))
            EXPECT_TRUE(e.file.empty() || IsSafeBriefingPicture(e.file)) << entry.path();
        ++read;
    }
    EXPECT_GT(read, 0);
}

// ---- The layouts ----

TEST(BriefingLayoutTest, TheRowIsCentred)
{
    using Piece = Briefing::RowPiece;
    // Two pictures of 100 and 60 with an arrow of 40 between them: 210 wide.
    std::vector<Briefing::RowPlace> row =
        Briefing::LayOutRow({Piece{100, 80, true, true}, Piece{60, 50, true, true}}, 40, 30);
    EXPECT_EQ(row[0].x, 295.0f);
    EXPECT_EQ(row[0].y, 315.0f);
    EXPECT_TRUE(row[0].arrow);
    EXPECT_EQ(row[0].arrowX, 400.0f);
    EXPECT_EQ(row[0].arrowY, 340.0f);
    EXPECT_EQ(row[1].x, 445.0f);
    EXPECT_FALSE(row[1].arrow);

    // Without the arrow the gaps stay: 170 wide.
    row = Briefing::LayOutRow({Piece{100, 80, true, false}, Piece{60, 50, true, true}}, 40, 30);
    EXPECT_EQ(row[0].x, 315.0f);
    EXPECT_FALSE(row[0].arrow);
    EXPECT_EQ(row[1].x, 425.0f);

    // An entry without a picture takes no room; the last entry of the list, even without a
    // picture, is the one without a gap after it.
    row = Briefing::LayOutRow({Piece{100, 80, true, true}, Piece{0, 0, false, true}}, 40, 30);
    EXPECT_EQ(row[0].x, 400.0f - 150.0f / 2.0f);
    EXPECT_TRUE(row[0].arrow);
    row = Briefing::LayOutRow({Piece{0, 0, false, true}, Piece{61, 41, true, true}}, 40, 30);
    EXPECT_EQ(row[1].x, 370.0f); // 369.5 rounded up
    EXPECT_EQ(row[1].y, 335.0f); // 334.5 rounded up
}

class FakeHomestead
{
public:
    FakeHomestead()
    {
        for (int k = 0; k < 40; ++k)
        {
            auto icon = std::make_unique<Vesk::MemoryImage>();
            icon->Create(32, 24);
            icons[k] = std::move(icon);
        }
    }
    Briefing::GoalState State()
    {
        return [this](int kind, int* count) -> Vesk::Image* {
            if (count != nullptr)
                *count = counts.count(kind) != 0 ? counts[kind] : 0;
            auto found = icons.find(kind);
            return found != icons.end() && !noIcon.count(kind) ? found->second.get() : nullptr;
        };
    }
    std::map<int, std::unique_ptr<Vesk::MemoryImage>> icons;
    std::map<int, int> counts;
    std::map<int, bool> noIcon;
};

TEST(BriefingLayoutTest, AnimalsStillToRaise)
{
    FakeHomestead home;
    int goals[kGoalKinds] = {};
    goals[kMoneyGoalKind] = 0;
    // Geese, sheep and cows asked for; the homestead already has the geese and the cows.
    goals[8] = 2;
    goals[10] = 3;
    goals[20] = 1;
    home.counts = {{8, 2}, {10, 1}, {20, 4}};
    Briefing::LevelPanel panel = Briefing::LayOutLevelPanel(goals, home.State());
    EXPECT_EQ(panel.money, 0);
    EXPECT_TRUE(panel.grow);
    ASSERT_EQ(panel.animals.size(), 1u);
    EXPECT_EQ(panel.animals[0].icon, home.icons[10].get());
    EXPECT_EQ(panel.animals[0].x, 336.0f - 16.0f);
    EXPECT_EQ(panel.animals[0].y, 190.0f - 12.0f);
    EXPECT_EQ(panel.animals[0].text, u"x2");
    EXPECT_EQ(panel.animals[0].textX, 352.0f);
    EXPECT_TRUE(panel.products.empty());

    // Every animal goal met: no "GROW" and no row.
    home.counts[10] = 3;
    panel = Briefing::LayOutLevelPanel(goals, home.State());
    EXPECT_FALSE(panel.grow);
    EXPECT_TRUE(panel.animals.empty());

    // A missing animal without an icon still asks to grow, but shows no icon; at most five show.
    home.counts.clear();
    home.noIcon[8] = true;
    for (int k : {12, 14, 19, 35, 36, 37})
        goals[k] = 1;
    panel = Briefing::LayOutLevelPanel(goals, home.State());
    EXPECT_TRUE(panel.grow);
    ASSERT_EQ(panel.animals.size(), 5u);
    EXPECT_EQ(panel.animals[0].icon, home.icons[10].get());
    EXPECT_EQ(panel.animals[4].icon, home.icons[20].get());
    EXPECT_EQ(panel.animals[4].x, 336.0f + 4 * 66.0f - 16.0f);
}

TEST(BriefingLayoutTest, ElevenProductsShowTen)
{
    FakeHomestead home;
    int goals[kGoalKinds] = {};
    goals[kMoneyGoalKind] = 750;
    const int products[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13};
    for (int k : products)
        goals[k] = k + 1;
    // What the homestead holds does not reduce a product's count.
    home.counts[3] = 2;
    Briefing::LevelPanel panel = Briefing::LayOutLevelPanel(goals, home.State());
    EXPECT_EQ(panel.money, 750);
    EXPECT_FALSE(panel.grow);
    ASSERT_EQ(panel.products.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        const Briefing::PanelIcon& p = panel.products[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.icon, home.icons[products[i]].get()) << i;
        EXPECT_EQ(p.textY, i < 5 ? 236.0f : 274.0f) << i;
        EXPECT_EQ(p.textX, 336.0f + (i % 5) * 66.0f + 16.0f) << i;
    }
    EXPECT_EQ(panel.products[3].text, u"x4");

    // A product without an icon is left out of its row and takes no place.
    home.noIcon[1] = true;
    panel = Briefing::LayOutLevelPanel(goals, home.State());
    ASSERT_EQ(panel.products.size(), 10u);
    EXPECT_EQ(panel.products[1].icon, home.icons[2].get());
    EXPECT_EQ(panel.products[9].icon, home.icons[13].get());
}

TEST(BriefingLayoutTest, ABonusGameListsItsTwoLowestGroupsAndPaysForTheirItems)
{
    FakeHomestead home;
    home.noIcon[4] = true;
    const Briefing::GroupIcon icon = [&home](int group) -> Vesk::Image* {
        return home.noIcon.count(group) != 0 ? nullptr : home.icons[group].get();
    };
    // Three groups: the two lowest numbers show, one row under the other, and only their items
    // count towards the sum.
    Briefing::BonusPanel panel = Briefing::LayOutBonusPanel({{7, 5}, {2, 3}, {4, 6}}, icon);
    ASSERT_EQ(panel.groups.size(), 2u);
    EXPECT_EQ(panel.groups[0].icon, home.icons[2].get());
    EXPECT_EQ(panel.groups[0].text, u"x3");
    EXPECT_EQ(panel.groups[0].x, 393.0f - 16.0f);
    EXPECT_EQ(panel.groups[0].y, 236.0f - 12.0f);
    EXPECT_EQ(panel.groups[0].textX, 409.0f);
    EXPECT_EQ(panel.groups[0].textY, 236.0f);
    EXPECT_EQ(panel.groups[1].icon, nullptr) << "a group without an icon shows its count alone";
    EXPECT_EQ(panel.groups[1].text, u"x6");
    EXPECT_EQ(panel.groups[1].textY, 274.0f);
    EXPECT_EQ(panel.maxSum, 150 * 9);

    panel = Briefing::LayOutBonusPanel({{3, 4}}, icon);
    ASSERT_EQ(panel.groups.size(), 1u);
    EXPECT_EQ(panel.maxSum, 600);
    EXPECT_EQ(Briefing::LayOutBonusPanel({}, icon).maxSum, 0);
}

// ---- The screen on the running game ----

// A play screen that only draws bands of colour, so the briefing's own drawing stands out.
class PlainScreen : public GameWidget
{
public:
    using GameWidget::GameWidget;
    void DrawContent(Graphics& g) override
    {
        for (int band = 0; band < 8; ++band)
            g.FillRect(FRect(band * 100.0, 0.0, 100.0, 600.0),
                       Color(band * 30, 200 - band * 20, 90 + band * 15));
    }
    int draws = 0;
};

class BriefingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        title = TitleGame::StartAtMainMenu(11, u"ANNA");
        if (title != nullptr)
            title->game().map = gc<Map*>(new Map(&title->game()));
    }
    static void TearDownTestSuite()
    {
        delete title;
        title = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(title, nullptr) << "the content set is made by scripts/build-content.sh";
        ASSERT_FALSE(game().LoadingFailed());
        game().cheatMode = false;
    }

    static Game& game() { return title->game(); }

    // The briefing of the level (0-based) over a plain screen, made current.
    static gc<Briefing*> Show(int index, gc<GameWidget*> play = gc<GameWidget*>())
    {
        gc<LevelData*> data(LevelData::LoadMapPoint(index));
        if (!play)
            play = gc<GameWidget*>(new PlainScreen(&game()));
        game().briefing = gc<Briefing*>(new Briefing(&game(), data, play));
        game().SetScreen(gc<GameWidget*>(game().briefing));
        title->Update(kFadeUpdates);
        return game().briefing;
    }
    // Updates as the main loop runs them: the update, then its fraction of one period.
    static void Run(Briefing& briefing, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            title->Update(1);
            briefing.UpdateF(1.0f);
        }
    }
    static bool Current(const gc<GameWidget*>& screen)
    {
        return game().GetCurrentScreen().Get() == screen.Get();
    }

    ::testing::AssertionResult FrameMatches(const std::string& name)
    {
        std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
        return Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + name + ".png");
    }

    static TitleGame* title;
};

TitleGame* BriefingTest::title = nullptr;

TEST_F(BriefingTest, ReadsTheLevelsOwnRow)
{
    // Level 7's row has four pictures with arrows; level 31's first picture has none after it.
    gc<Briefing*> seven = Show(6);
    ASSERT_EQ(seven->pictures.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(seven->pictures.At(i).picture, nullptr) << i;
    EXPECT_TRUE(seven->pictures.At(0).arrowAfter);
    EXPECT_EQ(seven->pageText.id, u"BRIEFING 7");

    gc<Briefing*> thirtyOne = Show(30);
    ASSERT_EQ(thirtyOne->pictures.Count(), 3);
    EXPECT_FALSE(thirtyOne->pictures.At(0).arrowAfter);
    EXPECT_TRUE(thirtyOne->pictures.At(1).arrowAfter);
    EXPECT_EQ(thirtyOne->pageText.id, u"BRIEFING 31");
}

TEST_F(BriefingTest, PicturesAreCachedByTheirLowerCasedPath)
{
    gc<Briefing*> briefing = Show(0);
    const std::size_t before = briefing->imageCache.size();
    Vesk::Image* a = briefing->GetImage(u"Data\\Images\\Help\\GirlBucket");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(briefing->GetImage(u"DATA\\IMAGES\\HELP\\girlbucket"), a);
    EXPECT_EQ(briefing->GetImage(u"Data\\Images\\Help\\NoSuchPicture"), nullptr);
    EXPECT_EQ(briefing->imageCache.count(u"data\\images\\help\\nosuchpicture"), 0u);
    EXPECT_LE(briefing->imageCache.size(), before + 1);
}

TEST_F(BriefingTest, TheBarFillsInFourSecondsThenTheKeyStarts)
{
    struct KeyCase
    {
        const char* name;
        bool mouse;
        int key;
    };
    for (const KeyCase& c : {KeyCase{"a key", false, 'A'}, KeyCase{"Enter", false, 13},
                             KeyCase{"a right click", true, -1}, KeyCase{"a left click", true, 1}})
    {
        gc<GameWidget*> play(new PlainScreen(&game()));
        gc<Briefing*> briefing = Show(0, play);
        EXPECT_EQ(briefing->introPhase, 0.0f) << c.name;
        const auto press = [&] {
            if (c.mouse)
                briefing->MouseDown(300, 300, c.key);
            else
                briefing->KeyDown(c.key);
            title->Update(kFadeUpdates);
        };
        // During the first four seconds nothing but Escape does anything.
        Run(*briefing, kBarUpdates / 2);
        EXPECT_NEAR(briefing->introPhase, 0.5f, 1e-4f) << c.name;
        EXPECT_NEAR(briefing->Progress(), 0.5f, 1e-4f) << c.name;
        press();
        EXPECT_TRUE(Current(gc<GameWidget*>(briefing))) << c.name;
        Run(*briefing, kBarUpdates / 2 + 10);
        EXPECT_EQ(briefing->introPhase, 1.0f) << c.name;
        EXPECT_TRUE(briefing->Ready()) << c.name;
        EXPECT_GT(briefing->pulseAngle, 0.0f) << c.name;
        press();
        EXPECT_TRUE(Current(play)) << c.name;
    }
}

TEST_F(BriefingTest, EscapeGoesBackToTheMapBeforeAndAfterTheBar)
{
    for (int wait : {0, 100, kBarUpdates + 50})
    {
        gc<Briefing*> briefing = Show(2);
        Run(*briefing, wait);
        briefing->KeyDown(kEscape);
        title->Update(kFadeUpdates);
        EXPECT_TRUE(Current(gc<GameWidget*>(game().map))) << wait;
    }
}

TEST_F(BriefingTest, CheatModeFillsTheBarAtOnce)
{
    gc<GameWidget*> play(new PlainScreen(&game()));
    gc<Briefing*> briefing = Show(0, play);
    game().cheatMode = true;
    Run(*briefing, 1);
    EXPECT_TRUE(briefing->Ready());
    briefing->KeyDown('A');
    title->Update(kFadeUpdates);
    EXPECT_TRUE(Current(play));
    game().cheatMode = false;
}

TEST_F(BriefingTest, ALevelStartsFromTheGoalsAsLoaded)
{
    gc<LevelData*> data(LevelData::LoadMapPoint(2));
    const int loaded = data->InitialGoalTargets[kMoneyGoalKind];
    data->GoalTargets[kMoneyGoalKind] = loaded + 500;
    gc<Level*> level(new Level(&game(), false, 1, data));
    Briefing briefing(&game(), data, gc<GameWidget*>(level));
    EXPECT_EQ(data->GoalTargets[kMoneyGoalKind], loaded);

    // A play screen that is no level leaves the definition alone.
    data->GoalTargets[kMoneyGoalKind] = loaded + 500;
    Briefing plain(&game(), data, gc<GameWidget*>(new PlainScreen(&game())));
    EXPECT_EQ(data->GoalTargets[kMoneyGoalKind], loaded + 500);
    data->GoalTargets[kMoneyGoalKind] = loaded;
}

TEST_F(BriefingTest, ALevelsPanelTakesTheLevelsIcons)
{
    for (int index : {0, 2, 6})
    {
        gc<LevelData*> data(LevelData::LoadMapPoint(index));
        gc<Level*> level(new Level(&game(), false, 1, data));
        Briefing briefing(&game(), data, gc<GameWidget*>(level));
        ASSERT_TRUE(briefing.goalState) << index;
        const Briefing::LevelPanel panel = Briefing::LayOutLevelPanel(data->GoalTargets, briefing.goalState);
        EXPECT_EQ(panel.money, data->GoalTargets[kMoneyGoalKind]) << index;
        std::size_t shown = 0;
        for (int k = 0; k < kMoneyGoalKind; ++k)
            if (!Briefing::IsAnimalGoal(k) && data->GoalTargets[k] > 0 &&
                level->GetGoalState(k, nullptr) != nullptr)
                ++shown;
        EXPECT_EQ(panel.products.size(), std::min<std::size_t>(shown, 10)) << index;
        for (const Briefing::PanelIcon& p : panel.products)
            EXPECT_NE(p.icon, nullptr) << index;
        EXPECT_GT(panel.products.size() + panel.animals.size(), 0u) << index << " asks for something";
    }
}

TEST_F(BriefingTest, OverAPlainScreen)
{
    gc<Briefing*> briefing = Show(6);
    EXPECT_TRUE(FrameMatches("briefing-0"));
    Run(*briefing, 200);
    EXPECT_TRUE(FrameMatches("briefing-200"));
    Run(*briefing, 250);
    EXPECT_TRUE(FrameMatches("briefing-450"));
}

// The first level's briefing over its own play screen: the goal headings, in the thin game font
// with one and a half times its negative letter spacing, keep gaps between their letters.
TEST_F(BriefingTest, TheGoalHeadingsOverTheFirstLevel)
{
    Platform::srand(40);
    Ruv::SetParticleRandomSeed(40);
    gc<LevelData*> data(LevelData::LoadMapPoint(0));
    gc<Level*> level(new Level(&game(), false, 1, data));
    game().briefing = gc<Briefing*>(new Briefing(&game(), data, gc<GameWidget*>(level)));
    game().SetScreen(gc<GameWidget*>(game().briefing));
    title->Update(kFadeUpdates);
    EXPECT_TRUE(FrameMatches("briefing-goals"));
}

} // namespace

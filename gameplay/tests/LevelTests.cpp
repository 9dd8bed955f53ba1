// The play screen's frame: whether the level data sets goals, the level's song, the draw order
// of its objects, and how long the level keeps its objects and the ones it took out of play.
#include "gameplay/Level.h"

#include "game/ui/GameMenu.h"
#include "gameplay/LevelData.h"
#include "gameplay/LiveObject.h"
#include "platform/system/Random.h"
#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <vector>

namespace
{

// A live object that tells when it goes.
class WatchedObject : public LiveObject
{
public:
    WatchedObject(float y, float depth, bool* gone) : LiveObject(nullptr, 0.0f, y), mGone(gone)
    {
        DepthOffset = depth;
    }
    ~WatchedObject() override
    {
        if (mGone != nullptr)
            *mGone = true;
    }

private:
    bool* mGone;
};

gc<LevelData*> DataWithGoal(int kind, int target)
{
    gc<LevelData*> data(new LevelData());
    if (kind >= 0)
        data->GoalTargets[kind] = target;
    return data;
}

TEST(LevelTest, GoalsAreSetByAnyTargetOfOneOrMore)
{
    struct Case
    {
        int kind;
        int target;
        bool hasGoals;
    };
    const Case cases[] = {
        {-1, 0, false},  // no target at all
        {99, 300, true}, // money only
        {0, 1, true},    // one pumpkin
        {37, 2, true},   // the last named kind
        {50, 1, true},   // a kind without a name still counts
        {16, -5, false}, // a negative target is no goal
    };
    for (const Case& c : cases)
    {
        Level level(nullptr, false, 0, DataWithGoal(c.kind, c.target));
        EXPECT_EQ(level.HasGoals, c.hasGoals) << "kind " << c.kind << " target " << c.target;
        EXPECT_EQ(Level::HasAnyGoal(*level.Data), c.hasGoals);
    }
}

TEST(LevelTest, ConstructionKeepsTheDataAndThePreviewFlagAndStartsEmpty)
{
    gc<LevelData*> data = DataWithGoal(99, 100);
    Level preview(nullptr, true, 1, data);
    EXPECT_TRUE(preview.ShopPreview);
    EXPECT_EQ(preview.Data.Get(), data.Get());
    EXPECT_FALSE(preview.BlastCursorEnabled);
    // The set-up has run: the start sequence waits at its beginning, and a level that is no
    // tutorial level closes no gate.
    EXPECT_EQ(preview.StartStep, -1);
    EXPECT_EQ(preview.Objects.Count(), 0);
    EXPECT_FALSE(preview.Girl);
    for (bool gate : preview.Enabled)
        EXPECT_TRUE(gate);

    // Without data the level has no goals rather than reading nothing.
    Level bare(nullptr, false, 0, gc<LevelData*>());
    EXPECT_FALSE(bare.HasGoals);
    EXPECT_FALSE(bare.ShopPreview);
}

gc<GameMenu*> MakeMenu(Game* game)
{
    return gc<GameMenu*>(new GameMenu(game));
}

TEST(LevelTest, EscapeOpensTheMenuOnEveryLevel)
{
    GameMenu::maker = &MakeMenu;
    for (bool preview : {false, true})
    {
        Level level(nullptr, preview, 0, gc<LevelData*>(new LevelData()));
        EXPECT_TRUE(level.escapeOpensMenu);
        EXPECT_FALSE(level.IsMenuShown());
        level.KeyDown(static_cast<int>(Platform::VK_ESCAPE));
        EXPECT_TRUE(level.IsMenuShown()) << "preview " << preview;
    }
    GameMenu::maker = nullptr;
}

TEST(LevelTest, TheSongIsAlwaysOneOfTheThree)
{
    std::set<int> seen;
    gc<LevelData*> data(new LevelData());
    for (unsigned seed = 0; seed < 200; ++seed)
    {
        Platform::srand(seed);
        Level level(nullptr, false, 0, data);
        EXPECT_GE(level.MusicTrack, 1);
        EXPECT_LE(level.MusicTrack, 3);
        // The screen switch plays the level's song from it.
        EXPECT_EQ(level.GetMusicNumber(), level.MusicTrack);
        seen.insert(level.MusicTrack);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    // The same generator state gives the same song, as a replayed demo needs.
    Platform::srand(7);
    int first = Level::ChooseMusicTrack();
    Platform::srand(7);
    EXPECT_EQ(Level::ChooseMusicTrack(), first);
}

TEST(LevelTest, DrawOrderIsPositionPlusDepthOffset)
{
    struct Case
    {
        float yA, depthA, yB, depthB;
        bool aFirst;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {10.0f, 0.0f, 20.0f, 0.0f, true},     {20.0f, 0.0f, 10.0f, 0.0f, false},
        {10.0f, 15.0f, 20.0f, 0.0f, false},                                   // the offset moves a behind b
        {10.0f, 10.0f, 20.0f, 0.0f, false},                                   // equal keys: neither is less
        {30.0f, -25.0f, 20.0f, -10.0f, true}, {nan, 0.0f, 20.0f, 0.0f, true}, // no number: drawn first
        {20.0f, 0.0f, 5.0f, nan, false},      {nan, 0.0f, 5.0f, nan, false},
    };
    for (const Case& c : cases)
    {
        gc<LiveObject*> a(new LiveObject(nullptr, 0.0f, c.yA));
        gc<LiveObject*> b(new LiveObject(nullptr, 0.0f, c.yB));
        a->DepthOffset = c.depthA;
        b->DepthOffset = c.depthB;
        EXPECT_EQ(Level::DrawOrderLess(a, b), c.aFirst)
            << c.yA << "+" << c.depthA << " vs " << c.yB << "+" << c.depthB;
    }
}

TEST(LevelTest, SortingPutsTheListInDrawOrder)
{
    const float keys[] = {300.0f,
                          12.5f,
                          80.0f,
                          80.0f,
                          -4.0f,
                          599.0f,
                          12.0f,
                          250.0f,
                          1.0f,
                          77.0f,
                          80.0f,
                          3.0f,
                          400.0f,
                          9.0f,
                          160.0f,
                          33.0f,
                          std::numeric_limits<float>::quiet_NaN()};
    List<gc<LiveObject*>> list;
    for (float key : keys)
        list.Add(gc<LiveObject*>(new LiveObject(nullptr, 0.0f, key)));
    SortByDrawOrder(list);
    ASSERT_EQ(list.Count(), static_cast<int>(std::size(keys)));
    EXPECT_TRUE(std::isnan(list[0]->Position.y));
    for (int i = 2; i < list.Count(); ++i)
        EXPECT_LE(list[i - 1]->Position.y, list[i]->Position.y) << "at " << i;
}

TEST(LevelTest, TheLevelsObjectsGoWithIt)
{
    bool objectGone = false;
    bool effectGone = false;
    bool retiredGone = false;
    {
        Level level(nullptr, false, 0, gc<LevelData*>(new LevelData()));
        level.Objects.Add(gc<LiveObject*>(new WatchedObject(1.0f, 0.0f, &objectGone)));
        level.Effects.Add(gc<GameObject*>(new WatchedObject(2.0f, 0.0f, &effectGone)));
        level.RetiredObjects.Add(gc<LiveObject*>(new WatchedObject(3.0f, 0.0f, &retiredGone)));
        EXPECT_FALSE(objectGone || effectGone || retiredGone);
    }
    EXPECT_TRUE(objectGone);
    EXPECT_TRUE(effectGone);
    EXPECT_TRUE(retiredGone);
}

TEST(LevelTest, RetiredObjectsStayAliveUntilTheNextSetup)
{
    Level level(nullptr, false, 0, gc<LevelData*>(new LevelData()));
    bool gone = false;
    LiveObject* raw = nullptr;
    {
        gc<LiveObject*> plant(new WatchedObject(50.0f, 0.0f, &gone));
        raw = plant.Get();
        level.Objects.Add(plant);
        // The level takes the object out of play: it leaves its lists for the retired ones.
        level.RetiredObjects.Add(plant);
        level.Objects.Remove(plant);
    }
    // Something that still names the object this update (a click rectangle) reaches it alive.
    level.ClickObjects.Add(ClickObject(raw, FRect(0.0, 0.0, 10.0, 10.0), 0.0f));
    EXPECT_FALSE(gone);
    EXPECT_EQ(level.ClickObjects[0].Object->Position.y, 50.0f);

    level.Setup(1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(level.RetiredObjects.Count(), 0);
}

} // namespace

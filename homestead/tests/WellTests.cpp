// The well on the test homestead: its four stages with their points and pictures, Grand's
// winch draws one or two buckets onto the well's place, the pump's timetable, the sound of a
// draw, the stage switch that restarts nothing, and pictures of every stage idle and working,
// compared with golden pictures (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change
// of the drawing).
#include "engine/animation/Animation.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/app/tests/support/FakeSound.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Grand.h"
#include "homestead/CloverField.h"
#include "homestead/Goods.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "homestead/Place.h"
#include "homestead/Well.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Testing::TestHomestead;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";
constexpr std::uint32_t kGround = 0xFF7A9A50;
// More than any draw takes: a test that waits longer has found a well that never finishes.
constexpr int kPatience = 3000;

class WellTest : public ::testing::Test
{
protected:
    void Start(std::vector<std::u16string> items = {})
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        TestHomestead::Options options;
        options.items = std::move(items);
        if (homestead)
        {
            game().sharedSounds.clear();
            game().soundManager = realSounds;
        }
        homestead.reset();
        sounds.instances.clear();
        updates = 0;
        homestead = std::make_unique<TestHomestead>(options);
        realSounds = game().soundManager;
        game().soundManager = &sounds;
        game().soundOff = false;
    }
    void TearDown() override
    {
        if (!homestead)
            return;
        // The shared records give their instances back to the stand-in before it goes.
        game().sharedSounds.clear();
        game().soundManager = realSounds;
    }

    Game& game() { return homestead->game(); }
    Level& level() { return homestead->level(); }
    Well& well() { return *level().Well; }
    Grand& grand() { return *level().Grand; }
    Place& place() { return *level().Places[kPlaceWell]; }

    // One update of the level with Grand's step, as a frame runs them once the day has begun.
    void Step()
    {
        homestead->Update();
        grand().Update();
        ++updates;
    }
    // Steps until the condition holds; false when it never does.
    template <class Condition> bool StepUntil(Condition done)
    {
        for (int i = 0; i < kPatience; ++i)
        {
            if (done())
                return true;
            Step();
        }
        return done();
    }

    int WellSounds() const
    {
        int plays = 0;
        for (GameTesting::FakeSoundInstance* instance : sounds.Of(static_cast<unsigned>(SOUND_WELL)))
            plays += instance->plays;
        return plays;
    }

    std::unique_ptr<TestHomestead> homestead;
    GameTesting::FakeSoundManager sounds;
    Vesk::SoundManager* realSounds = nullptr;
    int updates = 0;
};

TEST_F(WellTest, EachStageHasItsPicturesPointsAndWorkPoint)
{
    struct Case
    {
        const char16_t* item;
        int stage;
        Vesk::Image** base;
        Vesk::Image** wheel;
        FPoint wheelPoint;
        FPoint position;
        FPoint work;
        int capacity;
    };
    const Case cases[] = {
        {nullptr, kWellPlain, &IMAGE_WELL1, &IMAGE_WELL1_CIRCLE, {576, 162}, {529, 105}, {632, 247}, 1},
        {u"well2", kWellTwo, &IMAGE_WELL2, &IMAGE_WELL2_CIRCLE, {570, 154}, {529, 112}, {637, 240}, 2},
        {u"well3", kWellThree, &IMAGE_WELL3, &IMAGE_WELL3_CIRCLE, {558, 123}, {529, 158}, {634, 215}, 2},
        {u"well4", kWellPump, &IMAGE_WELL4, &IMAGE_WELL4_FREE, {565, 154}, {534, 173}, {614, 255}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stage);
        Start(c.item != nullptr ? std::vector<std::u16string>{c.item} : std::vector<std::u16string>{});
        EXPECT_EQ(well().Stage, c.stage);
        EXPECT_EQ(well().BaseImage, *c.base);
        EXPECT_EQ(well().WheelImage, *c.wheel);
        EXPECT_EQ(well().PushedImage, c.stage == kWellPump ? IMAGE_WELL4_PUSHED : nullptr);
        EXPECT_EQ(well().WheelPoint, c.wheelPoint);
        EXPECT_EQ(FPoint(well().Position.x, well().Position.y), c.position);
        EXPECT_EQ(FPoint(well().Bounds.x, well().Bounds.y), c.position);
        // The bounds hold the well and its wheel.
        EXPECT_EQ(well().Bounds.width, std::max<double>((*c.base)->GetWidth(), c.wheelPoint.x - c.position.x +
                                                                                   (*c.wheel)->GetWidth()));
        EXPECT_EQ(well().Bounds.height,
                  std::max<double>((*c.base)->GetHeight(),
                                   c.wheelPoint.y - c.position.y + (*c.wheel)->GetHeight()));
        FPoint work;
        EXPECT_EQ(*well().GetWorkPoint(&work), c.work);
        EXPECT_EQ(place().Capacity, c.capacity) << "only the plain well holds a single bucket";
        // Grand starts at the work point of the well he was made for.
        EXPECT_EQ(grand().WellKind, c.stage);
        EXPECT_EQ(FPoint(grand().Position.x, grand().Position.y), c.work);
        EXPECT_EQ(well().DepthOffset, -1000.0f) << "drawn before every other sorted object";
    }
}

TEST_F(WellTest, ThePlainWellDrawsOneBucketAfterFourWinchCyclesAndThenSeatsGrand)
{
    Start();
    well().OnClick();
    well().OnClick();
    ASSERT_EQ(grand().CountPendingActions(&well()), 1) << "a second click while he waits is ignored";
    ASSERT_TRUE(StepUntil([&] { return well().Working != 0; }));
    EXPECT_EQ(WellSounds(), 1) << "the winch's sound starts with the draw";
    ASSERT_TRUE(grand().WellAnimation);
    const int cycle = grand().WellAnimation->GetFrameCount() * grand().WellAnimation->delay;
    ASSERT_GT(cycle, 0);
    const int started = updates;
    ASSERT_TRUE(StepUntil([&] { return place().Goods.Count() > 0; }));
    EXPECT_NEAR(updates - started, 4 * cycle, 1) << "four turns of the winch";
    ASSERT_TRUE(StepUntil([&] { return well().Working == 0; }));
    EXPECT_EQ(grand().BucketCount, 1) << "the place is full: he stops";
    ASSERT_EQ(place().Goods.Count(), 1);
    EXPECT_EQ(place().Goods[0]->Position, PointF(486.0f, 218.0f));
    EXPECT_NE(dynamic_cast<Bucket*>(place().Goods[0].Get()), nullptr);
    EXPECT_TRUE(level().Enabled[kGatePlaces]) << "the bucket may be taken";

    // With the bucket still there a click makes him go and sit down: no work, no bucket.
    const int soundsBefore = WellSounds();
    well().OnClick();
    ASSERT_TRUE(StepUntil([&] { return grand().FindPendingAction(&well()) == nullptr; }));
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_EQ(well().Working, 0);
    EXPECT_EQ(place().Goods.Count(), 1);
    EXPECT_EQ(WellSounds(), soundsBefore);
    EXPECT_EQ(well().DoAction(1), -1) << "a full place starts nothing";
    EXPECT_EQ(well().DoAction(2), -1);
}

TEST_F(WellTest, TheSecondAndThirdStagesDrawTwoBucketsOntoTheSetDownPoints)
{
    for (const char16_t* item : {u"well2", u"well3"})
    {
        SCOPED_TRACE(NarrowString(item));
        Start({item});
        well().OnClick();
        ASSERT_TRUE(StepUntil([&] { return well().Working != 0; }));
        EXPECT_EQ(WellSounds(), 1);
        ASSERT_TRUE(StepUntil([&] { return place().Goods.Count() == 1; }));
        EXPECT_EQ(place().Goods[0]->Position, PointF(474.0f, 214.0f));
        ASSERT_TRUE(StepUntil([&] { return place().Goods.Count() == 2; }));
        // The newer bucket went in front; each keeps the point it was made at.
        EXPECT_EQ(place().Goods[1]->Position, PointF(474.0f, 214.0f)) << "the first stays";
        EXPECT_EQ(place().Goods[0]->Position, PointF(499.0f, 222.0f));
        EXPECT_EQ(FPoint(place().Goods[0]->Bounds.x, place().Goods[0]->Bounds.y), FPoint(474.0, 214.0));
        ASSERT_TRUE(StepUntil([&] { return well().Working == 0; }));
        EXPECT_EQ(grand().BucketCount, 2);
        well().AddBucket();
        EXPECT_EQ(place().Goods.Count(), 2) << "no bucket beyond the place's room";
    }
}

TEST_F(WellTest, ThePumpRunsOnItsTimetable)
{
    struct Case
    {
        int lying;
        int firstBucketAt;
        int secondBucketAt; // 0: none
        int endAt;
    };
    const Case cases[] = {
        {0, 65, 130, 160},
        {1, 65, 0, 95},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lying);
        Start({u"well4"});
        for (int i = 0; i < c.lying; ++i)
            well().AddBucket();
        ASSERT_EQ(place().Goods.Count(), c.lying);
        ASSERT_EQ(well().DoAction(1), 0);
        EXPECT_EQ(grand().WorkState, kGrandAtWell);
        EXPECT_EQ(WellSounds(), 0) << "the pump sounds once its handle is pressed";
        std::vector<int> bucketsAt;
        int soundAt = 0;
        int endAt = 0;
        for (int update = 1; update <= 300 && endAt == 0; ++update)
        {
            const int before = place().Goods.Count();
            const int soundsBefore = WellSounds();
            Step();
            if (place().Goods.Count() > before)
                bucketsAt.push_back(update);
            if (WellSounds() > soundsBefore)
                soundAt = update;
            if (grand().WorkState == kGrandReady)
            {
                endAt = update;
                // He tells the well his work is over.
                EXPECT_EQ(well().DoAction(1), -1);
            }
        }
        EXPECT_EQ(soundAt, 30);
        ASSERT_GE(bucketsAt.size(), 1u);
        EXPECT_EQ(bucketsAt[0], c.firstBucketAt);
        if (c.secondBucketAt != 0)
        {
            ASSERT_EQ(bucketsAt.size(), 2u);
            EXPECT_EQ(bucketsAt[1], c.secondBucketAt);
        }
        else
        {
            EXPECT_EQ(bucketsAt.size(), 1u);
            EXPECT_FALSE(well().SecondDraw) << "the handle rests through the last 30 updates";
        }
        EXPECT_EQ(endAt, c.endAt);
        EXPECT_EQ(well().Working, 0);
        EXPECT_EQ(well().PumpCounter, 0);
        EXPECT_EQ(place().Goods.Count(), 2);
    }
}

TEST_F(WellTest, ReapplyingTheStageRestartsNothingAndOnlyThePlainWellShrinksThePlace)
{
    Start({u"well2"});
    ASSERT_TRUE(well().StageAnimation);
    well().StageAnimation->Update(5.0f);
    Animation* rope = well().StageAnimation.Get();
    const float time = rope->time;
    well().SetupAnimations(kWellTwo);
    EXPECT_EQ(well().StageAnimation.Get(), rope);
    EXPECT_EQ(rope->time, time);

    // The shop previews the other stages from here: the place keeps its two until the plain
    // well is shown, and keeps one from then on.
    const int order[] = {kWellThree, kWellPump, kWellTwo, kWellPlain, kWellThree, kWellPump};
    const int capacity[] = {2, 2, 2, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
    {
        Animation* before = well().StageAnimation.Get();
        well().SetupAnimations(order[i]);
        EXPECT_EQ(well().Stage, order[i]);
        EXPECT_EQ(place().Capacity, capacity[i]) << "stage " << order[i];
        if (order[i] == kWellThree)
            EXPECT_EQ(well().StageAnimation.Get(), before) << "the third stage keeps what it had";
        else
            EXPECT_NE(well().StageAnimation.Get(), before);
    }
}

TEST_F(WellTest, APlayersClickOnTheWellQueuesGrandButAFieldWithoutItsPenIsNotOffered)
{
    Start();
    // Past the start sequence, when the level takes clicks.
    homestead->Update(400);
    ASSERT_TRUE(level().Enabled[kGateInput]);
    ASSERT_TRUE(level().Enabled[kGateWell]);
    FRect bounds;
    well().GetRect(&bounds);
    const float x = static_cast<float>(bounds.x + bounds.width / 2);
    const float y = static_cast<float>(bounds.y + bounds.height / 2);
    ASSERT_EQ(level().FindObjectAt(x, y).Get(), &well());
    homestead->Click(x, y);
    EXPECT_EQ(grand().CountPendingActions(&well()), 1);

    // The pens are empty on this homestead: its fields show their overlays and take no click.
    for (Field* field :
         {static_cast<Field*>(level().GrainField.Get()), static_cast<Field*>(level().CloverField.Get()),
          static_cast<Field*>(level().HayField.Get())})
    {
        EXPECT_FALSE(level().FieldPenHasAnimals(field));
        field->GetRect(&bounds);
        EXPECT_NE(level()
                      .FindObjectAt(static_cast<float>(bounds.x + bounds.width / 2),
                                    static_cast<float>(bounds.y + bounds.height / 2))
                      .Get(),
                  field);
    }
    EXPECT_TRUE(level().OfferedFields().empty());
}

TEST_F(WellTest, ABoughtStageAmongTheNewItemsStartsFlashing)
{
    struct Case
    {
        const char16_t* newItem;
        float flash;
    };
    const Case cases[] = {{u"well2", kNewItemGlow}, {u"well4", kNewItemGlow}, {u"grainfield", 0.0f}};
    Start();
    for (const Case& c : cases)
    {
        PlayerProgress& progress = *game().player->current;
        progress.newItems.Clear();
        progress.newItems.Add(String(c.newItem));
        Well fresh(&level(), level().Places[kPlaceWell]);
        EXPECT_EQ(fresh.Flash, c.flash) << NarrowString(c.newItem);
    }
}

TEST_F(WellTest, EachStageIdleAndWorkingMatchesItsPicture)
{
    // Each stage in a column: idle and hovered above, working (a few updates into a draw)
    // below, with the marker of Grand's waiting trip on the idle well. The view is the well's corner of the
    // homestead.
    constexpr int kLeft = 500;
    constexpr int kTop = 80;
    constexpr int kWidth = 160;
    constexpr int kHeight = 220;
    const char16_t* items[] = {nullptr, u"well2", u"well3", u"well4"};
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth * 4 * kHeight * 2));
    for (int column = 0; column < 4; ++column)
    {
        Start(items[column] != nullptr ? std::vector<std::u16string>{items[column]}
                                       : std::vector<std::u16string>{});
        auto draw = [&](Graphics& g) {
            well().Draw(&g);
            if (well().Working != 0 && well().Stage != kWellThree)
                grand().Draw(&g);
        };
        grand().AddAction(&well(), 1, 0.0f, 0.0f);
        // Idle, hovered, with Grand's trip waiting: the outline and his marker.
        well().Hovered = true;
        const std::vector<std::uint32_t> idle = homestead->Draw(kLeft, kTop, kWidth, kHeight, kGround, draw);
        well().Hovered = false;
        grand().Actions.Clear();
        ASSERT_EQ(well().DoAction(1), 0);
        for (int i = 0; i < 45; ++i)
            Step();
        const std::vector<std::uint32_t> working =
            homestead->Draw(kLeft, kTop, kWidth, kHeight, kGround, draw);
        for (int y = 0; y < kHeight; ++y)
        {
            for (int x = 0; x < kWidth; ++x)
            {
                const std::size_t from = static_cast<std::size_t>(y * kWidth + x);
                picture[static_cast<std::size_t>(y * kWidth * 4 + column * kWidth + x)] = idle[from];
                picture[static_cast<std::size_t>((y + kHeight) * kWidth * 4 + column * kWidth + x)] =
                    working[from];
            }
        }
        game().sharedSounds.clear();
    }
    Testing::ExpectGolden(kGoldenFolder, "well-stages", kWidth * 4, kHeight * 2, picture);
}

} // namespace

// The goose pen's young and eggs and the sheep pen's lamb in the real program under Xvfb, driven
// with xdotool: a player whose file the test prepares (two goslings and a lamb owned, the
// goose-egg level open in the mode without a clock, hints on) goes from the main menu through the
// comic and the shop into the level. There every pan is filled once an animal waits at it (its
// patience ring shows): grain and clover made full with their cheat words and harvested by
// Grand, water drawn at the well, each taken by the girl and poured into the pan. The waiting
// sign beside a ring shows which animal waits: once it shows a sheep and a goose where only the
// lamb and the goslings began, they have grown up. The grown goose, fed again, walks to a nest
// and lays; the hint about the egg darkens the screen but for the egg, and a click sends the girl
// to take it into her hand, which the game answers with its hint about carrying the egg to the
// vehicle. Every hint window on the way is answered with its continue button. Where to click
// comes from a level of the same content set and player set up in this test program.
// Screenshots of each step go to xvfb-birds-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/Bike.h"
#include "homestead/CloverField.h"
#include "homestead/Eggs.h"
#include "homestead/GrainField.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/Well.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace
{

using namespace XvfbRoad;

// The level that brings the goose eggs, where the egg's hint teaches.
constexpr int kLevelIndex = 3;
constexpr int kEggHint = 410;
// Where a goose lays into the first nest, the one it takes while no egg lies anywhere.
constexpr float kFirstNestEggX = 381.0f;
constexpr float kFirstNestEggY = 496.0f;

inline const Placed kSmallHint{"data/data/images/hint/hint_small.png", 0, 0};
inline const Placed kRingBase{"data/data/images/icons/icon_base.png", 0, 0};
// The waiting signs of the grown animals, where the sheep and the birds show theirs at their
// pens' feeding and drinking pans.
constexpr const char* kBigSheepSign = "data/data/images/icons/icon_big_sheeps.png";
constexpr const char* kBigBirdSign = "data/data/images/icons/icon_big_birds.png";
constexpr RoadPoint kBigSheepSigns[] = {{211, 312}, {243, 343}};
constexpr RoadPoint kBigBirdSigns[] = {{304, 377}, {354, 391}};
// The places where this level's hint windows stand.
constexpr RoadPoint kHintWindows[] = {{320, 300}, {220, 300}};
// Points of the homestead far from the nests, which a hint pointing at an egg darkens.
constexpr RoadPoint kFarPoints[] = {{60, 60}, {740, 100}, {420, 60}};
// Points in the light around what a hint points at, from the light's middle: left of and below
// the window, inside the round hole the light makes in the shade.
constexpr RoadPoint kLightPoints[] = {{-60, 12}, {-60, 48}, {-36, 66}, {12, 66}, {48, 60}};

void OwnTheBirds(PlayerProgress& progress)
{
    progress.levels = kLevelIndex + 1;
    progress.goslings = 2;
    progress.lambs = 1;
    // The hare's own hints would come over the steps; a player who has met the hare sees none.
    if (!progress.items.Contains(u"hare"))
        progress.items.Add(u"hare");
}

// What fills a pan: the click that brings it (a field to harvest, the well), the place where it
// then lies, the pan, and the patience ring's corner over the pan.
struct PanRoad
{
    const char* name;
    const char* cheat; // the word that makes the field full; null for water
    RoadPoint source;
    RoadPoint place;
    RoadPoint pan;
    RoadPoint ring;
};

struct BirdPoints
{
    RoadPoint grainField;
    RoadPoint grainPlace;
    RoadPoint gooseFood;
    RoadPoint egg;
    // The middle of the light that the egg's hint leaves around the egg.
    RoadPoint light;
    RoadPoint vehicle;
    PanRoad pans[4];
    // The continue button of a small hint window, from the window's top-left corner.
    RoadPoint continueOffset;
};

class XvfbBirdsRoadTest : public XvfbLevelTest
{
protected:
    XvfbBirdsRoadTest() { mShotsName = "xvfb-birds-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        Testing::TestHomestead::Options options = PreparedLevel(kLevelIndex, OwnTheBirds);
        Testing::TestHomestead homestead(options);
        Level& level = homestead.level();
        // The objects' rectangles are set by their first updates.
        for (int i = 0; i < 5; ++i)
            level.Update();
        mPoints.grainField = Centre(level.GrainField.Get());
        mPoints.grainPlace = Centre(level.Places[kPlaceGrain].Get());
        mPoints.gooseFood = Centre(level.Pans[kPanGooseFood].Get());
        const RoadPoint well = Centre(level.Well.Get());
        const RoadPoint bucket = Centre(level.Places[kPlaceWell].Get());
        const RoadPoint cloverField = Centre(level.CloverField.Get());
        const RoadPoint cloverPlace = Centre(level.Places[kPlaceClover].Get());
        auto ring = [&](int pan) {
            const FPoint& p = level.Pans[pan]->ringPoint;
            return RoadPoint{static_cast<int>(p.x), static_cast<int>(p.y)};
        };
        mPoints.pans[0] = {
            "grain", "wqy", mPoints.grainField, mPoints.grainPlace, mPoints.gooseFood, ring(kPanGooseFood)};
        mPoints.pans[1] = {
            "clover",           "qzj", cloverField, cloverPlace, Centre(level.Pans[kPanSheepFood].Get()),
            ring(kPanSheepFood)};
        mPoints.pans[2] = {
            "goose-water",       nullptr, well, bucket, Centre(level.Pans[kPanGooseWater].Get()),
            ring(kPanGooseWater)};
        mPoints.pans[3] = {
            "sheep-water",       nullptr, well, bucket, Centre(level.Pans[kPanSheepWater].Get()),
            ring(kPanSheepWater)};
        mPoints.vehicle = Centre(level.Bike.Get());
        gc<Egg*> egg(new GooseEgg(&level, 0, kFirstNestEggX, kFirstNestEggY, nullptr));
        egg->Update();
        mPoints.egg = Centre(egg.Get());

        HintManager* hints = level.Hints();
        ASSERT_NE(hints, nullptr);
        hints->HintsOn = true;
        hints->ShowHint(kEggHint);
        HintManager::Hint* hint = hints->Current();
        ASSERT_NE(hint, nullptr) << "the egg's hint shows on its level";
        // The hit test lays the window's button out.
        hints->HitTest(0.0f, 0.0f);
        // The egg points the hint's hand at itself; the light's middle is beside the hand.
        egg->Update();
        mPoints.light = RoadPoint{static_cast<int>(hint->PointerX + hint->CircleX),
                                  static_cast<int>(hint->PointerY + hint->CircleY)};
        mPoints.continueOffset =
            RoadPoint{static_cast<int>(hint->ContinueRect.x + hint->ContinueRect.width / 2 - hint->WindowX),
                      static_cast<int>(hint->ContinueRect.y + hint->ContinueRect.height / 2 - hint->WindowY)};
        ASSERT_GT(mPoints.egg.y, 0);
        for (const RoadPoint& d : kLightPoints)
        {
            ASSERT_GE(mPoints.light.x + d.x, 0);
            ASSERT_LT(mPoints.light.x + d.x, 800);
            ASSERT_LT(mPoints.light.y + d.y, 600);
        }
    }

    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            player.showHints = true;
            OwnTheBirds(player.casual);
            if (player.casual.savedState)
                OwnTheBirds(*player.casual.savedState);
        });
    }

    // Whether a small hint window stands at its place (its frame, also under a veil).
    static bool ShowsHintAt(const Screenshot& shot, const RoadPoint& window)
    {
        const Placed hint{kSmallHint.file, window.x, window.y};
        return Shows(shot, hint, {{12, 55}, {288, 55}, {150, 6}, {6, 75}}, true);
    }

    static bool ShowsAnyHint(const Screenshot& shot)
    {
        for (const RoadPoint& window : kHintWindows)
            if (ShowsHintAt(shot, window))
                return true;
        return false;
    }

    // Answers every hint window that shows, with its continue button, until none has shown for
    // a while.
    void AnswerHints(const std::string& step)
    {
        int quiet = 0;
        for (int round = 0; round < 40 && quiet < 2; ++round)
        {
            const Screenshot shot = Shoot(step + "-hints");
            // The egg's hint may come while a pan is being filled: it is kept in a screenshot of
            // its own and answered like the others; the egg is taken afterwards.
            if (mWatchEgg && !mEggHint && ShowsEggHint(shot))
            {
                mEggHint = true;
                Shoot("e1-egg-hint");
            }
            bool answered = false;
            for (const RoadPoint& window : kHintWindows)
            {
                if (!ShowsHintAt(shot, window))
                    continue;
                Click(window.x + mPoints.continueOffset.x, window.y + mPoints.continueOffset.y);
                answered = true;
                break;
            }
            quiet = answered ? 0 : quiet + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(answered ? 900 : 300));
        }
    }

    // Clicks until the patch around `watch` changed, answering the hints that the click brings.
    bool ClickThrough(const RoadPoint& click, const RoadPoint& watch, const std::string& step)
    {
        AnswerHints(step + "a");
        const bool changed = ClickUntilChanged(click, watch, step + "b");
        AnswerHints(step + "c");
        return changed;
    }

    // A pan filled: the feed harvested by Grand onto its place (or a bucket drawn at the well),
    // taken by the girl and poured into the pan.
    void FillPan(const PanRoad& road, const std::string& step)
    {
        if (road.cheat != nullptr)
            TypeWord(road.cheat);
        // What an earlier round brought may still lie there (a second bucket, say): then nothing
        // new comes, and the girl takes what lies there.
        AnswerHints(step + "1a");
        ClickUntilChanged(road.source, road.place, step + "1b-bring", 12, 2);
        ASSERT_TRUE(ClickThrough(road.place, road.place, step + "2-take"))
            << "the girl did not take what the " << road.name << " pan needs";
        ASSERT_TRUE(ClickThrough(road.pan, road.pan, step + "3-pour"))
            << "the " << road.name << " pan did not fill";
        // A drinking pan fills while she pours: its ring stays until then.
        WaitFor(
            step + "4-served", [&](const Screenshot& shot) { return !ShowsRing(shot, road.ring); }, 10);
    }

    // The waiting ring over a pan: its dark outline at the four sides (on the unveiled screen).
    static bool ShowsRing(const Screenshot& shot, const RoadPoint& corner)
    {
        const Placed ring{kRingBase.file, corner.x, corner.y};
        return Shows(shot, ring, {{2, 22}, {41, 22}, {22, 2}, {22, 41}});
    }

    // Whether a picture of the content set shows with its top-left corner at the point: nine in
    // ten of its opaque pixels (every third).
    static bool ShowsPicture(const Screenshot& shot, const char* file, const RoadPoint& at)
    {
        static std::map<std::string, std::unique_ptr<ImageLib::Image>> pictures;
        std::unique_ptr<ImageLib::Image>& image = pictures[file];
        if (image == nullptr)
            image = ImageLib::LoadPng((fs::path(HM_BINARY_DIR) / "content" / file).string());
        if (image == nullptr || !shot.Valid())
            return false;
        int opaque = 0;
        int shown = 0;
        for (int y = 0; y < image->GetHeight(); y += 3)
            for (int x = 0; x < image->GetWidth(); x += 3)
            {
                const std::uint32_t pixel = image->GetBits()[y * image->GetWidth() + x];
                if ((pixel >> 24) != 0xFF || at.x + x >= 800 || at.y + y >= 600)
                    continue;
                ++opaque;
                shown += Near(shot.At(at.x + x, at.y + y), pixel & 0xFFFFFFu, 24) ? 1 : 0;
            }
        return opaque >= 10 && shown * 10 >= opaque * 9;
    }

    static bool ShowsSign(const Screenshot& shot, const char* file, const RoadPoint (&places)[2])
    {
        return ShowsPicture(shot, file, places[0]) || ShowsPicture(shot, file, places[1]);
    }

    // The egg's hint: its window, the screen darkened but for the light around the egg, which
    // lies in its nest.
    bool ShowsEggHint(const Screenshot& shot) const
    {
        if (!ShowsHintAt(shot, kHintWindows[0]))
            return false;
        // Most of each set, so that an animal or a sign passing one point does not decide.
        int darkened = 0;
        for (std::size_t i = 0; i < std::size(kFarPoints); ++i)
            darkened += Brightness(shot.At(kFarPoints[i].x, kFarPoints[i].y)) * 10 < mFarLit[i] * 7 ? 1 : 0;
        int lit = 0;
        for (std::size_t i = 0; i < std::size(kLightPoints); ++i)
        {
            const RoadPoint p{mPoints.light.x + kLightPoints[i].x, mPoints.light.y + kLightPoints[i].y};
            lit += Brightness(shot.At(p.x, p.y)) * 10 >= mLitLit[i] * 8 ? 1 : 0;
        }
        return darkened >= 2 && lit >= 3;
    }

    static int Brightness(std::uint32_t pixel)
    {
        return static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF));
    }

    BirdPoints mPoints;
    // The brightness of the far point and of the point in the egg's light on the unveiled screen.
    int mFarLit[std::size(kFarPoints)] = {};
    int mLitLit[std::size(kLightPoints)] = {};
    // Whether the egg's hint is awaited (once a goose has grown) and whether it has shown.
    bool mWatchEgg = false;
    bool mEggHint = false;
};

TEST_F(XvfbBirdsRoadTest, TheFedLambAndGoslingsGrowUpAndTheGooseLaysAnEggTheGirlTakes)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    // The casual day has no clock: the young take their time to grow.
    EnterNewestLevel(true);
    ASSERT_FALSE(HasFatalFailure());
    AnswerHints("c0");
    const Screenshot start = Shoot("c0-start");
    for (std::size_t i = 0; i < std::size(kFarPoints); ++i)
        mFarLit[i] = Brightness(start.At(kFarPoints[i].x, kFarPoints[i].y));
    for (std::size_t i = 0; i < std::size(kLightPoints); ++i)
        mLitLit[i] =
            Brightness(start.At(mPoints.light.x + kLightPoints[i].x, mPoints.light.y + kLightPoints[i].y));
    EXPECT_FALSE(ShowsSign(start, kBigSheepSign, kBigSheepSigns)) << "only the lamb waits at first";
    EXPECT_FALSE(ShowsSign(start, kBigBirdSign, kBigBirdSigns)) << "only goslings wait at first";

    bool sheepGrown = false;
    bool taken = false;
    // The young grow in game time, which falls behind the clock on a loaded machine: the wait is
    // long enough for a sanitized game beside a whole test run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(420);
    for (int fills = 0; !(sheepGrown && taken) && std::chrono::steady_clock::now() < end && fills < 30;)
    {
        const Screenshot shot = Shoot("g-look");
        if (mWatchEgg && !mEggHint && ShowsEggHint(shot))
        {
            mEggHint = true;
            Shoot("e1-egg-hint");
        }
        if (mEggHint && !taken)
        {
            // The goose has laid: the hint's light is around the egg, the rest of the screen
            // darkened. Once it is answered, a click sends the girl to take the egg.
            mWatchEgg = false;
            AnswerHints("e2");
            for (int attempt = 0; attempt < 4 && !taken; ++attempt)
            {
                Click(mPoints.egg.x, mPoints.egg.y);
                taken = WaitFor(
                    "e3-egg-taken", [&](const Screenshot& s) { return ShowsHintAt(s, kHintWindows[0]); }, 12);
            }
            ASSERT_TRUE(taken) << "the girl took no egg";
            // Her hand is freed again at the vehicle.
            AnswerHints("e4");
            ClickUntilChanged(mPoints.vehicle, mPoints.vehicle, "e5-egg-loaded", 10, 2);
            continue;
        }
        if (ShowsAnyHint(shot))
        {
            AnswerHints("g" + std::to_string(fills));
            continue;
        }
        // The waiting sign tells which animal waits at the ring.
        if (!sheepGrown && ShowsSign(shot, kBigSheepSign, kBigSheepSigns))
        {
            sheepGrown = true;
            Shoot("h-sheep-waits");
        }
        if (!mWatchEgg && !mEggHint && ShowsSign(shot, kBigBirdSign, kBigBirdSigns))
        {
            mWatchEgg = true;
            Shoot("h-goose-waits");
        }
        bool filled = false;
        for (const PanRoad& road : mPoints.pans)
        {
            if (!ShowsRing(shot, road.ring))
                continue;
            FillPan(road, "g" + std::to_string(fills) + "-" + road.name);
            ASSERT_FALSE(HasFatalFailure());
            ++fills;
            filled = true;
            break;
        }
        if (!filled)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    EXPECT_TRUE(sheepGrown) << "no sheep waited at the sheep pen's pans";
    EXPECT_TRUE(mWatchEgg || mEggHint) << "no goose waited at the goose pen's pans";
    EXPECT_TRUE(mEggHint) << "no goose laid with its hint pointing at the egg";
    EXPECT_TRUE(taken) << "the girl took no egg";
}

} // namespace

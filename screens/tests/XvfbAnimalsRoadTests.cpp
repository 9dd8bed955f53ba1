// The sheep pen's level in the real program under Xvfb, driven with xdotool: a player whose
// file the test prepares (a white sheep, a lamb and a white goat owned, a scooter for the goods,
// the wool level open, hints off) goes from the main menu through the comic and the shop (whose
// PLAY starts the level once its needs are owned) into the level. The clover field is made full
// with its cheat word and Grand harvests it on a click, told by sampled pixels of the field's
// place, which change as the crop comes onto it.
//
// Then the sheep pen is played as a player plays it, from what the screen shows: an animal
// waiting at the empty food pan gets clover carried from its place (the pan fills), one waiting
// at the empty water pan a bucket Grand draws at the well; the white sheep that has eaten grows
// its wool and waits on a wait point with its ring, the girl shears it and loads the wool onto
// the vehicle; the white goat that has eaten waits with its ring, the girl milks it, its two
// milks fill both her hands, and she loads them too. Whichever product shows first is taken
// first, as the animals' hunger comes at random. Each step is told by sampled pixels of what
// a level of the same content set draws there headless (the product's icon in its ring, the
// pans' rings, the goods on the vehicle's slots, the milk in the girl's hands). Where to click
// comes from that level too. Screenshots of each step go to xvfb-animals-road/ in the build
// folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "animals/Goat.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Bike.h"
#include "homestead/CloverField.h"
#include "homestead/Corral.h"
#include "homestead/Goods.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/Well.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace XvfbRoad;

// The wool level: the sheep pen's first goal, with the clover field beside it.
constexpr int kLevelIndex = 7;
// The sheep pen's three wait points.
constexpr int kWaitPoints = 3;
// The share of a signature's points that tells that the thing shows, and that it has gone.
constexpr double kShown = 0.6;
constexpr double kGone = 0.3;

void OwnTheAnimals(PlayerProgress& progress)
{
    progress.levels = kLevelIndex + 1;
    // The level asks for two lambs, which a sheep and a lamb meet.
    progress.sheeps = 1;
    progress.lambs = 1;
    progress.whiteGoats = 1;
    // Four slots: the wool and both milks stay on board, whichever comes first.
    if (!progress.items.Contains(String(u"scooter")))
        progress.items.Add(String(u"scooter"));
}

struct AnimalPoints
{
    RoadPoint cloverField;
    RoadPoint cloverPlace;
    RoadPoint foodPan;
    RoadPoint waterPan;
    RoadPoint well;
    RoadPoint bucketPlace;
    RoadPoint vehicle;
    // The rings of an animal waiting at the empty food or water pan: the pan's sign inside.
    Signature foodRing;
    Signature waterRing;
    // The product rings of a sheep and of a goat on each wait point (their icons), and where a
    // click on the ring goes.
    Signature scissors[kWaitPoints];
    Signature udder[kWaitPoints];
    RoadPoint sheepRing[kWaitPoints];
    RoadPoint goatRing[kWaitPoints];
    RoadPoint waitPoints[kWaitPoints];
    // The goods on the vehicle's slots: the wool first and the milks after it, or the milks
    // first and the wool after them.
    Signature woolOnSlot[3];
    Signature milkOnSlot[3];
    // The girl's two hands with a goat milk each after milking the goat on wait point
    // milkedAt.
    Signature leftMilk;
    Signature rightMilk;
    int milkedAt = 0;
};

class XvfbAnimalsRoadTest : public XvfbLevelTest
{
protected:
    XvfbAnimalsRoadTest() { mShotsName = "xvfb-animals-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        Testing::TestHomestead::Options options = PreparedLevel(kLevelIndex, OwnTheAnimals);
        Testing::TestHomestead homestead(options);
        Level& level = homestead.level();
        homestead.game().loadingThreadCompleted = true;
        // The pans take their bounds in their first update.
        homestead.Update(5);
        mPoints.cloverField = Centre(level.CloverField.Get());
        mPoints.cloverPlace = Centre(level.Places[kPlaceClover].Get());
        mPoints.foodPan = Centre(level.Pans[kPanSheepFood].Get());
        mPoints.waterPan = Centre(level.Pans[kPanSheepWater].Get());
        mPoints.well = Centre(level.Well.Get());
        mPoints.bucketPlace = Centre(level.Places[kPlaceWell].Get());
        mPoints.vehicle = Centre(level.Bike.Get());
        ASSERT_GT(mPoints.foodPan.x, 0);
        ASSERT_EQ(level.Bike->Capacity, 4);

        mPoints.foodRing = PanRing(homestead, *level.Pans[kPanSheepFood]);
        mPoints.waterRing = PanRing(homestead, *level.Pans[kPanSheepWater]);
        Corral& pen = *level.SheepCorral;
        ASSERT_EQ(pen.waitPoints.Count(), kWaitPoints);
        for (int k = 0; k < kWaitPoints; ++k)
        {
            const int x = static_cast<int>(pen.waitPoints[k].x);
            const int y = static_cast<int>(pen.waitPoints[k].y);
            mPoints.waitPoints[k] = RoadPoint{x, y};
            // The rings stand above and right of the animal, their icon over them.
            mPoints.scissors[k] = Icon(homestead, IMAGE_ICON_SCISSORS, x + 70, y - 90);
            mPoints.udder[k] = Icon(homestead, IMAGE_ICON_UDDER, x + 80, y - 85);
            mPoints.sheepRing[k] = RoadPoint{x + 70 + 22, y - 90 + 22};
            mPoints.goatRing[k] = RoadPoint{x + 80 + 22, y - 85 + 22};
        }
        FindGoodsOnTheVehicle(homestead);
        FindMilkInTheHands(homestead);
    }

    // The pan's waiting ring as it shows while an animal waits there: the inner part, where the
    // pan's sign lies over the ring.
    static Signature PanRing(Testing::TestHomestead& homestead, Pan& pan)
    {
        pan.patienceRing->angle = 0.05f;
        const int x = static_cast<int>(pan.ringPoint.x);
        const int y = static_cast<int>(pan.ringPoint.y);
        Signature ring =
            OpaqueSignature(homestead, x + 10, y + 12, 24, 22, [&](Graphics& g) { pan.DrawStatus(&g); });
        pan.patienceRing->angle = 0.0f;
        return ring;
    }

    static Signature Icon(Testing::TestHomestead& homestead, Vesk::Image* icon, int x, int y)
    {
        return OpaqueSignature(homestead, x, y, PictureWidth(icon), PictureHeight(icon), [&](Graphics& g) {
            DrawImageAt(g, AsPicture(icon), static_cast<float>(x), static_cast<float>(y));
        });
    }

    // An object's rectangle on the screen with a margin round it.
    struct Area
    {
        int left;
        int top;
        int width;
        int height;
    };
    static Area Around(LiveObject& object, int margin)
    {
        FRect rect;
        object.GetRect(&rect);
        return Area{static_cast<int>(rect.x) - margin, static_cast<int>(rect.y) - margin,
                    static_cast<int>(rect.width) + 2 * margin, static_cast<int>(rect.height) + 2 * margin};
    }
    // The object alone drawn headless over black.
    static std::vector<std::uint32_t> DrawAlone(Testing::TestHomestead& homestead, const Area& area,
                                                LiveObject& object)
    {
        return homestead.Draw(area.left, area.top, area.width, area.height, 0xFF000000u,
                              [&](Graphics& g) { object.Draw(&g); });
    }

    // The vehicle drawn headless before and after each good comes on board, in both orders:
    // what each good adds over its own picture's place.
    void FindGoodsOnTheVehicle(Testing::TestHomestead& homestead)
    {
        Level& level = homestead.level();
        Bike& bike = *level.Bike;
        ::Girl& girl = *level.Girl;
        const Area area = Around(bike, 20);
        const auto drawBike = [&]() { return DrawAlone(homestead, area, bike); };
        const auto load = [&](const gc<HandObject>& good, Signature* out) {
            const std::vector<std::uint32_t> before = drawBike();
            girl.PickUp(good);
            bike.DoAction(1);
            bike.Update();
            const std::vector<std::uint32_t> after = drawBike();
            const Signature added =
                AddedSignature(before, after, area.left, area.top, area.width, area.height);
            *out = Signature();
            // Only the good's own place: the price's letters jump over the vehicle meanwhile.
            const FRect place(good->Position.x, good->Position.y, PictureWidth(good->ItemImage),
                              PictureHeight(good->ItemImage));
            for (std::size_t i = 0; i < added.points.size(); ++i)
                if (place.Contains(added.points[i].x + 0.5f, added.points[i].y + 0.5f))
                {
                    out->points.push_back(added.points[i]);
                    out->colours.push_back(added.colours[i]);
                }
        };
        load(gc<HandObject>(new Wool(&level)), &mPoints.woolOnSlot[0]);
        load(gc<HandObject>(new GoatMilk(&level, 0, 0)), &mPoints.milkOnSlot[1]);
        load(gc<HandObject>(new GoatMilk(&level, 0, 0)), &mPoints.milkOnSlot[2]);
        bike.Cargo.Clear();
        load(gc<HandObject>(new GoatMilk(&level, 0, 0)), &mPoints.milkOnSlot[0]);
        load(gc<HandObject>(new GoatMilk(&level, 0, 0)), &mPoints.milkOnSlot[1]);
        load(gc<HandObject>(new Wool(&level)), &mPoints.woolOnSlot[2]);
        bike.Cargo.Clear();
        for (int i = 0; i < 3; ++i)
            ASSERT_GT(mPoints.milkOnSlot[i].points.size(), 20u) << "slot " << i;
        ASSERT_GT(mPoints.woolOnSlot[0].points.size(), 20u);
        ASSERT_GT(mPoints.woolOnSlot[2].points.size(), 20u);
    }

    // The goat's milk made ready headless and milked by the girl through a click on its ring;
    // she is drawn with both milks, with the left one only and with none: what each hand adds.
    void FindMilkInTheHands(Testing::TestHomestead& homestead)
    {
        Level& level = homestead.level();
        ::Girl& girl = *level.Girl;
        Goat* goat = nullptr;
        for (const gc<Animal>& animal : level.SheepCorral->animals)
            if (auto* found = dynamic_cast<Goat*>(animal.Get()))
                goat = found;
        ASSERT_NE(goat, nullptr);
        const auto drawContent = [&]() {
            homestead.Draw(0, 0, 8, 8, 0xFF000000u, [&](Graphics& g) { level.DrawContent(g); });
        };
        if (HintManager* hints = level.Hints())
            hints->CloseHint(hints->CurrentId);
        homestead.game().player->showHints = false;
        goat->OnFed();
        const auto onItsPoint = [&]() {
            const int k = goat->waitPointIndex;
            return goat->milkReady && k >= 0 && goat->moveMode == 0 &&
                   goat->Position.x == static_cast<float>(mPoints.waitPoints[k].x) &&
                   goat->Position.y == static_cast<float>(mPoints.waitPoints[k].y);
        };
        for (int t = 0; t < 4000 && !onItsPoint(); ++t)
            homestead.Update();
        ASSERT_TRUE(onItsPoint());
        mPoints.milkedAt = goat->waitPointIndex;
        drawContent();
        const RoadPoint ring = mPoints.goatRing[mPoints.milkedAt];
        homestead.Click(static_cast<float>(ring.x), static_cast<float>(ring.y));
        const auto milks = [&]() {
            int n = 0;
            for (const gc<HandObject>& item : {girl.GetLeftHandItem(), girl.GetRightHandItem()})
                n += item && item->IsA(ObjectClass::GoatMilk) ? 1 : 0;
            return n;
        };
        for (int t = 0;
             t < 4000 && !(milks() == 2 && girl.Actions.Count() == 0 && girl.WorkState == kGirlIdle); ++t)
        {
            homestead.Update();
            if (t % 10 == 0)
                drawContent();
        }
        ASSERT_EQ(milks(), 2) << "the goat was not milked headless";
        homestead.Update(20);
        const Area area = Around(girl, 30);
        const auto drawGirl = [&]() {
            girl.UpdateCarriedItemLayers();
            return DrawAlone(homestead, area, girl);
        };
        const std::vector<std::uint32_t> both = drawGirl();
        girl.ReleaseRightHandItem();
        const std::vector<std::uint32_t> leftOnly = drawGirl();
        girl.ReleaseLeftHandItem();
        const std::vector<std::uint32_t> none = drawGirl();
        mPoints.leftMilk = AddedSignature(none, leftOnly, area.left, area.top, area.width, area.height);
        mPoints.rightMilk = AddedSignature(leftOnly, both, area.left, area.top, area.width, area.height);
        ASSERT_GT(mPoints.leftMilk.points.size(), 20u);
        ASSERT_GT(mPoints.rightMilk.points.size(), 20u);
    }

    // The saved file is given the open level, the animals and the scooter.
    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            OwnTheAnimals(player.arcade);
            if (player.arcade.savedState)
                OwnTheAnimals(*player.arcade.savedState);
        });
    }

    // A field made full by its cheat word and harvested by Grand on a click: he walks to it and
    // brings a portion onto the field's place, where the screen then shows the crop.
    void HarvestOntoPlace(const std::string& step, const std::string& cheat, const RoadPoint& field,
                          const RoadPoint& place)
    {
        TypeWord(cheat);
        const bool harvested = ClickUntilChanged(field, place, step + "b-harvest");
        ASSERT_TRUE(harvested) << "no crop came onto its place";
    }

    static bool ShowsSignature(const Screenshot& shot, const Signature& signature, int dx = 0, int dy = 0)
    {
        return Share(shot, signature, dx, dy) >= kShown;
    }
    // The wait point whose product ring shows that icon, -1 for none.
    static int RingAt(const Screenshot& shot, const Signature (&icons)[kWaitPoints])
    {
        for (int k = 0; k < kWaitPoints; ++k)
            if (ShowsSignature(shot, icons[k]))
                return k;
        return -1;
    }

    // Clover for an animal waiting at the empty food pan: the girl takes the portion that lies
    // on the clover place and pours it into the pan, which fills (its ring goes, the pan's
    // picture changes). Grand is sent for the next portion meanwhile.
    void Feed(const std::string& step)
    {
        const std::vector<std::uint32_t> before = Patch(Shoot(step + "a-pan-before"), mPoints.foodPan, 12);
        bool filled = false;
        for (int attempt = 0; attempt < 3 && !filled; ++attempt)
        {
            // Grand brings a portion first when none lies on the place (again after a try in
            // which the girl found none there).
            if (!mCloverOnPlace || attempt > 0)
            {
                ASSERT_TRUE(CloverOntoPlace(step + "b" + std::to_string(attempt)))
                    << "no clover came onto its place";
            }
            Click(mPoints.cloverPlace.x, mPoints.cloverPlace.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            Click(mPoints.foodPan.x, mPoints.foodPan.y);
            filled = WaitFor(
                step + "c-pan-filled",
                [&](const Screenshot& shot) {
                    return Share(shot, mPoints.foodRing) < kGone &&
                           Changed(Patch(shot, mPoints.foodPan, 12), before) >= 4;
                },
                20);
        }
        ASSERT_TRUE(filled) << "the food pan did not fill";
        // The next portion, while the animal eats.
        AskForClover();
        mCloverOnPlace = false;
    }

    // Grand sent to the clover field; the field is made full again before it runs out.
    void AskForClover()
    {
        if (mHarvests++ % 4 == 0)
            TypeWord("qzj");
        Click(mPoints.cloverField.x, mPoints.cloverField.y);
    }

    // Waits for the portion Grand was sent for to show on the clover place, and sends him once
    // more when it does not come.
    bool CloverOntoPlace(const std::string& name)
    {
        const auto onPlace = [&](const Screenshot& shot) {
            return Changed(Patch(shot, mPoints.cloverPlace), mEmptyCloverPlace) >= 4;
        };
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (attempt > 0)
                AskForClover();
            if (WaitFor(name + "-clover", onPlace, 12))
                return true;
        }
        return false;
    }

    // Water for an animal waiting at the empty water pan: Grand draws a bucket at the well, the
    // girl takes it and pours it into the pan, whose ring goes.
    void Water(const std::string& step)
    {
        ASSERT_TRUE(ClickUntilChanged(mPoints.well, mPoints.bucketPlace, step + "a-bucket", 15, 3));
        bool poured = false;
        for (int attempt = 0; attempt < 2 && !poured; ++attempt)
        {
            Click(mPoints.bucketPlace.x, mPoints.bucketPlace.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            Click(mPoints.waterPan.x, mPoints.waterPan.y);
            poured = WaitFor(
                step + "b-poured",
                [&](const Screenshot& shot) { return Share(shot, mPoints.waterRing) < kGone; }, 20);
        }
        ASSERT_TRUE(poured) << "the water pan was not filled";
    }

    // A click on the product's ring until the ring has gone: the girl has come and started her
    // work (a click while she walks there queues nothing more).
    bool ClickRingUntilGone(const RoadPoint& ring, const Signature& icon, const std::string& name)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Click(ring.x, ring.y);
            if (WaitFor(
                    name, [&](const Screenshot& shot) { return Share(shot, icon) < kGone; }, 15))
                return true;
        }
        return false;
    }

    // The vehicle clicked until each of the goods shows on its slot.
    bool LoadUntilShown(const std::vector<const Signature*>& goods, const std::string& name)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Click(mPoints.vehicle.x, mPoints.vehicle.y);
            if (WaitFor(
                    name,
                    [&](const Screenshot& shot) {
                        for (const Signature* good : goods)
                            if (!ShowsSignature(shot, *good))
                                return false;
                        return true;
                    },
                    15))
                return true;
        }
        return false;
    }

    void Shear(int at)
    {
        ASSERT_TRUE(ClickRingUntilGone(mPoints.sheepRing[at], mPoints.scissors[at], "g1-shearing"))
            << "the girl did not start shearing the sheep on wait point " << at;
        // The click on the vehicle waits in her queue until the shearing is over.
        ASSERT_TRUE(LoadUntilShown({&mPoints.woolOnSlot[mLoaded]}, "g2-wool-loaded"))
            << "no wool on the vehicle's slot " << mLoaded;
        ++mLoaded;
    }

    void Milk(int at)
    {
        ASSERT_TRUE(ClickRingUntilGone(mPoints.goatRing[at], mPoints.udder[at], "h1-milking"))
            << "the girl did not start milking the goat on wait point " << at;
        // She stands where the milking left her, beside the goat, a milk in each hand.
        const int dx = mPoints.waitPoints[at].x - mPoints.waitPoints[mPoints.milkedAt].x;
        const int dy = mPoints.waitPoints[at].y - mPoints.waitPoints[mPoints.milkedAt].y;
        ASSERT_TRUE(WaitFor(
            "h2-both-hands",
            [&](const Screenshot& shot) {
                return ShowsSignature(shot, mPoints.leftMilk, dx, dy) &&
                       ShowsSignature(shot, mPoints.rightMilk, dx, dy);
            },
            20))
            << "the girl's hands show no two milks";
        ASSERT_TRUE(LoadUntilShown({&mPoints.milkOnSlot[mLoaded], &mPoints.milkOnSlot[mLoaded + 1]},
                                   "h3-milk-loaded"))
            << "no milk on the vehicle's slots " << mLoaded << " and " << mLoaded + 1;
        mLoaded += 2;
    }

    // The sheep pen played from what the screen shows until the wool and the milk are on the
    // vehicle, within about two minutes.
    void PlayTheSheepPen()
    {
        bool sheared = false;
        bool milked = false;
        int feeds = 0;
        int waterings = 0;
        const auto start = std::chrono::steady_clock::now();
        while (!(sheared && milked) && std::chrono::steady_clock::now() - start < std::chrono::seconds(130))
        {
            const Screenshot shot = Shoot("e-look");
            const int sheepAt = sheared ? -1 : RingAt(shot, mPoints.scissors);
            const int goatAt = milked ? -1 : RingAt(shot, mPoints.udder);
            if (sheepAt >= 0)
            {
                Shear(sheepAt);
                if (HasFatalFailure())
                    return;
                sheared = true;
            }
            else if (goatAt >= 0)
            {
                Milk(goatAt);
                if (HasFatalFailure())
                    return;
                milked = true;
            }
            else if (ShowsSignature(shot, mPoints.foodRing))
            {
                Feed("f" + std::to_string(++feeds));
                if (HasFatalFailure())
                    return;
            }
            else if (ShowsSignature(shot, mPoints.waterRing))
            {
                Water("w" + std::to_string(++waterings));
                if (HasFatalFailure())
                    return;
            }
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_TRUE(sheared) << "no sheep's wool was ready to shear (" << feeds << " meals, " << waterings
                             << " waterings)";
        EXPECT_TRUE(milked) << "no goat's milk was ready (" << feeds << " meals, " << waterings
                            << " waterings)";
    }

    AnimalPoints mPoints;
    std::vector<std::uint32_t> mEmptyCloverPlace;
    bool mCloverOnPlace = false;
    int mHarvests = 0;
    int mLoaded = 0;
};

TEST_F(XvfbAnimalsRoadTest, GrandHarvestsTheSheepAreFedShornAndMilkedAndTheirGoodsLoaded)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());
    mEmptyCloverPlace = Patch(Shoot("c0-start"), mPoints.cloverPlace);
    HarvestOntoPlace("c", "qzj", mPoints.cloverField, mPoints.cloverPlace);
    ASSERT_FALSE(HasFatalFailure());
    mCloverOnPlace = true;
    mHarvests = 1;
    PlayTheSheepPen();
}

} // namespace

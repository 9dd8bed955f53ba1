// The delivery vehicle and its arrow on the test homestead: the kind chosen by the vehicle owned
// with its capacity, home, smoke and loading grid; a kind applied again changing nothing; the
// girl's goods loaded left hand first and counted, feed and buckets left in her hands; the last
// slot sending it off at once; the arrow that does nothing while there is nothing to send or the
// vehicle is away; the trucks' start without a rider; the trip's length without the "entrance"
// and its step with it; the coin brought back, cashed in before new goods are loaded; a load
// that reaches the vehicle while it is away; and the speeds file's rules.
#include "animals/CowMilk.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/ObjectAction.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Bike.h"
#include "homestead/BikeArrow.h"
#include "homestead/CoinTrail.h"
#include "homestead/Eggs.h"
#include "homestead/Goods.h"
#include "homestead/plants/Trees.h"
#include "platform/system/Debug.h"
#include "testing/TempFolder.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Testing::TestHomestead;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";

// More than any trip takes: a vehicle that needs longer never comes back.
constexpr int kPatience = 5000;

class BikeTest : public ::testing::Test
{
protected:
    void Start(std::vector<std::u16string> items = {})
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        homestead.reset();
        TestHomestead::Options options;
        options.items = std::move(items);
        homestead = std::make_unique<TestHomestead>(options);
        // The default speed tables, whatever the game's start read from the content set.
        LoadBikes("no-such-folder\\bikes.xml");
        ASSERT_TRUE(level().Bike);
        ASSERT_TRUE(level().Girl);
    }
    void TearDown() override { LoadBikes("no-such-folder\\bikes.xml"); }

    Level& level() { return homestead->level(); }
    Bike& bike() { return *level().Bike; }
    BikeArrow& arrow() { return *level().BikeArrow; }
    Girl& girl() { return *level().Girl; }
    template <class T> gc<HandObject*> Make() { return gc<HandObject*>(new T(&level(), 0.0f, 0.0f)); }
    gc<HandObject*> Egg() { return gc<HandObject*>(new GooseEgg(&level(), 0, 0.0f, 0.0f, nullptr)); }
    // The girl comes with goods in both hands.
    void Bring(gc<HandObject*> left, gc<HandObject*> right)
    {
        ASSERT_TRUE(girl().PickUp(right));
        ASSERT_TRUE(girl().PickUp(left));
    }
    // Updates of the vehicle alone until it is parked again; how many it took.
    int DriveHome()
    {
        for (int i = 1; i <= kPatience; ++i)
        {
            bike().Update();
            if (bike().State == kVehicleParked)
                return i;
        }
        return -1;
    }
    // One update of the level and a frame's step of the walkers and the vehicle, as the level's
    // fractional update runs them in a running game.
    void Frame()
    {
        homestead->Update();
        girl().Update();
        bike().Update();
    }
    int CoinTrails()
    {
        int n = 0;
        for (int i = 0; i < level().Effects.Count(); ++i)
            n += dynamic_cast<const CoinTrail*>(level().Effects[i].Get()) != nullptr;
        return n;
    }

    std::unique_ptr<TestHomestead> homestead;
};

TEST_F(BikeTest, TheVehicleOwnedChoosesKindCapacityHomeAndSmoke)
{
    struct Case
    {
        std::vector<std::u16string> items;
        int kind;
        int capacity;
        float x, y;
        double smokeX, smokeY;
    };
    const Case cases[] = {
        {{}, kVehicleBike, 2, 588, 236, -100, -100},
        {{u"scooter"}, kVehicleScooter, 4, 568, 225, 611, 321},
        {{u"scooter", u"motorcycle"}, kVehicleMotorcycle, 6, 562, 212, 637, 321},
        {{u"minitruck", u"scooter"}, kVehicleMinitruck, 8, 557, 196, 575, 337},
        {{u"scooter", u"truck", u"minitruck"}, kVehicleTruck, 12, 556, 220, 584, 339},
    };
    for (const Case& c : cases)
    {
        Start(c.items);
        if (HasFatalFailure())
            return;
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(bike().Kind, c.kind);
        EXPECT_EQ(bike().Capacity, c.capacity);
        EXPECT_EQ(bike().Position, PointF(c.x, c.y));
        EXPECT_EQ(bike().HomeX, c.x);
        EXPECT_EQ(bike().SmokePoint.x, c.smokeX);
        EXPECT_EQ(bike().SmokePoint.y, c.smokeY);
        // Every kind sorts at the same depth.
        EXPECT_FLOAT_EQ(bike().Position.y + bike().DepthOffset, 300.0f);
        EXPECT_EQ(static_cast<bool>(bike().Rider), c.kind < kVehicleMinitruck);
        EXPECT_EQ(bike().BackImage != nullptr, c.kind == kVehicleBike);
        EXPECT_NE(bike().FrontImage, nullptr);
    }
}

TEST_F(BikeTest, SlotsFollowTheLoadingGridInSinglePrecision)
{
    struct Cell
    {
        int r, c;
    };
    const std::vector<std::vector<Cell>> kinds = {
        {{3, 1}, {3, 2}},
        {{3, 1}, {3, 2}, {4, 1}, {4, 2}},
        {{3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}},
        {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}},
        {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}},
    };
    Start();
    if (HasFatalFailure())
        return;
    for (int kind = kVehicleKinds - 1; kind >= 0; --kind)
    {
        bike().SetupAnimations(kind);
        ASSERT_EQ(bike().Capacity, static_cast<int>(kinds[kind].size()));
        for (std::size_t i = 0; i < kinds[kind].size(); ++i)
        {
            const Cell cell = kinds[kind][i];
            volatile float r = static_cast<float>(cell.r), c = static_cast<float>(cell.c);
            const float gx = 680.0f - 28.0f * r + 7.0f * c;
            const float gy = 234.0f + 19.0f * c;
            // Stored relative to the home, in single precision.
            EXPECT_EQ(bike().Slots[i].x, static_cast<double>(gx - bike().Position.x))
                << kind << " slot " << i;
            EXPECT_EQ(bike().Slots[i].y, static_cast<double>(gy - bike().Position.y))
                << kind << " slot " << i;
        }
    }
}

TEST_F(BikeTest, TheCurrentKindAgainChangesNothingAndAnotherReplacesEverything)
{
    Start();
    if (HasFatalFailure())
        return;
    gc<Animation> stand = bike().StandBody;
    gc<Animation> wheel = bike().Wheel1;
    bike().SetupAnimations(kVehicleBike);
    EXPECT_EQ(bike().StandBody.Get(), stand.Get());
    EXPECT_EQ(bike().Wheel1.Get(), wheel.Get());

    bike().SetupAnimations(kVehicleMotorcycle);
    EXPECT_NE(bike().StandBody.Get(), stand.Get());
    EXPECT_NE(bike().Wheel1.Get(), wheel.Get());
    EXPECT_EQ(bike().BackImage, nullptr);
    EXPECT_EQ(bike().BottomImage, nullptr);
    EXPECT_EQ(bike().Position, PointF(562.0f, 212.0f));
    EXPECT_EQ(bike().SmokePoint.x, 637.0);
    EXPECT_EQ(bike().Capacity, 6);
    // Parked-looking: the body over the two wheels and nothing else.
    EXPECT_EQ(bike().Layers[2].Get(), bike().StandBody.Get());
    EXPECT_EQ(bike().Layers[1].Get(), bike().Wheel2.Get());
    EXPECT_EQ(bike().Layers[0].Get(), bike().Wheel1.Get());
    for (int i = 3; i < kLiveObjectLayers; ++i)
        EXPECT_FALSE(bike().Layers[i]) << i;
    EXPECT_EQ(bike().Current.Get(), bike().StandBody.Get());
}

TEST_F(BikeTest, GoodsLoadLeftHandFirstAreCountedAndTheLastSlotSendsItOff)
{
    Start();
    if (HasFatalFailure())
        return;
    gc<HandObject*> left = Egg();
    gc<HandObject*> right(new Wool(&level()));
    Bring(left, right);
    EXPECT_EQ(bike().DoAction(1), -1);
    ASSERT_EQ(bike().Cargo.Count(), 2);
    EXPECT_EQ(bike().Cargo[0].Get(), left.Get());
    EXPECT_EQ(bike().Cargo[1].Get(), right.Get());
    EXPECT_FALSE(girl().GetLeftHandItem());
    EXPECT_FALSE(girl().GetRightHandItem());
    EXPECT_EQ(bike().LoadedCount, 2);
    EXPECT_EQ(level().Counters[kCounterGooseEgg], 1);
    EXPECT_EQ(level().Counters[kCounterWool], 1);
    // The letters show what the load is worth.
    ASSERT_TRUE(bike().CurrentLetters);
    std::u16string shown;
    for (int i = 0; i < bike().CurrentLetters->Letters.Count(); ++i)
        shown += bike().CurrentLetters->Letters[i].Letter;
    EXPECT_EQ(shown, WidenString(std::to_string(left->Price.sell + right->Price.sell)));
    // Two goods fill the bike: it is off at once, without the arrow.
    EXPECT_EQ(bike().State, kVehicleMounting);
    bike().Update();
    EXPECT_EQ(bike().Cargo[0]->Position.x, bike().Slots[0].x + bike().Position.x - 3.0);
}

TEST_F(BikeTest, EachGoodCountsForTheCounterOfItsClass)
{
    Start({u"truck"});
    if (HasFatalFailure())
        return;
    struct Case
    {
        const char* name;
        gc<HandObject*> good;
        int counter;
    };
    Level* l = &level();
    const Case cases[] = {
        {"bread", Make<Bread>(), kCounterBread},
        {"hen egg", gc<HandObject*>(new HenEgg(l, 0, 0.0f, 0.0f, nullptr)), kCounterHenEgg},
        {"turkey egg", gc<HandObject*>(new TurkeyEgg(l, 0, 0.0f, 0.0f, nullptr)), kCounterTurkeyEgg},
        {"cow milk", Make<CowMilk>(), kCounterCowMilk},
        {"cheese", Make<Cheese>(), kCounterCheese},
        {"brown wool", gc<HandObject*>(new BrownWool(l)), kCounterBrownWool},
        // A basket of fruit is a plant object picked off its tree.
        {"apples", gc<HandObject*>(MakeTree(kVegetApple, l, 0.0f, 0.0f)), kCounterApple},
        {"pears", gc<HandObject*>(MakeTree(kVegetPear, l, 0.0f, 0.0f)), kCounterPear},
        {"plums", gc<HandObject*>(MakeTree(kVegetPlum, l, 0.0f, 0.0f)), kCounterPlum},
        {"peaches", gc<HandObject*>(MakeTree(kVegetPeach, l, 0.0f, 0.0f)), kCounterPeach},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int before[kProductCounters];
        std::copy(std::begin(level().Counters), std::end(level().Counters), before);
        bike().CountLoadedGood(c.good);
        for (int i = 0; i < kProductCounters; ++i)
            EXPECT_EQ(level().Counters[i], before[i] + (i == c.counter ? 1 : 0)) << i;
    }
    // Feed counts nothing.
    bike().CountLoadedGood(Make<Grain>());
    int total = 0;
    for (int n : level().Counters)
        total += n;
    EXPECT_EQ(total, static_cast<int>(std::size(cases)));
}

TEST_F(BikeTest, BucketsAndFeedStayInTheHandsAndAnEmptyVisitIsRefused)
{
    Start({u"truck"});
    if (HasFatalFailure())
        return;
    gc<HandObject*> bucket = Make<Bucket>();
    gc<HandObject*> grain = Make<Grain>();
    Bring(bucket, grain);
    girl().SetDirection(kDirectionStanding);
    bike().DoAction(1);
    EXPECT_EQ(girl().Layers[1], girl().IdleAnimations[kIdleNono]) << "she shakes her head";
    EXPECT_EQ(bike().Cargo.Count(), 0);
    EXPECT_EQ(girl().GetLeftHandItem().Get(), bucket.Get());
    EXPECT_EQ(girl().GetRightHandItem().Get(), grain.Get());
    EXPECT_FALSE(bike().CurrentLetters);
    for (gc<HandObject*> item : {Make<Clover>(), Make<Hay>(), gc<HandObject*>()})
        EXPECT_FALSE(Bike::CanLoad(item));
    EXPECT_TRUE(Bike::CanLoad(Make<Bread>()));
    // One good in the right hand beside the bucket: only it goes.
    girl().ReleaseRightHandItem();
    gc<HandObject*> bread = Make<Bread>();
    ASSERT_TRUE(girl().PickUp(bread));
    bike().DoAction(1);
    ASSERT_EQ(bike().Cargo.Count(), 1);
    EXPECT_EQ(bike().Cargo[0].Get(), bread.Get());
    EXPECT_EQ(girl().GetLeftHandItem().Get(), bucket.Get());
    EXPECT_EQ(level().Counters[kCounterBread], 1);
}

TEST_F(BikeTest, TheArrowDoesNothingWhileTheCargoIsEmptyOrTheVehicleIsAway)
{
    Start({u"scooter"});
    if (HasFatalFailure())
        return;
    arrow().OnClick();
    EXPECT_EQ(bike().State, kVehicleParked);
    Bring(Egg(), Egg());
    bike().DoAction(1);
    ASSERT_EQ(bike().State, kVehicleParked) << "two of four slots are filled";
    arrow().OnClick();
    EXPECT_EQ(bike().State, kVehicleMounting);
    for (int i = 0; i < kPatience && bike().State == kVehicleMounting; ++i)
        bike().Update();
    bike().Update();
    const float phase = bike().Phase;
    arrow().OnClick();
    bike().Depart();
    EXPECT_EQ(bike().State, kVehicleAway);
    EXPECT_EQ(bike().Phase, phase);
}

TEST_F(BikeTest, TrucksStartAtTheSecondUpdateAndOnlyMotorVehiclesSmoke)
{
    struct Case
    {
        std::u16string item;
        bool smokes;
    };
    for (const Case& c : {Case{u"truck", true}, Case{u"minitruck", true}, Case{u"", false}})
    {
        Start(c.item.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.item});
        if (HasFatalFailure())
            return;
        SCOPED_TRACE(std::string(c.item.begin(), c.item.end()));
        Bring(Egg(), Egg());
        bike().DoAction(1);
        bike().Depart();
        ASSERT_EQ(bike().State, kVehicleMounting);
        if (c.smokes)
        {
            const float home = bike().Position.x;
            bike().Update();
            EXPECT_EQ(bike().State, kVehicleAway);
            EXPECT_EQ(bike().Position.x, home);
            bike().Update();
            EXPECT_GT(bike().Position.x, home);
        }
        for (int i = 0; i < 50; ++i)
            bike().Update();
        ASSERT_TRUE(bike().Smoke);
        EXPECT_EQ(bike().Smoke->IsRunning(), c.smokes);
        ASSERT_GT(DriveHome(), 0);
        EXPECT_FALSE(bike().Smoke->IsRunning());
    }
}

TEST_F(BikeTest, ATripTakesAbout315UpdatesAndTheEntranceStepFollowsTheTables)
{
    Start({u"minitruck"});
    if (HasFatalFailure())
        return;
    Bring(Egg(), Egg());
    bike().DoAction(1);
    bike().Depart();
    const int updates = DriveHome();
    // One update ends the mounting, then 2 pi / 0.02 steps.
    EXPECT_NEAR(updates, 316, 1);
    EXPECT_EQ(bike().Position.x, bike().HomeX);

    // With the entrance and the default tables the bike steps 0.03 both ways.
    EXPECT_FLOAT_EQ(Bike::EntranceStep(kVehicleBike, 0.0f), 0.03f);
    EXPECT_FLOAT_EQ(Bike::EntranceStep(kVehicleBike, 4.0f), 0.03f);
    Start({u"entrance"});
    if (HasFatalFailure())
        return;
    Bring(Egg(), Egg());
    bike().DoAction(1);
    EXPECT_EQ(bike().State, kVehicleAway) << "with the entrance there is no mounting";
    bike().Update();
    EXPECT_FLOAT_EQ(bike().Phase, 0.03f);
    const int fast = DriveHome();
    EXPECT_NEAR(fast, std::ceil(2.0 * std::numbers::pi / 0.03), 1);
}

TEST_F(BikeTest, TheCoinIsCashedInBeforeNewGoodsAndALoadArrivingWhileAwayLoadsNothing)
{
    Start();
    if (HasFatalFailure())
        return;
    gc<HandObject*> a = Egg();
    gc<HandObject*> b = Make<Bread>();
    const int value = a->Price.sell + b->Price.sell;
    Bring(a, b);
    // A second trip queued while the first load fills the bike.
    bike().OnClick();
    ASSERT_EQ(girl().CountPendingActions(&bike()), 1);
    bike().DoAction(1);
    ASSERT_NE(bike().State, kVehicleParked);
    // Away: the queued trip is rewritten to load nothing, clicks queue nothing more.
    bike().Update();
    ObjectAction* pending = girl().FindPendingAction(&bike());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->action, 0);
    EXPECT_EQ(pending->x, 550.0f);
    EXPECT_EQ(pending->y, 320.0f);
    bike().OnClick();
    EXPECT_EQ(girl().CountPendingActions(&bike()), 1);
    Bring(Egg(), Egg());
    EXPECT_EQ(bike().DoAction(pending->action), -1);
    EXPECT_EQ(bike().DoAction(1), -1);
    EXPECT_TRUE(girl().GetLeftHandItem());
    EXPECT_TRUE(girl().GetRightHandItem());

    ASSERT_GT(DriveHome(), 0);
    EXPECT_EQ(bike().Cargo.Count(), 0);
    ASSERT_TRUE(bike().WaitingCoin);
    EXPECT_EQ(bike().WaitingCoin->Price.sell, value);
    // No goal on this level: the last delivery starts the goals countdown.
    EXPECT_GT(level().EndCountdown, 0.0f);

    // The girl's next visit cashes the coin in first, then loads.
    const int trails = CoinTrails();
    const int delivered = level().Counters[kProductCounters - 1];
    bike().DoAction(1);
    EXPECT_FALSE(bike().WaitingCoin);
    EXPECT_EQ(CoinTrails(), trails + 1);
    EXPECT_EQ(level().Counters[kProductCounters - 1], delivered + 2);
    EXPECT_EQ(bike().LoadedCount, 2);
    EXPECT_EQ(bike().Cargo.Count(), 2);
}

TEST_F(BikeTest, APlayersClickSendsTheGirlWhoLoadsTheBikeAndItsCoinReachesTheCounter)
{
    Start();
    if (HasFatalFailure())
        return;
    // The start sequence opens the clicks; the level's opening hint waits for a click of its own.
    homestead->Update(600);
    HintManager& hints = *homestead->game().hints;
    hints.CloseHint(hints.CurrentId);
    Bring(Egg(), Egg());
    const int value = girl().GetLeftHandItem()->Price.sell + girl().GetRightHandItem()->Price.sell;
    ASSERT_EQ(level().FindObjectAt(640.0f, 300.0f).Get(), &bike());
    homestead->Click(640.0f, 300.0f);
    ASSERT_EQ(girl().CountActions(&bike()), 1);
    for (int i = 0; i < kPatience && bike().Cargo.Count() == 0 && bike().State == kVehicleParked; ++i)
        Frame();
    EXPECT_FALSE(girl().GetLeftHandItem());
    ASSERT_NE(bike().State, kVehicleParked) << "two eggs fill the bike";
    for (int i = 0; i < kPatience && !bike().WaitingCoin; ++i)
        Frame();
    ASSERT_TRUE(bike().WaitingCoin);
    EXPECT_EQ(bike().WaitingCoin->Price.sell, value);
    // A level without goals: the countdown runs out and the vehicle cashes its coin in.
    for (int i = 0; i < kPatience && bike().WaitingCoin; ++i)
        Frame();
    EXPECT_FALSE(bike().WaitingCoin);
}

TEST_F(BikeTest, AGoodForABuildingWhoseProductIsAGoalMakesItsSlotPulse)
{
    ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
    const auto flourSlotAfterLoading = [&](const char* goal) {
        TestHomestead::Options options;
        options.items = {u"windmill", u"bakery"};
        options.levelXml =
            std::string("<level><time value=\"300\"/><background value=\"2\"/>") + goal + "</level>";
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
        BakeryBuilding* bakery = level().Bakery.Get();
        if (bakery == nullptr || !bakery->Present)
            return -1.0f;
        bike().CountLoadedGood(gc<HandObject*>(new Flour(&level())));
        return bakery->Pulse[0];
    };
    // Bread wanted: the bakery's flour slot pulses; bread not wanted: nothing moves.
    EXPECT_GT(flourSlotAfterLoading("<goal breads=\"2\"/>"), 0.0f);
    EXPECT_EQ(flourSlotAfterLoading("<goal pumpkins=\"2\"/>"), 0.0f);
}

TEST_F(BikeTest, OnlyFreeSlotsTakeQueuedTripsAndTheirMarks)
{
    Start({u"scooter"});
    if (HasFatalFailure())
        return;
    for (int i = 0; i < 6; ++i)
        bike().OnClick();
    EXPECT_EQ(girl().CountPendingActions(&bike()), 4);
    ObjectAction* pending = girl().FindPendingAction(&bike());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->action, 1);
    EXPECT_EQ(pending->target, &bike());
}

TEST_F(BikeTest, EachKindParkedHoveredLoadedAwayAndBackMatchesItsPicture)
{
    // Each kind in a column, top to bottom: parked; hovered; loaded with two eggs and their
    // settled letters; on the road; back home with its coin. The view is the vehicle's corner.
    constexpr int kLeft = 500;
    constexpr int kTop = 150;
    constexpr int kWidth = 300;
    constexpr int kHeight = 240;
    constexpr int kRows = 5;
    const char16_t* items[] = {nullptr, u"scooter", u"motorcycle", u"minitruck", u"truck"};
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth * kVehicleKinds * kHeight * kRows));
    for (int column = 0; column < kVehicleKinds; ++column)
    {
        Start(items[column] != nullptr ? std::vector<std::u16string>{items[column]}
                                       : std::vector<std::u16string>{});
        if (HasFatalFailure())
            return;
        auto draw = [&](Graphics& g) {
            bike().Draw(&g);
            for (JumpingLetters* letters : {bike().PreviousLetters.Get(), bike().CurrentLetters.Get()})
                if (letters != nullptr)
                    letters->Draw(&g);
        };
        auto put = [&](int row) {
            const std::vector<std::uint32_t> part =
                homestead->Draw(kLeft, kTop, kWidth, kHeight, Testing::kTestGround, draw);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    picture[static_cast<std::size_t>((y + row * kHeight) * kWidth * kVehicleKinds +
                                                     column * kWidth + x)] =
                        part[static_cast<std::size_t>(y * kWidth + x)];
        };
        put(0);
        bike().Hovered = true;
        put(1);
        bike().Hovered = false;
        Bring(Egg(), Egg());
        bike().DoAction(1);
        for (int i = 0; i < 300; ++i)
        {
            if (bike().CurrentLetters)
                bike().CurrentLetters->Update();
            for (int k = 0; k < bike().Cargo.Count(); ++k)
                bike().Cargo[k]->SetPosition(FPoint(bike().Slots[k].x + bike().Position.x - 3.0,
                                                    bike().Slots[k].y + bike().Position.y));
        }
        put(2);
        bike().Depart();
        for (int i = 0; i < kPatience && bike().State == kVehicleMounting; ++i)
            bike().Update();
        for (int i = 0; i < 40; ++i)
            bike().Update();
        put(3);
        ASSERT_GT(DriveHome(), 0);
        ASSERT_TRUE(bike().WaitingCoin);
        put(4);
    }
    Testing::ExpectGolden(kGoldenFolder, "bike-kinds", kWidth * kVehicleKinds, kHeight * kRows, picture);
}

// The speeds file: a root spelled otherwise leaves the defaults, kinds in any case, an unknown
// element keeps the kind before it, hundredths, and speeds that would never bring the vehicle
// back refused with a message.
TEST(BikeSpeedsTest, TheFileFillsTheTablesByItsRules)
{
    struct Case
    {
        const char* name;
        std::string xml;
        int kind;
        float in, out;
        bool refused;
    };
    const Case cases[] = {
        {"lower-case root", "<bikes><truck inspeed=\"300\" outspeed=\"300\"/></bikes>", kVehicleTruck, 0.9f,
         0.9f, false},
        {"kinds in any case", "<Bikes><MiniTRUCK InSpeed=\"150\" OUTSPEED=\"225\"/></Bikes>",
         kVehicleMinitruck, 1.5f, 2.25f, false},
        {"unknown element keeps the kind before it",
         "<Bikes><scooter inspeed=\"10\"/><lorry outspeed=\"77\"/></Bikes>", kVehicleScooter, 0.1f, 0.77f,
         false},
        {"the first kind is the bike", "<Bikes><lorry inspeed=\"5\"/></Bikes>", kVehicleBike, 0.05f, 0.5f,
         false},
        {"nested elements are not read", "<Bikes><a><truck inspeed=\"1\"/></a></Bikes>", kVehicleTruck, 0.9f,
         0.9f, false},
        {"a step that never moves", "<Bikes><motorcycle inspeed=\"-100\" outspeed=\"-99\"/></Bikes>",
         kVehicleMotorcycle, 0.7f, -0.99f, true},
        {"backwards", "<Bikes><bike outspeed=\"-5000\"/></Bikes>", kVehicleBike, 0.5f, 0.5f, true},
        {"no number", "<Bikes><bike inspeed=\"fast\"/></Bikes>", kVehicleBike, 0.5f, 0.5f, false},
    };
    Testing::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("bikes.xml", c.xml).string();
        std::string debug;
        Platform::SetDebugOutputSink([&](const std::string& text) { debug += text; });
        LoadBikes(path);
        Platform::SetDebugOutputSink(nullptr);
        EXPECT_FLOAT_EQ(BikeInSpeeds[c.kind], c.in);
        EXPECT_FLOAT_EQ(BikeOutSpeeds[c.kind], c.out);
        EXPECT_EQ(!debug.empty(), c.refused) << debug;
        if (c.refused)
        {
            static const char* const names[] = {"bike", "scooter", "motorcycle", "minitruck", "truck"};
            EXPECT_NE(debug.find(names[c.kind]), std::string::npos) << debug;
            EXPECT_NE(debug.find("speed"), std::string::npos) << debug;
        }
        // The other kinds keep their defaults.
        for (int k = 0; k < kVehicleSpeedEntries; ++k)
        {
            if (k == c.kind)
                continue;
            EXPECT_FLOAT_EQ(BikeInSpeeds[k], 0.5f + 0.1f * static_cast<float>(k)) << k;
        }
    }
    EXPECT_FALSE(LoadBikes(folder.Str() + "missing.xml").Failed()) << "the defaults serve";
    EXPECT_FLOAT_EQ(BikeInSpeeds[4], 0.9f);
}

} // namespace

namespace
{

// The hand-made damaged speeds files and the fuzzer's findings: each is read to its end, every
// speed kept still carries a vehicle forward, and the entries no file sets keep their defaults.
TEST(BikeSpeedsTest, DamagedFilesLeaveOnlySpeedsThatBringTheVehicleBack)
{
    const std::filesystem::path folder =
        std::filesystem::path(HM_SOURCE_DIR) / "homestead/tests/fixtures/bikes";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        SCOPED_TRACE(entry.path().filename().string());
        Platform::SetDebugOutputSink([](const std::string&) {});
        LoadBikes(entry.path().string());
        Platform::SetDebugOutputSink(nullptr);
        for (int i = 0; i < kVehicleSpeedEntries; ++i)
        {
            EXPECT_GT(Bike::EntranceStep(i, 0.0f), 0.0f) << i;
            EXPECT_GT(Bike::EntranceStep(i, 4.0f), 0.0f) << i;
            if (i >= kVehicleKinds)
            {
                EXPECT_FLOAT_EQ(BikeInSpeeds[i], 0.5f + 0.1f * static_cast<float>(i)) << i;
            }
        }
        ++files;
    }
    EXPECT_GT(files, 0);
    // The refused truck keeps its defaults, and so does the scooter, whose values are out of
    // range or no number; the repeated attribute's last value holds.
    Platform::SetDebugOutputSink([](const std::string&) {});
    LoadBikes((folder / "refused-and-out-of-range.xml").string());
    EXPECT_FLOAT_EQ(BikeInSpeeds[kVehicleTruck], 0.9f);
    EXPECT_FLOAT_EQ(BikeOutSpeeds[kVehicleTruck], 0.9f);
    EXPECT_FLOAT_EQ(BikeInSpeeds[kVehicleScooter], 0.6f);
    EXPECT_FLOAT_EQ(BikeOutSpeeds[kVehicleScooter], 0.6f);
    LoadBikes((folder / "repeated-and-second-root.xml").string());
    EXPECT_FLOAT_EQ(BikeInSpeeds[kVehicleBike], 0.07f);
    const GameFileProblem cut = LoadBikes((folder / "cut-in-value.xml").string());
    EXPECT_EQ(cut.error, u"Unexpected End of File") << "a damaged file is answered";
    Platform::SetDebugOutputSink(nullptr);
    LoadBikes("no-such-folder\\bikes.xml");
}

} // namespace

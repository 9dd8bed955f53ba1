// The production buildings on the test homestead: which kind the owned items choose and where a
// building stands; goods put into the slots; Marta's production trips with the windmill's
// flour carried into the bakery; the rotor; the reminder; and the flash of a new kind.
#include "animals/Animal.h"
#include "engine/core/String.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/Marta.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Beehive.h"
#include "homestead/BuildingRecipes.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/CowCorral.h"
#include "homestead/FFDMesh.h"
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";
using Testing::TestHomestead;

class BuildingTest : public ::testing::Test
{
protected:
    void Start(std::vector<std::u16string> items, int background = 2)
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        TestHomestead::Options options;
        options.items = std::move(items);
        options.levelXml = "<level><time value=\"300\"/><money value=\"150\"/><background value=\"" +
                           std::to_string(background) + "\"/></level>";
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
    }
    Level& level() { return homestead->level(); }
    Windmill& windmill() { return *level().Windmill; }
    BakeryBuilding& bakery() { return *level().Bakery; }
    Girl& girl() { return *level().Girl; }
    // Steps until the condition holds; false when it never does. Marta takes her step with each
    // update, as a frame runs it once the day has begun.
    template <class F> bool RunUntil(F done, int patience = 6000)
    {
        for (int i = 0; i < patience; ++i)
        {
            if (done())
                return true;
            homestead->Update();
            if (level().Marta)
                level().Marta->Update();
        }
        return done();
    }
    std::unique_ptr<TestHomestead> homestead;
};

TEST_F(BuildingTest, OwnedItemsAndTheBackgroundDecideWhatStands)
{
    struct Case
    {
        std::vector<std::u16string> items;
        int background;
        int bakeryRecipe;
        bool windmillPresent;
        bool windmillEnabled;
        bool cheesePresent;
        bool clothPresent;
    };
    const Case cases[] = {
        {{u"windmill", u"bakery"}, 2, 1, true, true, false, false},
        {{u"windmill", u"bakery"}, 1, -1, false, true, false, false},
        // Of two bakery upgrades the later bought decides.
        {{u"windmill", u"applepiebakery", u"bakery"}, 2, 1, true, true, false, false},
        {{u"windmill", u"bakery", u"applepiebakery"}, 2, 4, true, true, false, false},
        // The fruit-tree homestead passes over the vegetable bakeries.
        {{u"windmill", u"honeypiebakery", u"melonpiebakery"}, 3, 2, true, true, false, false},
        {{u"windmill", u"bakery"}, 3, -1, true, false, false, false},
        // A windmill without a bakery recipe is disabled.
        {{u"windmill"}, 2, -1, true, false, false, false},
        {{u"windmill", u"bakery", u"cheese", u"scarf"}, 2, 1, true, true, true, false},
        {{u"windmill", u"bakery", u"cheese", u"scarf"}, 3, -1, true, false, true, true},
    };
    for (const Case& c : cases)
    {
        Start(c.items, c.background);
        SCOPED_TRACE(testing::Message()
                     << "background " << c.background << ", " << c.items.size() << " items");
        EXPECT_EQ(bakery().Recipe, c.bakeryRecipe);
        EXPECT_EQ(bakery().Present, c.bakeryRecipe > 0);
        EXPECT_EQ(windmill().Present, c.windmillPresent);
        if (c.windmillPresent)
        {
            EXPECT_EQ(windmill().Enabled, c.windmillEnabled);
        }
        EXPECT_EQ(level().Cheese->Present, c.cheesePresent);
        EXPECT_EQ(level().Cloth->Present, c.clothPresent);
        EXPECT_EQ(static_cast<bool>(level().Marta),
                  c.windmillPresent || c.bakeryRecipe > 0 || c.cheesePresent);
        if (c.windmillPresent && !c.windmillEnabled)
        {
            EXPECT_FALSE(windmill().HitTest(130.0f, 150.0f)) << "a disabled windmill takes no clicks";
        }
    }
}

// The level's drawing hands each standing building to the flash drawing: it must share the
// level's ownership, never take a count of its own that deletes the building behind it.
TEST_F(BuildingTest, DrawingTheHomesteadLeavesItsBuildingsStanding)
{
    Start({u"windmill", u"bakery", u"cheese"});
    Level& l = level();
    for (gc<Building*> b : {gc<Building*>(l.Bakery), gc<Building*>(l.Cheese)})
    {
        ASSERT_TRUE(b && b->Present);
        const int owners = b.UseCount();
        for (int frame = 0; frame < 2; ++frame)
            homestead->Draw(0, 0, 8, 8, Testing::kTestGround, [&](Graphics& g) { l.DrawContent(g); });
        EXPECT_EQ(b.UseCount(), owners);
        EXPECT_TRUE(b->Present);
    }
}

TEST_F(BuildingTest, SlotsComeFromTheRecipeAndTakeOnlyTheirGood)
{
    Start({u"windmill", u"bakery"});
    ASSERT_EQ(windmill().SlotCount, 1);
    ASSERT_EQ(bakery().SlotCount, 2);
    EXPECT_EQ(bakery().Icons[0], IMAGE_BUILDING_ITEM_FLOUR);
    EXPECT_EQ(bakery().Icons[1], IMAGE_BUILDING_ITEM_WATER);
    gc<HandObject*> grain(new Grain(&level(), 0.0f, 0.0f));
    gc<HandObject*> bucket(new Bucket(&level(), 0.0f, 0.0f));
    EXPECT_TRUE(windmill().AcceptsItem(grain, 0));
    EXPECT_FALSE(windmill().AcceptsItem(bucket, 0));
    EXPECT_FALSE(windmill().AcceptsItem(gc<HandObject*>(), 0));
    EXPECT_TRUE(bakery().AcceptsItem(bucket, 1));
    EXPECT_FALSE(bakery().AcceptsItem(grain, 1));
}

TEST_F(BuildingTest, SheShakesHerHeadWhenNothingSheBringsGoesIn)
{
    struct Case
    {
        const char* what;
        std::vector<ObjectClass> hands;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"empty hands", {}, true},
        {"a bucket the windmill does not take", {ObjectClass::Bucket}, true},
        {"grain", {ObjectClass::Grain}, false},
        {"a bucket and grain", {ObjectClass::Bucket, ObjectClass::Grain}, false},
    };
    for (const Case& c : cases)
    {
        Start({u"windmill", u"bakery"});
        for (ObjectClass cls : c.hands)
        {
            gc<HandObject> item = cls == ObjectClass::Grain ? gc<HandObject>(new Grain(&level(), 0.0f, 0.0f))
                                                           : gc<HandObject>(new Bucket(&level(), 0.0f, 0.0f));
            ASSERT_TRUE(girl().PickUp(item)) << c.what;
        }
        girl().SetDirection(kDirectionStanding);
        ASSERT_NE(girl().Layers[1], girl().IdleAnimations[kIdleNono]) << c.what;
        windmill().DoAction(kBuildingGirlPuts);
        EXPECT_EQ(girl().Layers[1] == girl().IdleAnimations[kIdleNono], c.refused) << c.what;
        EXPECT_EQ(windmill().Counts[0], c.refused ? 0 : 1) << c.what;
        const bool bucketKept = (girl().GetLeftHandItem() && girl().GetLeftHandItem()->IsA(ObjectClass::Bucket)) ||
                                (girl().GetRightHandItem() && girl().GetRightHandItem()->IsA(ObjectClass::Bucket));
        const bool hadBucket = std::find(c.hands.begin(), c.hands.end(), ObjectClass::Bucket) != c.hands.end();
        EXPECT_EQ(bucketKept, hadBucket) << c.what << ": what does not go in stays in her hands";
    }
}

TEST_F(BuildingTest, OneUnitPerSlotAndArrivalAndNineAtMost)
{
    Start({u"windmill", u"bakery"});
    Windmill& mill = windmill();
    // Both hands holding grain: one unit goes in, the other hand keeps its grain.
    ASSERT_TRUE(girl().PickUp(gc<HandObject>(new Grain(&level(), 0.0f, 0.0f))));
    ASSERT_TRUE(girl().PickUp(gc<HandObject>(new Grain(&level(), 0.0f, 0.0f))));
    EXPECT_EQ(mill.DoAction(kBuildingGirlPuts), -1);
    EXPECT_EQ(mill.Counts[0], 1);
    EXPECT_EQ(static_cast<int>(static_cast<bool>(girl().GetLeftHandItem())) +
                  static_cast<int>(static_cast<bool>(girl().GetRightHandItem())),
              1);
    // The next update lets the slot take another unit; nine is the most.
    for (int i = 1; i < kBuildingSlotUnits; ++i)
    {
        mill.Update();
        EXPECT_TRUE(mill.PutItem(gc<HandObject*>(new Grain(&level(), 0.0f, 0.0f))));
    }
    mill.Update();
    EXPECT_EQ(mill.Counts[0], kBuildingSlotUnits);
    EXPECT_FALSE(mill.PutItem(gc<HandObject*>(new Grain(&level(), 0.0f, 0.0f)))) << "the tenth is refused";
    EXPECT_EQ(mill.Counts[0], kBuildingSlotUnits);
    // Each put that found every slot filled queued one production of Marta.
    EXPECT_EQ(level().Marta->CountPendingActions(&mill), kBuildingSlotUnits);
}

TEST_F(BuildingTest, AGoodTheRecipeTakesTwiceFillsBothSlotsWhenBroughtOneAtATime)
{
    // The scarf takes wool in both of its slots: the girl brings one wool a visit, as a player
    // shears one sheep at a time, and every scarf's two wools go in.
    Start({u"windmill", u"bakery", u"scarf"}, 3);
    Building& workshop = *level().Cloth;
    ASSERT_TRUE(workshop.Present);
    ASSERT_EQ(workshop.SlotCount, 2);
    ASSERT_EQ(workshop.Icons[0], IMAGE_BUILDING_ITEM_WOOL);
    ASSERT_EQ(workshop.Icons[1], IMAGE_BUILDING_ITEM_WOOL);
    const auto bringOne = [&] {
        workshop.Update();
        EXPECT_TRUE(girl().PickUp(gc<HandObject>(new Wool(&level()))));
        EXPECT_EQ(workshop.DoAction(kBuildingGirlPuts), -1);
        return !girl().GetLeftHandItem() && !girl().GetRightHandItem();
    };
    EXPECT_TRUE(bringOne());
    EXPECT_EQ(workshop.Counts[0], 1);
    EXPECT_EQ(workshop.Counts[1], 0);
    EXPECT_FALSE(workshop.Ready);
    EXPECT_TRUE(bringOne()) << "the second wool is refused";
    EXPECT_EQ(workshop.Counts[1], 1);
    EXPECT_TRUE(workshop.Ready);
    // Each further wool goes where fewer lie, up to nine in each: eighteen in all, then none.
    for (int i = 2; i < 2 * kBuildingSlotUnits; ++i)
        EXPECT_TRUE(bringOne()) << "wool " << i + 1;
    EXPECT_EQ(workshop.Counts[0], kBuildingSlotUnits);
    EXPECT_EQ(workshop.Counts[1], kBuildingSlotUnits);
    EXPECT_FALSE(bringOne()) << "a nineteenth wool has no room";
    // Two at once go into the two slots in one visit.
    workshop.Counts[0] = 3;
    workshop.Counts[1] = 3;
    girl().ReleaseLeftHandItem();
    girl().ReleaseRightHandItem();
    workshop.Update();
    ASSERT_TRUE(girl().PickUp(gc<HandObject>(new Wool(&level()))));
    ASSERT_TRUE(girl().PickUp(gc<HandObject>(new Wool(&level()))));
    workshop.DoAction(kBuildingGirlPuts);
    EXPECT_EQ(workshop.Counts[0], 4);
    EXPECT_EQ(workshop.Counts[1], 4);
    EXPECT_FALSE(girl().GetLeftHandItem() || girl().GetRightHandItem());
}

TEST_F(BuildingTest, GrainBecomesFlourInTheBakeryAndBreadOnItsPlace)
{
    Start({u"windmill", u"bakery"});
    gc<HandObject*> grain(new Grain(&level(), 0.0f, 0.0f));
    ASSERT_TRUE(windmill().PutItem(grain));
    // Marta goes in, the windmill grinds, and she carries the flour into the bakery.
    ASSERT_TRUE(RunUntil([&] { return windmill().Timer > 0.0f; }));
    ASSERT_TRUE(RunUntil([&] { return bakery().Counts[0] == 1; }));
    EXPECT_EQ(windmill().Counts[0], 0);
    EXPECT_EQ(bakery().Counts[1], 0) << "the water is still missing";
    // A bucket completes the bakery's inputs; the bread comes out onto its place.
    ASSERT_TRUE(bakery().PutItem(gc<HandObject*>(new Bucket(&level(), 0.0f, 0.0f))));
    Place& place = *level().Places[kPlaceBakery];
    ASSERT_TRUE(RunUntil([&] { return place.Goods.Count() == 1; }));
    EXPECT_TRUE(place.Goods[0]->IsA(ObjectClass::Bread));
    EXPECT_EQ(bakery().Counts[0], 0);
    EXPECT_EQ(bakery().Counts[1], 0);
    EXPECT_FALSE(bakery().Ready);
}

TEST_F(BuildingTest, MartasHandsAreEmptyOnceTheFlourIsInTheBakery)
{
    Start({u"windmill", u"bakery"});
    ASSERT_TRUE(windmill().PutItem(gc<HandObject*>(new Grain(&level(), 0.0f, 0.0f))));
    ASSERT_TRUE(RunUntil([&] { return bakery().Counts[0] == 1; }));
    EXPECT_FALSE(level().Marta->GetCarriedItem()) << "flour kept in her hands";
    ASSERT_TRUE(RunUntil([&] { return level().Marta->Actions.Count() == 0; }));
    EXPECT_FALSE(level().Marta->GetCarriedItem());
    // Nothing is left for the day's end to pay out, so a won day need not wait for coins.
    EXPECT_EQ(level().PayOutCarriedItems(false), 0);
}

TEST_F(BuildingTest, TheProductComesOutOnlyWithTheBuildingAtRest)
{
    Start({u"windmill", u"bakery"});
    BakeryBuilding& oven = bakery();
    ASSERT_TRUE(oven.Mesh) << "the bakery wobbles while it bakes";
    oven.Duration = 3.0f;
    ASSERT_TRUE(oven.PutItem(gc<HandObject*>(new Flour(&level()))));
    ASSERT_TRUE(oven.PutItem(gc<HandObject*>(new Bucket(&level(), 0.0f, 0.0f))));
    ASSERT_TRUE(RunUntil([&] { return oven.Timer > 0.0f; }));
    int updates = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            ++updates;
            return oven.Counts[0] == 0;
        },
        1000));
    // Three seconds of baking, then at most one more wobble of half a second.
    EXPECT_GE(updates, 300);
    EXPECT_LE(updates, 352);
    const float left = std::fabs(oven.Mesh->period - oven.Mesh->phase);
    EXPECT_LT(left, 0.015f * oven.Mesh->speed);
    ASSERT_TRUE(level().Marta->GetCarriedItem());
    EXPECT_TRUE(level().Marta->GetCarriedItem()->IsA(ObjectClass::Bread));
}

TEST_F(BuildingTest, APutDuringAProductionQueuesTheNext)
{
    Start({u"windmill", u"bakery"});
    ASSERT_TRUE(windmill().PutItem(gc<HandObject*>(new Grain(&level(), 0.0f, 0.0f))));
    ASSERT_TRUE(RunUntil([&] { return windmill().Timer > 0.0f; }));
    windmill().Update();
    ASSERT_TRUE(windmill().PutItem(gc<HandObject*>(new Grain(&level(), 0.0f, 0.0f))));
    // Both grains become flour in the bakery, one after the other.
    ASSERT_TRUE(RunUntil([&] { return bakery().Counts[0] == 2; }, 12000));
    EXPECT_EQ(windmill().Counts[0], 0);
}

TEST_F(BuildingTest, TheRotorTurnsFasterWhileGrindingAndTheHintFollowsTheFlour)
{
    Start({u"windmill", u"bakery"});
    Windmill& mill = windmill();
    float before = mill.RotorAngle;
    mill.Update();
    EXPECT_NEAR(mill.RotorAngle - before, 0.01f, 1e-6f) << "1 radian a second idle";
    mill.Timer = 3.0f;
    for (int i = 0; i < 200; ++i)
        mill.Update();
    before = mill.RotorAngle;
    mill.Update();
    EXPECT_NEAR(mill.RotorAngle - before, 0.03f, 1e-5f) << "3 radians a second grinding";
    mill.Timer = 0.0f;
    // One second after a flour the hint timer has fired and returned to rest.
    mill.Produce();
    EXPECT_GT(mill.HintTimer, 0.0f);
    for (int i = 0; i < 99; ++i)
        mill.Update();
    EXPECT_GT(mill.HintTimer, 0.0f);
    for (int i = 0; i < 3; ++i)
        mill.Update();
    EXPECT_EQ(mill.HintTimer, 0.0f);
}

TEST_F(BuildingTest, OnlyARecipeOfTwoOrMoreInputsReminds)
{
    Start({u"windmill", u"bakery"});
    level().Data->Remind = 1;
    // The windmill's one slot never reminds; the bakery's empty water slot does after a second.
    ASSERT_TRUE(bakery().PutItem(gc<HandObject*>(new Flour(&level()))));
    for (int i = 0; i < 150; ++i)
    {
        windmill().Update();
        bakery().Update();
    }
    EXPECT_EQ(windmill().ReminderSlot, -1);
    EXPECT_EQ(bakery().ReminderSlot, 1);
    EXPECT_GT(bakery().ReminderFlash, 0.0f);
    EXPECT_GT(level().Well->Flash, 0.0f) << "the water's source flashes";
}

TEST_F(BuildingTest, AMissingGoodMakesItsAnimalsOrTheHivesFlash)
{
    // Each case: the slot's good, and which animals of the pens must flash (the others must not).
    struct Case
    {
        Vesk::Image* const* icon;
        AnimalKind kind;
        int brown; // -1 either colour
    };
    const Case cases[] = {
        {&IMAGE_BUILDING_ITEM_GOOSE_EGGS, AnimalKind::Goose, -1},
        {&IMAGE_BUILDING_ITEM_HEN_EGGS, AnimalKind::Hen, -1},
        {&IMAGE_BUILDING_ITEM_TURKEY_EGGS, AnimalKind::Turkey, -1},
        {&IMAGE_BUILDING_ITEM_COW_MILK, AnimalKind::Cow, -1},
        {&IMAGE_BUILDING_ITEM_GOAT_MILK, AnimalKind::Goat, -1},
        {&IMAGE_BUILDING_ITEM_WOOL, AnimalKind::Sheep, 0},
        {&IMAGE_BUILDING_ITEM_BROWN_WOOL, AnimalKind::Sheep, 1},
        {&IMAGE_BUILDING_ITEM_HONEY, AnimalKind::Other, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "good of kind " << static_cast<int>(c.kind) << ", brown " << c.brown);
        ASSERT_TRUE(TestHomestead::CanStart());
        TestHomestead::Options options;
        options.items = {u"windmill", u"bakery", u"beehive1", u"beehive2"};
        options.progress = [](PlayerProgress& progress) {
            progress.gooses = 1;
            progress.hens = 1;
            progress.turkeys = 1;
            progress.cows = 1;
            progress.sheeps = 1;
            progress.brownSheeps = 1;
            progress.goats = 1;
        };
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
        std::vector<Animal*> animals;
        for (Corral* pen :
             {static_cast<Corral*>(level().GooseCorral.Get()),
              static_cast<Corral*>(level().SheepCorral.Get()), static_cast<Corral*>(level().CowCorral.Get())})
        {
            for (int i = 0; pen != nullptr && i < pen->animals.Count(); ++i)
            {
                pen->animals[i]->Flash = 0.0f;
                animals.push_back(pen->animals[i].Get());
            }
        }
        for (const gc<Beehive*>& hive : level().Beehives)
            hive->Flash = 0.0f;
        bakery().Icons[1] = *c.icon;
        bakery().ShowInputSource(1, false);
        int flashing = 0;
        for (Animal* animal : animals)
        {
            const bool wanted = animal->Kind() == c.kind && (c.brown < 0 || animal->brown == (c.brown == 1));
            EXPECT_EQ(animal->Flash > 0.0f, wanted) << "animal of kind " << static_cast<int>(animal->Kind());
            flashing += animal->Flash > 0.0f ? 1 : 0;
        }
        const bool honey = c.kind == AnimalKind::Other;
        EXPECT_EQ(flashing > 0, !honey) << "the pens hold one animal of each kind";
        for (const gc<Beehive*>& hive : level().Beehives)
            EXPECT_EQ(hive->Flash > 0.0f, honey);
    }
}

TEST_F(BuildingTest, AKindAmongTheNewItemsFlashesForFourSeconds)
{
    struct Case
    {
        std::u16string item;
        int background;
        Building* (*building)(Level&);
    };
    const Case cases[] = {
        {u"windmill", 2, [](Level& l) -> Building* { return l.Windmill.Get(); }},
        {u"bakery", 2, [](Level& l) -> Building* { return l.Bakery.Get(); }},
        {u"cheese", 2, [](Level& l) -> Building* { return l.Cheese.Get(); }},
        {u"scarf", 3, [](Level& l) -> Building* { return l.Cloth.Get(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "background " << c.background << ", item " << NarrowString(String(c.item)));
        ASSERT_TRUE(TestHomestead::CanStart());
        TestHomestead::Options options;
        options.items = {u"windmill", u"bakery", u"cheese", u"scarf"};
        options.levelXml = "<level><time value=\"300\"/><money value=\"150\"/><background value=\"" +
                           std::to_string(c.background) + "\"/></level>";
        const std::u16string item = c.item;
        options.progress = [item](PlayerProgress& progress) { progress.newItems.Add(String(item)); };
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
        Building& b = *c.building(level());
        ASSERT_TRUE(b.Present);
        EXPECT_GT(b.Flash, 3.9f);
        int updates = 0;
        while (b.Flash > 0.0f && updates < 1000)
        {
            b.Update();
            ++updates;
        }
        // 4.0 falling by 0.01 an update: four seconds at a hundred updates a second.
        EXPECT_GE(updates, 390);
        EXPECT_LE(updates, 401);
        // The other kinds, not new, do not flash.
        for (Building* other :
             {static_cast<Building*>(level().Windmill.Get()), static_cast<Building*>(level().Bakery.Get())})
        {
            if (other != &b && other->Present)
            {
                EXPECT_EQ(other->Flash, 0.0f);
            }
        }
    }
}

TEST_F(BuildingTest, ALookupOfAKindTheTableLacksGivesNoSlots)
{
    Start({u"windmill", u"bakery"});
    bakery().LoadRecipe(u"nosuchkind");
    EXPECT_EQ(bakery().SlotCount, 0);
    EXPECT_EQ(bakery().Duration, 1.0f);
    EXPECT_FALSE(bakery().PutItem(gc<HandObject*>(new Flour(&level()))));
}

TEST_F(BuildingTest, PicturesOfTheKindsIdleHoveredAndWobbling)
{
    // Rows: idle with one unit in each slot; hovered; mid-wobble with counts in the slots.
    // HM_UPDATE_GOLDEN=1 writes a new picture after a deliberate change of the drawing.
    constexpr int kWidth = 400;
    constexpr int kHeight = 240;
    Start({u"windmill", u"bakery"});
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth * kHeight * 3));
    auto draw = [&](Graphics& g) {
        windmill().Draw(&g);
        bakery().Draw(&g);
    };
    windmill().Counts[0] = 1;
    bakery().Counts[0] = 1;
    bakery().Counts[1] = 1;
    for (int row = 0; row < 3; ++row)
    {
        windmill().Hovered = row == 1;
        bakery().Hovered = row == 1;
        if (row == 2)
        {
            windmill().Counts[0] = 2;
            bakery().Counts[0] = 3;
            bakery().Counts[1] = 9;
            windmill().Timer = windmill().Duration;
            bakery().Timer = bakery().Duration;
            bakery().Mesh->phase = 0.0f;
            for (int i = 0; i < 12; ++i)
            {
                windmill().Update();
                bakery().Update();
            }
        }
        const std::vector<std::uint32_t> shot =
            homestead->Draw(0, 0, kWidth, kHeight, Testing::kTestGround, draw);
        std::copy(shot.begin(), shot.end(),
                  picture.begin() + static_cast<std::ptrdiff_t>(row * kWidth * kHeight));
    }
    Testing::ExpectGolden(kGoldenFolder, "buildings-bakery-windmill", kWidth, kHeight * 3, picture);
}

TEST_F(BuildingTest, TheLevelsFramesLeaveItsBuildingsStanding)
{
    // Every frame of the play screen draws the standing buildings; frame after frame each
    // building is still the level's own, with the same owners.
    Start({u"windmill", u"bakery", u"cheese"});
    ASSERT_TRUE(bakery().Present);
    ASSERT_TRUE(level().Cheese->Present);
    const int bakeryOwners = level().Bakery.UseCount();
    const int dairyOwners = level().Cheese.UseCount();
    for (int frame = 0; frame < 3; ++frame)
    {
        homestead->Draw(0, 0, 800, 600, Testing::kTestGround, [&](Graphics& g) { level().DrawContent(g); });
        homestead->Update();
    }
    EXPECT_EQ(level().Bakery.UseCount(), bakeryOwners);
    EXPECT_EQ(level().Cheese.UseCount(), dairyOwners);
    EXPECT_TRUE(bakery().Present);
}

TEST_F(BuildingTest, PicturesOfTheDairyAndTheWorkshopIdleHoveredAndWobbling)
{
    // The field's top right, where both stand on the fruit-tree homestead (the workshop reaching
    // past the screen's edge). Rows:
    // idle with one unit in each slot; hovered; mid-wobble with counts in the slots.
    // HM_UPDATE_GOLDEN=1 writes a new picture after a deliberate change of the drawing.
    constexpr int kLeft = 400;
    constexpr int kWidth = 480;
    constexpr int kHeight = 280;
    Start({u"windmill", u"bakery", u"cheese", u"scarf"}, 3);
    Building& dairy = *level().Cheese;
    Building& workshop = *level().Cloth;
    ASSERT_TRUE(dairy.Present);
    ASSERT_TRUE(workshop.Present);
    ASSERT_GT(dairy.SlotCount, 0);
    ASSERT_GT(workshop.SlotCount, 0);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth * kHeight * 3));
    auto draw = [&](Graphics& g) {
        dairy.Draw(&g);
        workshop.Draw(&g);
    };
    for (Building* b : {&dairy, &workshop})
        for (int slot = 0; slot < b->SlotCount; ++slot)
            b->Counts[slot] = 1;
    for (int row = 0; row < 3; ++row)
    {
        dairy.Hovered = row == 1;
        workshop.Hovered = row == 1;
        if (row == 2)
        {
            for (Building* b : {&dairy, &workshop})
            {
                for (int slot = 0; slot < b->SlotCount; ++slot)
                    b->Counts[slot] = 2 + 3 * slot;
                b->Timer = b->Duration;
                if (b->Mesh)
                    b->Mesh->phase = 0.0f;
            }
            for (int i = 0; i < 12; ++i)
            {
                dairy.Update();
                workshop.Update();
            }
        }
        const std::vector<std::uint32_t> shot =
            homestead->Draw(kLeft, 0, kWidth, kHeight, Testing::kTestGround, draw);
        std::copy(shot.begin(), shot.end(),
                  picture.begin() + static_cast<std::ptrdiff_t>(row * kWidth * kHeight));
    }
    Testing::ExpectGolden(kGoldenFolder, "buildings-dairy-workshop", kWidth, kHeight * 3, picture);
}

} // namespace

// The grain, clover and hay fields on the test homestead: the portion points and raven spots,
// a field's day from full to empty to for sale, the purchase and its refusal, Grand's trips
// portion by portion with his mirroring and the picture over him, and the fields with their
// tabs drawn at every stage, compared with golden pictures (HM_UPDATE_GOLDEN=1 writes new ones
// after a deliberate change of the drawing).
#include "engine/animation/Animation.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/app/tests/support/FakeSound.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Grand.h"
#include "homestead/CloverField.h"
#include "homestead/FieldTab.h"
#include "homestead/Goods.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "homestead/Place.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Testing::TestHomestead;

// The folder hangs on the source tree's path given by the build, so the pictures are found, and
// new ones written, whatever directory the tests are started from.
const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";
// Both golden pictures are drawn on this ground, so a new value means writing both of them anew.
constexpr std::uint32_t kGround = 0xFF7A9A50;

class FieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        homestead = std::make_unique<TestHomestead>(options);
        // The game is reached through the homestead, so its own manager can be kept aside only
        // once the homestead is made. TearDown puts it back.
        realSounds = game().soundManager;
        game().soundManager = &sounds;
        game().soundOff = false;
    }
    void TearDown() override
    {
        // A failed assertion in SetUp skips the test's body, but TearDown still runs, and then
        // there may be no homestead to reach the game through.
        if (!homestead)
            return;
        // The shared records give their instances back to the stand-in before it goes.
        game().sharedSounds.clear();
        game().soundManager = realSounds;
    }

    Game& game() { return homestead->game(); }
    Level& level() { return homestead->level(); }
    PlayerProgress& progress() { return *game().player->current; }

    // Grand on the level, standing at the well, as the set-up makes him.
    Grand& AddGrand()
    {
        // Grand is made only where a test asks for him. A second call returns the same one, and
        // the tests that never call this harvest their fields without adding him.
        if (!level().Grand)
            level().Grand = gc<Grand*>(new Grand(&level()));
        return *level().Grand;
    }

    // Grand's arrival and the end of his work: one portion harvested, its crop on the field's
    // place, which the girl then empties.
    static void Harvest(Field& field)
    {
        // One portion takes two calls: 0 means the work has begun, -1 that it is over. A failed
        // assertion here leaves only this helper, not the calling test, so a loop of harvests
        // carries on and later checks may fail as well.
        ASSERT_EQ(field.DoAction(1), 0) << "he starts harvesting";
        ASSERT_EQ(field.DoAction(1), -1) << "his work is over";
        ASSERT_TRUE(field.cropPlace);
        ASSERT_EQ(field.cropPlace->Goods.Count(), 1);
        // The place must be emptied before the next portion, since a crop still lying there makes
        // DoAction turn the next harvest away.
        field.cropPlace->Goods.Clear();
    }

    int Plays(int soundId) const
    {
        int plays = 0;
        for (GameTesting::FakeSoundInstance* instance : sounds.Of(static_cast<unsigned>(soundId)))
            plays += instance->plays;
        return plays;
    }

    TestHomestead::Options options;
    std::unique_ptr<TestHomestead> homestead;
    GameTesting::FakeSoundManager sounds;
    Vesk::SoundManager* realSounds = nullptr;
};

// One row of expectations for portion n: first where Grand stands in each of the three fields
// (GetAltPoint), then where the raven goes (GetWorkPoint).
struct PointCase
{
    int n;
    FPoint grainStand, cloverStand, hayStand;
    FPoint grainRaven, cloverRaven, hayRaven;
};

TEST_F(FieldTest, PortionPointsAndRavenSpotsByPortion)
{
    // Outside 0 to 5 both answer the field's own position (its bottom-left corner).
    const FPoint grainAt(153, 249), cloverAt(290, 209), hayAt(424, 226);
    // Portions count from 0 while stages count what is left, so a full field at stage 6 is worked
    // at portion 5 and the last harvest, at stage 1, at portion 0. Two portions may share a point:
    // the grain field's 3 and 5 both give (191, 226).
    const PointCase cases[] = {
        {0, {287, 169}, {421, 158}, {453, 191}, {253, 168}, {393, 149}, {483, 150}},
        {1, {165, 209}, {297, 168}, {451, 192}, {207, 185}, {323, 151}, {483, 150}},
        {2, {296, 189}, {427, 178}, {448, 194}, {262, 182}, {393, 161}, {483, 150}},
        {3, {191, 226}, {297, 184}, {447, 205}, {226, 201}, {332, 168}, {483, 150}},
        {4, {309, 214}, {425, 195}, {445, 209}, {281, 200}, {387, 179}, {483, 140}},
        {5, {191, 226}, {305, 205}, {444, 210}, {248, 218}, {335, 189}, {483, 140}},
        {-1, grainAt, cloverAt, hayAt, grainAt, cloverAt, hayAt},
        {6, grainAt, cloverAt, hayAt, grainAt, cloverAt, hayAt},
        {100, grainAt, cloverAt, hayAt, grainAt, cloverAt, hayAt},
    };
    // The order grain, clover, hay must match that of the stands and ravens arrays below, as one
    // index k runs through all three.
    Field* fields[] = {level().GrainField.Get(), level().CloverField.Get(), level().HayField.Get()};
    for (const PointCase& c : cases)
    {
        SCOPED_TRACE(c.n);
        const FPoint stands[] = {c.grainStand, c.cloverStand, c.hayStand};
        const FPoint ravens[] = {c.grainRaven, c.cloverRaven, c.hayRaven};
        for (int k = 0; k < 3; ++k)
        {
            // The starting value (-7, -7) appears in no row, so a method that left its output
            // unwritten could not pass. The returned pointer must be the caller's own point,
            // because callers read the result through it.
            FPoint out(-7, -7);
            EXPECT_EQ(fields[k]->GetAltPoint(&out, c.n), &out);
            EXPECT_EQ(out, stands[k]) << "field " << k;
            EXPECT_EQ(*fields[k]->GetWorkPoint(&out, c.n), ravens[k]) << "field " << k;
        }
    }
}

TEST_F(FieldTest, TheKindsStandWhereTheyBelongWithTheirPricesAndOverlays)
{
    struct Case
    {
        Field* field;
        FPoint position, marker, tab, overlayAt;
        Vesk::Image* overlay;
        int price;
    };
    const Case cases[] = {
        {level().GrainField.Get(), {153, 249}, {230, 161}, {230, 151}, {154, 142}, IMAGE_FIRST_GRAIN, 60},
        {level().CloverField.Get(), {290, 209}, {349, 139}, {342, 126}, {257, 135}, IMAGE_FIRST_CLOVER, 80},
        {level().HayField.Get(), {424, 226}, {466, 138}, {461, 128}, {406, 136}, IMAGE_FIRST_HAY, 100},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.field, nullptr);
        EXPECT_EQ(FPoint(c.field->Position.x, c.field->Position.y), c.position);
        EXPECT_EQ(c.field->markerPoint, c.marker);
        EXPECT_EQ(FPoint(c.field->tab->Position.x, c.field->tab->Position.y), c.tab);
        EXPECT_EQ(c.field->overlayImage, c.overlay);
        EXPECT_EQ(c.field->overlayPoint, c.overlayAt);
        // The price is held twice, by the field and by its tab. The two must agree, or the player
        // would be shown one sum and charged another.
        EXPECT_EQ(c.field->Price.buy, c.price);
        EXPECT_EQ(c.field->tab->price, c.price);
        ASSERT_TRUE(c.field->Current);
        EXPECT_EQ(c.field->Current->GetFrameCount(), 9) << "stages 0 to 7 and the outline";
        // The bottom-left corner is the field's position.
        EXPECT_EQ(c.field->Bounds.x, c.position.x);
        // Bounds start at the top left, so the bottom edge is y plus height. For the grain field
        // that sum must come to 249.
        EXPECT_EQ(c.field->Bounds.y + c.field->Bounds.height, c.position.y);
    }
    // Only a field with a fixed point for Grand has it here. The grain field's negative x stands
    // for none, and GetGrandAction then works out a point from the field's picture.
    EXPECT_EQ(level().HayField->grandPoint, FPoint(450, 193));
    EXPECT_LT(level().GrainField->grandPoint.x, 0.0);
}

TEST_F(FieldTest, SixHarvestsEmptyAFieldWhichIsForSaleAboutASecondLater)
{
    // No homestead update runs while the three fields are emptied one after another, so their
    // countdowns all start at the same value and end on the same update further down.
    for (Field* field :
         {static_cast<Field*>(level().GrainField.Get()), static_cast<Field*>(level().CloverField.Get()),
          static_cast<Field*>(level().HayField.Get())})
    {
        EXPECT_EQ(field->stage, kFieldFull);
        EXPECT_EQ(field->tab->fade, 0.0f) << "no price is shown on a fresh field";
        // The loop variable is the stage before each harvest: 6 for the full field, then down to
        // 1, whose harvest leaves 0.
        for (int portion = 6; portion >= 1; --portion)
        {
            ASSERT_EQ(field->stage, portion);
            Harvest(*field);
        }
        EXPECT_EQ(field->stage, kFieldEmpty);
        EXPECT_EQ(field->emptyCountdown, kFieldEmptyUpdates);
        // Work on an empty field must end at once and leave the stage at 0, as a further step down
        // would give a stage below the first frame.
        EXPECT_EQ(field->DoAction(1), -1) << "an empty field gives nothing";
        EXPECT_EQ(field->stage, kFieldEmpty);
    }
    // The countdown of 100 must fall below 0: the 101st update turns it.
    homestead->Update(100);
    EXPECT_EQ(level().GrainField->stage, kFieldEmpty);
    EXPECT_EQ(level().GrainField->tab->fade, 1.0f) << "the price shows from the moment it empties";
    // The tab shows its price as soon as the field is empty, but it becomes active only through a
    // purchase.
    EXPECT_FALSE(level().GrainField->tab->active);
    homestead->Update(1);
    for (Field* field :
         {static_cast<Field*>(level().GrainField.Get()), static_cast<Field*>(level().CloverField.Get()),
          static_cast<Field*>(level().HayField.Get())})
    {
        EXPECT_EQ(field->stage, kFieldForSale);
        EXPECT_EQ(field->Current->frame, kFieldForSale);
    }
}

TEST_F(FieldTest, BuyingAtZeroWorksAsAtSeven)
{
    for (bool waitForSale : {false, true})
    {
        SCOPED_TRACE(waitForSale ? "at 7" : "at 0");
        // The old homestead lets its player go as it ends: it goes before the new one comes.
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
        GrainField& field = *level().GrainField;
        for (int i = 0; i < kFieldPortions; ++i)
            Harvest(field);
        // After 101 updates the countdown has run out and the field is at 7. After a single update
        // it is still at 0, with its tab already showing the price. A click must buy in both
        // states.
        homestead->Update(waitForSale ? 101 : 1);
        ASSERT_EQ(field.stage, waitForSale ? kFieldForSale : kFieldEmpty);
        const int money = progress().extraMoney.to;
        const int countdown = field.emptyCountdown;
        const int soundsBefore = Plays(SOUND_MONEY_FIELD);
        field.OnClick();
        EXPECT_EQ(field.stage, kFieldFull);
        EXPECT_EQ(progress().extraMoney.to, money - 60);
        EXPECT_EQ(field.emptyCountdown, countdown) << "a purchase leaves the countdown alone";
        EXPECT_EQ(Plays(SOUND_MONEY_FIELD), soundsBefore + 1);
        EXPECT_TRUE(field.tab->active);
        // The tab plays once and fades out over a second.
        homestead->Update(50);
        // The fade loses about 0.01 an update, so 50 updates bring it from 1 to a half. The 60
        // that follow cover the other half with ten to spare.
        EXPECT_NEAR(field.tab->fade, 0.5f, 0.02f);
        homestead->Update(60);
        EXPECT_EQ(field.tab->fade, 0.0f);
        // In the round at 0 about 99 updates of the countdown were left at the purchase, and 110
        // have passed since. What is left of a countdown must not put a field up for sale that has
        // been filled again.
        EXPECT_EQ(field.stage, kFieldFull);
        // The next round ends this homestead without passing through TearDown, so the shared
        // records have to be emptied here too.
        game().sharedSounds.clear();
    }
}

TEST_F(FieldTest, AFieldFilledByItsWordLetsItsPriceGoUnpaid)
{
    // Each case names its field by a function of the level, not by a pointer, because each round
    // builds a new homestead and a pointer taken beforehand would belong to the old one.
    struct Case
    {
        const char16_t* word;
        Field* (*field)(Level&);
        bool waitForSale;
    };
    const Case cases[] = {
        {u"wqy", [](Level& l) -> Field* { return l.GrainField.Get(); }, true},
        {u"wqy", [](Level& l) -> Field* { return l.GrainField.Get(); }, false},
        {u"qzj", [](Level& l) -> Field* { return l.CloverField.Get(); }, true},
        {u"xjw", [](Level& l) -> Field* { return l.HayField.Get(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(NarrowString(String(c.word))) + (c.waitForSale ? " at 7" : " at 0"));
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
        Field& field = *c.field(level());
        for (int i = 0; i < kFieldPortions; ++i)
            Harvest(field);
        homestead->Update(c.waitForSale ? 101 : 1);
        // Both starting states must be open to buying and show the price in full, or the fade
        // checked after the word would prove nothing.
        ASSERT_TRUE(field.IsBuyable());
        ASSERT_EQ(field.tab->fade, 1.0f);
        const int money = progress().extraMoney.to;
        const int soundsBefore = Plays(SOUND_MONEY_FIELD);
        level().OnCheatWord(String(c.word));
        EXPECT_EQ(field.stage, kFieldFull);
        // The fade takes about 100 updates, so 110 see it through to 0.
        homestead->Update(110);
        EXPECT_EQ(field.tab->fade, 0.0f) << "a full field still shows its price";
        EXPECT_FALSE(field.IsBuyable());
        EXPECT_EQ(progress().extraMoney.to, money);
        // Filling by the word must go past the purchase altogether: the stage and the tab change,
        // but the money stays and the purchase sound is not played.
        EXPECT_EQ(Plays(SOUND_MONEY_FIELD), soundsBefore);
        game().sharedSounds.clear();
    }
}

TEST_F(FieldTest, ARefusedPurchaseDipsTheTabThreeTimesWhileTheMoneyPulses)
{
    HayField& field = *level().HayField;
    for (int i = 0; i < kFieldPortions; ++i)
        Harvest(field);
    homestead->Update(101);
    // One below the hay field's price of 100, the largest sum that must still be refused.
    progress().extraMoney.Set(99);
    field.OnClick();
    EXPECT_EQ(field.stage, kFieldForSale) << "nothing is bought";
    EXPECT_EQ(progress().extraMoney.to, 99);
    // The field's tint and the level's money warning start from the same value and run down over
    // the same updates, so the two signals end together.
    EXPECT_EQ(field.refusalPulse, kRefusalPulse);
    EXPECT_EQ(level().MoneyWarning, kRefusalPulse);
    EXPECT_EQ(Plays(SOUND_MONEY_OUT), 1);

    // The tint's dips: each local minimum is a quarter.
    int dips = 0;
    float before = field.RefusalTint();
    bool falling = false;
    for (int update = 0; update < 150; ++update)
    {
        homestead->Update();
        const float tint = field.RefusalTint();
        // A dip is counted on the first rise after a fall, when the value before it was the lowest
        // point. The pulse is sampled once an update and may step over the exact minimum, hence
        // the tolerance of 0.01.
        if (falling && tint > before)
        {
            ++dips;
            EXPECT_NEAR(before, 0.25f, 0.01f) << "dip " << dips;
        }
        falling = tint < before;
        before = tint;
        // The warning must stop at 0. A step below it would leave a negative pulse behind.
        EXPECT_GE(level().MoneyWarning, 0.0f);
    }
    EXPECT_EQ(dips, 3);
    EXPECT_NEAR(field.RefusalTint(), 1.0f, 1e-4f) << "back to its own colours";
    // In single precision 150 steps of 0.01 leave a trace of the pulse, which the next takes.
    homestead->Update();
    EXPECT_EQ(field.refusalPulse, 0.0f);
    EXPECT_EQ(field.RefusalTint(), 1.0f);
    EXPECT_EQ(level().MoneyWarning, 0.0f);

    // With just the price it is bought.
    progress().extraMoney.Set(100);
    field.OnClick();
    EXPECT_EQ(field.stage, kFieldFull);
    // The price may use up the last of the money: 100 less 100 leaves 0, so the check must let an
    // equal sum through.
    EXPECT_EQ(progress().extraMoney.to, 0);
}

TEST_F(FieldTest, GrandTakesThePortionsFromAlternateSidesWithTheCropOverHim)
{
    Grand& grand = AddGrand();
    GrainField& field = *level().GrainField;

    // The first harvest of a full field: portion 5, from the far side, mirrored.
    field.OnClick();
    // The click only queues the trip. The portion is taken later, through DoAction, so the stage
    // is still 6 here.
    ASSERT_EQ(grand.CountPendingActions(&field), 1);
    field.OnClick();
    EXPECT_EQ(grand.CountPendingActions(&field), 1) << "one waiting trip per field";
    homestead->Update();
    ObjectAction* trip = grand.FindPendingAction(&field);
    ASSERT_NE(trip, nullptr);
    // Stage 6 leads to portion 5, whose standing point in the grain field is (191, 226).
    EXPECT_EQ(trip->x, 191.0f);
    EXPECT_EQ(trip->y, 226.0f);
    EXPECT_EQ(trip->action, 1);
    // The keeper flag of the queued record carries the mirroring here, so whoever draws Grand at
    // the field has to read it from there.
    EXPECT_TRUE(trip->keeper) << "drawn mirrored";
    ASSERT_EQ(field.DoAction(1), 0);
    EXPECT_EQ(field.workStep, 1);
    EXPECT_EQ(grand.WorkImage, nullptr) << "nothing stands in front of him at portion 5";
    ASSERT_EQ(field.DoAction(1), -1);
    EXPECT_EQ(field.workStep, 0);
    EXPECT_EQ(field.stage, 5);
    ASSERT_EQ(field.cropPlace.Get(), level().Places[kPlaceGrain].Get());
    ASSERT_EQ(field.cropPlace->Goods.Count(), 1);
    EXPECT_EQ(field.cropPlace->Goods[0]->Position, PointF(274.0f, 222.0f)) << "the crop's own spot";
    field.cropPlace->Goods.Clear();

    // The second: portion 4, not mirrored, with the front row drawn over him.
    grand.Actions.Clear();
    field.OnClick();
    homestead->Update();
    trip = grand.FindPendingAction(&field);
    ASSERT_NE(trip, nullptr);
    // The field is now at stage 5, which leads to portion 4 and its standing point (309, 214), on
    // the other side from portion 5.
    EXPECT_EQ(trip->x, 309.0f);
    EXPECT_EQ(trip->y, 214.0f);
    EXPECT_FALSE(trip->keeper);
    ASSERT_EQ(field.DoAction(1), 0);
    EXPECT_EQ(grand.WorkImage, IMAGE_GRAIN_OVER_2);
    EXPECT_EQ(grand.WorkImagePosition, FPoint(285, 167));
    field.DoAction(1);
    EXPECT_EQ(grand.WorkImage, nullptr) << "the picture goes with the work";
}

TEST_F(FieldTest, ACropLyingOnThePlaceTurnsGrandBackWithoutASecond)
{
    Grand& grand = AddGrand();
    GrainField& field = *level().GrainField;
    Harvest(field);
    // The test keeps its own hold on the grain, so it can check below that the very same object
    // still lies on the place and was not replaced by a new crop.
    gc<LiveObject*> lying(new Grain(&level(), 274.0f, 222.0f));
    field.cropPlace->AddGood(lying);
    field.OnClick();
    ASSERT_EQ(grand.CountPendingActions(&field), 1) << "the click still queues him";
    // The flag is cleared first, so that finding it set after DoAction shows that this call set
    // it.
    grand.Refused = false;
    // Arriving while the grain lies there: no work, no crop, no stage change.
    EXPECT_EQ(field.DoAction(1), -1);
    EXPECT_TRUE(grand.Refused) << "told his field work is over";
    EXPECT_EQ(field.workStep, 0);
    EXPECT_EQ(field.stage, 5);
    ASSERT_EQ(field.cropPlace->Goods.Count(), 1);
    EXPECT_EQ(field.cropPlace->Goods[0].Get(), lying.Get());
    // Even when his work had begun before the place filled, it ends without a crop. The
    // second harvest (portion 4) has a picture over him.
    field.cropPlace->Goods.Clear();
    // The place is free at the first call, so the work begins with step 1 and a picture over
    // Grand. The second call must look at the place again and, on finding it taken, still undo
    // both.
    ASSERT_EQ(field.DoAction(1), 0);
    field.cropPlace->AddGood(lying);
    EXPECT_EQ(field.DoAction(1), -1);
    EXPECT_EQ(grand.WorkImage, nullptr);
    EXPECT_EQ(field.workStep, 0);
    EXPECT_EQ(field.stage, 5);
    EXPECT_EQ(field.cropPlace->Goods.Count(), 1);
}

TEST_F(FieldTest, TheStageImagesStandOverTheirPortions)
{
    struct Case
    {
        Field* field;
        int n;
        Vesk::Image* image;
        FPoint offset;
    };
    // In the rows that have an image, its number runs against the portion: portion 0 has number 6,
    // portion 2 number 4 and portion 4 number 2, together 6 each time. A portion without an image
    // has the offset (0, 0).
    const Case cases[] = {
        {level().GrainField.Get(), 0, IMAGE_GRAIN_OVER_6, {273, 142}},
        {level().GrainField.Get(), 1, nullptr, {0, 0}},
        {level().GrainField.Get(), 2, IMAGE_GRAIN_OVER_4, {279, 146}},
        {level().GrainField.Get(), 4, IMAGE_GRAIN_OVER_2, {285, 167}},
        {level().GrainField.Get(), 5, nullptr, {0, 0}},
        {level().CloverField.Get(), 0, IMAGE_CLOVER_OVER_6, {410, 128}},
        {level().CloverField.Get(), 2, nullptr, {0, 0}},
        {level().HayField.Get(), 0, nullptr, {0, 0}},
        {level().HayField.Get(), 4, nullptr, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(c.field->GetStageImage(c.n), c.image);
        // The point starts away from (0, 0), so the offset has to be written even where there is
        // no image.
        FPoint out(-1, -1);
        EXPECT_EQ(*c.field->GetStageImageOffset(&out, c.n), c.offset);
    }
}

TEST_F(FieldTest, TheHayFieldNeverMirrorsHimAndAFieldWithoutPortionsSendsHimBeside)
{
    Grand& grand = AddGrand();
    HayField& hay = *level().HayField;
    // From stage 6 down to 1 the record must give the standing point of portion stage - 1, with no
    // mirroring on either side. Each round harvests once and clears the place, which moves the
    // field on to the next stage.
    for (int stage = kFieldFull; stage >= 1; --stage)
    {
        ObjectAction record;
        hay.GetGrandAction(&record);
        EXPECT_FALSE(record.keeper) << "stage " << stage;
        FPoint stand;
        hay.GetAltPoint(&stand, stage - 1);
        EXPECT_EQ(FPoint(record.x, record.y), stand);
        ASSERT_EQ(hay.DoAction(1), 0);
        EXPECT_EQ(grand.WorkImage, nullptr);
        hay.DoAction(1);
        hay.cropPlace->Goods.Clear();
    }
    // Empty, the hay field has its fixed point; the grain field the point right of its picture.
    ObjectAction record;
    hay.GetGrandAction(&record);
    EXPECT_EQ(FPoint(record.x, record.y), FPoint(450, 193));
    GrainField& grain = *level().GrainField;
    for (int i = 0; i < kFieldPortions; ++i)
        Harvest(grain);
    grain.GetGrandAction(&record);
    EXPECT_EQ(record.x, 153.0f + grain.Current->GetFrameWidth());
    // The frame's width is added to the field's left edge at 153, and the point lies 50 above its
    // bottom edge at 249, which makes 199.
    EXPECT_EQ(record.y, 249.0f - 50.0f);
    EXPECT_FALSE(record.keeper);
    // Arriving at an empty field he is told his field work is over.
    grand.Refused = false;
    EXPECT_EQ(grain.DoAction(1), -1);
    EXPECT_TRUE(grand.Refused);
}

TEST_F(FieldTest, AFieldAmongTheNewItemsStartsFlashing)
{
    struct Case
    {
        const char16_t* key;
        float grain, clover, hay;
    };
    // The key well2 is a new item but no field, so it must leave all three without a flash.
    const Case cases[] = {
        {u"grainfield", kNewItemGlow, 0.0f, 0.0f},
        {u"cloverfield", 0.0f, kNewItemGlow, 0.0f},
        {u"hayfield", 0.0f, 0.0f, kNewItemGlow},
        {u"well2", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        progress().newItems.Clear();
        progress().newItems.Add(String(c.key));
        // The list is filled after the level was set up, so its fields were made without these
        // keys. New ones are built here, and their Flash is checked before any update.
        GrainField grain(&level());
        CloverField clover(&level());
        HayField hay(&level());
        EXPECT_EQ(grain.Flash, c.grain) << NarrowString(c.key);
        EXPECT_EQ(clover.Flash, c.clover) << NarrowString(c.key);
        EXPECT_EQ(hay.Flash, c.hay) << NarrowString(c.key);
    }
    // The flash runs down over the 400 updates of its glow.
    progress().newItems.Clear();
    progress().newItems.Add(String(u"grainfield"));
    GrainField grain(&level());
    // After 399 updates something of the glow must be left. The next update would end it but for
    // rounding, and one more takes what may remain, so Flash stops at exactly 0.
    for (int i = 0; i < 399; ++i)
        grain.Update();
    EXPECT_GT(grain.Flash, 0.0f);
    grain.Update();
    grain.Update();
    EXPECT_EQ(grain.Flash, 0.0f);
}

TEST_F(FieldTest, EachStageWithItsTabMatchesItsPicture)
{
    // The three fields at every stage 7 to 0 in a row, each with its tab; the hay field shows
    // only its ground at 0 and 7.
    Field* fields[] = {level().GrainField.Get(), level().CloverField.Get(), level().HayField.Get()};
    // Each field is placed 5 from the left and 140 from the top of its cell by its bottom-left
    // corner, so 10 pixels are left below it. Eight stages by three fields give a picture of 1040
    // by 450.
    constexpr int kCellWidth = 130;
    constexpr int kCellHeight = 150;
    constexpr int kStages = 8;
    std::vector<std::uint32_t> picture =
        homestead->Draw(0, 0, kCellWidth * kStages, kCellHeight * 3, kGround, [&](Graphics& g) {
            for (int row = 0; row < 3; ++row)
            {
                Field& field = *fields[row];
                const FPoint home(field.Position.x, field.Position.y);
                const FPoint tabHome(field.tab->Position.x, field.tab->Position.y);
                for (int stage = 0; stage < kStages; ++stage)
                {
                    // No update runs while drawing, so stage, frame and the tab's fade are set by
                    // hand and have to agree. The fade is 1 only at 0 and 7, the stages open to
                    // buying.
                    field.stage = stage;
                    field.tab->fade = field.IsBuyable() ? 1.0f : 0.0f;
                    field.Current->SetFrame(stage);
                    // The shift that takes the field from its home to its cell. For the grain
                    // field at stage 2 it is 2 * 130 + 5 - 153 = 112 to the right.
                    const float dx = static_cast<float>(stage * kCellWidth + 5 - home.x);
                    const float dy = static_cast<float>(row * kCellHeight + 140 - home.y);
                    field.SetPosition(FPoint(home.x + dx, home.y + dy));
                    field.UpdateRect();
                    // The tab keeps its own position and does not follow the field, so it is set
                    // at the same distance from it as at home.
                    field.tab->SetPosition(FPoint(tabHome.x - home.x + field.Position.x + 0.0,
                                                  tabHome.y - home.y + field.Position.y + 0.0));
                    field.tab->UpdateRect();
                    field.Draw(&g);
                }
                field.SetPosition(home);
                field.tab->SetPosition(tabHome);
            }
        });
    Testing::ExpectGolden(kGoldenFolder, "fields-by-stage", kCellWidth * kStages, kCellHeight * 3, picture);
}

TEST_F(FieldTest, HoveredFieldsWithGrandsMarkerMatchTheirPicture)
{
    // The three standing fields in their places with the pointer over each and Grand's trip
    // queued on each: the outline under the field (the hay field's shifted), the marker above.
    Grand& grand = AddGrand();
    Field* fields[] = {level().GrainField.Get(), level().CloverField.Get(), level().HayField.Get()};
    for (Field* field : fields)
    {
        // Stage and frame are two separate values, and both are set because no update runs before
        // the drawing. Stage 4 still has portions, so the click queues Grand instead of buying.
        field->stage = 4;
        field->Current->SetFrame(4);
        field->UpdateRect();
        field->Hovered = true;
        field->OnClick();
    }
    ASSERT_EQ(grand.Actions.Count(), 3);
    // The picture covers x from 140 to 580 and y from 110 to 260, which takes in the positions of
    // all three fields, the lowest of them at 249.
    std::vector<std::uint32_t> picture = homestead->Draw(140, 110, 440, 150, kGround, [&](Graphics& g) {
        for (Field* field : fields)
            field->Draw(&g);
    });
    Testing::ExpectGolden(kGoldenFolder, "fields-hovered", 440, 150, picture);
}

} // namespace

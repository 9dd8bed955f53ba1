// The hare on the test homestead with rand seeded: the way in never taken twice running, the
// level's track id, the run point by point to the plant chosen least often, the meal bite by
// bite and the way home, the kicks that send it back (for good from point 1), the girl in the
// garden of a wild level, the turn at the track's end, and the hare hints with the item they
// record.
#include "animals/Hare.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "homestead/HareCorral.h"
#include "homestead/plants/Vegetables.h"
#include "platform/system/Random.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

class HareTest : public Testing::HomesteadTest
{
protected:
    void SetUp() override
    {
        HomesteadTest::SetUp();
        // The way in is drawn at random, so a fixed seed makes each test meet the same hares in
        // every run.
        Platform::srand(7);
        level().Data->HareSettings.Wild = 0;
        level().Data->HareSettings.TrackId = 2;
        // Every place is emptied, so a hare can choose only among the plants that the test itself
        // puts there.
        for (gc<Veget*>& plant : level().FruitPlaces)
            plant = gc<Veget*>();
        SetHints(false);
    }

    // Besides switching the hints on or off this leaves none showing, as -1 in CurrentId means; a
    // hint still open could hold the hares.
    void SetHints(bool on)
    {
        HintManager* hints = level().Hints();
        ASSERT_NE(hints, nullptr);
        hints->HintsOn = on;
        hints->CurrentId = -1;
    }

    // The hare belongs to no pen, so nothing updates it but the test's own calls.
    gc<Hare> MakeHare() { return gc<Hare>(new Hare(&level(), nullptr)); }

    // A grown plant (its frame above 0) in the place.
    gc<Veget> Plant(int place, int frame = 3)
    {
        // One place number gives both the coordinates and the slot in FruitPlaces. The two have to
        // agree, since the hare finds its plants through the slots.
        gc<Veget> plant = MakePlant(kVegetPumpkin, &level(), Level::kPlantPlaceTable[place][0],
                                    Level::kPlantPlaceTable[place][1]);
        plant->Current->SetFrame(frame);
        level().FruitPlaces[place] = plant;
        return plant;
    }

    // Updates until the condition holds; false when it never did.
    static bool RunUntil(Hare& hare, const std::function<bool()>& done, int most = 20000)
    {
        // The condition is checked before each update, so one that already holds costs none, and a
        // chain of calls goes on from the very state in which the last one stopped.
        for (int t = 0; t < most; ++t)
        {
            if (done())
                return true;
            hare.Update();
        }
        return done();
    }

    static PointF Point(Hare& hare, int i)
    {
        // Converted to float in the same way as a position, so that exact comparisons with
        // Position and Target are possible.
        const SplinePoint p = hare.track->GetPoint(i);
        return PointF(static_cast<float>(p.x), static_cast<float>(p.y));
    }
};

TEST_F(HareTest, TheRowIsNeverTheLastOneAndTheOtherRowsComeInTheirShares)
{
    struct Case
    {
        int last;
        // Expected shares of rows 0, 1 and 2 out of 400, within 40.
        int shares[3];
    };
    // The rows weigh 1 : 2 : 1 and the last one drops out. After row 0 the weights 2 and 1 remain,
    // which share the 400 as 267 and 133; after row 1 the outer rows get 200 each; -1 excludes
    // none.
    const Case cases[] = {{-1, {100, 200, 100}}, {0, {0, 267, 133}}, {1, {200, 0, 200}}, {2, {133, 267, 0}}};
    for (const Case& c : cases)
    {
        int counts[3] = {};
        for (int n = 0; n < 400; ++n)
        {
            // Each new hare stores its own row in this static field, so it has to be put back
            // before every draw, or the rounds would depend on one another.
            Hare::lastTrackRow = c.last;
            gc<Hare> hare = MakeHare();
            // The place in the track table holds both choices: divided by the number of columns it
            // gives the row, and the remainder is the column.
            const int entry = static_cast<int>(hare->track - Hare::tracks);
            ++counts[entry / kHareTrackColumns];
            EXPECT_EQ(Hare::lastTrackRow, entry / kHareTrackColumns);
        }
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(counts[row], c.shares[row], 40) << "after row " << c.last << ", row " << row;
        if (c.last >= 0)
        {
            // The tolerance of 40 above would let a few forbidden draws through, so the excluded
            // row is checked for exactly none.
            EXPECT_EQ(counts[c.last], 0);
        }
    }
}

TEST_F(HareTest, TheLevelsTrackIdPicksTheColumnClampedToOneToThree)
{
    struct Case
    {
        int trackId;
        int column;
    };
    for (const Case c :
         {Case{-3, 0}, Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{40, 2}})
    {
        level().Data->HareSettings.TrackId = c.trackId;
        gc<Hare> hare = MakeHare();
        const int entry = static_cast<int>(hare->track - Hare::tracks);
        EXPECT_EQ(entry % kHareTrackColumns, c.column) << c.trackId;
        // The file number is built from the column as tens and the row as units, both counted from
        // 1: column 1 with row 2 gives 10 * 2 + 2 + 1, so track23.xml.
        EXPECT_EQ(Hare::TrackFile(entry),
                  "Data\\Images\\BrownHare\\track" +
                      std::to_string(10 * (c.column + 1) + entry / kHareTrackColumns + 1) + ".xml");
        // It starts at point 0 of that track, which lies off the screen.
        EXPECT_EQ(hare->Position, Point(*hare, 0));
        // Points 0 to 3 must exist, because the kick tests send hares on the way to point 3.
        EXPECT_GE(hare->track->GetPointCount(), 4);
    }
}

TEST_F(HareTest, AHareRunsInToThePlantEatsItUpInFourPassesAndIsGone)
{
    gc<Veget> plant = Plant(2);
    gc<Hare> hare = MakeHare();
    hare->Update();
    EXPECT_EQ(hare->trackIndex, 1) << "the first run starts at once, towards point 1";
    EXPECT_EQ(hare->target.Get(), plant.Get());
    EXPECT_EQ(plant->hareCount, 1);
    const int last = hare->track->GetPointCount() - 1;
    // The eating flag is set when the hare reaches the last point; the meal's action list starts
    // only later, hence the second wait.
    ASSERT_TRUE(RunUntil(*hare, [&] { return hare->eating; }));
    EXPECT_EQ(hare->trackIndex, last);
    ASSERT_TRUE(RunUntil(*hare, [&] { return hare->actionList && hare->idleActionRunning != 0; }));
    const FPoint spot = hare->EatingSpot();
    EXPECT_EQ(hare->Position, PointF(static_cast<float>(spot.x), static_cast<float>(spot.y)));
    // eatSpot serves as a facing too: the side of the plant where the hare eats fixes the way it
    // looks.
    EXPECT_EQ(hare->facing, hare->eatSpot);
    EXPECT_FLOAT_EQ(plant->wobble, 1.0f) << "the plant rocks under the first bite";
    // The count reaches 0 after the third pass, and the hare still stays. The fourth pass takes it
    // below 0, and that is what sends the hare home.
    ASSERT_TRUE(RunUntil(*hare, [&] { return plant->bitesLeft == 0; }));
    EXPECT_FALSE(hare->departing);
    ASSERT_TRUE(RunUntil(*hare, [&] { return plant->bitesLeft < 0; }));
    // Step 1 leads in and -1 back to wait at point 0, while -2 goes with a departure that ends
    // with the hare dead.
    EXPECT_EQ(hare->trackStep, -2);
    EXPECT_TRUE(hare->departing);
    ASSERT_TRUE(RunUntil(*hare, [&] { return hare->Dead; }));
    EXPECT_EQ(hare->trackIndex, 0);
    EXPECT_NEAR(hare->Position.x, Point(*hare, 0).x, 3.0f);
}

TEST_F(HareTest, TwoHaresShareAPlantsFourBitesAndTheOneTakingTheLastRetreats)
{
    gc<Veget> plant = Plant(0);
    gc<Hare> hares[2] = {MakeHare(), MakeHare()};
    // The passes are mixed so that neither hare could finish the plant by a count of its own: the
    // shared bitesLeft goes 2, 1, 0, -1, and hare 0, which makes the fourth pass, is the one to
    // leave.
    const int order[4] = {0, 1, 1, 0};
    for (int pass = 0; pass < 4; ++pass)
    {
        Hare& h = *hares[order[pass]];
        // Target, flag and action list are set by hand to the state of a hare in the middle of its
        // meal, so that the call below counts as one finished pass.
        h.target = plant;
        h.eating = true;
        h.actionList = h.actionLists[String(u"eat")];
        h.OnActionListDone();
        EXPECT_EQ(plant->bitesLeft, 2 - pass);
        EXPECT_EQ(h.departing, pass == 3) << "pass " << pass;
    }
    EXPECT_EQ(hares[0]->trackStep, -2);
    // The other hare is not sent off by that last bite; its step is still the one for coming in.
    EXPECT_EQ(hares[1]->trackStep, 1);
    // An idle act that is not the meal takes nothing.
    hares[1]->actionList = hares[1]->actionLists[String(u"lookleft")];
    hares[1]->OnActionListDone();
    EXPECT_EQ(plant->bitesLeft, -1);
}

TEST_F(HareTest, ThePlantChosenLeastOftenWinsTheEarlierOnATieAndUngrownOrRuinedNever)
{
    // The index in this array is not the place: plants[2] stands in place 3 and plants[3] in place
    // 4. The first is ungrown with frame 0 and the last is ruined, so only the middle two can be
    // chosen.
    gc<Veget> plants[4] = {Plant(0, 0), Plant(1), Plant(3), Plant(4)};
    plants[3]->lost = true;
    plants[1]->hareCount = 2;
    plants[2]->hareCount = 1;
    // Each choice counts: 1 (place 3) -> 2, then 1 and 3 tie at 2 and the earlier place wins.
    const Veget* expected[] = {plants[2].Get(), plants[1].Get(), plants[2].Get(), plants[1].Get()};
    // The third choice finds counts of 3 and 2 and takes place 3 again; the fourth finds 3 and 3
    // and goes to the earlier place 1. Each hare is new because one with a target would keep it.
    for (const Veget* want : expected)
    {
        gc<Hare> hare = MakeHare();
        hare->ChooseTarget();
        EXPECT_EQ(hare->target.Get(), want);
    }
    EXPECT_EQ(plants[0]->hareCount, 0);
    EXPECT_EQ(plants[3]->hareCount, 0);
    // A target still in its place is kept, ruined or not; one gone from its place is dropped.
    gc<Hare> hare = MakeHare();
    hare->target = plants[3];
    hare->ChooseTarget();
    EXPECT_EQ(hare->target.Get(), plants[3].Get());
    level().FruitPlaces[4] = gc<Veget*>();
    hare->ChooseTarget();
    EXPECT_NE(hare->target.Get(), plants[3].Get());
    // Once the goals are met every hare drops its target.
    level().GoalsMet = true;
    hare->Update();
    EXPECT_FALSE(hare->target);
    // The step is -1 and not -2: met goals turn the hare back without making it depart.
    EXPECT_EQ(hare->trackStep, -1);
}

TEST_F(HareTest, AKickOnTheWayToPointOneDepartsOnTheWayToPointThreeFallsBackToTwo)
{
    Plant(2);
    struct Case
    {
        int runningTo;
        bool departs;
    };
    // The kick sends the hare one point back from where it was running to. From point 1 that is
    // point 0 and the index becomes -1, a departure; from point 3 it is point 2 and the index
    // becomes 1.
    for (const Case c : {Case{1, true}, Case{3, false}})
    {
        gc<Hare> hare = MakeHare();
        // Past point 2 on the way to point 3, so that point 2 does not lie right of it.
        ASSERT_TRUE(RunUntil(*hare, [&] {
            return hare->trackIndex == c.runningTo && hare->moveMode == 1 &&
                   (c.runningTo == 1 || hare->Position.x > Point(*hare, 2).x + 5.0f);
        }));
        hare->Update();
        hare->OnBlast();
        EXPECT_EQ(hare->departing, c.departs) << c.runningTo;
        if (c.departs)
        {
            EXPECT_EQ(hare->trackIndex, -1);
            ASSERT_TRUE(RunUntil(
                *hare, [&] { return hare->Dead; }, 2000));
            EXPECT_NEAR(hare->Position.x, Point(*hare, 0).x, 3.0f);
            continue;
        }
        // The index is set one below the point it flees to, so that the usual step of 1 brings it
        // to that point next.
        EXPECT_EQ(hare->trackIndex, 1) << "the next run goes to point 2";
        ASSERT_TRUE(RunUntil(
            *hare, [&] { return hare->trackIndex == 2 && hare->moveMode == 0; }, 2000));
        // Arrival already uses up one of the three rests, so two are left, or more if the count
        // has not yet gone down.
        EXPECT_GE(hare->restCount, 2) << "the first of its three rests comes on arrival";
        EXPECT_NEAR(hare->Position.x, Point(*hare, 2).x, 6.0f);
        // It rests, then comes on again.
        ASSERT_TRUE(RunUntil(
            *hare, [&] { return hare->trackIndex == 3; }, 5000));
    }
}

TEST_F(HareTest, AFallBackPointRightOfTheHareIsSkipped)
{
    Plant(2);
    struct Case
    {
        // Where the hare stands, between points (0 left of point 1, 1 between points 1 and 2).
        int between;
        int trackIndex;
        int targetPoint;
        bool departs;
    };
    // Both hares were running to point 3, so point 2 is tried first. Between points 1 and 2 it
    // lies to the right and point 1 is taken, with index 0. Between 0 and 1 both are skipped,
    // leaving point 0, index -1 and a departure.
    for (const Case c : {Case{1, 0, 1, false}, Case{0, -1, 0, true}})
    {
        gc<Hare> hare = MakeHare();
        const PointF a = Point(*hare, c.between);
        const PointF b = Point(*hare, c.between + 1);
        hare->SetPosition(FPoint((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f));
        hare->trackIndex = 3;
        hare->trackStep = 1;
        hare->OnBlast();
        EXPECT_EQ(hare->trackIndex, c.trackIndex) << c.between;
        EXPECT_EQ(hare->departing, c.departs) << c.between;
        EXPECT_EQ(hare->Target, Point(*hare, c.targetPoint)) << c.between;
        // The flight goes straight to the single target point and follows no spline; the hare's
        // own track stays set, as Point still reads it.
        EXPECT_EQ(hare->Track, nullptr);
    }
    // A hare heading back is never made to depart by a kick.
    gc<Hare> back = MakeHare();
    back->trackStep = -1;
    back->trackIndex = 0;
    back->OnBlast();
    EXPECT_FALSE(back->departing);
}

TEST_F(HareTest, AnEatingHareFleesToThePointBehindWhenItsPlantIsTendedOrTheGirlIsInAWildGarden)
{
    gc<Veget> plant = Plant(2);
    struct Case
    {
        int wild;
        PointF girl;
        int plantStage;
        bool flees;
    };
    // The girl matters only with wild set to 1 and only inside the garden, whose edge at (481,
    // 405) counts as inside. The plant's stages 3 and 6 drive the hare off even in a level that is
    // not wild.
    const Case cases[] = {
        {0, {600, 450}, 1, false}, {1, {300, 300}, 1, false},
        {1, {600, 450}, 1, true},  {1, {481, 405}, 1, true}, // on an edge of the garden
        {0, {300, 300}, 3, true},  {0, {300, 300}, 6, true},
    };
    for (const Case& c : cases)
    {
        level().Data->HareSettings.Wild = c.wild;
        level().Girl->Position = c.girl;
        // The cases share one plant, and an earlier one may have left it at a stage that makes the
        // hare flee.
        plant->stage = 1;
        gc<Hare> hare = MakeHare();
        hare->target = plant;
        hare->eating = true;
        hare->trackIndex = hare->track->GetPointCount() - 1;
        const FPoint spot = hare->EatingSpot();
        hare->SetPosition(spot);
        // IsUndisturbed is about the girl alone. It is asked while the plant is still at stage 1,
        // and is true even in the last two cases, where the hare flees because of the plant.
        EXPECT_EQ(hare->IsUndisturbed(), !(c.wild == 1 && c.flees));
        // The stage changes only once the hare is set up as eating, so the next update has to
        // notice it in the middle of the meal.
        plant->stage = c.plantStage;
        hare->Update();
        EXPECT_EQ(!hare->eating, c.flees) << c.wild << " " << c.girl.x << " " << c.plantStage;
        if (c.flees)
        {
            EXPECT_EQ(hare->restCount, 2);
            EXPECT_LE(hare->Target.x, hare->Position.x + 2.0f) << "the point behind is not right of it";
            EXPECT_EQ(hare->trackStep, 1) << "still heading for its plant";
        }
    }
}

TEST_F(HareTest, AtTheTracksEndTheHareFacesIntoTheHomesteadAndItsShadowFollows)
{
    struct Case
    {
        float x;
        int facing;
        int after;
        double shadowX;
    };
    // The border lies between 600 and 601. Up to 600 a hare with facing 6 turns to 1 and one with
    // 2 stays; beyond it 2 turns to 7 and 6 stays. Facing 4 is kept on both sides and has no
    // sideways shadow.
    const Case cases[] = {{600, 6, 1, -5}, {600, 2, 2, -5}, {601, 2, 7, 5},
                          {601, 6, 6, 5},  {600, 4, 4, 0},  {601, 4, 4, 0}};
    for (const Case& c : cases)
    {
        gc<Hare> hare = MakeHare();
        hare->trackIndex = hare->track->GetPointCount() - 1;
        hare->Position.x = c.x;
        hare->facing = c.facing;
        hare->SetDirection(kDirectionStanding);
        EXPECT_EQ(hare->facing, c.after) << c.x << " " << c.facing;
        EXPECT_EQ(hare->ShadowOffset.x, c.shadowX) << c.x << " " << c.facing;
    }
    // On the way in it keeps its facing.
    gc<Hare> hare = MakeHare();
    // Only the index differs from the case above that turned 2 into 7, so the turn hangs on being
    // at the last point and not on x alone.
    hare->trackIndex = 1;
    hare->Position.x = 601;
    hare->facing = 2;
    hare->SetDirection(kDirectionStanding);
    EXPECT_EQ(hare->facing, 2);
}

TEST_F(HareTest, TheHareHintsHoldTheHaresAKickClosesTheFirstAndTheItemIsRecordedOnce)
{
    SetHints(true);
    HintManager& hints = *level().Hints();
    PlayerProgress* progress = level().CurrentProgress();
    ASSERT_NE(progress, nullptr);
    // Test progress may already hold the item, and then the count at the end would not show what
    // the hints recorded.
    progress->items.Remove(String(kHareItem));
    // Both hints are tied to the level being played, so that they come up in this run.
    hints.SetHintLevel(kHareHintFirst, level().Data->LevelIndex);
    hints.SetHintLevel(kHareHintSecond, level().Data->LevelIndex);
    Plant(2);
    gc<Hare> hare = MakeHare();
    ASSERT_TRUE(RunUntil(*hare, [&] { return hints.CurrentId == kHareHintFirst; }));
    EXPECT_EQ(hare->trackIndex, 2);
    EXPECT_TRUE(level().Enabled[kGateHares]);
    const PointF held = hare->Position;
    // 300 updates in which the hare would otherwise go on; an unchanged position shows that the
    // open hint holds it.
    for (int t = 0; t < 300; ++t)
        hare->Update();
    EXPECT_EQ(hare->trackIndex, 2) << "no hare runs while the hint shows";
    EXPECT_EQ(hare->Position, held);

    // The kick does two things here: it closes the first hint and marks it as shown, and it drives
    // the hare back, so the second hint comes only on a later run.
    hare->OnBlast();
    EXPECT_EQ(hints.CurrentId, -1);
    EXPECT_TRUE(hints.IsShown(kHareHintFirst));
    EXPECT_FALSE(level().Enabled[kGateHares]);
    ASSERT_TRUE(RunUntil(*hare, [&] { return hints.CurrentId == kHareHintSecond; }));
    EXPECT_TRUE(level().Enabled[kGateHares]);
    // The second hint is closed by hand, since the hare stays held as long as it shows.
    hints.CloseHint(kHareHintSecond);
    ASSERT_TRUE(RunUntil(*hare, [&] { return hare->eating; }));
    // Two hints have shown by now, yet the item may stand in the progress only once; a plain
    // search would not notice a second entry.
    int records = 0;
    for (const String& item : progress->items)
        records += item == kHareItem ? 1 : 0;
    EXPECT_EQ(records, 1);
}

TEST_F(HareTest, WithoutAPlantTheHareGoesBackToPointZeroAndWaitsThere)
{
    gc<Hare> hare = MakeHare();
    // Long enough to go in, find nothing to eat, return and settle at point 0. The hare is not
    // dead there, unlike one that departs, so it can still come in for a plant set later.
    for (int t = 0; t < 3000; ++t)
        hare->Update();
    EXPECT_EQ(hare->trackStep, -1);
    EXPECT_EQ(hare->trackIndex, 0);
    EXPECT_NEAR(hare->Position.x, Point(*hare, 0).x, 3.0f);
    EXPECT_FALSE(hare->Dead);
    // A plant turns up: it comes in.
    Plant(1);
    ASSERT_TRUE(RunUntil(
        *hare, [&] { return hare->trackIndex >= 2; }, 3000));
    EXPECT_EQ(hare->trackStep, 1);
}

} // namespace

TEST_F(HareTest, TheCheatWordShowsTheBlastCursorOverAHareUnderThePointer)
{
    // Both gates are opened by hand: the hares' gate is otherwise switched by the hare hints,
    // which are off here.
    level().Enabled[kGateHares] = true;
    level().Enabled[kGateInput] = true;
    // The pen holds the hare (one count of references for both).
    gc<Animal> owned(new Hare(&level(), nullptr));
    Hare* hare = static_cast<Hare*>(owned.Get());
    level().HareCorral->animals.Add(owned);
    hare->Update();
    Game& g = *level().game;
    // Two level updates: the first marks the hare under the pointer, the second lets it claim.
    const auto pointAtTheHareAndUpdate = [&] {
        for (int i = 0; i < 2; ++i)
        {
            // Taken afresh before each update because the hare moves and its bounds move with it.
            level().pointerX = static_cast<float>(hare->Bounds.x + hare->Bounds.width / 2);
            level().pointerY = static_cast<float>(hare->Bounds.y + hare->Bounds.height / 2);
            // The claim is cleared before each update, so that what the test reads afterwards
            // comes from the last update alone.
            g.pointerUnclaimed = true;
            g.pointerClaimant = nullptr;
            level().Update();
        }
    };

    // The same steps run first without the word, which shows that hovering alone does not claim
    // the pointer.
    pointAtTheHareAndUpdate();
    ASSERT_TRUE(hare->Hovered) << "the pointer lies on the hare";
    EXPECT_TRUE(g.pointerUnclaimed) << "without the word the pointer stays as it is";

    level().OnCheatWord(u"vyxq");
    pointAtTheHareAndUpdate();
    ASSERT_TRUE(hare->Hovered);
    EXPECT_FALSE(g.pointerUnclaimed) << "the pointer hides for the blast cursor";
    EXPECT_EQ(g.pointerClaimant, static_cast<LiveObject*>(hare));

    // Away from the hare the cursor goes (the mark of the last update holds through one more).
    level().pointerX = level().pointerY = -100.0f;
    for (int i = 0; i < 2; ++i)
    {
        g.pointerUnclaimed = true;
        g.pointerClaimant = nullptr;
        level().Update();
    }
    EXPECT_TRUE(g.pointerUnclaimed);
    EXPECT_FALSE(hare->Hovered);
}

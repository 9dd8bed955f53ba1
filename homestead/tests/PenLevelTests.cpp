// What the level does with its pens, on a homestead of its own: the fields offered while their
// pen has animals, the live animal goals and the won level's write-back counted in the pens, the
// tutorial hints' hands on the animal each is about, the pens standing still under a hint.
#include "animals/Animal.h"
#include "gameplay/AnimalSearch.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelStatistics.h"
#include "homestead/CloverField.h"
#include "homestead/CowCorral.h"
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// A calm animal of a kind, where the test puts it.
class KindAnimal : public Animal
{
public:
    // The default point serves tests that only count animals. The hint test passes its own points,
    // because the expected hand is worked out from them.
    KindAnimal(Level* level, Corral* pen, AnimalKind kind, bool isBrown, float x = 100.0f, float y = 300.0f)
        : Animal(level, pen), kind(kind)
    {
        // These are fields of the base class, so they are set in the body, after Animal's
        // constructor has run and could have given them values of its own.
        brown = isBrown;
        hasNeeds = false;
        SetPosition(FPoint(x, y));
    }
    // While Animal's constructor runs, a call to Kind() does not reach this override, and the
    // field below is not set yet. The kind can be relied on only once the object is complete.
    AnimalKind Kind() const override { return kind; }
    AnimalKind kind;
};

class PenLevelTest : public Testing::HomesteadTest
{
protected:
    void SetUp() override
    {
        HomesteadTest::SetUp();
        // A hint left open by the set-up would hold the pens still during Update, as the last but
        // one test shows, so it is closed before a test begins.
        if (HintManager* hints = level().Hints())
            hints->CloseHint(hints->CurrentId);
        // With every flag on, no test depends on how far the start sequence has got.
        std::fill(std::begin(level().Enabled), std::end(level().Enabled), true);
    }

    // Puts the animal straight into the pen's list, with no purchase or arrival. The returned
    // handle lets a test look at the same animal after an update.
    gc<Animal> Keep(Corral& pen, AnimalKind kind, bool brown = false, float x = 100.0f, float y = 300.0f)
    {
        gc<Animal> animal(new KindAnimal(&level(), &pen, kind, brown, x, y));
        pen.animals.Add(animal);
        return animal;
    }
    // The animal goes only into lostAnimals, never into animals, so a count that reads just the
    // pen's own list misses it.
    void Lose(Corral& pen, AnimalKind kind, bool brown = false)
    {
        gc<Animal> animal(new KindAnimal(&level(), &pen, kind, brown));
        pen.lostAnimals.Add(gc<Corral::LostAnimal>(new Corral::LostAnimal(animal, 6000)));
    }
};

// One sheep is enough to tell the pens apart: it opens the clover field alone, while grain and hay
// stay closed because the geese's and cows' pens are empty. A null field is answered with false.
TEST_F(PenLevelTest, AFieldIsOfferedOnlyWhileItsPenHasHadAnimals)
{
    Level& l = level();
    EXPECT_FALSE(l.FieldPenHasAnimals(l.GrainField.Get()));
    EXPECT_TRUE(l.OfferedFields().empty());
    Keep(*l.SheepCorral, AnimalKind::Sheep);
    EXPECT_FALSE(l.FieldPenHasAnimals(l.GrainField.Get()));
    EXPECT_TRUE(l.FieldPenHasAnimals(l.CloverField.Get()));
    EXPECT_FALSE(l.FieldPenHasAnimals(l.HayField.Get()));
    EXPECT_EQ(l.OfferedFields(), std::vector<Field*>{l.CloverField.Get()});
    EXPECT_FALSE(l.FieldPenHasAnimals(nullptr));
}

struct GoalCase
{
    int kind;
    int count;
};

// Geese and brown sheep each have one animal at home and one lost, so a count of two needs both
// lists. The two white goats are both at home. The gosling must not raise the geese to three.
TEST_F(PenLevelTest, TheLiveAnimalGoalsCountThePensAtHomeAndLost)
{
    Level& l = level();
    Keep(*l.GooseCorral, AnimalKind::Goose);
    Lose(*l.GooseCorral, AnimalKind::Goose);
    Keep(*l.GooseCorral, AnimalKind::Gosling);
    Keep(*l.GooseCorral, AnimalKind::Hen);
    Keep(*l.GooseCorral, AnimalKind::Turkey);
    Keep(*l.SheepCorral, AnimalKind::Sheep);
    Keep(*l.SheepCorral, AnimalKind::Sheep, true);
    Lose(*l.SheepCorral, AnimalKind::Sheep, true);
    Keep(*l.SheepCorral, AnimalKind::Goat, true);
    Keep(*l.SheepCorral, AnimalKind::Goat);
    Keep(*l.SheepCorral, AnimalKind::Goat);
    Keep(*l.CowCorral, AnimalKind::Cow);
    Keep(*l.CowCorral, AnimalKind::Calf);
    Keep(*l.CowCorral, AnimalKind::Cow, true);
    const GoalCase cases[] = {{8, 2}, {10, 1}, {12, 1}, {14, 1}, {19, 1}, {20, 1}, {35, 2}, {36, 1}, {37, 2}};
    for (const GoalCase& c : cases)
    {
        // No real count is -1, so a goal kind that leaves the count unwritten fails the comparison
        // below.
        int count = -1;
        EXPECT_NE(l.GetGoalIcon(c.kind, &count), nullptr) << c.kind;
        EXPECT_EQ(count, c.count) << "goal kind " << c.kind;
    }
}

// Young animals are counted under their adult kind, and lost ones are included: gosling and goose
// make two geese, the chicken makes a hen, and the lost turkey kid makes a turkey.
TEST_F(PenLevelTest, AWonLevelWritesThePensAnimalsBackAsAdults)
{
    Level& l = level();
    Keep(*l.GooseCorral, AnimalKind::Gosling);
    Keep(*l.GooseCorral, AnimalKind::Goose);
    Keep(*l.GooseCorral, AnimalKind::Chicken);
    Lose(*l.GooseCorral, AnimalKind::TurkeyKid);
    Keep(*l.SheepCorral, AnimalKind::Lamb, true);
    Keep(*l.SheepCorral, AnimalKind::Lamb);
    Keep(*l.SheepCorral, AnimalKind::GoatKid, true);
    Keep(*l.SheepCorral, AnimalKind::GoatKid);
    Keep(*l.SheepCorral, AnimalKind::Goat);
    Keep(*l.CowCorral, AnimalKind::Calf, true);
    Keep(*l.CowCorral, AnimalKind::Cow, true);
    EnclosureAnimals counted;
    ASSERT_TRUE(l.CountEnclosureAnimals(counted));
    EXPECT_EQ(counted.gooses, 2);
    EXPECT_EQ(counted.hens, 1);
    EXPECT_EQ(counted.turkeys, 1);
    EXPECT_EQ(counted.sheeps, 1);
    EXPECT_EQ(counted.brownSheeps, 1);
    // For goats the plain field holds the brown ones, the reverse of sheep and cows. The brown kid
    // gives 1 here, and the white kid with the white goat gives 2 in whiteGoats.
    EXPECT_EQ(counted.goats, 1);
    EXPECT_EQ(counted.whiteGoats, 2);
    // Both cattle are brown, so a zero here shows that neither the calf nor the cow slips into the
    // plain count.
    EXPECT_EQ(counted.cows, 0);
    EXPECT_EQ(counted.brownCows, 2);
}

struct HintCase
{
    int hint;
    int pen; // 0 geese, 1 sheep, 2 cows
    AnimalKind kind;
    // The point where the hand is expected after the update, not where an animal is put.
    float x;
    float y;
};

TEST_F(PenLevelTest, ATutorialHintsHandFollowsTheLastWhiteAnimalOfItsKind)
{
    Level& l = level();
    // The order must match the pen numbers used in the table of cases.
    Corral* pens[] = {l.GooseCorral.Get(), l.SheepCorral.Get(), l.CowCorral.Get()};
    HintManager* hints = l.Hints();
    ASSERT_NE(hints, nullptr);
    // The hand belongs to the second white animal, at (300, 500). An offset of (-10, -25) gives
    // (290, 475), and one of (+10, -45) gives (310, 455). The goose shares the first offset with
    // the young animals, while sheep and cow use the second.
    const HintCase cases[] = {
        {310, 0, AnimalKind::Gosling, 290.0f, 475.0f}, {370, 0, AnimalKind::Goose, 290.0f, 475.0f},
        {710, 1, AnimalKind::Lamb, 290.0f, 475.0f},    {770, 1, AnimalKind::Sheep, 310.0f, 455.0f},
        {810, 1, AnimalKind::Sheep, 310.0f, 455.0f},   {2710, 2, AnimalKind::Calf, 290.0f, 475.0f},
        {2770, 2, AnimalKind::Cow, 310.0f, 455.0f},
    };
    for (const HintCase& c : cases)
    {
        SCOPED_TRACE(c.hint);
        ASSERT_NE(hints->Find(c.hint), nullptr) << "the hint file has every tutorial hint";
        Corral& pen = *pens[c.pen];
        // Animals already in the pen could be taken for the last of their kind, so each case
        // starts with an empty one.
        pen.animals.Clear();
        Keep(pen, c.kind, false, 200.0f, 400.0f);
        Keep(pen, c.kind, false, 300.0f, 500.0f);
        // The brown animal is added last, so a search that ignored colour would follow it to (400,
        // 600) and miss the expected point.
        Keep(pen, c.kind, true, 400.0f, 600.0f);
        hints->CurrentId = c.hint;
        // No case expects (1, 2), so a matching point can only have been set by the update.
        hints->SetHintPoint(c.hint, 1.0f, 2.0f);
        l.Update();
        EXPECT_EQ(hints->Find(c.hint)->PointerX, c.x);
        EXPECT_EQ(hints->Find(c.hint)->PointerY, c.y);
        hints->CurrentId = -1;
        pen.animals.Clear();
    }
}

// setUpDone serves as the trace of an animal's first update. It stays false under the hint and
// turns true after one update without it, which shows that the hint alone held the goose back.
TEST_F(PenLevelTest, ThePensStandStillWhileAHintShows)
{
    Level& l = level();
    gc<Animal> goose = Keep(*l.GooseCorral, AnimalKind::Goose);
    HintManager* hints = l.Hints();
    ASSERT_NE(hints, nullptr);
    hints->CurrentId = 330;
    l.Update();
    EXPECT_FALSE(goose->setUpDone);
    hints->CurrentId = -1;
    l.Update();
    EXPECT_TRUE(goose->setUpDone);
}

// The pictures that stand for the fields of empty pens lie beside the other fields' places: the
// grain the geese's field brings and the buckets of the well stay in sight while the sheep and
// the cows are missing.
TEST_F(PenLevelTest, TheOverlaysOfEmptyPensLeaveTheNeighbouringPlacesInSight)
{
    Level& l = level();
    Keep(*l.GooseCorral, AnimalKind::Goose);
    ASSERT_TRUE(l.SheepCorral->IsEmpty());
    ASSERT_TRUE(l.CowCorral->IsEmpty());
    struct PlaceCase
    {
        const char* name;
        int place;
    };
    for (const PlaceCase& c : {PlaceCase{"grain", kPlaceGrain}, PlaceCase{"well", kPlaceWell}})
    {
        SCOPED_TRACE(c.name);
        Place& place = *l.Places[c.place];
        FRect rect;
        place.GetRect(&rect);
        // The level is updated before each picture, and only the rectangle of the place is drawn,
        // so nothing elsewhere on the homestead can count as a change.
        const auto draw = [&] {
            homestead->Update();
            return homestead->Draw(static_cast<int>(rect.x), static_cast<int>(rect.y),
                                   static_cast<int>(rect.width), static_cast<int>(rect.height),
                                   Testing::kTestGround, [&](Graphics& g) { l.DrawContent(g); });
        };
        const std::vector<std::uint32_t> empty = draw();
        if (c.place == kPlaceGrain)
            place.AddGood(gc<LiveObject*>(new Grain(&l, place.Position.x, place.Position.y)));
        else
            place.AddGood(gc<LiveObject*>(new Bucket(&l, place.Position.x, place.Position.y)));
        const std::vector<std::uint32_t> holding = draw();
        ASSERT_EQ(empty.size(), holding.size());
        // More than a tenth of the pixels must differ, because a few could change through the
        // update between the pictures. In a picture of 71 by 44, which is 3124 pixels, at least
        // 313 have to change.
        std::size_t changed = 0;
        for (std::size_t i = 0; i < empty.size(); ++i)
            changed += empty[i] != holding[i] ? 1 : 0;
        EXPECT_GT(changed, empty.size() / 10) << "the good on the place is hidden";
    }
}

} // namespace

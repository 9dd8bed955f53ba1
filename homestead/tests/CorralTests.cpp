// The enclosures on a homestead of their own, on a hand-driven clock: the lost animals' slots,
// rings and return, the empty sign, the pans' pressure on the leave flags, the order by hunger,
// the pens made from the player's counts and the young growing up in place, and the wander
// points of the five pens.
#include "animals/Animal.h"
#include "animals/RavenCorral.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/HareCorral.h"
#include "homestead/Pan.h"
#include "homestead/SheepCorral.h"
#include "platform/system/Random.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using Testing::TestHomestead;

// Builds a strip of frames 20 wide and 16 high laid side by side, so three frames start at x 0, 20
// and 40. There is no image behind it: the data is made with a null pointer, and the frame list is
// cleared first so that it holds exactly the requested number.
gc<Animation> MakeAnimation(int frames)
{
    gc<AnimationData> data(new AnimationData(nullptr));
    data->frames.Clear();
    for (int k = 0; k < frames; ++k)
        data->frames.Add(FRect(20.0 * k, 0, 20, 16));
    data->Delay = 10;
    return gc<Animation>(new Animation(0.0f, 0.0f, data));
}

// A calm animal of a chosen kind: it stands about, never hungry, and answers the pen's question
// whether it comes back as the test says, counting the questions.
class PenAnimal : public Animal
{
public:
    // Gives the animal enough animations to be updated and drawn without any game resources. The
    // four keys each get a direction set of their own, and the kind and colour come from the
    // caller, so one class can stand in for any species.
    PenAnimal(Level* level, Corral* pen, AnimalKind kind = AnimalKind::Other, bool isBrown = false)
        : Animal(level, pen), kind(kind)
    {
        brown = isBrown;
        for (const char16_t* key : {u"stand", u"walk", u"jump", u"turn"})
        {
            gc<DirectionSet> set(new DirectionSet(0.0f, 0.0f));
            // Directions 0 to 4 must be in place before Complete is called on the set. The tests
            // later turn animals to facings 0 to 7, so these five are not the whole range in use.
            for (int d = 0; d <= 4; ++d)
                set->dir[d] = MakeAnimation(3);
            set->Complete(nullptr, nullptr, 1);
            AddDirectionSet(String(key), set);
        }
        hasNeeds = false;
    }
    AnimalKind Kind() const override { return kind; }
    bool CanRejoinCorral() override
    {
        // Counted before the answer is given, so a refusal counts as a question too.
        ++rejoinQuestions;
        return rejoins;
    }

    AnimalKind kind;
    bool rejoins = true;
    int rejoinQuestions = 0;
};

// A young kind and the adult it grows into, as a species table names them.
class Chick : public PenAnimal
{
public:
    // Takes no colour, while Grown below does. MakeCorralAnimal is instantiated for both in the
    // last test, so it has to accept either form of constructor.
    Chick(Level* level, Corral* pen) : PenAnimal(level, pen, AnimalKind::Chicken) {}
};
class Grown : public PenAnimal
{
public:
    Grown(Level* level, Corral* pen, bool isBrown) : PenAnimal(level, pen, AnimalKind::Hen, isBrown) {}
};

// Notes the leave flag it has when its update begins, and does nothing else.
class FlagNoter : public PenAnimal
{
public:
    using PenAnimal::PenAnimal;
    // The base update is deliberately not called, so nothing an animal does in its own update can
    // alter the flag. What is noted is therefore what the pen left there before it updated its
    // animals.
    void Update() override { leftBeforeUpdate = leaving; }
    bool leftBeforeUpdate = false;
};

// Each test makes its own pens and calls their Update directly, so one call is one step of every
// countdown and the tests can count steps exactly.
class CorralTest : public Testing::HomesteadTest
{
protected:
    void SetUp() override
    {
        HomesteadTest::SetUp();
        // Must follow the base SetUp, since it needs the level. The hint manager may be absent,
        // and then there is nothing to close.
        if (HintManager* hints = level().Hints())
            hints->CloseHint(hints->CurrentId);
    }

    // The animal knows its pen, but the pen does not know the animal yet: the caller has to add it
    // to whichever list the test is about.
    gc<PenAnimal> Make(Corral& pen, AnimalKind kind = AnimalKind::Other)
    {
        return gc<PenAnimal>(new PenAnimal(&level(), &pen, kind));
    }

    // A lost animal whose ring runs down in `wait` updates.
    gc<PenAnimal> Lose(Corral& pen, int wait, AnimalKind kind = AnimalKind::Other)
    {
        // The animal goes straight into the lost list without having walked off, so the wait is
        // the one given here and not the one LostAnimalWait would choose. It is returned so that a
        // test can change its answer afterwards.
        gc<PenAnimal> animal = Make(pen, kind);
        pen.lostAnimals.Add(gc<Corral::LostAnimal>(new Corral::LostAnimal(gc<Animal>(animal), wait)));
        return animal;
    }

    // The slot test reads the rings' rectangles after this call, because a ring's place is settled
    // when it is drawn.
    void DrawSlots(Corral& pen)
    {
        homestead->Draw(0, 0, 400, 600, Testing::kTestGround, [&](Graphics& g) { pen.DrawLostAnimals(&g); });
    }
};

struct SlotCase
{
    const char* pen;
    // The test indexes rings up to this number without a check, so each row needs at least as many
    // points, including a (0, 0) for an undrawn animal.
    int lost;
    // Where the ring of lost animal k is drawn; (0, 0) for one that is not drawn.
    std::vector<FPoint> rings;
};

// The slots depend on how many animals are lost, not just on the index: a single goose sits at x
// 274, but with two the first moves to 238 and the second takes 311. The fourth goose gets no
// slot, so its ring stays at (0, 0).
TEST_F(CorralTest, LostAnimalsSitInTheSlotsTheirNumberGives)
{
    const std::vector<SlotCase> cases = {
        {"goose", 1, {{274, 504}}},
        {"goose", 2, {{238, 504}, {311, 504}}},
        {"goose", 3, {{210, 504}, {274, 504}, {336, 504}}},
        {"goose", 4, {{210, 504}, {274, 504}, {336, 504}, {0, 0}}},
        {"sheep", 1, {{40, 423}}},
        {"sheep", 2, {{37, 380}, {65, 465}}},
        {"cow", 2, {{37, 228}, {37, 282}}},
        {"cow", 3, {{37, 228}, {37, 255}, {37, 282}}},
    };
    for (const SlotCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pen) + " with " + std::to_string(c.lost));
        gc<Corral> pen;
        if (std::string(c.pen) == "goose")
            pen = gc<Corral>(new GooseCorral(&level()));
        else if (std::string(c.pen) == "sheep")
            pen = gc<Corral>(new SheepCorral(&level()));
        else
            pen = gc<Corral>(new CowCorral(&level()));
        // A wait of 6000 is far longer than the single update below, so no animal returns before
        // its slot is checked.
        for (int k = 0; k < c.lost; ++k)
            Lose(*pen, 6000);
        pen->Update();
        DrawSlots(*pen);
        for (int k = 0; k < c.lost; ++k)
        {
            const FRect& rect = pen->lostAnimals[k]->ring->rect;
            EXPECT_EQ(rect.x, c.rings[k].x) << "lost animal " << k;
            EXPECT_EQ(rect.y, c.rings[k].y) << "lost animal " << k;
        }
    }
}

TEST_F(CorralTest, AnUndrawnFourthStillRunsItsRingAndComesBack)
{
    gc<Corral> pen(new GooseCorral(&level()));
    for (int k = 0; k < 3; ++k)
        Lose(*pen, 6000);
    // Only this one can return within the loop: its ring is empty on the 50th update, while the
    // first three still have 5950 to go. Drawing in each round shows that being left undrawn does
    // not hold its countdown up.
    gc<PenAnimal> fourth = Lose(*pen, 50);
    for (int t = 0; t < 50; ++t)
    {
        pen->Update();
        DrawSlots(*pen);
    }
    ASSERT_EQ(pen->animals.Count(), 1);
    EXPECT_EQ(pen->animals[0].Get(), fourth.Get());
    EXPECT_EQ(pen->lostAnimals.Count(), 3);
}

TEST_F(CorralTest, ARefusingAnimalWithAnEmptyRingIsAskedEveryUpdate)
{
    gc<Corral> pen(new SheepCorral(&level()));
    gc<PenAnimal> animal = Lose(*pen, 10);
    animal->rejoins = false;
    // With a wait of 10, nine updates leave one step on the ring. Updates 10 to 14 then each ask
    // once, which makes five questions, and the 15th gets a yes.
    for (int t = 0; t < 9; ++t)
        pen->Update();
    EXPECT_EQ(animal->rejoinQuestions, 0) << "asked only once the ring is empty";
    for (int t = 0; t < 5; ++t)
        pen->Update();
    EXPECT_EQ(animal->rejoinQuestions, 5);
    EXPECT_EQ(pen->lostAnimals.Count(), 1);
    animal->rejoins = true;
    pen->Update();
    EXPECT_EQ(pen->lostAnimals.Count(), 0);
    EXPECT_EQ(pen->animals.Count(), 1);
}

TEST_F(CorralTest, MetGoalsBringEveryLostAnimalBackOnTheNextUpdate)
{
    gc<Corral> pen(new CowCorral(&level()));
    // Both usual obstacles are set up: a long wait and a refusal. Met goals must override the two
    // together, and one update has to empty the whole list, so removing an entry may not skip its
    // neighbour.
    for (int k = 0; k < 4; ++k)
        Lose(*pen, 6000)->rejoins = false;
    pen->Update();
    EXPECT_EQ(pen->lostAnimals.Count(), 4);
    level().GoalsMet = true;
    pen->Update();
    EXPECT_EQ(pen->lostAnimals.Count(), 0);
    EXPECT_EQ(pen->animals.Count(), 4);
}

// Setting Dead stands for having walked off. All three pens drop the animal and retire one object,
// but the goose pen also makes a lost entry, whose icon follows from the animal's kind.
TEST_F(CorralTest, AnAnimalThatWalksOffBecomesLostExceptInTheSpawners)
{
    gc<Corral> goose(new GooseCorral(&level()));
    gc<Corral> hares(new HareCorral(&level()));
    gc<Corral> ravens(new RavenCorral(&level()));
    for (Corral* pen : {goose.Get(), hares.Get(), ravens.Get()})
    {
        gc<PenAnimal> animal = Make(*pen, AnimalKind::Goose);
        pen->animals.Add(gc<Animal>(animal));
        animal->Dead = true;
        const int retired = level().RetiredObjects.Count();
        pen->Update();
        EXPECT_EQ(pen->animals.Count(), 0);
        EXPECT_EQ(level().RetiredObjects.Count(), retired + 1);
    }
    ASSERT_EQ(goose->lostAnimals.Count(), 1);
    EXPECT_EQ(goose->lostAnimals[0]->icon, IMAGE_GUI_ANIMAL_GOOSE);
    EXPECT_EQ(hares->lostAnimals.Count(), 0);
    EXPECT_EQ(ravens->lostAnimals.Count(), 0);
}

// Each timing gets a different delay, 3000 to 3005, so a mixed-up kind or colour shows as a wrong
// number. Note the goats: the brown one uses the plain name and the other has the special one, the
// reverse of sheep and cows. A lamb is in none of these rows and gets 6000.
TEST_F(CorralTest, ALostProducerWaitsTheLevelsDelayOfItsColour)
{
    gc<Corral> pen(new SheepCorral(&level()));
    struct Case
    {
        AnimalKind kind;
        bool brown;
        const char16_t* timing;
    };
    const Case cases[] = {
        {AnimalKind::Sheep, false, u"sheep"}, {AnimalKind::Sheep, true, u"brownsheep"},
        {AnimalKind::Cow, false, u"cow"},     {AnimalKind::Cow, true, u"browncow"},
        {AnimalKind::Goat, true, u"goat"},    {AnimalKind::Goat, false, u"whitegoat"},
    };
    int delay = 3000;
    for (const Case& c : cases)
        level().Data->AnimalTimings[FindAnimalTiming(c.timing)].WaitDelay = delay++;
    // Started again from the same number, so that the cases meet their delays in the order they
    // were handed out.
    delay = 3000;
    for (const Case& c : cases)
    {
        PenAnimal animal(&level(), pen.Get(), c.kind, c.brown);
        EXPECT_EQ(pen->LostAnimalWait(animal), delay++) << NarrowString(String(c.timing));
    }
    PenAnimal lamb(&level(), pen.Get(), AnimalKind::Lamb);
    EXPECT_EQ(pen->LostAnimalWait(lamb), 6000);
}

// The pen is not updated anywhere in this test, so IsEmpty has to give the right answer from the
// lists alone. An ordinary pen remembers having held an animal; a preview pen answers for the
// present moment.
TEST_F(CorralTest, TheEmptySignStopsForGoodOnceThePenHeldAnAnimalExceptInTheShopsPreview)
{
    gc<Corral> pen(new CowCorral(&level()));
    EXPECT_TRUE(pen->IsEmpty());
    gc<PenAnimal> cow = Make(*pen, AnimalKind::Cow);
    pen->animals.Add(gc<Animal>(cow));
    EXPECT_FALSE(pen->IsEmpty());
    pen->animals.Clear();
    EXPECT_FALSE(pen->IsEmpty()) << "once it has held animals it never shows the sign again";

    level().ShopPreview = true;
    gc<Corral> preview(new CowCorral(&level()));
    // The offered animal is not in the animals list, yet it counts as held.
    preview->offeredAnimal = gc<Animal>(Make(*preview, AnimalKind::Cow));
    EXPECT_FALSE(preview->IsEmpty());
    preview->offeredAnimal = gc<Animal>();
    EXPECT_TRUE(preview->IsEmpty()) << "the preview's pens show what they hold now";
    level().ShopPreview = false;
}

// The pen looks at both pans before it updates its animals. Two leaving occupants set all flags,
// one changes nothing, and none clears them all. Occupants are assigned by hand, so no bird has to
// walk to a pan.
TEST_F(CorralTest, PansHeldByLeavingAnimalsSetOrClearEveryLeaveFlag)
{
    gc<Corral> pen(new GooseCorral(&level()));
    gc<WaterPan> water(new WaterPan(&level(), 326, 412));
    gc<EatPan> food(new EatPan(&level(), 270, 395));
    pen->SetPans(gc<Pan>(water), gc<Pan>(food));
    std::vector<gc<FlagNoter>> birds;
    for (int k = 0; k < 4; ++k)
    {
        birds.push_back(gc<FlagNoter>(new FlagNoter(&level(), pen.Get(), AnimalKind::Hen)));
        pen->animals.Add(gc<Animal>(birds.back()));
    }
    water->occupant = birds[0].Get();
    food->occupant = birds[1].Get();
    // Birds 2 and 3 hold no pan and start without the flag, so they show that it spreads beyond
    // the occupants.
    birds[0]->leaving = true;
    birds[1]->leaving = true;
    pen->Update();
    for (const gc<FlagNoter>& bird : birds)
        EXPECT_TRUE(bird->leftBeforeUpdate);

    // One leaving occupant leaves every flag as it is.
    birds[1]->leaving = false;
    // The flags are now mixed, with birds 0 and 3 set and 1 and 2 clear, so either setting or
    // clearing them all would be noticed.
    birds[2]->leaving = false;
    pen->Update();
    EXPECT_TRUE(birds[0]->leftBeforeUpdate);
    EXPECT_FALSE(birds[1]->leftBeforeUpdate);
    EXPECT_FALSE(birds[2]->leftBeforeUpdate);
    EXPECT_TRUE(birds[3]->leftBeforeUpdate);

    // No leaving occupant clears them all.
    water->occupant = nullptr;
    pen->Update();
    for (const gc<FlagNoter>& bird : birds)
        EXPECT_FALSE(bird->leftBeforeUpdate);
}

// The lowest countdown comes first, so the expected order is -20, 40, 300, 500. Just the order is
// checked, not the values, and equal neighbours would pass.
TEST_F(CorralTest, TheAnimalsAreSortedByHungerAfterEachUpdate)
{
    gc<Corral> pen(new SheepCorral(&level()));
    const int hunger[] = {500, -20, 300, 40};
    for (int h : hunger)
    {
        gc<PenAnimal> animal = Make(*pen);
        animal->hungerCountdown = h;
        pen->animals.Add(gc<Animal>(animal));
    }
    pen->Update();
    for (int i = 1; i < pen->animals.Count(); ++i)
        EXPECT_LE(pen->animals[i - 1]->hungerCountdown, pen->animals[i]->hungerCountdown);
}

// A point counts as held while its freeTicks is low, so setting 0 imitates an animal on it. With
// all three held, point 0 moves from x 67 to 61 and no free index is left, which is reported as
// -1.
TEST_F(CorralTest, TheSheepPensFirstWaitPointsCloseUpWhileAllThreeAreHeld)
{
    gc<Corral> pen(new SheepCorral(&level()));
    ASSERT_EQ(pen->waitPoints.Count(), 3);
    EXPECT_EQ(pen->FindFreeWaitPoint(), 0);
    for (Corral::WaitPoint& point : pen->waitPoints)
        point.freeTicks = 0;
    pen->Update();
    EXPECT_EQ(pen->waitPoints[0].x, 61.0);
    EXPECT_EQ(pen->waitPoints[1].y, 509.0);
    EXPECT_EQ(pen->FindFreeWaitPoint(), -1);
    for (int t = 0; t < 3; ++t)
        pen->Update();
    // Nobody holds them any more: the fourth update frees them and they move back.
    EXPECT_EQ(pen->FindFreeWaitPoint(), 0);
    // The points became free after four updates in all; their places are looked at after this
    // fifth one, which sees them free from the start.
    pen->Update();
    EXPECT_EQ(pen->waitPoints[0].x, 67.0);
    EXPECT_EQ(pen->waitPoints[2].x, 61.0);
}

// The five pens' areas, as the wander points must respect them.
struct AreaCase
{
    const char* name;
    std::function<gc<Corral>(Level*)> make;
};

std::vector<AreaCase> AreaCases()
{
    return {
        {"goose", [](Level* l) { return gc<Corral>(new GooseCorral(l)); }},
        {"sheep", [](Level* l) { return gc<Corral>(new SheepCorral(l)); }},
        {"cow", [](Level* l) { return gc<Corral>(new CowCorral(l)); }},
        {"hare", [](Level* l) { return gc<Corral>(new HareCorral(l)); }},
        {"raven", [](Level* l) { return gc<Corral>(new RavenCorral(l)); }},
    };
}

// The corners are stored row by row, not around the edge, so the area is split along the line from
// corner 1 to corner 2. For corners (100, 510), (200, 510), (100, 590), (200, 590) that gives the
// upper left and the lower right triangle. Taking them as a ring would test the wrong shape.
bool InArea(const Corral& pen, const FPoint& p)
{
    const auto f = [](double v) { return static_cast<float>(v); };
    const FPoint* c = pen.corners;
    const float x = f(p.x);
    const float y = f(p.y);
    return PointInTriangle(x, y, f(c[0].x), f(c[0].y), f(c[1].x), f(c[1].y), f(c[2].x), f(c[2].y)) ||
           PointInTriangle(x, y, f(c[1].x), f(c[1].y), f(c[2].x), f(c[2].y), f(c[3].x), f(c[3].y));
}

TEST_F(CorralTest, WanderPointsLieInThePensArea)
{
    for (const AreaCase& c : AreaCases())
    {
        SCOPED_TRACE(c.name);
        gc<Corral> pen = c.make(&level());
        gc<PenAnimal> animal = Make(*pen);
        // Forty rounds give each of the eight facings five random starting points. Only the area
        // is checked here, since a narrow pen may have no point that also suits the facing.
        for (int k = 0; k < 40; ++k)
        {
            // From a point of the area, facing each way in turn.
            FPoint start;
            // Without an animal there is no facing or distance to respect, so this gives a plain
            // point of the area to start from.
            pen->PickWanderPoint(&start, nullptr);
            animal->SetPosition(start);
            animal->facing = k % 8;
            FPoint out;
            pen->PickWanderPoint(&out, animal.Get());
            EXPECT_TRUE(InArea(*pen, out)) << out.x << ", " << out.y;
        }
    }
}

TEST_F(CorralTest, AWanderPointIsNearTheFacingAwayFromTheAnimalAndOutOfThePanelsCorner)
{
    // Room enough all round: the first search finds a point by its rules.
    gc<Corral> hares(new HareCorral(&level()));
    gc<PenAnimal> hare = Make(*hares);
    for (int facing = 0; facing < 8; ++facing)
    {
        for (int k = 0; k < 10; ++k)
        {
            // Every pick starts from the same spot, so the direction and the distance can be
            // measured from one fixed point.
            hare->SetPosition(FPoint(400.0, 300.0));
            hare->facing = facing;
            FPoint out;
            hares->PickWanderPoint(&out, hare.Get());
            const FPoint from(400.0, 300.0);
            EXPECT_TRUE(hare->IsAdjacentDirection(hare->GetDirection(from, out)))
                << "facing " << facing << " to " << out.x << ", " << out.y;
            EXPECT_GE(std::hypot(out.x - from.x, out.y - from.y), 20.0);
        }
    }
    // The goose pen reaches into the corner of the plant panel, where no bird is sent.
    gc<Corral> geese(new GooseCorral(&level()));
    gc<PenAnimal> goose = Make(*geese);
    for (int k = 0; k < 60; ++k)
    {
        // The forbidden corner begins 27 to the left and 5 below this spot, well within reach of a
        // pick, so a missing rule would be likely to show within 60 tries. The facing of -1 is
        // none of the eight used above.
        goose->SetPosition(FPoint(250.0, 530.0));
        goose->facing = -1;
        FPoint out;
        geese->PickWanderPoint(&out, goose.Get());
        EXPECT_FALSE(out.x < 223 && out.y >= 535) << out.x << ", " << out.y;
    }
}

TEST_F(CorralTest, AWanderPointSearchStopsAfterTwoHundredTries)
{
    // In the shop's preview nothing below 500 is taken: a pen lying wholly below it refuses
    // every try, and its search draws exactly two numbers for each of its 200 tries.
    level().ShopPreview = true;
    gc<Corral> pen(new Corral(&level()));
    // The corners form an upright rectangle, so no try fails for lying outside the area; the
    // preview's limit at 500 is what refuses them all.
    const FPoint low[4] = {{100, 510}, {200, 510}, {100, 590}, {200, 590}};
    std::copy(std::begin(low), std::end(low), pen->corners);
    Platform::srand(7);
    FPoint out;
    pen->PickWanderPoint(&out, nullptr);
    // The next number of the sequence marks how far the search got. After the replay from the same
    // seed it must come again, which would fail if the search had made one try more or fewer.
    const int after = Platform::rand();
    Platform::srand(7);
    int lastX = 0;
    int lastY = 0;
    for (int k = 0; k < 200; ++k)
    {
        // The replay has to draw x before y, with bounds from the smallest corner to one past the
        // largest, or the numbers would no longer match the search.
        lastX = RandomInt(100, 201);
        lastY = RandomInt(510, 591);
    }
    EXPECT_EQ(Platform::rand(), after);
    EXPECT_EQ(out.x, lastX) << "the last try stands";
    EXPECT_EQ(out.y, lastY);
    level().ShopPreview = false;
}

// The three animals sit in three different places: the pen's own list, the shop's list and the
// offered slot. DelayHunger must reach them all, raising a countdown of -5 to 1000 and running an
// update for each.
TEST_F(CorralTest, ThePreviewsAnimalsRoamButNeverGetHungry)
{
    gc<Corral> pen(new GooseCorral(&level()));
    gc<PenAnimal> kept = Make(*pen);
    gc<PenAnimal> shown = Make(*pen);
    gc<PenAnimal> offered = Make(*pen);
    pen->animals.Add(gc<Animal>(kept));
    pen->shopAnimals.Add(gc<Animal>(shown));
    pen->offeredAnimal = gc<Animal>(offered);
    // The list copies the handles, not the animals, so the change reaches the same three objects.
    for (const gc<PenAnimal>& a : {kept, shown, offered})
        a->hungerCountdown = -5;
    pen->DelayHunger();
    for (const gc<PenAnimal>& a : {kept, shown, offered})
    {
        EXPECT_EQ(a->hungerCountdown, 1000);
        EXPECT_TRUE(a->setUpDone) << "it ran an update";
    }
}

// The rows are worked through in table order: two chickens, then one brown animal, then no hens,
// which makes three. The kind comes from the class the row makes and not from its name, so the
// BROWNCOW row yields a Hen here.
TEST_F(CorralTest, APenMakesThePlayersAnimalsRowByRowAndTheYoungGrowUpInPlace)
{
    PlayerProgress* progress = level().CurrentProgress();
    ASSERT_NE(progress, nullptr);
    progress->chickens = 2;
    progress->brownCows = 1;
    const CorralTable table{
        {
            {u"CHICKEN", &PlayerProgress::chickens, false, &MakeCorralAnimal<Chick>},
            {u"BROWNCOW", &PlayerProgress::brownCows, true, &MakeCorralAnimal<Grown>},
            {u"HEN", &PlayerProgress::hens, false, &MakeCorralAnimal<Grown>},
        },
        {{AnimalKind::Chicken, &MakeCorralAnimal<Grown>, 0}},
    };
    gc<Corral> pen(new Corral(&level()));
    pen->CreateAnimals(table);
    ASSERT_EQ(pen->animals.Count(), 3);
    EXPECT_EQ(pen->animals[0]->Kind(), AnimalKind::Chicken);
    EXPECT_EQ(pen->animals[1]->Kind(), AnimalKind::Chicken);
    EXPECT_EQ(pen->animals[2]->Kind(), AnimalKind::Hen);
    EXPECT_TRUE(pen->animals[2]->brown);
    EXPECT_EQ(pen->animals[0]->corral, pen.Get());

    // The second young is chosen so that its place between two others can be checked. It is made
    // brown by hand, which no row for chickens asks for, so a brown adult must have taken its
    // colour from the young.
    gc<Animal> young = pen->animals[1];
    young->SetPosition(FPoint(300.0, 500.0));
    young->facing = 3;
    young->brown = true;
    young->growUp = true;
    const int retired = level().RetiredObjects.Count();
    pen->GrowUp(table);
    ASSERT_EQ(pen->animals.Count(), 3);
    gc<Animal> adult = pen->animals[1];
    EXPECT_EQ(adult->Kind(), AnimalKind::Hen);
    EXPECT_TRUE(adult->brown) << "the colour stays";
    EXPECT_FLOAT_EQ(adult->Position.x, 300.0f);
    EXPECT_FLOAT_EQ(adult->Position.y, 500.0f);
    EXPECT_EQ(adult->facing, 3);
    // The tolerance is much wider than rounding needs, because the adult has already run an update
    // by the time Flash is read.
    EXPECT_NEAR(adult->Flash, 4.0f, 0.011f);
    EXPECT_TRUE(adult->setUpDone) << "the adult ran its first update";
    EXPECT_EQ(pen->animals[0]->Kind(), AnimalKind::Chicken) << "a young not ready stays";
    EXPECT_EQ(level().RetiredObjects.Count(), retired + 1);
}

} // namespace

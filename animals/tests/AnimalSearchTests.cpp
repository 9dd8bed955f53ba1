// The searches of an enclosure by animal class: the counts (at home and lost, by the brown flag,
// derived classes included) and the current hint's hand at the last white animal at home.
#include "animals/Animal.h"
#include "gameplay/AnimalSearch.h"
#include "gameplay/HintManager.h"
#include "homestead/Corral.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

namespace
{

class Ewe : public Animal
{
public:
    Ewe(Level* level, Corral* pen, bool isBrown, float x) : Animal(level, pen)
    {
        brown = isBrown;
        SetPosition(FPoint(x, 400.0));
    }
};
class Lambkin : public Animal
{
public:
    Lambkin(Level* level, Corral* pen, float x) : Animal(level, pen) { SetPosition(FPoint(x, 420.0)); }
};
// A kind of its own that still is a ewe.
class OldEwe : public Ewe
{
public:
    OldEwe(Level* level, Corral* pen, float x) : Ewe(level, pen, false, x) {}
};

class AnimalSearchTest : public Testing::HomesteadTest
{
protected:
    void SetUp() override
    {
        HomesteadTest::SetUp();
        pen = gc<Corral>(new Corral(&level()));
    }

    template <class T, class... Args> gc<Animal> Keep(Args... args)
    {
        gc<Animal> a(new T(&level(), pen.Get(), args...));
        pen->animals.Add(a);
        return a;
    }

    gc<Corral> pen;
};

TEST_F(AnimalSearchTest, CountsByClassAndFlagAtHomeAndLost)
{
    EXPECT_EQ(CountAnimals<Ewe>(pen.Get(), false), 0);
    EXPECT_EQ(CountAnimals<Lambkin>(pen.Get(), true), 0);
    Keep<Ewe>(false, 100.0f);
    Keep<Ewe>(false, 110.0f);
    Keep<Ewe>(true, 120.0f);
    for (float x : {130.0f, 140.0f, 150.0f})
        Keep<Lambkin>(x);
    struct Case
    {
        int (*count)(Corral*, bool);
        bool brown;
        int expected;
    };
    const Case cases[] = {
        {&CountAnimals<Ewe>, false, 2},
        {&CountAnimals<Ewe>, true, 1},
        {&CountAnimals<Lambkin>, false, 3},
        {&CountAnimals<Lambkin>, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count(pen.Get(), c.brown), c.expected) << c.brown;

    // A lost ewe still counts; a ewe of a derived kind counts as a ewe.
    gc<Animal> lost(new Ewe(&level(), pen.Get(), false, 90.0f));
    pen->lostAnimals.Add(gc<Corral::LostAnimal>(new Corral::LostAnimal(lost, 100)));
    Keep<OldEwe>(160.0f);
    EXPECT_EQ(CountAnimals<Ewe>(pen.Get(), false), 4);
    EXPECT_EQ(CountAnimals<OldEwe>(pen.Get(), false), 1);
}

TEST_F(AnimalSearchTest, TheHandPointsAtTheLastWhiteAnimalAtHomeOnly)
{
    HintManager* hints = level().Hints();
    ASSERT_NE(hints, nullptr);
    ASSERT_NE(hints->Find(770), nullptr);
    hints->CurrentId = 770;
    hints->SetHintPoint(770, 5.0f, 6.0f);

    // Lost and brown ewes are never pointed at.
    gc<Animal> lost(new Ewe(&level(), pen.Get(), false, 90.0f));
    pen->lostAnimals.Add(gc<Corral::LostAnimal>(new Corral::LostAnimal(lost, 100)));
    Keep<Ewe>(true, 120.0f);
    Keep<Lambkin>(130.0f);
    level().PointHintAt<Ewe>(pen, 10.0f, -45.0f);
    EXPECT_EQ(hints->Find(770)->PointerX, 5.0f);
    EXPECT_EQ(hints->Find(770)->PointerY, 6.0f);

    Keep<Ewe>(false, 200.0f);
    Keep<Ewe>(false, 300.0f);
    level().PointHintAt<Ewe>(pen, 10.0f, -45.0f);
    EXPECT_EQ(hints->Find(770)->PointerX, 310.0f) << "the later of two";
    EXPECT_EQ(hints->Find(770)->PointerY, 355.0f);
    hints->CurrentId = -1;
}

} // namespace

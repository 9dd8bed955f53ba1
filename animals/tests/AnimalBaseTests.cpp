// The animal base without a level: direction sets and their mirror fill and alignment, action
// lists, playing animations by key and facing, the walk that stands in for a missing hop, the
// neighbouring directions, the hit test of a gone animal and the pixel snap of mirrored frames.
#include "animals/ActionList.h"
#include "animals/Animal.h"
#include "animals/DirectionSet.h"
#include "engine/animation/Animation.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

namespace
{

// An animation of frames of the size, each shown for the delay.
gc<Animation> MakeAnimation(float width, float height, int frames = 1, int type = kAnimationForward,
                            int delay = 10)
{
    gc<AnimationData> data(new AnimationData(nullptr));
    // Cleared first, so that exactly the frames added below are left whatever the new data starts
    // with. They lie side by side: at width 40 the third frame begins at x 80.
    data->frames.Clear();
    for (int k = 0; k < frames; ++k)
        data->frames.Add(FRect(width * k, 0, width, height));
    data->Type = type;
    data->Delay = delay;
    return gc<Animation>(new Animation(0.0f, 0.0f, data));
}

// An animal without a level or an enclosure, for the parts of the base that need neither. A test
// sets the facing itself and hands out animations with Give.
class TestAnimal : public Animal
{
public:
    TestAnimal() : Animal(nullptr, nullptr) {}

    // A set under the key for the directions given, completed.
    void Give(const char16_t* key, std::initializer_list<int> dirs, int frames = 1,
              int type = kAnimationForward)
    {
        gc<DirectionSet> set(new DirectionSet(0.0f, 0.0f));
        for (int d : dirs)
            set->dir[d] = MakeAnimation(40.0f, 30.0f, frames, type);
        // Complete mirrors the given directions to the other side, so a set given 0 to 4 can be
        // played in all eight facings, while one given just 0 still has nothing for facing 4.
        set->Complete(nullptr, nullptr, 0);
        AddDirectionSet(String(key), set);
    }
};

class AnimalBaseTest : public ::testing::Test
{
protected:
    // A fixed seed, so that whatever the base draws at random is the same on each run.
    void SetUp() override { Platform::srand(7); }
};

TEST(DirectionSetTest, TheMirrorFillCompletesTheLeftFromTheRightAndBack)
{
    struct Case
    {
        std::initializer_list<int> given;
        int filled;
        int from;
    };
    // A direction and its mirror add up to 8: 5 is filled from 3, 6 from 2, 7 from 1, and the same
    // the other way round. 0 and 4 have no partner here, which is why the full set below is given
    // both.
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, 5, 3},
        {{0, 1, 2, 3, 4}, 6, 2},
        {{0, 1, 2, 3, 4}, 7, 1},
        {{7}, 1, 7},
        {{6}, 2, 6},
        {{5}, 3, 5},
    };
    for (const Case& c : cases)
    {
        DirectionSet set(0.0f, 0.0f);
        for (int d : c.given)
            set.dir[d] = MakeAnimation(40.0f, 30.0f);
        set.Complete(nullptr, nullptr, 0);
        ASSERT_TRUE(set.dir[c.filled]) << c.filled;
        EXPECT_NE(set.dir[c.filled]->mirror, 0.0f) << c.filled << " plays mirrored";
        // The two directions share the frames but not the animation object, so each can hold its
        // own mirror flag and offset.
        EXPECT_EQ(set.dir[c.filled]->data, set.dir[c.from]->data) << c.filled;
        EXPECT_NE(set.dir[c.filled].Get(), set.dir[c.from].Get()) << "an animation of its own";
    }
    DirectionSet full(0.0f, 0.0f);
    for (int d : {0, 1, 2, 3, 4})
        full.dir[d] = MakeAnimation(40.0f, 30.0f);
    full.Complete(nullptr, nullptr, 0);
    for (int d = 0; d < kFacings; ++d)
        EXPECT_TRUE(full.dir[d]) << d;
    EXPECT_EQ(full.dir[1]->mirror, 0.0f) << "a given direction keeps its own picture";
}

TEST(DirectionSetTest, FramesOfAnotherSizeAreAlignedByTheMode)
{
    struct Case
    {
        int mode;
        float frameWidth;
        bool mirrored;
        float expectedDx;
    };
    // Against the reference width of 40, mode 0 expects half the extra width, (45 - 40) / 2 = 2.5,
    // and one more for a mirrored odd width, 3.5; an even 44 gives a plain 2. Mode 1 expects the
    // half as a whole number, mirrored or not: 2.5 becomes 3 and, for width 35, -2.5 becomes -2.
    // Mode 2 expects no sideways shift.
    const Case cases[] = {
        {0, 45.0f, true, 3.5f}, {0, 45.0f, false, 2.5f},  {0, 44.0f, true, 2.0f},  {1, 45.0f, false, 3.0f},
        {1, 45.0f, true, 3.0f}, {1, 35.0f, false, -2.0f}, {2, 45.0f, false, 0.0f},
    };
    const int refWidths[kFacings] = {40, 40, 40, 40, 40, 40, 40, 40};
    const int refHeights[kFacings] = {30, 30, 30, 30, 30, 30, 30, 30};
    for (const Case& c : cases)
    {
        DirectionSet set(1.0f, -2.0f);
        // Direction 2 is given; 6 is its mirror.
        set.dir[2] = MakeAnimation(c.frameWidth, 34.0f);
        set.Complete(refWidths, refHeights, c.mode);
        const int d = c.mirrored ? 6 : 2;
        // The shift is added to the offset the set was built with: mode 0, width 45, mirrored
        // gives 1 + 3.5 = 4.5. The height works alike in every mode: -2 + (34 - 30) = 2.
        EXPECT_FLOAT_EQ(set.dir[d]->x, 1.0f + c.expectedDx) << "mode " << c.mode << " width " << c.frameWidth;
        EXPECT_FLOAT_EQ(set.dir[d]->y, -2.0f + 4.0f) << "the extra height moves it up";
    }
}

TEST_F(AnimalBaseTest, AnActionListRunsItsItemsLoopsAndReversesAndCountsPasses)
{
    TestAnimal animal;
    animal.facing = 4;
    animal.Give(u"turn", {0, 1, 2, 3, 4}, 3);
    animal.Give(u"eat", {0, 1, 2, 3, 4}, 2);
    ActionList list(&animal);
    ActionList::Item eat(String(u"eat"), false);
    eat.repeat = 2;
    list.items.Add(ActionList::Item(String(u"turn"), false));
    list.items.Add(eat);
    list.items.Add(ActionList::Item(String(u"turn"), true));
    ASSERT_TRUE(list.CanPlay());

    // The script as the animal's update runs it: the list, then the layers' advance.
    std::vector<std::pair<int, int>> starts; // (update, index) whenever the item changes
    // No item has index -2, so the very first update is recorded as a change as well.
    int lastIndex = -2;
    for (int tick = 0; tick < 400 && list.passes == 0; ++tick)
    {
        list.Update();
        if (list.index != lastIndex)
        {
            starts.emplace_back(tick, list.index);
            lastIndex = list.index;
        }
        // The list picks the item, but its frames pass here, one unit of the delay per tick. An
        // item's end is therefore noticed by the list in the tick after its last advance.
        animal.Current->Update(1.0f);
    }
    // "turn" three frames of 10: one loop; "eat" two frames, two loops; "turn" backwards from the
    // start of its last frame: it ends once it has run back through its first frame.
    ASSERT_EQ(starts.size(), 4u);
    // The ticks add up from the delays: 3 * 10 = 30 for "turn", then 2 * 2 * 10 = 40 for "eat"
    // makes 70. The backwards "turn" takes 21 instead of 30, since it begins at the start of its
    // last frame, which makes 91.
    EXPECT_EQ(starts[0], std::make_pair(0, 0));
    EXPECT_EQ(starts[1], std::make_pair(30, 1));
    EXPECT_EQ(starts[2], std::make_pair(70, 2));
    // The wrap to item 0 raises the pass count in the same update, so the loop stops right after
    // recording this fourth start.
    EXPECT_EQ(starts[3], std::make_pair(91, 0));
    EXPECT_EQ(list.passes, 1);
    EXPECT_EQ(animal.currentKey, String(u"turn"));
    EXPECT_EQ(animal.Current->step, 1) << "the first item starts again forwards";
}

TEST_F(AnimalBaseTest, AReversedItemStartsAtItsLastFrameBackwards)
{
    TestAnimal animal;
    animal.facing = 2;
    animal.Give(u"turn", {0, 1, 2, 3, 4}, 4);
    ActionList list(&animal);
    list.items.Add(ActionList::Item(String(u"turn"), true));
    // One update is enough: starting an item places the frame and the direction at once, before
    // any time has passed.
    list.Update();
    EXPECT_EQ(animal.Current->frame, 3);
    EXPECT_EQ(animal.Current->step, -1);
}

TEST_F(AnimalBaseTest, AListWithAKeyTheAnimalLacksCannotPlay)
{
    TestAnimal animal;
    animal.facing = 4;
    animal.Give(u"turn", {0, 1, 2, 3, 4});
    ActionList list(&animal);
    EXPECT_TRUE(list.CanPlay()) << "an empty list";
    // One known key beside an unknown one, since a single missing key must be enough to refuse the
    // whole list.
    list.items.Add(ActionList::Item(String(u"turn"), false));
    list.items.Add(ActionList::Item(String(u"dance"), false));
    EXPECT_FALSE(list.CanPlay());
}

TEST_F(AnimalBaseTest, PlayingAMissingKeyOrFacingChangesNothing)
{
    TestAnimal animal;
    animal.facing = 4;
    animal.Give(u"stand", {0, 1, 2, 3, 4});
    animal.Give(u"back", {0});
    ASSERT_TRUE(animal.PlayAnimation(String(u"stand")));
    gc<Animation> shown = animal.Current;
    // Two different reasons to refuse: "fly" has no set at all, "back" has one but nothing in it
    // for facing 4.
    for (const char16_t* key : {u"fly", u"back"})
    {
        EXPECT_FALSE(animal.PlayAnimation(String(key))) << NarrowString(String(key));
        EXPECT_EQ(animal.currentKey, String(u"stand"));
        EXPECT_EQ(animal.Current.Get(), shown.Get());
    }
    // Turned to the one direction it was given, the same key plays, so the refusal above was due
    // to the facing.
    animal.facing = 0;
    EXPECT_TRUE(animal.PlayAnimation(String(u"back")));
}

TEST_F(AnimalBaseTest, WithoutJumpAHopIsAWalk)
{
    TestAnimal animal;
    animal.Give(u"walk", {0, 1, 2, 3, 4});
    animal.walkStep = 0.6f;
    animal.Step = 0.5f;
    animal.moveMode = 2;
    // The hop, mode 2, is turned into a walk, mode 1, and the step must change with it from 0.5 to
    // walkStep, or the animal would show a walk at the hop's speed.
    animal.SetDirection(6);
    EXPECT_EQ(animal.facing, 6);
    EXPECT_EQ(animal.moveMode, 1);
    EXPECT_FLOAT_EQ(animal.Step, 0.6f);
    EXPECT_EQ(animal.currentKey, String(u"walk"));

    // With the key present nothing is replaced: mode and step stay as they were set.
    animal.Give(u"jump", {0, 1, 2, 3, 4});
    animal.moveMode = 2;
    animal.Step = 0.5f;
    animal.SetDirection(4);
    EXPECT_EQ(animal.moveMode, 2);
    EXPECT_EQ(animal.currentKey, String(u"jump"));
    EXPECT_FLOAT_EQ(animal.Step, 0.5f);
}

TEST_F(AnimalBaseTest, NeighbouringDirections)
{
    struct Case
    {
        int facing;
        int dir;
        bool adjacent;
    };
    // The directions form a ring, so 0 and 7 are neighbours although they differ by 7. The facing
    // itself counts as adjacent, and from -1 both directions tried are accepted.
    const Case cases[] = {
        {0, 7, true}, {0, 1, true}, {0, 0, true},  {0, 2, false}, {0, 4, false},
        {7, 0, true}, {4, 5, true}, {-1, 3, true}, {-1, 0, true},
    };
    TestAnimal animal;
    for (const Case& c : cases)
    {
        animal.facing = c.facing;
        EXPECT_EQ(animal.IsAdjacentDirection(c.dir), c.adjacent) << c.facing << " " << c.dir;
    }
}

TEST_F(AnimalBaseTest, AGoneAnimalIsNeverHit)
{
    TestAnimal animal;
    animal.Bounds = FRect(10, 10, 40, 30);
    // Shows first that the point lies inside the bounds, so the miss below can come from the gone
    // flag alone.
    EXPECT_TRUE(animal.HitTest(20.0f, 20.0f));
    animal.gone = true;
    EXPECT_FALSE(animal.HitTest(20.0f, 20.0f));
}

TEST_F(AnimalBaseTest, MirroredFramesOfAnOddWidthStayOnWholePixels)
{
    struct Case
    {
        int facing;
        float width;
        double expectedX;
    };
    // The frame is anchored at its bottom centre over x 100.
    const Case cases[] = {
        {6, 45.4f, 100.0 - 45.4f * 0.5f + 1.0},
        {3, 45.4f, 100.0 - 45.4f * 0.5f},
        {6, 44.0f, 100.0 - 22.0},
        {5, 44.6f, 100.0 - 44.6f * 0.5f + 1.0},
    };
    for (const Case& c : cases)
    {
        TestAnimal animal;
        animal.facing = c.facing;
        // The picture is set directly, without a completed direction set, so it is the facing that
        // tells UpdateRect whether the frame is mirrored.
        animal.Current = MakeAnimation(c.width, 30.0f);
        animal.Position = PointF(100.0f, 200.0f);
        animal.UpdateRect();
        // For width 45.4 the left edge is 100 - 22.7 = 77.3, and 78.3 when mirrored. Width 44.6
        // gets the extra pixel too, so the width is rounded to 45 before it is tested for odd;
        // cutting it to 44 would lose the pixel.
        EXPECT_NEAR(animal.Bounds.x, c.expectedX, 1e-4) << c.facing << " " << c.width;
    }
}

} // namespace

// The girl on a level of the loaded game: her walk graph and perspective, her direction and
// layer stacks with and without goods, the job queue's answers and the targets that change the
// queue inside their answer, the right click during a work, the strong-bull drink, the lengths
// of her works, her idle choice, her routes over the building row and through the rest points,
// and her hands.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/app/Game.h"
#include "game/app/SharedSound.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/tests/support/LoadedGame.h"
#include "platform/system/Random.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// More updates than any walk across the homestead takes.
constexpr int kLongWalk = 5000;

// A good of one class whose twelve hand animations are objects of their own, to be told apart
// on her layers.
class TestGood : public HandObject
{
public:
    // All the animations share the data of look but are separate objects, so a test can tell by
    // pointer which of them she has put on a layer.
    TestGood(Level* level, ObjectClass c, const gc<AnimationData>& look) : HandObject(level, 0.0f, 0.0f)
    {
        MarkClass(c);
        for (gc<Animation>& a : HandAnimations)
            a = gc<Animation>(new Animation(0.0f, 0.0f, look));
    }
};

// A target that answers its jobs from a script (the last answer repeats) and may do something
// to the queue while it answers.
class ScriptedTarget : public LiveObject
{
public:
    ScriptedTarget(Level* level, std::vector<int> script, float x = 0.0f, float y = 0.0f)
        : LiveObject(level, x, y), answers(std::move(script))
    {
    }
    // Notes the action, runs the callback, then gives the next answer of the script. The script
    // {0, 1} answers 0, 1, 1 and so on; an empty one answers -1.
    int DoAction(int action) override
    {
        actions.push_back(action);
        // Runs before asked is raised, so a callback that tests t.asked == 0 acts on the first
        // asking only.
        if (during)
            during(*this);
        int i = asked < static_cast<int>(answers.size()) ? asked : static_cast<int>(answers.size()) - 1;
        ++asked;
        return answers.empty() ? -1 : answers[i];
    }

    std::vector<int> answers;
    std::vector<int> actions;
    std::function<void(ScriptedTarget&)> during;
    int asked = 0;
};

// A drink under the test's control: active decides whether it is in effect, and drunk counts the
// calls of SetDrunk.
class FakeDrink : public StrongBullDrink
{
public:
    bool DrinkInEffect() const override { return active; }
    void SetDrunk() override { ++drunk; }
    bool active = false;
    int drunk = 0;
};

class GirlTest : public GameplayTesting::LoadedGameTest
{
protected:
    void SetUp() override
    {
        LoadedGameTest::SetUp();
        MakeLevel(1);
    }

    // Hides the base's function of the same name, hence the qualified call inside. Tests call it
    // again for a fresh girl. The assignment destroys the former level, so girl is fetched anew,
    // and a pointer or reference taken from the old girl must not be used afterwards.
    void MakeLevel(int background)
    {
        level = LoadedGameTest::MakeLevel(MakeData(5, background));
        ASSERT_TRUE(level->Girl);
        girl = level->Girl.Get();
    }

    // Every good has the look of one blink animation, since the tests compare objects and classes,
    // not pictures.
    gc<HandObject> Good(ObjectClass c)
    {
        return gc<HandObject>(
            new TestGood(level.get(), c, GetAnimation(game().animationRegistry, u"Girl\\body_blink")));
    }

    // Updates until the target has been asked (or the walk is far too long); false when it
    // never was.
    bool WalkUntilAsked(const ScriptedTarget& target, int asked = 1)
    {
        for (int i = 0; i < kLongWalk && target.asked < asked; ++i)
            girl->Update();
        return target.asked >= asked;
    }

    // The rest points and junctions she stands on while she walks until the target is asked.
    struct Walk
    {
        std::vector<int> restPoints;
        std::vector<int> junctions;
        bool asked = false;
    };
    // Looks at her place after each update and notes the rest points and junctions she stands on
    // exactly, in the order she meets them.
    Walk WalkTo(const ScriptedTarget& target)
    {
        Walk walk;
        // A place outside the field, so that her position after the first update counts as new
        // even if she has not moved.
        PointF last(-1.0f, -1.0f);
        for (int i = 0; i < kLongWalk && target.asked == 0; ++i)
        {
            girl->Update();
            // Updates in which she does not move are passed over; otherwise a point she waits on
            // would be listed several times.
            if (girl->Position == last)
                continue;
            last = girl->Position;
            for (int r = 0; r < girl->RestPoints.Count(); ++r)
                if (At(girl->RestPoints.At(r)))
                    walk.restPoints.push_back(r);
            for (int j = kNodeFirstJunction; j <= kNodeLastJunction; ++j)
                if (At(girl->Graph.Nodes.At(j)))
                    walk.junctions.push_back(j);
        }
        walk.asked = target.asked > 0;
        return walk;
    }
    // Compares without tolerance, with the point narrowed to float as her position is. Passing
    // close to a point does not count: she has to be set on it.
    bool At(const FPoint& p) const
    {
        return girl->Position.x == static_cast<float>(p.x) && girl->Position.y == static_cast<float>(p.y);
    }
    // Turns her without a walk: the direction's layers first, then the field, then the layers of
    // the goods she carries.
    void Face(int direction)
    {
        girl->SetDirection(direction);
        girl->Direction = direction;
        girl->UpdateCarriedItemLayers();
    }
    // Puts a good into her left hand only.
    void HoldLeft(const gc<HandObject>& item)
    {
        // The right hand is filled first, so a bucket takes it up while the item goes into the
        // left, and is then released. The ASSERTs leave this helper only, not the test that calls
        // it.
        gc<HandObject> filler = Good(ObjectClass::Bucket);
        ASSERT_TRUE(girl->PickUp(filler));
        ASSERT_TRUE(girl->PickUp(item));
        girl->ReleaseRightHandItem();
    }

    std::unique_ptr<Level> level;
    Girl* girl = nullptr;
};

TEST_F(GirlTest, TheWaterLevelsGraphReachesTheMillOnlyThroughTheBakerysPlace)
{
    struct Case
    {
        int background;
        int edges;
        bool millToJunction;
    };
    // Background 3 has one edge fewer than the others, the one from the windmill to the first
    // junction. That is why its route to the mill has to pass the bakery's place.
    const Case cases[] = {{1, 13, true}, {2, 13, true}, {3, 12, false}};
    for (const Case& c : cases)
    {
        MakeLevel(c.background);
        EXPECT_EQ(girl->Graph.Nodes.Count(), kGirlNodes);
        EXPECT_EQ(girl->Graph.Edges.Count(), c.edges) << "background " << c.background;
        bool found = false;
        // Looks for the edge in the order it is stored, from the mill to the junction, though it
        // can be walked both ways.
        for (const Edge& e : girl->Graph.Edges)
            found = found || (e.From == kNodeWindmill && e.To == kNodeFirstJunction);
        EXPECT_EQ(found, c.millToJunction) << "background " << c.background;
        // From the first junction to the mill.
        List<FPoint> path = girl->Graph.GetPath(kNodeFirstJunction, kNodeWindmill);
        bool viaPlace = false;
        for (const FPoint& p : path)
            viaPlace = viaPlace || p == girl->Graph.Nodes.At(kNodeBakeryPlace);
        EXPECT_EQ(viaPlace, !c.millToJunction) << "background " << c.background;
    }
}

TEST_F(GirlTest, ThePerspectiveScalesHerAndHerSteps)
{
    struct Case
    {
        float y;
        float scale;
    };
    // The scale runs in a straight line from 0.5 at y 120 to 1 at y 255 and stays fixed beyond
    // both ends. At 187.5, halfway, it is 0.5 + 0.5 * 67.5 / 135 = 0.75.
    const Case cases[] = {{60.0f, 0.5f}, {120.0f, 0.5f}, {187.5f, 0.75f}, {255.0f, 1.0f}, {500.0f, 1.0f}};
    for (const Case& c : cases)
    {
        girl->SetPosition(FPoint(400.0, c.y));
        girl->Update();
        EXPECT_FLOAT_EQ(girl->ScaleX, c.scale) << "y " << c.y;
        EXPECT_FLOAT_EQ(girl->ScaleY, c.scale) << "y " << c.y;
        // A walk straight across shrinks with the square root of the scale, one straight down
        // with the scale itself.
        girl->MoveTo(700.0f, c.y);
        // Walking across keeps her y and so her scale: at 0.75 a step is about 0.866 of StepBase.
        // ArriveRadius is one and a half of such steps.
        girl->Update();
        EXPECT_FLOAT_EQ(girl->Step, girl->StepBase * std::sqrt(c.scale)) << "y " << c.y;
        EXPECT_FLOAT_EQ(girl->ArriveRadius, 1.5f * girl->Step);
        // Put back to the starting point, as the walk across has already moved her.
        girl->SetPosition(FPoint(400.0, c.y));
        girl->MoveTo(400.0f, c.y + 300.0f);
        girl->Update();
        // Her first step down has taken her a little lower, where she is a little larger.
        EXPECT_NEAR(girl->Step, girl->StepBase * girl->ScaleY, 1e-5f) << "y " << c.y;
        EXPECT_NEAR(girl->ScaleY, c.scale, 0.01f);
    }
}

TEST_F(GirlTest, HerDirectionLeansUprightWhenSheIsSmall)
{
    struct Case
    {
        float scale;
        float dx, dy;
        int direction;
    };
    // y grows downwards, so a negative dy leads away from the viewer. The same way, 10 across and
    // 3 up, counts as right at full size but as up and right at half size.
    const Case cases[] = {
        {1.0f, 10.0f, -3.0f, kDirectionRight}, {0.5f, 10.0f, -3.0f, kDirectionBackRight},
        {1.0f, 0.0f, -5.0f, kDirectionBack},   {0.5f, -10.0f, 3.0f, kDirectionFrontLeft},
        {1.0f, -10.0f, 3.0f, kDirectionLeft},  {0.5f, 0.0f, 4.0f, kDirectionFront},
    };
    for (const Case& c : cases)
    {
        girl->SetScale(c.scale);
        EXPECT_EQ(girl->GetDirection(FPoint(300.0, 300.0), FPoint(300.0 + c.dx, 300.0 + c.dy)), c.direction)
            << c.dx << ", " << c.dy << " at scale " << c.scale;
    }
}

TEST_F(GirlTest, EachDirectionStacksBodyAndHandsAndTheMirroredOnesSwapTheHandArt)
{
    struct Case
    {
        int direction;
        int view;
        bool mirrored;
    };
    // Only the three directions to the right are mirrored; they use the views drawn for the left.
    const Case cases[] = {
        {kDirectionStanding, kGirlViewFrontStand, false}, {kDirectionBack, kGirlViewBack, false},
        {kDirectionBackRight, kGirlViewBackLeft, true},   {kDirectionRight, kGirlViewLeft, true},
        {kDirectionFrontRight, kGirlViewFrontLeft, true}, {kDirectionFront, kGirlViewFront, false},
        {kDirectionFrontLeft, kGirlViewFrontLeft, false}, {kDirectionLeft, kGirlViewLeft, false},
        {kDirectionBackLeft, kGirlViewBackLeft, false},
    };
    gc<HandObject> bucket = Good(ObjectClass::Bucket);
    for (bool carrying : {false, true})
    {
        if (carrying)
        {
            // Picked up once, at the start of the second pass, and held through all its
            // directions. It goes into the right hand, so the left one stays empty.
            ASSERT_TRUE(girl->PickUp(bucket));
        }
        for (const Case& c : cases)
        {
            Face(c.direction);
            const GirlViewSet& v = girl->Views[c.view];
            SCOPED_TRACE("direction " + std::to_string(c.direction) + (carrying ? " with a bucket" : ""));
            EXPECT_EQ(girl->Mirror, c.mirrored);
            EXPECT_EQ(girl->Current, v.Body);
            gc<Animation> right = carrying ? v.RightBucket : v.EmptyRight;
            if (!c.mirrored)
            {
                // Facing the viewer, her body lies on layer 1 with the right hand over it on layer
                // 3. In the other unmirrored directions the two change places, which puts the
                // right hand behind her body. The left hand is on layer 6 in both cases.
                bool bodyFirst = c.direction == kDirectionStanding || c.direction == kDirectionFront;
                EXPECT_EQ(girl->Layers[bodyFirst ? 1 : 3], v.Body);
                EXPECT_EQ(girl->Layers[bodyFirst ? 3 : 1], right);
                EXPECT_EQ(girl->Layers[6], v.EmptyLeft);
            }
            else
            {
                // The left hand drawn with the right hand's art and the other way round.
                EXPECT_EQ(girl->Layers[1], v.EmptyRight);
                EXPECT_EQ(girl->Layers[3], v.Body);
                // The bucket is in her right hand, but mirrored it appears with the left hand's
                // art on layer 6, while her empty left hand takes the right hand's art on layer 1.
                EXPECT_EQ(girl->Layers[6], carrying ? v.LeftBucket : v.EmptyLeft);
            }
        }
    }
    // In the left view the right hand's carrying art is the left hand's.
    EXPECT_EQ(girl->Views[kGirlViewLeft].RightBucket->data, girl->Views[kGirlViewLeft].LeftBucket->data);
    // Two objects over the same data, so that each hand can keep a frame of its own.
    EXPECT_NE(girl->Views[kGirlViewLeft].RightBucket, girl->Views[kGirlViewLeft].LeftBucket);

    // Not a direction: nothing drawn, nothing mirrored, the animation in use kept.
    Face(kDirectionRight);
    gc<Animation> before = girl->Current;
    girl->SetDirection(kDirectionUnset);
    EXPECT_FALSE(girl->Mirror);
    EXPECT_EQ(girl->Current, before);
    for (const gc<Animation>& layer : girl->Layers)
        EXPECT_FALSE(layer);
}

// The left hand is put out of step with the body on purpose. After the turn both hands must have
// taken the body's frame 5, and the body itself must not have been rewound.
TEST_F(GirlTest, TheHandsRestartInStepWithTheBody)
{
    GirlViewSet& v = girl->Views[kGirlViewFront];
    v.Body->SetFrame(5);
    v.EmptyLeft->SetFrame(1);
    Face(kDirectionFront);
    EXPECT_EQ(v.EmptyLeft->frame, 5);
    EXPECT_EQ(v.EmptyRight->frame, 5);
    EXPECT_EQ(v.Body->frame, 5);
}

TEST_F(GirlTest, TheGoodsLieOnTheLayersTheirClassAndHerDirectionGive)
{
    struct Case
    {
        const char* what;
        bool left;
        ObjectClass cls;
        int direction;
        int layer;
        int sprite;
    };
    // The sprite is an index into HandAnimations, where the right hand's set starts
    // kHandAnimationsPerHand after the left one's. In the mirrored directions the sets change
    // over: walking right, a pumpkin in the left hand uses the right hand's set, and wool in the
    // right hand uses the left's.
    const Case cases[] = {
        {"a pumpkin in the left hand, standing", true, ObjectClass::Pumpkin, kDirectionStanding, 4,
         kHandFrontStanding},
        {"wool in the left hand, standing", true, ObjectClass::Wool, kDirectionStanding, 7,
         kHandFrontStanding},
        {"hay in the right hand, standing", false, ObjectClass::Hay, kDirectionStanding, 2,
         kHandFrontStanding + kHandAnimationsPerHand},
        {"an egg in the right hand, standing", false, ObjectClass::Egg, kDirectionStanding, 8,
         kHandFrontStanding + kHandAnimationsPerHand},
        {"bread in the right hand, facing away", false, ObjectClass::Bread, kDirectionBack, 8,
         kHandBack + kHandAnimationsPerHand},
        {"a bucket in the right hand, facing away", false, ObjectClass::Bucket, kDirectionBack, 0,
         kHandBack + kHandAnimationsPerHand},
        {"sour cream in the left hand, facing away", true, ObjectClass::SourCream, kDirectionBack, 4,
         kHandBack},
        {"a pumpkin in the left hand, facing away", true, ObjectClass::Pumpkin, kDirectionBack, 2, kHandBack},
        {"hay in the left hand, facing away", true, ObjectClass::Hay, kDirectionBack, 7, kHandBack},
        {"a pumpkin in the left hand, walking right", true, ObjectClass::Pumpkin, kDirectionRight, 2,
         kHandLeft + kHandAnimationsPerHand},
        {"wool in the right hand, walking right", false, ObjectClass::Wool, kDirectionRight, 5, kHandLeft},
        {"wool in the right hand, walking up and right", false, ObjectClass::Wool, kDirectionBackRight, 5,
         kHandBackLeft},
        {"wool in the left hand, walking down and right", true, ObjectClass::Wool, kDirectionFrontRight, 2,
         kHandFrontLeft + kHandAnimationsPerHand},
        {"a cabbage in the left hand, walking down", true, ObjectClass::Cabbage, kDirectionFront, 4,
         kHandFrontWalking},
        {"milk in the left hand, walking down", true, ObjectClass::CowMilk, kDirectionFront, 7,
         kHandFrontWalking},
        {"cheese in the right hand, walking down", false, ObjectClass::Cheese, kDirectionFront, 2,
         kHandFrontWalking + kHandAnimationsPerHand},
        {"grain in the right hand, walking down", false, ObjectClass::Grain, kDirectionFront, 5,
         kHandFrontWalking + kHandAnimationsPerHand},
        {"wool in the left hand, walking left", true, ObjectClass::Wool, kDirectionLeft, 5, kHandLeft},
        {"wool in the right hand, walking left", false, ObjectClass::Wool, kDirectionLeft, 2,
         kHandLeft + kHandAnimationsPerHand},
        {"wool in the left hand, walking up and left", true, ObjectClass::Wool, kDirectionBackLeft, 5,
         kHandBackLeft},
        {"wool in the right hand, walking down and left", false, ObjectClass::Wool, kDirectionFrontLeft, 2,
         kHandFrontLeft + kHandAnimationsPerHand},
    };
    for (const Case& c : cases)
    {
        // A new level gives her empty hands, so that the good of the row before is not counted.
        MakeLevel(1);
        gc<HandObject> item = Good(c.cls);
        if (c.left)
        {
            HoldLeft(item);
        }
        else
        {
            ASSERT_TRUE(girl->PickUp(item));
        }
        Face(c.direction);
        EXPECT_EQ(girl->Layers[c.layer], item->HandAnimations[c.sprite]) << c.what;
        int shown = 0;
        // The layers left out, 1, 3 and 6, hold her body and her hands. Counting the rest shows
        // that the good was not put on a second layer as well.
        for (int i : {0, 2, 4, 5, 7, 8})
            shown += girl->Layers[i] ? 1 : 0;
        EXPECT_EQ(shown, 1) << c.what << ": one good, one layer";
    }
}

TEST_F(GirlTest, TheQueueHandlesFinishedJobsInOneUpdateUntilOneEndsTheUpdate)
{
    struct Case
    {
        std::vector<int> answers;
        std::vector<int> askedAfterFirst;
        std::vector<int> askedAfterSecond;
    };
    // An answer of 1 or -1 removes the job and goes on to the next in the same update. -2 removes
    // it too but ends the update, so in the second row the third job waits for the next one. 0
    // keeps the job, and its target is asked again.
    const Case cases[] = {
        {{1, 1, -2}, {1, 1, 1}, {1, 1, 1}},
        {{1, -2, 1}, {1, 1, 0}, {1, 1, 1}},
        {{-1, -1, -1}, {1, 1, 1}, {1, 1, 1}},
        // A busy target keeps her: the jobs behind it wait.
        {{1, 0, 1}, {1, 1, 0}, {1, 2, 0}},
    };
    for (const Case& c : cases)
    {
        MakeLevel(1);
        std::vector<std::unique_ptr<ScriptedTarget>> targets;
        for (int answer : c.answers)
        {
            targets.push_back(std::make_unique<ScriptedTarget>(level.get(), std::vector<int>{answer}));
            // Every job lies where she stands, so no walk comes between them and one update can
            // reach them all.
            girl->AddAction(targets.back().get(), 3, girl->Position.x, girl->Position.y);
        }
        girl->Update();
        for (std::size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(targets[i]->asked, c.askedAfterFirst[i]) << "target " << i << " after one update";
        girl->Update();
        for (std::size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(targets[i]->asked, c.askedAfterSecond[i]) << "target " << i << " after two updates";
        // The action number given to AddAction must reach the target unchanged.
        EXPECT_EQ(targets[0]->actions.at(0), 3);
    }
    // An object that keeps the base answer drops its job at once.
    MakeLevel(1);
    LiveObject plain(level.get(), 0.0f, 0.0f);
    ScriptedTarget next(level.get(), {1});
    girl->AddAction(&plain, 1, girl->Position.x, girl->Position.y);
    girl->AddAction(&next, 1, girl->Position.x, girl->Position.y);
    girl->Update();
    EXPECT_EQ(next.asked, 1);
    EXPECT_EQ(girl->Actions.Count(), 0);
}

TEST_F(GirlTest, ATargetThatChangesTheQueueInItsAnswerLosesOrRepeatsNoOtherJob)
{
    struct Case
    {
        const char* what;
        std::function<void(Girl&, ScriptedTarget&)> during;
        int answer;
        int firstAsked;
        int jobsLeft;
    };
    // jobsLeft counts the second job wherever the update ends before it. Queuing itself again
    // leaves two: the new job of the first target and the second's. Only the answer 1 lets the
    // second job run in the same update, which leaves none.
    const Case cases[] = {
        {"cancels its own job and answers done", [](Girl& g, ScriptedTarget& t) { g.CancelActions(&t); }, 1,
         1, 0},
        {"cancels its own job and ends the update", [](Girl& g, ScriptedTarget& t) { g.CancelActions(&t); },
         -2, 1, 1},
        {"queues itself again",
         [](Girl& g, ScriptedTarget& t) { g.AddAction(&t, 2, t.Position.x, t.Position.y); }, -2, 1, 2},
        {"puts a job right behind itself",
         [](Girl& g, ScriptedTarget& t) { g.InsertActionNext(&t, 0.0f, 0.0f); }, -2, 1, 2},
    };
    for (const Case& c : cases)
    {
        MakeLevel(1);
        float x = girl->Position.x;
        float y = girl->Position.y;
        ScriptedTarget first(level.get(), {c.answer}, x, y);
        ScriptedTarget second(level.get(), {-2});
        first.during = [&](ScriptedTarget& t) {
            // Changes the queue on the first asking only; a target that queued itself at every
            // answer would never let the queue run empty.
            if (t.asked == 0)
                c.during(*girl, t);
        };
        girl->AddAction(&first, 1, x, y);
        girl->AddAction(&second, 1, x, y);
        girl->Update();
        EXPECT_EQ(first.asked, c.firstAsked) << c.what;
        EXPECT_EQ(girl->Actions.Count(), c.jobsLeft) << c.what;
        // The second job is still there, or was done exactly once.
        int secondQueued = girl->CountActions(&second);
        // The sum catches both faults: 0 would mean the job was lost, 2 that it was done and is
        // still queued.
        EXPECT_EQ(second.asked + secondQueued, 1) << c.what;
        // Once the update is over no job may count as being worked on, even if its target
        // cancelled it during the answer.
        EXPECT_EQ(girl->CurrentTarget, nullptr) << c.what;
    }
}

TEST_F(GirlTest, ARightClickDuringAWorkKeepsTheWorkAndDropsTheJobsNotStarted)
{
    // Fractions on purpose: the cancelling below has to set her target on whole pixels, and
    // (400.6, 399.5) becomes (401, 399).
    girl->SetPosition(FPoint(400.6, 399.5));
    // Answers 0 each time, which keeps its job at the head of the queue, while the callback starts
    // the watering on the first asking.
    ScriptedTarget bed(level.get(), {0, 0, 0}, 400.6f, 399.5f);
    bed.during = [&](ScriptedTarget& t) {
        if (t.asked == 0)
            girl->StartWatering(false);
    };
    ScriptedTarget later(level.get(), {1}, 100.0f, 500.0f);
    girl->AddAction(&bed, 1, 400.6f, 399.5f);
    girl->AddAction(&later, 1, 100.0f, 500.0f);
    // Queued twice to show that every job not yet started is dropped, not just the first one found
    // for a target.
    girl->AddAction(&later, 1, 100.0f, 500.0f);
    girl->Update();
    ASSERT_EQ(girl->WorkState, kGirlWatering);
    EXPECT_TRUE(girl->Mirror) << "the beds are watered mirrored";

    girl->CancelPendingActions();
    EXPECT_EQ(girl->WorkState, kGirlWatering);
    ASSERT_EQ(girl->Actions.Count(), 1);
    EXPECT_EQ(girl->Actions.At(0).target, &bed);
    EXPECT_TRUE(girl->Actions.At(0).started);
    EXPECT_EQ(girl->Target, PointF(401.0f, 399.0f));
    EXPECT_EQ(girl->Path.Count(), 0);
    EXPECT_EQ(girl->CountPendingActions(&later), 0);
    EXPECT_EQ(girl->Current, girl->Work[kWorkPourFrontLeft]) << "the watering goes on";
}

TEST_F(GirlTest, TheDrinkComesRightBehindAStartedJobAndSheWalksOnAfterwards)
{
    FakeDrink drink;
    girl->Drink = &drink;
    float x = girl->Position.x;
    float y = girl->Position.y;
    // The head has started and is busy: the drink goes behind it.
    ScriptedTarget busy(level.get(), {0, 1}, x, y);
    ScriptedTarget other(level.get(), {1}, 600.0f, 500.0f);
    girl->AddAction(&busy, 1, x, y);
    girl->AddAction(&other, 1, 600.0f, 500.0f);
    girl->Update();
    ASSERT_EQ(busy.asked, 1);
    // She is the target of her own drinking job. The head has already started, so the job goes to
    // index 1, before the walk to the other target.
    girl->InsertActionNext(girl, x, y);
    ASSERT_EQ(girl->Actions.Count(), 3);
    EXPECT_EQ(girl->Actions.At(1).target, girl);
    EXPECT_EQ(girl->Actions.At(1).action, 1);
    // The head finishes and she drinks in the same update.
    girl->Update();
    EXPECT_EQ(busy.asked, 2);
    EXPECT_EQ(girl->WorkState, kGirlStrongBull);
    // The finished head and the drink are both gone from the queue; the drinking itself goes on as
    // her work state.
    ASSERT_EQ(girl->Actions.Count(), 1);
    EXPECT_EQ(girl->Actions.At(0).target, &other);

    // Walking somewhere, she drinks where she stands and walks on.
    MakeLevel(1);
    girl->Drink = &drink;
    // The same drink object serves both halves of the test, so its count starts again for the
    // second.
    drink.drunk = 0;
    girl->SetPosition(FPoint(300.0, 400.0));
    girl->MoveTo(600.0f, 400.0f);
    for (int i = 0; i < 10; ++i)
        girl->Update();
    girl->InsertActionNext(girl, girl->Position.x, girl->Position.y);
    // MoveTo walks without adding a job, so the drink is the only one in the queue.
    EXPECT_EQ(girl->Actions.Count(), 1);
    girl->Update();
    ASSERT_EQ(girl->WorkState, kGirlStrongBull);
    EXPECT_EQ(girl->Position.x, std::round(girl->Position.x)) << "she stops on a whole pixel";
    // Her target is her own place while she drinks. The walk's goal has to be kept meanwhile, as
    // it is back in Target once she is idle.
    EXPECT_EQ(girl->Target, girl->Position);
    for (int i = 0; i < kLongWalk && girl->WorkState != kGirlIdle; ++i)
        girl->Update();
    EXPECT_EQ(girl->WorkState, kGirlIdle);
    EXPECT_EQ(girl->Target, PointF(600.0f, 400.0f));
    EXPECT_EQ(drink.drunk, 1);
    EXPECT_EQ(girl->Actions.Count(), 0);
}

TEST_F(GirlTest, EachWorkLastsItsNumberOfCycles)
{
    struct Case
    {
        const char* what;
        std::function<void(Girl&)> start;
        bool razor;
        int state;
        int loops;
    };
    // The last number is how many times the animation has run when the work ends. Shearing takes
    // three cycles by hand but two with the razor, which the player must own for that row.
    const Case cases[] = {
        {"hoeing", [](Girl& g) { g.StartHoeing(true); }, false, kGirlHoeing, 5},
        {"hoeing to the right", [](Girl& g) { g.StartHoeing(false); }, false, kGirlHoeing, 5},
        {"watering", [](Girl& g) { g.StartWatering(true); }, false, kGirlWatering, 1},
        {"hand work", [](Girl& g) { g.StartHandWork(); }, false, kGirlHandWork, 3},
        {"shearing", [](Girl& g) { g.StartShearing(false); }, false, kGirlShearing, 3},
        {"shearing with the razor", [](Girl& g) { g.StartShearing(true); }, true, kGirlShearing, 2},
        {"planting", [](Girl& g) { g.StartPlantingLeft(); }, false, kGirlPlanting, 1},
        {"spraying", [](Girl& g) { g.StartSpraying(true); }, false, kGirlSpraying, 1},
        {"pouring", [](Girl& g) { g.StartPouringFront(); }, false, kGirlPouring, 1},
    };
    for (const Case& c : cases)
    {
        MakeLevel(1);
        if (c.razor)
            game().player->current->items.Add(u"razor");
        c.start(*girl);
        ASSERT_EQ(girl->WorkState, c.state) << c.what;
        // Kept from the start, because Current changes when the work ends and the cycles are read
        // only after that.
        gc<Animation> work = girl->Current;
        int updates = 0;
        // The limit of 100000 updates turns a work that does not end into a failed test instead of
        // an endless loop.
        while (girl->WorkState != kGirlIdle && updates < 20 * kLongWalk)
        {
            girl->Update();
            ++updates;
        }
        EXPECT_EQ(girl->WorkState, kGirlIdle) << c.what;
        EXPECT_EQ(work->loops, c.loops) << c.what;
        EXPECT_EQ(girl->Direction, kDirectionStanding) << c.what;
        EXPECT_NE(girl->Current, work) << c.what << ": her own layers are back";
        if (c.razor)
            game().player->current->items.Clear();
    }
}

TEST_F(GirlTest, SheNeverChoosesOneIdleTwiceInARowAndShrugsOnlyWithEmptyHands)
{
    for (bool carrying : {false, true})
    {
        MakeLevel(1);
        if (carrying)
        {
            ASSERT_TRUE(girl->PickUp(Good(ObjectClass::Wool)));
        }
        std::vector<int> choices;
        // A reference to the view's body, which fills layer 1 while she just stands; the loop
        // below uses it to see when an idle begins.
        const gc<Animation>& standing = girl->Views[kGirlViewFrontStand].Body;
        for (int i = 0; i < 40 * kLongWalk && choices.size() < 40; ++i)
        {
            bool before = girl->Layers[1] == standing;
            girl->Update();
            // A choice shows as a change within one update, from the standing body to something
            // else on layer 1. Updates inside a running idle are passed over, so each idle is
            // counted once.
            if (!before || girl->Layers[1] == standing)
                continue;
            for (int k = 0; k <= kIdleShoulderShake; ++k)
                if (girl->Layers[1] == girl->IdleAnimations[k])
                    choices.push_back(k);
        }
        ASSERT_EQ(choices.size(), 40u);
        bool shrugged = false;
        for (std::size_t i = 0; i < choices.size(); ++i)
        {
            if (i > 0)
            {
                EXPECT_NE(choices[i], choices[i - 1]) << "choice " << i;
            }
            shrugged = shrugged || choices[i] == kIdleShoulderShake;
        }
        // Checks both ways: with empty hands the shrug must turn up at least once among the forty
        // choices, and with a good in her hand not at all.
        EXPECT_EQ(shrugged, !carrying);
    }
    EXPECT_EQ(girl->IdleAnimations[kIdleShoulderShake]->x, -4.0f);
    EXPECT_EQ(girl->IdleAnimations[kIdleBlink]->x, 0.0f);
}

TEST_F(GirlTest, FromTheHomesteadToTheBakeryThroughTheCheapestJunction)
{
    ScriptedTarget bakery(level.get(), {1});
    // The point (0, 0) is of no account here: the node set on the job below decides where she
    // goes.
    girl->AddAction(&bakery, 1, 0.0f, 0.0f);
    // The buildings give their jobs their node.
    girl->FindPendingAction(&bakery)->node = kNodeBakery;
    girl->Update();
    ASSERT_GT(girl->Path.Count(), 0);
    EXPECT_EQ(girl->Path.At(0), girl->Graph.Nodes.At(8));
    // She has a path but has not reached the row yet; the flag is set by the time she is asked at
    // the bakery.
    EXPECT_FALSE(girl->OnGraph);
    Walk walk = WalkTo(bakery);
    ASSERT_TRUE(walk.asked);
    EXPECT_EQ(walk.junctions, std::vector<int>{8});
    EXPECT_TRUE(At(girl->Graph.Nodes.At(kNodeBakery)));
    EXPECT_TRUE(girl->OnGraph) << "she stays on the row while she works there";
}

TEST_F(GirlTest, AJobOnANodeTheGraphLacksIsDoneAtItsOwnPoint)
{
    ScriptedTarget odd(level.get(), {1}, 500.0f, 450.0f);
    girl->AddAction(&odd, 1, 500.0f, 450.0f);
    // One past the last valid index, so the job must fall back on the point it was queued with.
    girl->FindPendingAction(&odd)->node = kGirlNodes;
    ASSERT_TRUE(WalkUntilAsked(odd));
    EXPECT_EQ(girl->Position, PointF(500.0f, 450.0f));
}

TEST_F(GirlTest, HerRoutesGoThroughTheRestPointsOfTheZones)
{
    // From the bakery to a cow: through rest point 1, the nearer to the cow.
    ScriptedTarget bakery(level.get(), {1});
    girl->AddAction(&bakery, 1, 0.0f, 0.0f);
    girl->FindPendingAction(&bakery)->node = kNodeBakery;
    // Puts her on the building row first, so that the walk to the cow has to leave it.
    ASSERT_TRUE(WalkTo(bakery).asked);

    ScriptedTarget cow(level.get(), {1}, 150.0f, 420.0f);
    // The target has no class of its own to go by; these tags alone make it a cow when her route
    // is chosen.
    cow.MarkClass(ObjectClass::Animal);
    cow.MarkClass(ObjectClass::Cow);
    girl->AddAction(&cow, 1, 150.0f, 420.0f);
    Walk toCow = WalkTo(cow);
    ASSERT_TRUE(toCow.asked);
    EXPECT_EQ(toCow.restPoints, std::vector<int>{1});
    // Only the number of junctions is fixed here, not which of them she takes to leave the row.
    ASSERT_EQ(toCow.junctions.size(), 1u);
    EXPECT_FALSE(girl->OnGraph) << "the row is left at its junction";
    EXPECT_TRUE(girl->InsideZone);

    // A second cow is walked to directly.
    ScriptedTarget calf(level.get(), {1}, 180.0f, 460.0f);
    calf.MarkClass(ObjectClass::Calf);
    girl->AddAction(&calf, 1, 180.0f, 460.0f);
    Walk toCalf = WalkTo(calf);
    ASSERT_TRUE(toCalf.asked);
    // Cow and calf share a zone and she is already inside it, so no rest point is passed between
    // them.
    EXPECT_TRUE(toCalf.restPoints.empty());

    // From the cows to a sheep: out through rest point 1, in through rest point 3.
    ScriptedTarget sheep(level.get(), {1}, 300.0f, 450.0f);
    sheep.MarkClass(ObjectClass::Animal);
    sheep.MarkClass(ObjectClass::Sheep);
    girl->AddAction(&sheep, 1, 300.0f, 450.0f);
    Walk toSheep = WalkTo(sheep);
    ASSERT_TRUE(toSheep.asked);
    // The order matters: she leaves the old zone before she enters the new one, and stays on the
    // grass side, without touching a junction.
    EXPECT_EQ(toSheep.restPoints, (std::vector<int>{1, 3}));
    EXPECT_TRUE(toSheep.junctions.empty());
    EXPECT_EQ(girl->RestPoint, 3);

    // To the well's place, which has no zone: out through rest point 3 first.
    ScriptedTarget well(level.get(), {1}, 600.0f, 300.0f);
    girl->AddAction(&well, 1, 600.0f, 300.0f);
    Walk toWell = WalkTo(well);
    ASSERT_TRUE(toWell.asked);
    EXPECT_EQ(toWell.restPoints, std::vector<int>{3});
    EXPECT_FALSE(girl->InsideZone);
    // -1 stands for no rest point, as she has left the last zone and entered no other.
    EXPECT_EQ(girl->RestPoint, -1);
}

TEST_F(GirlTest, EveryKindOfTargetHasItsZone)
{
    struct Case
    {
        std::vector<ObjectClass> classes;
        int spot;
        int zone;
    };
    // The zone numbers are not those of the rest points: a cow is in zone 3, yet the way to it
    // leads through rest point 1. The spot matters too: a VegetTab is in zone 0 at spot 6 but in
    // zone 4 at spot 5. -1 means no zone.
    const Case cases[] = {
        {{ObjectClass::Animal, ObjectClass::Cow}, -1, 3},
        {{ObjectClass::Animal, ObjectClass::Calf}, -1, 3},
        {{ObjectClass::Animal, ObjectClass::Lamb}, -1, 2},
        {{ObjectClass::Animal, ObjectClass::Goat}, -1, 2},
        {{ObjectClass::Animal, ObjectClass::GoatKid}, -1, 2},
        {{ObjectClass::Egg}, 2, 1},
        {{ObjectClass::Egg, ObjectClass::GooseEgg}, 0, 0},
        {{ObjectClass::Honey}, -1, 0},
        {{ObjectClass::FlowerBed}, -1, 0},
        {{ObjectClass::VegetTab}, 6, 0},
        {{ObjectClass::VegetTab}, 5, 4},
        {{ObjectClass::Veget}, -1, 4},
        {{ObjectClass::Animal, ObjectClass::Pig}, -1, 4},
        {{ObjectClass::Animal}, -1, 1},
        {{ObjectClass::Bike}, -1, -1},
        {{ObjectClass::WaterPan}, -1, -1},
        {{}, -1, -1},
    };
    for (const Case& c : cases)
    {
        LiveObject target(level.get(), 0.0f, 0.0f);
        for (ObjectClass cls : c.classes)
            target.MarkClass(cls);
        target.SpotNumber = c.spot;
        EXPECT_EQ(Girl::RestZoneOf(&target), c.zone) << "classes " << c.classes.size() << " spot " << c.spot;
    }
}

TEST_F(GirlTest, FarFromEveryEdgeSheTakesTheEdgeWhoseLineIsNearest)
{
    struct Case
    {
        float x, y;
        int from, to;
    };
    const Case cases[] = {
        // Between the bakery's place and the bakery.
        {240.0f, 140.0f, 1, 2},
        // Beyond the cloth workshop, where no lengthened edge reaches.
        {760.0f, 141.0f, 5, 6},
    };
    for (const Case& c : cases)
    {
        girl->SetPosition(FPoint(c.x, c.y));
        int e = girl->FindNearestEdge();
        ASSERT_GE(e, 0);
        // Edges compare by both ends in order, so (1, 2) would not equal (2, 1); the rows name
        // them as the graph stores them.
        EXPECT_EQ(girl->Graph.Edges.At(e), (Edge{c.from, c.to})) << c.x << ", " << c.y;
    }
    // Without edges there is nothing to stand on: she joins at the nearest node instead.
    girl->Graph.Edges.Clear();
    girl->SetPosition(FPoint(700.0, 170.0));
    EXPECT_EQ(girl->FindNearestEdge(), -1);
    // Only the edge list is empty. The tables of the last build remain, so a route from the
    // nearest node can still be read from them.
    girl->OnGraph = true;
    girl->WalkToNode(kNodeCloth);
    ASSERT_GT(girl->Path.Count(), 0);
}

TEST_F(GirlTest, SheTakesGoodsRightHandFirstAndRefusesAThird)
{
    gc<HandObject> bucket = Good(ObjectClass::Bucket);
    gc<HandObject> pumpkin = Good(ObjectClass::Pumpkin);
    gc<HandObject> third = Good(ObjectClass::Wool);
    EXPECT_FALSE(girl->PickUp(gc<HandObject>())) << "nothing to take";
    EXPECT_EQ(girl->Views[kGirlViewFront].CurrentRight, girl->Views[kGirlViewFront].EmptyRight);
    // Nothing to take is refused without the head shake that a third good brings on.
    EXPECT_NE(girl->Layers[1], girl->IdleAnimations[kIdleNono]);
    EXPECT_TRUE(girl->PickUp(bucket));
    EXPECT_EQ(girl->GetRightHandItem(), bucket);
    EXPECT_FALSE(girl->GetLeftHandItem());
    EXPECT_TRUE(girl->PickUp(pumpkin));
    EXPECT_EQ(girl->GetLeftHandItem(), pumpkin);
    // The poses are set in every view, not just the one in use, so that a later turn finds the
    // right hands ready.
    for (const GirlViewSet& v : girl->Views)
    {
        EXPECT_EQ(v.CurrentRight, v.RightBucket);
        EXPECT_EQ(v.CurrentLeft, v.LeftPumpkin);
    }
    EXPECT_FALSE(girl->PickUp(third));
    EXPECT_EQ(girl->GetRightHandItem(), bucket);
    EXPECT_EQ(girl->GetLeftHandItem(), pumpkin);
    // The refusal leaves both hands as they were and shows itself only in the idle animation,
    // which is to run three times.
    EXPECT_EQ(girl->Layers[1], girl->IdleAnimations[kIdleNono]);
    EXPECT_EQ(girl->IdleLoops, 3);
    // Three head shakes, then she stands again.
    gc<Animation> nono = girl->IdleAnimations[kIdleNono];
    for (int i = 0; i < kLongWalk && girl->Layers[1] == nono; ++i)
        girl->Update();
    EXPECT_EQ(nono->loops, 3);
    EXPECT_EQ(girl->Layers[1], girl->Views[kGirlViewFrontStand].Body);

    // The right hand emptied, the left keeps its pose, and the next good goes right.
    girl->ReleaseRightHandItem();
    for (const GirlViewSet& v : girl->Views)
    {
        EXPECT_EQ(v.CurrentRight, v.EmptyRight);
        EXPECT_EQ(v.CurrentLeft, v.LeftPumpkin);
    }
    EXPECT_TRUE(girl->PickUp(third));
    EXPECT_EQ(girl->GetRightHandItem(), third);
    // Wool has no pose of its own in the right hand: it is carried in the one used for the bucket.
    EXPECT_EQ(girl->Views[kGirlViewBack].CurrentRight, girl->Views[kGirlViewBack].RightBucket);
}

TEST_F(GirlTest, EmptyingAHandClosesTheHintsOfTheGoodsClass)
{
    HintManager& hints = *game().hints;
    std::string body;
    for (int id : {60, 360, 420, 760, 820, 1320, 2760})
        body += "<hint id=\"" + std::to_string(id) + "\" level=\"6\" endlevel=\"0\"/>\n";
    LoadHints(body);
    // The hints above are written for level 6, so the player's count is set to match before one is
    // shown.
    game().player->current->levels = 6;
    struct Case
    {
        ObjectClass cls;
        int current;
        bool closed;
    };
    // The rows with false show that a class closes only its own hints: 360 goes with grain but not
    // with cabbage, 60 with the pumpkin but not with hay.
    const Case cases[] = {
        {ObjectClass::Grain, 360, true},    {ObjectClass::Grain, 1320, true},
        {ObjectClass::Cabbage, 360, false}, {ObjectClass::Pumpkin, 60, true},
        {ObjectClass::GooseEgg, 420, true}, {ObjectClass::Wool, 820, true},
        {ObjectClass::Clover, 760, true},   {ObjectClass::Hay, 2760, true},
        {ObjectClass::Hay, 60, false},
    };
    for (const Case& c : cases)
    {
        hints.ResetForLevel();
        hints.ShowHint(c.current);
        // Makes sure the hint is really on show; otherwise the comparison after the release would
        // pass without having tested anything.
        ASSERT_EQ(hints.CurrentId, c.current);
        ASSERT_TRUE(girl->PickUp(Good(c.cls)));
        girl->ReleaseRightHandItem();
        EXPECT_EQ(hints.CurrentId != c.current, c.closed) << "hint " << c.current;
        EXPECT_FALSE(girl->GetRightHandItem());
    }
}

TEST_F(GirlTest, SheTurnsAtOnceWhenSentSomewhere)
{
    struct Case
    {
        float x, y;
        int direction;
    };
    const Case cases[] = {{700.0f, 400.0f, kDirectionRight},
                          {100.0f, 400.0f, kDirectionLeft},
                          {400.0f, 550.0f, kDirectionFront},
                          {400.0f, 300.0f, kDirectionBack}};
    for (const Case& c : cases)
    {
        MakeLevel(1);
        girl->Update();
        girl->MoveTo(c.x, c.y);
        // Read before the next update: MoveTo itself has to turn her, or she would be drawn for a
        // frame in her old direction.
        EXPECT_EQ(girl->Direction, c.direction);
        EXPECT_TRUE(girl->Layers[1]) << "her layers are there before her first step";
        EXPECT_TRUE(girl->Layers[3]);
        EXPECT_TRUE(girl->Layers[6]);
        girl->Update();
        EXPECT_TRUE(girl->Layers[1]);
        EXPECT_EQ(girl->Direction, c.direction);
    }
    // Sent to where she stands, she stays as she is.
    gc<Animation> before = girl->Layers[1];
    girl->MoveTo(girl->Position.x, girl->Position.y);
    EXPECT_EQ(girl->Layers[1], before);
}

TEST_F(GirlTest, TheSprayPointFollowsTheNozzleAndStaysInItsTable)
{
    FPoint p;
    // A value the function does not give, so that the 0 below shows it was written even when she
    // is not spraying.
    int side = 5;
    EXPECT_EQ(girl->GetSprayPoint(&p, &side), &p);
    EXPECT_EQ(p, FPoint(-100.0, -100.0));
    EXPECT_EQ(side, 0);

    // The nozzle along each spray's frame strip: the first and last entries of its table, and a
    // frame past the end, which takes the last entry in the last entry's own frame.
    struct Case
    {
        bool left;
        int frame;
        int entry;
        FPoint strip;
        int side;
    };
    const Case cases[] = {
        {true, 0, 0, {10, 57}, -1}, {true, 11, 11, {680, 57}, -1}, {true, 20, 11, {680, 57}, -1},
        {false, 0, 0, {30, 60}, 1}, {false, 11, 11, {612, 62}, 1}, {false, 30, 11, {612, 62}, 1},
    };
    for (const Case& c : cases)
    {
        girl->StartSpraying(c.left);
        girl->UpdateRect();
        ASSERT_TRUE(girl->Current);
        // Written straight into the field, because two of the rows need a frame past the end of
        // the table.
        girl->Current->frame = c.frame;
        girl->GetSprayPoint(&p, &side);
        EXPECT_EQ(side, c.side);
        // Every frame of the strip is as wide as the first.
        ASSERT_GT(girl->Current->GetFrameCount(), 0);
        const float w = static_cast<float>(girl->Current->data->frames.At(0).width);
        ASSERT_GT(w, 0.0f);
        // The table's x runs along the whole strip, so the widths of the frames before the entry
        // are taken off. For entry 11 of the left spray that is 680 - 11 * w, added to her bounds
        // and the animation's own offset.
        EXPECT_FLOAT_EQ(static_cast<float>(p.x), static_cast<float>(girl->Bounds.x) + girl->Current->x +
                                                     static_cast<float>(c.strip.x) -
                                                     w * static_cast<float>(c.entry))
            << (c.left ? "left" : "right") << " frame " << c.frame;
        EXPECT_FLOAT_EQ(static_cast<float>(p.y),
                        static_cast<float>(girl->Bounds.y) + girl->Current->y + static_cast<float>(c.strip.y))
            << (c.left ? "left" : "right") << " frame " << c.frame;
    }
}

TEST_F(GirlTest, OnceTheGoalsAreMetNewJobsGoBeforeSheWalks)
{
    level->GoalsMet = true;
    ScriptedTarget far(level.get(), {1}, 100.0f, 500.0f);
    girl->AddAction(&far, 1, 100.0f, 500.0f);
    PointF before = girl->Position;
    // The first update drops the job; the second one shows that she does not set off for it
    // afterwards either.
    girl->Update();
    EXPECT_EQ(girl->Actions.Count(), 0);
    girl->Update();
    EXPECT_EQ(girl->Position, before);
}

} // namespace

namespace
{

TEST_F(GirlTest, TheLevelMovesHerOnlyOnceItsStartSequenceIsOver)
{
    girl->MoveTo(700.0f, 400.0f);
    PointF start = girl->Position;
    // During these steps the level still hands her the frame's speed but does not move her; from
    // step 2 on she walks.
    for (int step : {-1, 0, 1})
    {
        level->StartStep = step;
        level->UpdateF(0.5f);
        EXPECT_EQ(girl->Position, start) << "start step " << step;
        EXPECT_EQ(girl->Speed, 0.5f);
    }
    level->StartStep = 2;
    level->UpdateF(0.5f);
    EXPECT_GT(girl->Position.x, start.x);
    EXPECT_FLOAT_EQ(girl->Position.x - start.x, 0.5f * girl->StepBase) << "a step at the frame's fraction";
}

TEST_F(GirlTest, OnTheBuildingRowSheIsDrawnBetweenTheFieldsByWhereSheIs)
{
    struct Case
    {
        float x, y;
        bool onRow;
        int order;
    };
    // The first two rows differ only in y, and crossing from 149 to 200 changes the order from 0
    // to 1. The others keep y at 200 and vary x. Off the row the answer is -1 wherever she stands.
    const Case cases[] = {
        {300.0f, 149.0f, true, 0},   {300.0f, 200.0f, true, 1}, {460.0f, 200.0f, true, 0},
        {495.0f, 200.0f, true, 3},   {270.0f, 200.0f, true, 3}, {400.0f, 200.0f, true, 2},
        {300.0f, 200.0f, false, -1},
    };
    for (const Case& c : cases)
    {
        girl->SetPosition(FPoint(c.x, c.y));
        girl->OnGraph = c.onRow;
        EXPECT_EQ(level->GirlFieldOrder(), c.order) << c.x << ", " << c.y;
    }
}

TEST_F(GirlTest, TheDaysEndPaysHerGoodsOutAndOnlyThePayOutEmptiesHerHands)
{
    ASSERT_TRUE(girl->PickUp(Good(ObjectClass::Bucket)));
    ASSERT_TRUE(girl->PickUp(Good(ObjectClass::Hay)));
    // With false the goods are only counted, so the number is the same as in the call that really
    // takes them. After that call nothing is left to pay, and the next one gives 0.
    EXPECT_EQ(level->PayOutCarriedItems(false), 2);
    EXPECT_TRUE(girl->GetLeftHandItem());
    EXPECT_TRUE(girl->GetRightHandItem());
    EXPECT_EQ(level->PayOutCarriedItems(true), 2);
    EXPECT_FALSE(girl->GetLeftHandItem());
    EXPECT_FALSE(girl->GetRightHandItem());
    EXPECT_EQ(level->PayOutCarriedItems(true), 0);
}

} // namespace

namespace
{

// A pan she pours into, recording the levels it is given.
class RecordingPan : public LiveObject, public PouredPan
{
public:
    explicit RecordingPan(Level* level) : LiveObject(level, 0.0f, 0.0f) {}
    void PourFillLevel(float level) override { pouring.push_back(level); }
    // Kept apart from the levels given during pouring, so that the test can tell the one closing
    // call from those made frame by frame.
    float SetFillLevel(float level) override
    {
        final.push_back(level);
        return level;
    }
    std::vector<float> pouring;
    std::vector<float> final;
};

TEST_F(GirlTest, PouringFillsAWaterPanFrameByFrameAndFullAtTheEnd)
{
    RecordingPan pan(level.get());
    girl->FillingPan = &pan;
    girl->StartPouringFront();
    gc<Animation> pour = girl->Current;
    const int frames = pour->GetFrameCount();
    ASSERT_GT(frames, 0);
    std::vector<float> expected;
    for (int i = 0; i < kLongWalk && girl->WorkState != kGirlIdle; ++i)
    {
        girl->Update();
        // The update that ends the work gives the full level instead of a frame's, so it adds
        // nothing here. The level is twice the share of frames run: with 10 frames, frame 3 gives
        // 0.6 and frame 7 gives 1.4, past full.
        if (girl->WorkState != kGirlIdle)
            expected.push_back(2.0f * static_cast<float>(pour->frame) / static_cast<float>(frames));
    }
    // Exact comparison of floats: it also checks that the pan is told once in each update, neither
    // more nor less often.
    EXPECT_EQ(pan.pouring, expected);
    EXPECT_EQ(pan.final, std::vector<float>{1.0f});
    ASSERT_FALSE(pan.pouring.empty());
    EXPECT_EQ(pan.pouring.front(), 0.0f);

    // A pan that is no water pan is poured into without effect, and the work still ends.
    LiveObject plainPan(level.get(), 0.0f, 0.0f);
    girl->FillingPan = &plainPan;
    girl->StartPouringLeft();
    for (int i = 0; i < kLongWalk && girl->WorkState != kGirlIdle; ++i)
        girl->Update();
    EXPECT_EQ(girl->WorkState, kGirlIdle);
}

TEST_F(GirlTest, TheDrinkDoublesHerWorkAndRaisesHerSoundsOnlyWhileSheWorks)
{
    FakeDrink drink;
    girl->Drink = &drink;
    struct Case
    {
        bool active;
        bool working;
        float speed;
    };
    // Only the drink and a work together double the speed; the last row has the drink in effect
    // while she is idle.
    const Case cases[] = {{false, true, 1.0f}, {true, true, 2.0f}, {true, false, 1.0f}};
    for (const Case& c : cases)
    {
        drink.active = c.active;
        if (c.working)
            girl->StartHandWork();
        // Set again before each update, since a doubled value is left in the field by the row
        // before.
        girl->Speed = 1.0f;
        girl->Update();
        EXPECT_EQ(girl->Speed, c.speed) << "drink " << c.active << " working " << c.working;
        EXPECT_EQ(game().soundPitch, 1.0f) << "the pitch is back after her update";
        girl->CancelPendingActions();
        // Lets the work run out, so that the next row, which may need her idle, does not begin in
        // the middle of it.
        for (int i = 0; i < kLongWalk && girl->WorkState != kGirlIdle; ++i)
            girl->Update();
    }
    // With the drink her step grows by the bull's bonus.
    drink.active = true;
    game().player->strongBullBonus = 0.5f;
    girl->SetPosition(FPoint(400.0, 400.0));
    girl->Update();
    // The bonus is added to the walking factor before the doubling: with a factor of 1 the step
    // would be 2 * (1 + 0.5) = 3.
    EXPECT_FLOAT_EQ(girl->StepBase, 2.0f * (game().player->walkSpeedFactor + 0.5f));
}

TEST_F(GirlTest, TheQueuedMarkerShowsOverAnObjectPickedThroughItsRing)
{
    struct Case
    {
        bool pickedByRing;
        bool started;
        bool drawn;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases)
    {
        MakeLevel(1);
        ScriptedTarget pan(level.get(), {0}, girl->Position.x, girl->Position.y);
        // Set only around AddAction: the job takes the mark as it is queued, and the level's flag
        // may change afterwards without effect on it.
        level->PickedByClickRect = c.pickedByRing;
        girl->AddAction(&pan, 1, girl->Position.x, girl->Position.y);
        level->PickedByClickRect = false;
        EXPECT_EQ(girl->HasUnmarkedAction(&pan), !c.pickedByRing);
        // The target answers 0, so the job has started but is still in the queue. It is the start
        // that takes the marker away, not the end of the job.
        if (c.started)
            girl->Update();
        const std::uint32_t background = 0xFF000000;
        std::vector<std::uint32_t> picture = Testing::DrawPicture(64, 64, background, [&](Graphics& g) {
            pan.DrawQueuedMarker(&g, FRect(16.0, 16.0, 32.0, 32.0));
        });
        bool marked = false;
        for (std::uint32_t p : picture)
            marked = marked || p != background;
        EXPECT_EQ(marked, c.drawn) << "by ring " << c.pickedByRing << " started " << c.started;
    }
}

TEST_F(GirlTest, HerSoundsForgetHerWhenSheGoes)
{
    girl->StartHoeing(true);
    // The sound is looked for after an update, once the hoeing has run for a frame.
    girl->Update();
    bool owned = false;
    for (const auto& entry : game().sharedSounds)
        for (LiveObject* owner : entry.second->owners)
            owned = owned || owner == girl;
    ASSERT_TRUE(owned) << "the hoe's sound is kept up in her name";
    // Takes her away with the level, while the shared sounds live on in the game and must not keep
    // her among their owners.
    level.reset();
    for (const auto& entry : game().sharedSounds)
        for (LiveObject* owner : entry.second->owners)
            EXPECT_NE(owner, static_cast<LiveObject*>(girl));
    girl = nullptr;
}

TEST_F(GirlTest, HerBootsRaiseDustOnlyWhileSheWalks)
{
    game().player->current->items.Add(u"vyxqs");
    // Made anew after the item was added, so that the new girl finds it among the player's things.
    MakeLevel(1);
    ASSERT_TRUE(girl->HasBoots);
    girl->MoveTo(700.0f, 400.0f);
    girl->Update();
    EXPECT_TRUE(girl->BootsParticles->IsRunning());
    EXPECT_FALSE(girl->WalkDust->IsRunning()) << "the drink's dust needs the drink";
    // She has arrived when target and position are equal. One more update follows, in which she no
    // longer walks and the dust has to stop.
    for (int i = 0; i < kLongWalk && !(girl->Target == girl->Position); ++i)
        girl->Update();
    girl->Update();
    EXPECT_FALSE(girl->BootsParticles->IsRunning());
    game().player->current->items.Clear();
}

} // namespace

// Animation playback: wrapping and turning in each playing order, speed, resets, frame setting,
// mirrored copies, animations without extent, and packs played by the application's own loop at
// 100 updates a second.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/animation/tests/support/PackFixtures.h"

#include "framework/app/tests/support/TestApp.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Clock.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Data of n frames of 10 x 10 side by side, with the given delay (update steps) and order.
gc<AnimationData> MakeData(int frames, int delay, int type)
{
    gc<AnimationData> data(new AnimationData(nullptr));
    // Makes the frame count depend on the loop alone, whatever the constructor put into the list.
    data->frames.Clear();
    for (int k = 0; k < frames; ++k)
        data->frames.Add(FRect(10.0 * k, 0, 10, 10));
    // Set directly in update steps; the division by ten applies only to delays read from a pack.
    data->Delay = delay;
    data->Type = type;
    return data;
}

// One update: the state before it (time, step, speed), the amount dt passed in, and the time,
// loops and frame expected after it.
struct ForwardCase
{
    const char* name;
    float time;
    // The playing direction: 1 forward, -1 backward.
    int step;
    float dt;
    float speed;
    float time2;
    // Signed: passing the start backward counts as -1.
    int loops;
    int frame;
};

class ForwardPlay : public ::testing::TestWithParam<ForwardCase>
{
};

// The time moves by step * speed * dt and wraps into a cycle of 3 * 10 = 30; the frame is the time
// divided by 10. From 25, a dt of 10 gives 35, which wraps to 5 in frame 0 with one loop. Backward
// from 5 gives -5, which becomes 25 in frame 2.
TEST_P(ForwardPlay, WrapsTheTimeAndCountsLoops)
{
    const ForwardCase& c = GetParam();
    Animation a(0, 0, MakeData(3, 10, kAnimationForward));
    a.time = c.time;
    a.step = c.step;
    a.speed = c.speed;
    a.Update(c.dt);
    EXPECT_FLOAT_EQ(a.time, c.time2);
    EXPECT_EQ(a.loops, c.loops);
    EXPECT_EQ(a.frame, c.frame);
}

// The end itself belongs to the next cycle: 29 + 1 = 30 shows time 0 and one loop. A long step
// counts every cycle it crosses, as 95 = 3 * 30 + 5 gives three loops.
INSTANTIATE_TEST_SUITE_P(Cases, ForwardPlay,
                         ::testing::Values(ForwardCase{"PastTheEnd", 25, 1, 10, 1, 5, 1, 0},
                                           ForwardCase{"BackPastTheStart", 5, -1, 10, 1, 25, -1, 2},
                                           ForwardCase{"InsideTheCycle", 3, 1, 1, 1, 4, 0, 0},
                                           ForwardCase{"ExactlyAtTheEnd", 29, 1, 1, 1, 0, 1, 0},
                                           ForwardCase{"SeveralCycles", 0, 1, 95, 1, 5, 3, 0},
                                           ForwardCase{"HalfSpeed", 9, 1, 1, 0.5f, 9.5f, 0, 0},
                                           ForwardCase{"SpeedTwo", 28, 1, 1, 2, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationPlay, HalfSpeedShowsEachFrameForTwentyUpdates)
{
    Animation a(0, 0, MakeData(3, 10, kAnimationForward));
    a.speed = 0.5f;
    std::vector<int> frames;
    for (int k = 0; k < 60; ++k)
    {
        a.Update(1.0f);
        frames.push_back(a.frame);
    }
    // After k + 1 updates the time is (k + 1) / 2, so the frame changes every 20 updates: k = 18
    // still shows frame 0, k = 19 shows 1, and k = 59 is back at 0. Sums of 0.5 are exact in a
    // float, so the boundaries do not drift.
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ(frames[k], ((k + 1) / 20) % 3) << k;
}

TEST(AnimationPlay, PingPongOfOneFrameTurnsAtEveryUpdateAfterTheFirstTurn)
{
    Animation a(0, 0, MakeData(1, 10, kAnimationPingPong));
    // Nine updates bring the time to 9, still inside the one frame's 10 steps.
    for (int k = 1; k <= 9; ++k)
    {
        a.Update(1.0f);
        EXPECT_EQ(a.loops, 0);
    }
    // The tenth update reaches 10 and turns. With a single frame the turning points, 10 - 1 - 10 =
    // -1 at the end and 10 at the start, both lie outside the cycle, so each further update turns
    // again while the frame stays 0.
    for (int k = 1; k <= 5; ++k)
    {
        a.Update(1.0f);
        EXPECT_EQ(a.loops, k);
        EXPECT_EQ(a.frame, 0);
        EXPECT_EQ(a.step, k % 2 == 1 ? -1 : 1);
    }
}

TEST(AnimationPlay, TurnsLandOnTheFramesBesideTheEnds)
{
    // However far the step overshoots, the turn at the end lands exactly on total - 1 - delay.
    for (float speed : {1.0f, 2.0f, 7.5f})
    {
        Animation a(0, 0, MakeData(4, 10, kAnimationPingPong));
        a.speed = speed;
        // With the three speeds the time would reach 40.5, 41.5 and 47, all past the total of 40,
        // yet each lands on 40 - 1 - 10 = 29.
        a.time = 39.5f;
        a.Update(1.0f);
        EXPECT_FLOAT_EQ(a.time, 29.0f) << speed;
        EXPECT_EQ(a.frame, 2);
        EXPECT_EQ(a.step, -1);
        // The step is now -1, so every speed takes the time below 0. The turn at the start lands
        // on one delay, 10, which is frame 1, and counts as the second loop.
        a.time = 0.5f;
        a.Update(1.0f);
        EXPECT_FLOAT_EQ(a.time, 10.0f) << speed;
        EXPECT_EQ(a.frame, 1);
        EXPECT_EQ(a.step, 1);
        EXPECT_EQ(a.loops, 2);
    }
}

TEST(AnimationPlay, ResetStartsPongPingFromItsLastFrame)
{
    Animation pong(0, 0, MakeData(4, 10, kAnimationPongPing));
    // Made fresh, it starts forward like PingPong.
    EXPECT_EQ(pong.step, 1);
    EXPECT_EQ(pong.frame, 0);
    // A value that Reset has to clear.
    pong.loops = 3;
    pong.Reset();
    // The last step of the cycle, 4 * 10 - 1, where the backward walk begins. Only Reset applies
    // this start, so a PongPing animation has to be reset before it plays in its own order.
    EXPECT_FLOAT_EQ(pong.time, 39.0f);
    EXPECT_EQ(pong.frame, 3);
    EXPECT_EQ(pong.step, -1);
    EXPECT_EQ(pong.loops, 0);

    Animation ping(0, 0, MakeData(4, 10, kAnimationPingPong));
    // Put in the middle and walking backward, so Reset has to restore both the time and the
    // direction.
    ping.time = 17;
    ping.step = -1;
    ping.Reset();
    EXPECT_FLOAT_EQ(ping.time, 0.0f);
    EXPECT_EQ(ping.frame, 0);
    EXPECT_EQ(ping.step, 1);
}

TEST(AnimationPlay, SetFrameKeepsInsideTheFrames)
{
    Animation a(0, 0, MakeData(4, 10, kAnimationForward));
    // Returns the frame actually taken and moves the time to that frame's first step, 2 * 10 = 20.
    EXPECT_EQ(a.SetFrame(2), 2);
    EXPECT_FLOAT_EQ(a.time, 20.0f);
    // Index 4 is one past the last of four frames, so it is held to 3.
    EXPECT_EQ(a.SetFrame(4), 3);
    EXPECT_EQ(a.frame, 3);
    EXPECT_FLOAT_EQ(a.time, 30.0f);
    EXPECT_EQ(a.SetFrame(1000), 3);
    EXPECT_FLOAT_EQ(a.GetFrameWidth(), 10.0f);
    EXPECT_FLOAT_EQ(a.GetFrameHeight(), 10.0f);
}

TEST(AnimationPlay, MirroredCopyStartsAfreshTheOtherWayRound)
{
    gc<AnimationData> data = MakeData(4, 10, kAnimationForward);
    Animation a(5, -3, data);
    // The frame, speed and delay are changed first to show that the copy takes none of them over.
    a.SetFrame(3);
    a.speed = 3;
    a.delay = 4;
    gc<Animation> mirrored = a.CopyMirrored();
    // Both animations share the same data object; only the playing state is separate.
    EXPECT_EQ(mirrored->data, data);
    EXPECT_FLOAT_EQ(mirrored->mirror, 1.0f);
    EXPECT_FLOAT_EQ(mirrored->x, 5.0f);
    EXPECT_FLOAT_EQ(mirrored->y, -3.0f);
    EXPECT_EQ(mirrored->frame, 0);
    EXPECT_FLOAT_EQ(mirrored->speed, 1.0f);
    // Taken from the data again, not from the 4 set on the original.
    EXPECT_EQ(mirrored->delay, 10);
    gc<Animation> back = mirrored->CopyMirrored();
    EXPECT_FLOAT_EQ(back->mirror, 0.0f);
}

struct NoExtentCase
{
    const char* name;
    int frames;
    int dataDelay;
    // Written over the delay the animation received from its data, so the two can differ.
    int instanceDelay;
};

class NoExtent : public ::testing::TestWithParam<NoExtentCase>
{
};

// Frames times delay gives the cycle's length: 0 * 10, 3 * 0 and 3 * -5 are all without extent.
// Such an animation reports frame -1 and a size of 0, and counts no loops.
TEST_P(NoExtent, HasNoCurrentFrame)
{
    const NoExtentCase& c = GetParam();
    Animation a(0, 0, MakeData(c.frames, c.dataDelay, kAnimationPingPong));
    a.delay = c.instanceDelay;
    a.Update(1.0f);
    EXPECT_EQ(a.frame, -1);
    EXPECT_FLOAT_EQ(a.GetFrameWidth(), 0.0f);
    EXPECT_FLOAT_EQ(a.GetFrameHeight(), 0.0f);
    EXPECT_EQ(a.loops, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoExtent,
                         ::testing::Values(NoExtentCase{"NoFrames", 0, 10, 10},
                                           NoExtentCase{"NoDelay", 3, 0, 0},
                                           NoExtentCase{"NegativeDelay", 3, 10, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationPlay, HugeOrBrokenStepsKeepTheTimeInsideTheCycle)
{
    Animation a(0, 0, MakeData(3, 10, kAnimationForward));
    // So large a step leaves no meaningful remainder in a float, so only the ranges are checked.
    a.Update(1e30f);
    EXPECT_GE(a.time, 0.0f);
    EXPECT_LT(a.time, 30.0f);
    EXPECT_GE(a.frame, 0);
    EXPECT_LT(a.frame, 3);

    a.Update(std::numeric_limits<float>::quiet_NaN());
    // NaN makes every ordered comparison false, so a wrap written as comparisons alone would let
    // it through and spoil all later updates.
    EXPECT_TRUE(std::isfinite(a.time));
    EXPECT_GE(a.frame, 0);
    EXPECT_LT(a.frame, 3);

    a.time = std::numeric_limits<float>::infinity();
    a.Update(1.0f);
    // An infinite time is dropped to 0 before the step is added, so playback recovers by itself.
    EXPECT_FLOAT_EQ(a.time, 1.0f);
}

TEST(AnimationPlay, StillPictureIsOneFrameAtItsPoint)
{
    Vesk::MemoryImage picture(nullptr);
    picture.Create(12, 8);
    Animation a(&picture, FPoint(3.5, -2.25));
    EXPECT_FLOAT_EQ(a.x, 3.5f);
    EXPECT_FLOAT_EQ(a.y, -2.25f);
    EXPECT_EQ(a.GetFrameCount(), 1);
    EXPECT_FALSE(a.data->Filter);
    EXPECT_FLOAT_EQ(a.GetFrameWidth(), 12.0f);
    a.Update(25.0f);
    EXPECT_EQ(a.frame, 0);
    // One frame of 10 steps makes a cycle of 10, and 25 = 2 * 10 + 5.
    EXPECT_EQ(a.loops, 2);
}

// The frame shown after k updates of 4 frames of 10 steps: each order walks its pattern one
// entry every 10 updates.
int ExpectedFrame(int type, int k)
{
    static const int forward[] = {0, 1, 2, 3};
    // Six entries for four frames, because the end frames are shown once per round trip: update 40
    // falls in block 4 and shows frame 2, where the turn lands.
    static const int pingPong[] = {0, 1, 2, 3, 2, 1};
    static const int pongPing[] = {3, 2, 1, 0, 1, 2};
    int block = k / 10;
    switch (type)
    {
    case kAnimationForward:
        return forward[block % 4];
    case kAnimationPingPong:
        return pingPong[block % 6];
    default:
        return pongPing[block % 6];
    }
}

// A pack made here, registered and played by the application's loop on the hand-driven clock:
// its fixed 10 ms updates make 100 a second, and every update advances each animation by one.
TEST(AnimationPackPlay, EveryOrderPlaysItsTableAtOneHundredUpdatesASecond)
{
    // The clock is installed before the application is built and, by reverse destruction, removed
    // after it is gone.
    Platform::ManualClock clock{Testing::kClockStartMicros};
    Platform::ScopedClock scoped(clock);
    Testing::LoopApp app(clock);
    app.loadingThreadCompleted = true;

    Testing::TempFolder folder;
    std::string sprites = Testing::StripSprites(16, 16, 4);
    // Only the XML is written: playing needs frame counts and delays, not a sheet.
    Testing::WritePack(folder, "Data\\Images\\Hen\\Walk",
                       "<Animations>"
                       "<Animation Name=\"Forward\" Delay=\"100\" Type=\"Forward\">" +
                           sprites +
                           "</Animation>"
                           "<Animation Name=\"PingPong\" Delay=\"100\" Type=\"PingPong\">" +
                           sprites +
                           "</Animation>"
                           "<Animation Name=\"PongPing\" Delay=\"100\" Type=\"PongPing\">" +
                           sprites +
                           "</Animation>"
                           "</Animations>");
    AnimationRegistry registry(&app);
    ASSERT_TRUE(registry.Load(u"Hen\\", Testing::PackPath(folder, "Data\\Images\\Hen\\Walk")));
    ASSERT_EQ(registry.Count(), 3);

    const int types[] = {kAnimationForward, kAnimationPingPong, kAnimationPongPing};
    const char16_t* names[] = {u"hen\\FORWARD", u"Hen\\PingPong", u"HEN\\pongping"};
    std::vector<gc<Animation>> plain;
    std::vector<gc<Animation>> mirrored;
    for (int i = 0; i < 3; ++i)
    {
        gc<AnimationData> data = GetAnimation(registry, names[i]);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->Type, types[i]);
        EXPECT_EQ(data->Delay, 10);
        plain.emplace_back(new Animation(0, 0, data));
        // Needed for PongPing, whose table begins with frame 3; a new animation starts at frame 0.
        plain.back()->Reset();
        mirrored.push_back(plain.back()->CopyMirrored());
        // The copy starts afresh rather than from the original's state, so it needs its own reset.
        mirrored.back()->Reset();
    }

    // Rows 0 to 2 belong to the plain animations and 3 to 5 to their mirrored copies in the same
    // order, which is why i % 3 finds the type.
    std::vector<std::vector<int>> shown(6);
    // Captures the local vectors by reference, so they have to outlive the run below.
    app.onUpdate = [&] {
        for (int i = 0; i < 3; ++i)
        {
            plain[i]->Update(1.0f);
            mirrored[i]->Update(1.0f);
            shown[i].push_back(plain[i]->frame);
            shown[3 + i].push_back(mirrored[i]->frame);
        }
    };
    app.RunForMs(3000);

    int updates = static_cast<int>(shown[0].size());
    // 3000 ms / 10 ms gives 300, with a little room for the ends of the run. Later checks use the
    // counted number, not 300.
    EXPECT_NEAR(updates, 300, 2);
    for (int i = 0; i < 6; ++i)
    {
        // Frames are recorded after the update, so entry k belongs to update k + 1: entry 9 is the
        // first to show the second frame of a pattern.
        for (int k = 0; k < updates; ++k)
            ASSERT_EQ(shown[i][k], ExpectedFrame(types[i % 3], k + 1))
                << "animation " << i << " update " << k + 1;
    }
    // Forward wraps every 40 updates; the others turn every 30.
    EXPECT_EQ(plain[0]->loops, updates / 40);
    // The first turn comes at update 40 and the next at 70, so (40 - 10) / 30 = 1 and (70 - 10) /
    // 30 = 2; 300 updates give 9.
    EXPECT_EQ(plain[1]->loops, (updates - 10) / 30);
    // The same count from the other end: starting at 39, the fortieth update passes below 0.
    EXPECT_EQ(plain[2]->loops, (updates - 10) / 30);
    EXPECT_FLOAT_EQ(mirrored[1]->mirror, 1.0f);
}

} // namespace

// Taps in the real program under Xvfb: the pointer put on a point and the button pressed and
// released at once in one xdotool command, as a touchpad tap comes, so that the move, the press
// and the release reach the game between two of its updates. A prepared player (level 1 open,
// hints off) taps OPTIONS on the main menu, whose panel opens, and its OK, which closes it; in
// the first level a tap on the well sends Grand to draw a bucket onto its place. No tap is
// repeated: one that the game did not take fails the test. Screenshots go to xvfb-tap/ in the
// build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

using namespace XvfbRoad;

// Seconds a tapped screen may take to answer on a loaded machine, and the bucket to come up.
constexpr int kAnswerSeconds = 15;
constexpr int kBucketSeconds = 40;
// Sampled pixels of the bucket's place that tell it came.
constexpr int kBucketLeast = 4;

class XvfbTapTest : public XvfbLevelTest
{
protected:
    XvfbTapTest() { mShotsName = "xvfb-tap"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        mPoints = RoadPointsOf(PreparedLevel(0, [](PlayerProgress&) {}));
    }

    // The move, the press and the release with nothing between them.
    void Tap(int x, int y)
    {
        FindWindow();
        Xdo("mousemove --window " + mWindow + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    Testing::RoadPoints mPoints;
};

TEST_F(XvfbTapTest, ATapIsTakenOnAMainMenuButtonAndOnALevelObject)
{
    PreparePlayer([](Player&) {});
    ASSERT_FALSE(HasFatalFailure());

    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor("1-main-menu", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }));
    // The panel has slid in and stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The pointer is somewhere else first, so that the tap brings it onto the button.
    MovePointer(20, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Tap(kPanelButtonX, PanelButtonY(2));
    ASSERT_TRUE(WaitFor(
        "2-options",
        [](const Screenshot& shot) {
            return Shows(shot, kOptionsPanel, {{10, 10}, {470, 185}});
        },
        kAnswerSeconds));
    MovePointer(20, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Tap(333 + 86, 400 + 23);
    ASSERT_TRUE(WaitFor(
        "3-options-closed",
        [](const Screenshot& shot) {
            return !Shows(shot, kOptionsPanel, {{10, 10}, {470, 185}});
        },
        kAnswerSeconds));
    Quit();

    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::uint32_t> before = Patch(Shoot("4-level"), mPoints.bucketPlace);
    MovePointer(20, 580);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Tap(mPoints.well.x, mPoints.well.y);
    EXPECT_TRUE(WaitFor(
        "5-bucket",
        [&](const Screenshot& shot) {
            return Changed(Patch(shot, mPoints.bucketPlace), before) >= kBucketLeast;
        },
        kBucketSeconds));
}

} // namespace

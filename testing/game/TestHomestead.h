// A small homestead for the tests of the homestead's objects: the game started on the content
// set with everything loaded (once per test program: loading takes a while, and the levels only
// read what it made), a level file and a player file that the test writes, and a Level set up
// from them on a hand-driven clock with rand seeded and the pests' tracks forgotten, so that every
// run plays the same day. A
// script clicks for the player and lets updates pass; the homestead and species tests extend
// what their objects need here.
#pragma once

#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "platform/system/Clock.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Testing
{

class TestHomestead
{
public:
    struct Options
    {
        // The level file's text; the game's globals come first as they do for every level.
        std::string levelXml = "<level><time value=\"300\"/><money value=\"150\"/></level>";
        // The level's index (0 is the first level, whose tutorial gates close the clicks).
        int levelIndex = 9;
        // Items the player owns (lower-case ids, as the shop stores them).
        std::vector<std::u16string> items;
        unsigned seed = 1;
        // Runs the set-up's silent update.
        bool preRoll = true;
        // Changes the player's progress after the player file is read back, before the level is
        // set up (animal counts, the shop's new items).
        std::function<void(PlayerProgress&)> progress;
        // The content set's own level of the map at levelIndex, read as the map reads it, in
        // place of levelXml.
        bool mapLevel = false;
        // The game mode the player plays (its progress record is the one progress changes).
        bool arcade = true;
    };

    // One step of a script: a click of the player at (x, y), or updates passing.
    struct Step
    {
        enum Kind
        {
            kClick,
            kWait,
        };
        Kind kind;
        float x = 0.0f;
        float y = 0.0f;
        int updates = 0;

        static Step Click(float px, float py) { return Step{kClick, px, py, 0}; }
        static Step Wait(int n) { return Step{kWait, 0.0f, 0.0f, n}; }
    };

    // Whether the content set has been made into the build (scripts/build-content.sh); without
    // it nothing else may be used.
    static bool CanStart();

    TestHomestead();
    explicit TestHomestead(const Options& options);
    ~TestHomestead();
    TestHomestead(const TestHomestead&) = delete;
    TestHomestead& operator=(const TestHomestead&) = delete;

    Game& game();
    Level& level() { return *mLevel; }
    Platform::ManualClock& clock() { return mClock; }
    TempFolder& folder() { return mFolder; }

    // n updates of the level, each followed by one frame's update of a whole step (where the
    // walkers move), the clock moved 10 ms with each.
    void Update(int n = 1);
    // The player's click at (x, y): the pointer moves there, presses and lets go, as the window
    // hands it to the play screen.
    void Click(float x, float y);
    void Run(const std::vector<Step>& script);

    // The picture of the size that the drawing makes over the background colour, in the
    // screen's coordinates shifted by (-left, -top).
    std::vector<std::uint32_t> Draw(int left, int top, int width, int height, std::uint32_t background,
                                    const std::function<void(Graphics&)>& draw);

private:
    Platform::ManualClock mClock;
    Platform::ScopedClock mScopedClock;
    TempFolder mFolder;
    std::unique_ptr<Level> mLevel;
};

// The colour the homestead's pictures are drawn over in the tests.
inline constexpr std::uint32_t kTestGround = 0xFF7A9A50;
// The level whose bakery teaches taking the bread: its hints (1340 and the like) show there.
inline constexpr int kBakeryTutorialLevel = 12;

// A test with a homestead of its own, made before each test from HomesteadOptions.
class HomesteadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        homestead = std::make_unique<TestHomestead>(HomesteadOptions());
    }
    virtual TestHomestead::Options HomesteadOptions() { return TestHomestead::Options(); }

    Level& level() { return homestead->level(); }

    std::unique_ptr<TestHomestead> homestead;
};

// A homestead on the bakery's tutorial level.
class BakeryHomesteadTest : public HomesteadTest
{
protected:
    TestHomestead::Options HomesteadOptions() override
    {
        TestHomestead::Options options;
        options.levelIndex = kBakeryTutorialLevel;
        return options;
    }
};

} // namespace Testing

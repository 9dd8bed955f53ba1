// The honey road played through the player's clicks on the content set's honey level (the first
// hive and two hens owned): the well clicked, Grand draws a bucket onto its place, the girl takes
// it along on a click of the place and waters the thirsty flower bed on a click of the bed, the
// bees make their visits, the hive shakes, the jar comes out and rests, and a click puts it into
// the girl's hand. The headless test checks each step; the road under Xvfb clicks and samples
// the screen at the points it found, so that a moved object moves its clicks with it.
#pragma once

#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <cstdint>
#include <vector>

namespace Testing
{

// The honey level (0-based index) and its homestead: the first beehive and two hens owned, the
// content set's own level file.
inline constexpr int kHoneyLevelIndex = 21;
TestHomestead::Options HoneyLevelOptions();
// The player's progress on that level: the level open, the hive and the hens owned.
void OwnTheHoneyLevel(PlayerProgress& progress);

// A pixel on the screen and the colour it should show there.
struct ScreenPixel
{
    RoadPoint point;
    std::uint32_t colour = 0;
};

struct HoneyRoad
{
    // Where the road clicks: the well, its bucket place, the first flower bed.
    RoadPoint well;
    RoadPoint bucketPlace;
    RoadPoint bed;
    // The thirsty bed's ring, and a few of its pixels with their colours as it starts to run.
    RoadPoint ring;
    std::vector<ScreenPixel> ringPixels;
    // A point on the first hive's right edge, where its shaking shows.
    RoadPoint shaking;
    // The jar lying where the swarm put it down; a few of its pixels (with their colours) there,
    // and in the girl's hand once she has picked it up.
    RoadPoint jar;
    std::vector<ScreenPixel> lying;
    std::vector<ScreenPixel> held;
    // The updates each step took after the one before, -1 where it never came (the road stops
    // there): Grand's bucket on its place, the bucket in the girl's hand, the bed thirsty, the
    // bed watered, the hive shaking, the jar clickable, the jar resting, the jar in her hand.
    int drawn = -1;
    int carried = -1;
    int thirsty = -1;
    int watered = -1;
    int shakes = -1;
    int out = -1;
    int rests = -1;
    int picked = -1;
    // The bed, its flowers used up by the bees, offers replanting once the honey is picked up.
    int replant = -1;
};

// Plays the road on the homestead (made from HoneyLevelOptions) as far as it goes.
HoneyRoad PlayHoneyRoad(TestHomestead& home);

} // namespace Testing

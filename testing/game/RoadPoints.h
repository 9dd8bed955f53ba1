// Where a player clicks on the play screen of a level, read from a level set up for it: the
// pumpkin's plant button, the six planting places, the well, the well's bucket place, the
// vehicle and its arrow, and the continue button of the level's first hint. The road tests click
// there, headless on a hand-driven clock and in the real program under Xvfb alike, so that a
// moved object moves their clicks with it.
#pragma once

class Level;
class LiveObject;
struct FRect;

namespace Testing
{

struct RoadPoint
{
    int x = 0;
    int y = 0;
};

struct RoadPoints
{
    // The first plant button: the pumpkin's, on an orchard level the apple tree's.
    RoadPoint pumpkinButton;
    // The pumpkin's sign on each place; a plant standing there is clicked at the same point.
    RoadPoint places[6];
    RoadPoint well;
    RoadPoint bucketPlace;
    RoadPoint vehicle;
    RoadPoint arrow;
    // The window of the welcome hint, which waits for its continue button.
    RoadPoint hintContinue;
    // The first hint's window (its top-left corner and size): whether it still shows.
    int hintLeft = 0;
    int hintTop = 0;
    int hintWidth = 0;
    int hintHeight = 0;
};

// The middle of a rectangle, and of an object's rectangle ((0, 0) for none).
RoadPoint Centre(const FRect& rect);
RoadPoint Centre(LiveObject* object);

// The points of the level, which it changes while it finds them (it chooses the pumpkin and
// runs until the first hint shows): a level made for the purpose, thrown away afterwards.
RoadPoints FindRoadPoints(Level& level);
// The points of the level's objects alone (no hint's), read from the level as it stands; the
// places' signs are given the first kind for the reading and have none again after it.
RoadPoints FindRoadPlaces(Level& level);

} // namespace Testing

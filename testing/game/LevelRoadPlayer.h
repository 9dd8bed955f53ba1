// The road's player of a homestead level: looks at the play screen about once a second and makes
// the clicks a player makes from what it shows (a thirsty or ripe plant, a bucket at the well,
// the goods in her hands, the vehicle back with its coin), until the level's goals are met. The
// welcome hint is closed by its button, the pumpkins are planted through the plant button and
// the places' signs, watered with the buckets Grand draws, hoed, picked, loaded onto the vehicle
// and sent off; the bread's and the sheep's chains are played where the level asks for loaves or
// wool. A look only reads the level (what the level's own picking changes while it looks is put
// back), so a run it plays can be recorded and played back without it. The clicks go where the
// caller sends them: straight to the level headless, or through the window's messages.
#pragma once

#include "testing/game/RoadPoints.h"

#include <cstdint>
#include <functional>

class Level;
class LiveObject;
enum class ObjectClass : std::uint8_t;

namespace Testing
{

// What the level wants, and how far ahead the player queues.
struct RoadGoals
{
    int pumpkins = 0;
    // Money the level wants, 0 for none.
    int money = 0;
    // Loaves: the grain field's crop ground and baked on the second homestead.
    int breads = 0;
    // The orchard: apples from the plant places' trees and wool from the sheep fed on clover.
    int apples = 0;
    int wool = 0;
    // Jobs the player queues ahead of the one the girl does.
    int queued = 0;
};

class LevelRoadPlayer
{
public:
    using Click = std::function<void(float x, float y)>;

    LevelRoadPlayer(const RoadGoals& goals, const RoadPoints& points, Click click);

    // One look at the screen and the clicks it calls for; false when nothing was clicked.
    bool Look(Level& level);

    // The goal kind of the loaves, as the level files name it "breads".
    static constexpr int kBreadGoal = 16;
    // The goal kinds of the apples and the wool ("apples", "wool"), and the apple's plant kind.
    static constexpr int kAppleGoal = 4;
    static constexpr int kWoolGoal = 11;
    static constexpr int kAppleKind = 4;

private:
    void ClickAt(const RoadPoint& p) { mClick(static_cast<float>(p.x), static_cast<float>(p.y)); }
    // A click on the object where the play screen finds it under the pointer; false when no
    // point of its rectangle leads there (it is hidden behind others or not drawn).
    bool ClickOn(Level& level, LiveObject* object);
    // Whether the girl holds a good of the kind in either hand.
    static bool Holds(const Level& level, ObjectClass kind);
    // The level wants more money than the counter is rolling up to.
    bool MoneyShort(const Level& level) const;
    // The bread's chain: the grain field's crop, Grand's harvest onto its place, the grain into
    // the windmill (Marta takes the flour on), a bucket into the bakery, the loaf from its place
    // onto the vehicle. False when it had nothing to do.
    bool LookAtTheBread(Level& level, bool bucket, bool carrying, bool bucketWaiting);
    // The sheep pen's chain: a woolly sheep shorn while a hand is free, the clover field's crop
    // harvested by Grand onto its place and carried into the empty food pan, a bucket from the
    // well poured into the empty water pan. False when it had nothing to do.
    bool LookAtTheSheep(Level& level, bool bucket, bool carrying, bool bucketWaiting);

    // What sowing the clover field again costs (the content set's price table).
    static constexpr int kCloverFieldPrice = 80;
    // The goods the vehicle waits for on the orchard before it is sent.
    static constexpr int kOrchardLoad = 4;
    static constexpr int kWellHint = 20;
    static constexpr int kThirsty = 2;
    static constexpr int kWeedy = 5;
    static constexpr int kRipe = 8;

    RoadGoals mGoals;
    RoadPoints mPoints;
    Click mClick;
};

} // namespace Testing

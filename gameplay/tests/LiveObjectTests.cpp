// Live objects: the eight-way direction rule and its boundaries, the direction sprites with the
// right-facing ones mirrored, walking and arriving (speed 0 and the arrive radius included),
// steps of length zero that keep the direction, track following forwards, backwards and on
// damaged tracks, the layers' animation and the flash, bounds and the hit test.
#include "gameplay/LiveObject.h"
#include "gameplay/tests/support/ObjectFixtures.h"

#include "engine/effects/NaturalCubicSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using GameplayTesting::DirectedObject;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The vector of the angle, clockwise from straight up the screen.
FPoint Towards(double degrees, double length = 100.0)
{
    // Screen y grows downwards, so the cosine is negated: 0 degrees gives (0, -100), straight up,
    // and 90 degrees gives (100, 0), to the right.
    return FPoint(std::sin(degrees * kDegree) * length, -std::cos(degrees * kDegree) * length);
}

TEST(LiveObjectDirectionTest, EighthsOfATurnClockwiseFromUp)
{
    // The object stays at the origin while the last two checks pass points around (300, 200), so
    // the answer has to come from the two arguments alone.
    LiveObject object(nullptr, 0.0f, 0.0f);
    struct Case
    {
        FPoint to;
        int direction;
    } cases[] = {
        {{0, -5}, 0}, {{5, -5}, 1}, {{5, 0}, 2},   {{5, 5}, 3},         {{0, 5}, 4},
        {{-5, 5}, 5}, {{-5, 0}, 6}, {{-5, -5}, 7}, {{0.001, -1000}, 0}, {{-0.001, -1000}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(object.GetDirection(FPoint(0, 0), c.to), c.direction) << c.to.x << ", " << c.to.y;
    EXPECT_EQ(object.GetDirection(FPoint(300, 200), FPoint(300, 150)), 0) << "from anywhere";
    EXPECT_EQ(object.GetDirection(FPoint(300, 200), FPoint(300, 250)), 4);
}

TEST(LiveObjectDirectionTest, BoundariesBetweenEighths)
{
    LiveObject object(nullptr, 0.0f, 0.0f);
    // Each eighth reaches 22.5 degrees to either side of its middle.
    for (int eighth = 0; eighth < 8; ++eighth)
    {
        // The upper edge of the eighth: 22.5 degrees for eighth 0, 337.5 for eighth 7. Just past
        // the latter the count wraps, which is why the next eighth is taken modulo 8.
        double boundary = eighth * 45.0 + 22.5;
        // The probes keep 0.05 degrees off the edge, so the test does not settle which eighth owns
        // the exact boundary angle.
        EXPECT_EQ(object.GetDirection(FPoint(0, 0), Towards(boundary - 0.05)), eighth) << boundary;
        EXPECT_EQ(object.GetDirection(FPoint(0, 0), Towards(boundary + 0.05)), (eighth + 1) % 8) << boundary;
        EXPECT_EQ(object.GetDirection(FPoint(0, 0), Towards(eighth * 45.0 + 0.5)), eighth);
        // For eighth 0 this is half a degree left of straight up, a negative angle, which must
        // still give 0 and not 7.
        EXPECT_EQ(object.GetDirection(FPoint(0, 0), Towards(eighth * 45.0 - 0.5)), eighth);
    }
}

TEST(LiveObjectDirectionTest, EqualPointsHaveNoDirection)
{
    LiveObject object(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(object.GetDirection(FPoint(40, 30), FPoint(40, 30)), kDirectionUnset);
    // A coordinate that is not a number must give the unset direction too, not some arbitrary
    // eighth.
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(object.GetDirection(FPoint(0, 0), FPoint(nan, 5)), kDirectionUnset);
}

TEST(LiveObjectDirectionTest, EachDirectionShowsItsSpriteMirroredToTheRight)
{
    DirectedObject d(100, 100);
    LiveObject& o = d.object;
    struct Case
    {
        int direction;
        gc<Animation> expected;
        bool mirror;
    } cases[] = {
        {-1, o.IdleAnimation, false},     {0, o.BackAnimation, false},     {1, o.BackSideAnimation, true},
        {2, o.SideAnimation, true},       {3, o.FrontSideAnimation, true}, {4, o.FrontAnimation, false},
        {5, o.FrontSideAnimation, false}, {6, o.SideAnimation, false},     {7, o.BackSideAnimation, false},
    };
    for (const Case& c : cases)
    {
        // SetDirection empties the other layers, so layer 3 has to be filled again before each
        // case for the emptying to show.
        o.SetLayer(3, o.IdleAnimation);
        // The cases share one object, so they also check that the mirror is switched off again:
        // direction 3 sets it and direction 4 must clear it.
        o.SetDirection(c.direction);
        EXPECT_TRUE(o.Current == c.expected) << c.direction;
        EXPECT_TRUE(o.GetLayer(0) == c.expected) << c.direction;
        EXPECT_FALSE(o.GetLayer(3)) << "the other layers are emptied";
        EXPECT_EQ(o.Mirror, c.mirror) << c.direction;
        EXPECT_EQ(o.Direction, kDirectionUnset) << "the direction itself is the caller's to keep";
    }
}

TEST(LiveObjectDirectionTest, NoDirectionKeepsTheCurrentSpriteUnmirrored)
{
    for (int notADirection : {8, -2, 100, -7})
    {
        DirectedObject d(100, 100);
        LiveObject& o = d.object;
        // Direction 2 is a mirrored one. The object therefore enters the next SetDirection with
        // Mirror set, and the final check shows that an invalid value clears it while the sprite
        // stays.
        o.SetDirection(2);
        o.SetLayer(5, o.FrontAnimation);
        o.SetDirection(notADirection);
        EXPECT_TRUE(o.Current == o.SideAnimation) << notADirection;
        EXPECT_TRUE(o.GetLayer(0) == o.SideAnimation);
        EXPECT_FALSE(o.GetLayer(5));
        EXPECT_FALSE(o.Mirror);
    }
}

TEST(LiveObjectDirectionTest, WithoutDirectionsTheLayersStayWhileWalking)
{
    DirectedObject d(0, 0);
    LiveObject& o = d.object;
    // Without directions, Update still works out Direction from the walk, but the sprite side of a
    // turn (Current, Mirror and the layers) is left alone.
    o.HasDirections = false;
    o.SetLayer(0, o.FrontAnimation);
    o.SetLayer(1, o.BackAnimation);
    o.MoveTo(100, 0);
    o.Update();
    EXPECT_EQ(o.Direction, kDirectionRight);
    EXPECT_FALSE(o.Mirror);
    // Filling layer 0 through SetLayer does not set Current; in these tests it is a turn with
    // directions enabled that fills both.
    EXPECT_FALSE(o.Current);
    EXPECT_TRUE(o.GetLayer(0) == o.FrontAnimation);
    EXPECT_TRUE(o.GetLayer(1) == o.BackAnimation);
    o.SetDirection(4);
    EXPECT_TRUE(o.GetLayer(1) == o.BackAnimation);
}

TEST(LiveObjectWalkTest, StepsTowardsTheTargetAndStandsOnArrival)
{
    DirectedObject d(100, 100);
    LiveObject& o = d.object;
    // The target is 10 pixels up and a step is 2, so the updates begin at distances 10, 8, 6, 4
    // and 2. At 4 the object still walks; at 2 it is inside the arrive radius, and the fifth
    // update puts it on the target.
    o.MoveTo(100, 90);
    o.Update();
    EXPECT_EQ(o.Position, PointF(100, 98));
    EXPECT_EQ(o.StepVector, Vector3(0, -2, 0));
    EXPECT_EQ(o.Direction, kDirectionBack);
    EXPECT_TRUE(o.Current == o.BackAnimation);
    for (int i = 0; i < 3; ++i)
        o.Update();
    EXPECT_EQ(o.Position, PointF(100, 92));
    EXPECT_EQ(o.Direction, kDirectionBack);
    o.Update();
    EXPECT_EQ(o.Position, PointF(100, 90)) << "within the arrive radius it stands on the target";
    EXPECT_EQ(o.Direction, kDirectionStanding);
    EXPECT_TRUE(o.Current == o.IdleAnimation);
    EXPECT_EQ(o.StepVector, Vector3(0, -2, 0)) << "the last vector towards the target";
}

TEST(LiveObjectWalkTest, TheFirstUpdateStandsAnObjectThatNeverWalked)
{
    DirectedObject d(50, 50);
    // No target was given, so Target still equals the starting position and the update takes the
    // arrival path, which sets the standing direction and idle sprite.
    d.object.Update();
    EXPECT_EQ(d.object.Direction, kDirectionStanding);
    EXPECT_TRUE(d.object.GetLayer(0) == d.object.IdleAnimation);
}

TEST(LiveObjectWalkTest, ATargetExactlyTheArriveRadiusAwayIsWalkedTo)
{
    struct Case
    {
        float speed;
        float distance;
        bool arrives;
    } cases[] = {
        {1.0f, 3.0f, false}, {1.0f, 2.999f, true}, {2.0f, 6.0f, false},
        {2.0f, 5.99f, true}, {0.5f, 1.5f, false},
    };
    for (const Case& c : cases)
    {
        LiveObject o(nullptr, 0.0f, 0.0f);
        // Only Speed is set here. The cases expect an arrive radius of three times the speed,
        // compared strictly, and a step of twice the speed: at speed 2 a target 5.99 away is
        // reached at once, while one 6 away leaves the object at x = 2 * 2 = 4.
        o.Speed = c.speed;
        o.MoveTo(c.distance, 0.0f);
        o.Update();
        // Comparing floats exactly works because arrival puts the object on the target itself
        // rather than adding up a last step.
        EXPECT_EQ(o.Position.x == c.distance, c.arrives) << c.speed << " " << c.distance;
        if (!c.arrives)
        {
            EXPECT_FLOAT_EQ(o.Position.x, 2.0f * c.speed);
        }
    }
}

TEST(LiveObjectWalkTest, SpeedZeroCreeps)
{
    LiveObject o(nullptr, 10.0f, 10.0f);
    // Update replaces a speed of 0 with kCreepSpeed, so the object still advances by 0.0002 an
    // update. The way of 0.001 takes four such steps; the remaining 0.0002 lies within the radius
    // of 0.0003, so the fifth update arrives.
    o.Speed = 0.0f;
    o.MoveTo(10.001f, 10.0f);
    o.Update();
    EXPECT_EQ(o.Speed, kCreepSpeed);
    // Neighbouring floats near 10 lie about 1e-6 apart, so the tolerance allows for roughly two
    // roundings.
    EXPECT_NEAR(o.Position.x, 10.0002f, 2e-6f);
    EXPECT_EQ(o.Direction, kDirectionRight);
    int updates = 1;
    // The limit of 20 keeps a walk that never arrives from hanging the test; the check after the
    // loop then fails instead.
    while (o.Position.x != 10.001f && updates < 20)
    {
        float before = o.Position.x;
        o.Update();
        ++updates;
        if (o.Position.x != 10.001f)
        {
            EXPECT_NEAR(o.Position.x - before, 0.0002f, 2e-6f);
        }
        else
        {
            EXPECT_LT(10.001f - before, 0.0003f) << "arrives only within 0.0003";
        }
    }
    EXPECT_EQ(o.Position.x, 10.001f);
    EXPECT_EQ(o.Direction, kDirectionStanding);
}

TEST(LiveObjectWalkTest, AStepOfLengthZeroKeepsTheDirection)
{
    // A walking step of 0 (the characters compute theirs from the way to a target that may
    // still be their own position), a step too short to move a float, and an arrive radius of 0
    // on the target itself: none gives two distinct points, and the direction stays.
    struct Case
    {
        float step;
        float radius;
        PointF target;
    } cases[] = {
        {0.0f, 3.0f, {100, 300}},
        {1e-6f, 0.0001f, {100, 300}},
        {2.0f, 0.0f, {400, 120}},
    };
    for (const Case& c : cases)
    {
        DirectedObject d(400, 120);
        LiveObject& o = d.object;
        // A first step to the right gives the object a direction, a mirror and a side sprite that
        // the faulty step could wrongly change.
        o.MoveTo(500, 120);
        o.Update();
        ASSERT_EQ(o.Direction, kDirectionRight);
        // One step of 2 has been walked, so this is (402, 120).
        PointF standing = o.Position;
        o.Step = c.step;
        o.ArriveRadius = c.radius;
        // Shifting by the 2 pixels already walked makes the third target exactly the object's own
        // position, (402, 120). The other two become (102, 300), down to the left, so a direction
        // taken from the target instead of the step would show up as a change.
        o.MoveTo(c.target.x + (standing.x - 400), c.target.y);
        o.Update();
        EXPECT_EQ(o.Direction, kDirectionRight) << c.step;
        EXPECT_TRUE(o.Mirror);
        EXPECT_TRUE(o.GetLayer(0) == o.SideAnimation) << "still drawn with its layers";
        EXPECT_EQ(o.Position, standing);
        EXPECT_TRUE(std::isfinite(o.Bounds.x) && std::isfinite(o.Bounds.width));
    }
}

TEST(LiveObjectWalkTest, AStepThatIsNotANumberLeadsNowhere)
{
    DirectedObject d(10, 10);
    LiveObject& o = d.object;
    // The bad step must not spread into Position, where it would stay for all later updates; the
    // step vector falls back to zero instead.
    o.Step = std::numeric_limits<float>::quiet_NaN();
    o.MoveTo(200, 10);
    o.Update();
    EXPECT_EQ(o.Position, PointF(10, 10));
    EXPECT_EQ(o.StepVector, Vector3());
}

TEST(LiveObjectWalkTest, LayersAnimateAtTheObjectsSpeedAndTheFlashFades)
{
    DirectedObject d(10, 10);
    LiveObject& o = d.object;
    // Update has to pass over an empty layer and still animate layer 4 behind it.
    o.SetLayer(0, gc<Animation>());
    gc<Animation> layer = o.SetLayer(4, o.FrontAnimation);
    o.Speed = 1.5f;
    // The flash loses 0.01 an update and stops at 0: 0.015, then 0.005, then 0 rather than -0.005.
    o.Flash = 0.015f;
    // With directions enabled, the first update would turn the object to standing and so empty
    // layer 4.
    o.HasDirections = false;
    o.Update();
    EXPECT_FLOAT_EQ(layer->time, 1.5f);
    EXPECT_FLOAT_EQ(o.Flash, 0.005f);
    o.Update();
    EXPECT_EQ(o.Flash, 0.0f);
    EXPECT_FLOAT_EQ(layer->time, 3.0f);
}

TEST(LiveObjectTest, BoundsFollowTheCurrentFrameAndTheAnchor)
{
    DirectedObject d(100, 50);
    LiveObject& o = d.object;
    o.UpdateRect();
    // With no animation shown yet the bounds have no size, so not even the object's own position
    // is a hit.
    EXPECT_EQ(o.Bounds, FRect(100, 50, 0, 0));
    EXPECT_FALSE(o.HitTest(100, 50)) << "no animation, no hit";
    EXPECT_FALSE(o.HitTest(100, 49.5f));

    o.SetDirection(4); // a frame of 11 x 21
    o.UpdateRect();
    // The default anchor is the middle of the bottom edge: x = 100 - 11 / 2 = 94.5 and y = 50 - 21
    // = 29.
    EXPECT_EQ(o.Bounds, FRect(94.5, 29, 11, 21));
    // The left and top edges belong to the object, the right and bottom ones do not: x = 94.5 + 11
    // = 105.5 and y = 29 + 21 = 50 both miss.
    struct Case
    {
        float x, y;
        bool hit;
    } cases[] = {
        {94.5f, 29.0f, true},   {105.4f, 49.9f, true}, {105.5f, 40.0f, false},
        {100.0f, 50.0f, false}, {94.4f, 40.0f, false}, {100.0f, 28.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(o.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;

    o.Anchor = PointF(0.0f, 0.0f);
    o.UpdateRect();
    EXPECT_EQ(o.Bounds, FRect(100, 50, 11, 21));
    FRect r;
    o.GetRect(&r);
    EXPECT_EQ(r, o.Bounds);

    o.Current = gc<Animation>();
    o.SetPosition(FPoint(300, 200));
    o.UpdateRect();
    EXPECT_EQ(o.Bounds, FRect(300, 200, 11, 21)) << "without an animation the last size stays";
}

TEST(LiveObjectTest, PositionsTargetsAndLayersByIndex)
{
    LiveObject o(nullptr, 5.0f, 6.0f);
    EXPECT_EQ(o.Target, PointF(5, 6));
    EXPECT_EQ(o.Bounds, FRect(5, 6, 0, 0));
    // SetPosition moves Target along with Position; otherwise the next update would walk the
    // object back to its old target.
    EXPECT_EQ(o.SetPosition(FPoint(20.5, 30.25)), FPoint(20.5, 30.25));
    EXPECT_EQ(o.Position, PointF(20.5f, 30.25f));
    EXPECT_EQ(o.Target, o.Position);
    o.SetScale(1.25f);
    EXPECT_EQ(o.ScaleX, 1.25f);
    EXPECT_EQ(o.ScaleY, 1.25f);
    EXPECT_EQ(o.DoAction(3), -1);

    gc<Animation> a(new Animation(0.0f, 0.0f, gc<AnimationData>()));
    EXPECT_TRUE(o.SetLayer(9, a) == a);
    EXPECT_TRUE(o.GetLayer(9) == a);
    // Valid layers are 0 to 9. Any other index stores nothing and returns an empty handle.
    EXPECT_FALSE(o.SetLayer(10, a));
    EXPECT_FALSE(o.SetLayer(-1, a));
    EXPECT_FALSE(o.GetLayer(10));
    o.ClearLayers();
    EXPECT_FALSE(o.GetLayer(9));
    // Only the local handle is left: clearing released layer 9, and the two refused calls kept no
    // reference.
    EXPECT_EQ(a.UseCount(), 1);
}

// A straight track along y = 100 from x = 0 to x = 300 (control points every 50 pixels).
class StraightTrack : public NaturalCubicSpline
{
public:
    StraightTrack()
    {
        // Evenly spaced points on a straight line make the distance along the track nearly equal
        // to x, which lets the tests compare Position.x with TrackEnd.
        for (int x = 0; x <= 300; x += 50)
            AddPoint(x, 100);
    }
};

TEST(LiveObjectTrackTest, FollowsATrackToItsEndOnWholePixels)
{
    StraightTrack track;
    LiveObject o(nullptr, 0.0f, 100.0f);
    o.FollowTrack(&track, 4);
    // FollowTrack only records the track and its end; the first target is taken from the track
    // during Update.
    EXPECT_EQ(o.Target, o.Position);
    const float end = track.GetSegmentLength(4);
    EXPECT_EQ(o.TrackEnd, end);
    ASSERT_GT(end, 150.0f);
    int updates = 0;
    while (o.Track != nullptr && updates < 1000)
    {
        float before = o.TrackPos;
        o.Update();
        ++updates;
        EXPECT_LE(o.TrackPos, end);
        EXPECT_GE(o.TrackPos, before);
        EXPECT_LE(o.TrackPos - before, 10.0f);
    }
    EXPECT_EQ(o.Track, nullptr);
    EXPECT_EQ(o.TrackPos, end);
    EXPECT_EQ(o.Target.x, std::floor(o.Target.x)) << "the last target is rounded to whole pixels";
    EXPECT_EQ(o.Target.y, 100.0f);
    EXPECT_EQ(o.Position, o.Target);
    EXPECT_NEAR(o.Position.x, end, 1.0f);
    // More than 150 pixels at 2 an update need about 75 updates; 70 leaves room for the jump
    // within the arrive radius at the end.
    EXPECT_GT(updates, 70) << "walked at two pixels an update, not jumped";
}

TEST(LiveObjectTrackTest, ATrackStartedBeyondItsEndIsWalkedBackwardsInStepsOfTen)
{
    StraightTrack track;
    LiveObject o(nullptr, 250.0f, 100.0f);
    // FollowTrack keeps the TrackPos it finds, so the start has to be set beforehand. 250 lies
    // beyond the end of segment 2, which makes the object walk the track backwards.
    o.TrackPos = 250.0f;
    o.FollowTrack(&track, 2);
    const float end = o.TrackEnd;
    ASSERT_LT(end, 120.0f);
    std::vector<float> positions;
    while (o.Track != nullptr && positions.size() < 1000)
    {
        o.Update();
        // TrackPos stands still while the object walks to its current target, so only changes are
        // recorded: 240, 230 and so on, with the last step cut short at the end.
        if (positions.empty() || positions.back() != o.TrackPos)
            positions.push_back(o.TrackPos);
        EXPECT_GE(o.TrackPos, end);
    }
    ASSERT_GE(positions.size(), 3u);
    EXPECT_EQ(positions[0], 240.0f);
    EXPECT_EQ(positions[1], 230.0f);
    EXPECT_EQ(positions.back(), end);
    EXPECT_EQ(o.Track, nullptr);
    EXPECT_EQ(o.Direction, kDirectionStanding);
    EXPECT_NEAR(o.Position.x, end, 1.0f);
}

TEST(LiveObjectTrackTest, MoveToLetsGoOfTheTrack)
{
    StraightTrack track;
    LiveObject o(nullptr, 0.0f, 100.0f);
    o.FollowTrack(&track, 3);
    o.Update();
    o.MoveTo(10, 10);
    // If the track were kept, a later update could replace the new target with a point of the
    // track.
    EXPECT_EQ(o.Track, nullptr);
    EXPECT_EQ(o.Target, PointF(10, 10));
}

// A track that answers what a damaged one might: lengths and points that are not finite, or
// every point in one place.
class DamagedTrack : public StraightTrack
{
public:
    enum class Fault
    {
        EndNotANumber,
        EndInfinite,
        PointsNotANumber,
        PointsInfinite,
        AllPointsInOnePlace,
    };
    explicit DamagedTrack(Fault f) : fault(f) {}

    FPoint GetPointAt(float distance) override
    {
        switch (fault)
        {
        case Fault::PointsNotANumber:
            return FPoint(std::numeric_limits<double>::quiet_NaN(), 100.0);
        case Fault::PointsInfinite:
            // Finite as a double but far beyond the range of a float, in which the object keeps
            // its positions.
            return FPoint(1e300, -1e300);
        case Fault::AllPointsInOnePlace:
            return FPoint(0.0, 100.0);
        default:
            return StraightTrack::GetPointAt(distance);
        }
    }
    float GetSegmentLength(int index) override
    {
        switch (fault)
        {
        case Fault::EndNotANumber:
            return std::numeric_limits<float>::quiet_NaN();
        case Fault::EndInfinite:
            return std::numeric_limits<float>::infinity();
        case Fault::AllPointsInOnePlace:
            // At ten a step this end is five million steps away, and as every point is the same,
            // none of them gives the object anything to walk to.
            return 5e7f;
        default:
            return StraightTrack::GetSegmentLength(index);
        }
    }

    Fault fault;
};

TEST(LiveObjectTrackTest, DamagedTracksEndAndNeverRunAway)
{
    using Fault = DamagedTrack::Fault;
    struct Case
    {
        Fault fault;
        // The track position at the start. At 1e30 a step of ten is lost in rounding, so stepping
        // back towards the end would make no progress; the infinite and not-a-number starts cannot
        // be stepped from either.
        float start;
    } cases[] = {
        {Fault::EndNotANumber, 0.0f},
        {Fault::EndInfinite, 0.0f},
        {Fault::PointsNotANumber, 0.0f},
        {Fault::PointsInfinite, 0.0f},
        {Fault::AllPointsInOnePlace, 0.0f},
        {Fault::AllPointsInOnePlace, 1e30f},
        {Fault::AllPointsInOnePlace, -std::numeric_limits<float>::infinity()},
        {Fault::AllPointsInOnePlace, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases)
    {
        DamagedTrack track(c.fault);
        LiveObject o(nullptr, 0.0f, 100.0f);
        o.TrackPos = c.start;
        o.FollowTrack(&track, 3);
        // A track that is not let go within 200 updates fails the check below instead of looping
        // for ever.
        for (int i = 0; i < 200 && o.Track != nullptr; ++i)
            o.Update();
        EXPECT_EQ(o.Track, nullptr) << static_cast<int>(c.fault) << " from " << c.start;
        EXPECT_TRUE(std::isfinite(o.Position.x) && std::isfinite(o.Position.y)) << static_cast<int>(c.fault);
        EXPECT_TRUE(std::isfinite(o.Target.x) && std::isfinite(o.Target.y));
    }
    // Every point in one place ends within the update that starts it, at the track's end.
    DamagedTrack flat(Fault::AllPointsInOnePlace);
    LiveObject o(nullptr, 0.0f, 100.0f);
    o.FollowTrack(&flat, 1);
    o.Update();
    EXPECT_EQ(o.Track, nullptr);
    EXPECT_EQ(o.TrackPos, 5e7f);
}

} // namespace

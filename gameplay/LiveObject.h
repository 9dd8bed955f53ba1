// LiveObject: everything on a level's play field that stands somewhere, walks to a target or
// along a track, faces one of eight directions, shows up to ten sprite animations on top of each
// other, casts a shadow and can be clicked. Every homestead object, character, animal and carried
// good derives from it.
//
// Coordinates are the pixels of the 800 x 600 play field, x to the right and y downwards; one
// update is one fixed step of 10 ms, and every per-update amount below is per step.
//
// Directions: -2 not set yet, -1 standing, then the eighths of a turn clockwise from straight up
// the screen: 0 back (up), 1 back-right, 2 right, 3 front-right, 4 front (down), 5 front-left,
// 6 left, 7 back-left. The object keeps sprites only for the directions that face left, up or
// down; the right-facing directions 1 to 3 are those sprites mirrored.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/core/FRect.h"
#include "engine/core/Vector3.h"
#include "engine/core/gc.h"
#include "game/data/Prices.h"
#include "gameplay/GameObject.h"
#include "gameplay/ObjectClass.h"

#include <cstdint>

class Graphics;
class Level;
class ProgressRing;
class NaturalCubicSpline;

namespace Vesk
{
class MemoryImage;
}

// A point of the play field in single precision: where a live object stands or walks to.
struct PointF
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr PointF() = default;
    constexpr PointF(float px, float py) : x(px), y(py) {}
    constexpr bool operator==(const PointF&) const = default;
};

inline constexpr int kDirectionUnset = -2;
inline constexpr int kDirectionStanding = -1;
inline constexpr int kDirectionBack = 0;
inline constexpr int kDirectionBackRight = 1;
inline constexpr int kDirectionRight = 2;
inline constexpr int kDirectionFrontRight = 3;
inline constexpr int kDirectionFront = 4;
inline constexpr int kDirectionFrontLeft = 5;
inline constexpr int kDirectionLeft = 6;
inline constexpr int kDirectionBackLeft = 7;

inline constexpr int kLiveObjectLayers = 10;
// The walking defaults: distance per update at speed 1, and the arrive radius in the same unit.
// A step shorter than the radius never overshoots the target.
inline constexpr float kDefaultWalkStep = 2.0f;
inline constexpr float kDefaultArriveRadius = 3.0f;
// A speed of 0 would never arrive; the object creeps at this speed instead.
inline constexpr float kCreepSpeed = 0.0001f;
// Track following moves the target along the track in steps of this length, and the track is
// finished once its parameter lies within the tolerance of its end.
inline constexpr float kTrackStep = 10.0f;
inline constexpr float kTrackEndTolerance = 1.0f;
// More track steps than this in one update mean a damaged track (all its points in one place,
// or a parameter far outside it): the target jumps to the track's end instead.
inline constexpr int kMaxTrackStepsPerUpdate = 1000;
// The shadow's top lies this part of its height above the object's feet. Single precision, as
// the pictures were laid out with it.
inline constexpr float kShadowRaise = 0.55f;

class LiveObject : public GameObject
{
public:
    // Stands at (x, y) without walking; not owned by the level pointer's holder.
    LiveObject(Level* owner, float x, float y);
    ~LiveObject() override;

    // The walk step (or track following), the layers' animation, the flash's decay and the
    // bounds, in this order.
    void Update() override;
    // The shadow, then layers 0 to 9 at the bounds' corner, mirrored, scaled and filtered as the
    // object asks.
    void Draw(Graphics* g) override;
    // Puts the direction's animation into Current and layer 0 (the right-facing directions
    // mirrored) after emptying every layer. Does nothing at all without HasDirections. It does
    // not store the direction: callers keep Direction.
    virtual void SetDirection(int dir);
    // The eighth of a turn (0..7) in which `to` lies seen from `from`. Two equal points have no
    // direction: kDirectionUnset.
    virtual int GetDirection(const FPoint& from, const FPoint& to);
    // Bounds from Position, Anchor and the current frame's size.
    virtual void UpdateRect();
    // Sets the walk target and stops following a track.
    virtual void MoveTo(float x, float y);
    // What a character that arrives with a queued action does to the object: 1 or -1 done (the
    // next action starts at once), -2 done (the next waits for the next update), anything else
    // still busy. The base answers -1.
    virtual int DoAction(int action);
    // The level picked the object under a click.
    virtual void OnClick();
    // Inside Bounds, half-open.
    virtual bool HitTest(float x, float y);
    virtual void GetRect(FRect* out);
    // The status ring by which a click picks the object, its rectangle laid out where the ring
    // shows now; null while the object shows none. The level gathers these rings at each of its
    // updates, so that what a click or the pointer picks never depends on when a frame was
    // drawn (a played-back run draws its frames at other times). The base shows none.
    virtual ProgressRing* ClickRing() { return nullptr; }

    // Layer i, 0..9; an index outside them gives an empty handle and stores nothing.
    gc<Animation> GetLayer(int i) const;
    gc<Animation> SetLayer(int i, const gc<Animation>& a);
    void ClearLayers();
    // Walks the track from TrackPos (which the caller sets to start elsewhere) to the length of
    // the given segment.
    void FollowTrack(NaturalCubicSpline* track, int segment);
    void SetScale(float s);
    // Stands the object there: Position and Target both become the point.
    FPoint SetPosition(FPoint p);
    // The run-time class tags (ObjectClass): a class marks its own in its constructor.
    void MarkClass(ObjectClass c) { Classes |= std::uint64_t{1} << static_cast<int>(c); }
    bool IsA(ObjectClass c) const { return (Classes & (std::uint64_t{1} << static_cast<int>(c))) != 0; }
    // The marker over an object on which the girl has a queued action from a click rectangle:
    // "IMAGE_MARK_GIRL" centred on r.
    void DrawQueuedMarker(Graphics* g, const FRect& r);

    gc<Animation> Layers[kLiveObjectLayers];
    // The last movement of Update (z stays 0).
    Vector3 StepVector;
    PointF Target;
    Level* Owner;
    bool Mirror = false;
    // For sprites drawn facing the other way: flips Mirror when drawing.
    bool InvertMirror = false;
    bool HasDirections = false;
    // Not owned.
    NaturalCubicSpline* Track = nullptr;
    float TrackPos = 0.0f;
    float TrackEnd = 0.0f;
    int Direction = kDirectionUnset;
    // Arrived once nearer to Target than ArriveRadius x Speed.
    float ArriveRadius = kDefaultArriveRadius;
    // Highlight amount; falls by 0.01 per update to 0. Flash, FlashScale and FlashBase feed the
    // level's pulsing drawing.
    float Flash = 0.0f;
    float FlashScale = 1.0f;
    float FlashBase = 0.5f;
    // Drawing scale about Position.
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    // The level draws an animal with this set with its pulsing highlight.
    bool Highlight = false;
    // The direction animation in use; its frame gives the bounds.
    gc<Animation> Current;
    // Walking distance per update at speed 1.
    float Step = kDefaultWalkStep;
    // Multiplies Step, ArriveRadius and the animations' speed.
    float Speed = 1.0f;
    // What the object costs and pays out when sold, by its item id.
    ::Price Price;
    gc<Animation> IdleAnimation;      // standing
    gc<Animation> FrontAnimation;     // 4
    gc<Animation> FrontSideAnimation; // 5, and 3 mirrored
    gc<Animation> BackAnimation;      // 0
    gc<Animation> BackSideAnimation;  // 7, and 1 mirrored
    gc<Animation> SideAnimation;      // 6, and 2 mirrored
    // Drawn under the layers; a resource image, not owned.
    Vesk::MemoryImage* Shadow = nullptr;
    FPoint ShadowOffset;
    // Where the object stands: its feet.
    PointF Position;
    // Added to Position y for the drawing order.
    float DepthOffset = 0.0f;
    // Where Position lies in the current frame, as parts of its width and height.
    PointF Anchor{0.5f, 1.0f};
    FRect Bounds;
    // The pointer is over the object (the level keeps it).
    bool Hovered = false;
    // LiveObject::MoveTo turns the object to the new target at once instead of on its next
    // step (the girl, whose walk along a path must not show one frame of the old direction).
    bool TurnsOnMoveTo = false;
    // The number of the spot the object belongs to: the nest an egg was laid in, a planting
    // tab's place in the level's list; -1 for objects without one.
    int SpotNumber = -1;
    // ObjectClass tags, one bit each.
    std::uint64_t Classes = 0;

private:
    // One step towards Target, or the track's next stretch; arrival stands the object.
    void Walk();
    // Moves the target one track step on; false when the track is finished (it is then let
    // go, with the target on whole pixels).
    bool AdvanceTrack(int& stepsThisUpdate);
    void FinishTrack();
};

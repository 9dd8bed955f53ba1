// Grand: the grandfather, the homestead's second character beside the girl. The well and the
// three crop fields queue jobs for him when they are clicked; he walks his own track to them,
// draws water or cuts and stacks the crop, and walks back to the field's point on his track.
// Between jobs he stands and plays idle gestures, and now and then he sits on the stump the
// level shows while its cow corral is empty.
//
// Marta, the second keeper, derives from him: she keeps his queue and his update and replaces
// his work step, his idle gestures and his walk (the three virtual operations he introduces).
// Every timing of his (the walk, the animations, the idle timer) scales with the live object's
// speed factor, which the level sets every fractional update.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "engine/effects/NaturalCubicSpline.h"
#include "gameplay/LiveObject.h"
#include "gameplay/ObjectAction.h"

class Graphics;
class Level;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Image;
}

// The work states: ready (the queue is served), drawing water, cutting grain, stacking hay,
// cutting clover, seated.
inline constexpr int kGrandReady = 0;
inline constexpr int kGrandAtWell = 1;
inline constexpr int kGrandCuttingGrain = 2;
inline constexpr int kGrandStackingHay = 3;
inline constexpr int kGrandCuttingClover = 4;
inline constexpr int kGrandSeated = -1;

// His own job: the seat on the stump, at its point.
inline constexpr int kGrandSeatAction = 1;
inline constexpr float kGrandSeatX = 477.0f;
inline constexpr float kGrandSeatY = 195.0f;

// The control points of his track that serve his targets: the grain field, the clover and hay
// fields (and the seat), the well. A usable track has at least kGrandTrackPoints of them.
inline constexpr int kTrackGrain = 0;
inline constexpr int kTrackCloverHay = 2;
inline constexpr int kTrackWell = 4;
inline constexpr int kGrandTrackPoints = 5;

// The destination node while he walks back to a field's track point after his last job.
inline constexpr int kGrandWalkingBack = -2;

inline constexpr int kGrandStandingClips = 20;
inline constexpr int kGrandSeatedClips = 10;

inline constexpr const char* kGrandTrackFile = "Data\\Images\\Grand\\track.xml";
// The item that gives him boots (a faster walk, and dust from his boots).
inline constexpr const char16_t* kGrandBootsItem = u"HISVYXQS";

class Grand : public LiveObject
{
public:
    // Stands at the work point of the level's well, which must exist; with its kind's work
    // animations.
    explicit Grand(Level* level);
    ~Grand() override;

    // The walk, the start of the track, the queue (or the work animation), the idle gestures,
    // the effects and the particles.
    void Update() override;
    // Mirrored while he works at a started job whose keeper flag is set; with the hay
    // particles under him and the work picture, boots, crop particles, crop overlay and dust
    // puffs over him.
    void Draw(Graphics* g) override;
    // His own job: 1 seats him. Every code answers -1 (finished).
    int DoAction(int action) override;

    // A job at the end of the queue (not started, node -1, marker 0); clears the refused flag.
    // No duplicate test: callers ask CountPendingActions first.
    void AddAction(LiveObject* target, int action, float x, float y);
    // The queued jobs for the target that have not started.
    int CountPendingActions(LiveObject* target) const;
    // The first queued job for the target that has not started, inside the queue, or null.
    ObjectAction* FindPendingAction(LiveObject* target);
    // The track point that serves the target: 2 for the clover and hay fields and a keeper,
    // 4 for the well, -1 otherwise (the grain field's 0 is the callers' to test).
    int GetTrackNode(LiveObject* target) const;

    // The work starters, called by the well's and the fields' DoAction on his arrival.
    void StartWellWork();
    void StartGrainFieldWork();
    void StartCloverFieldWork();
    void StartHayFieldWork();
    // The head shake: lead-in, three shakes, lead-out. The work state stays as it is.
    void StartIdle();
    // The well's drawing asks for his bucket (kinds 2 and 3) while he works there.
    void DrawAtWell(Graphics* g);

    // The work animation's step while the work state is not 0.
    virtual void UpdateWork();
    // The idle gestures, every update.
    virtual void ProcessActions();
    // A walk to (x, y): straight for node below 0, otherwise along the track to its control
    // point node first.
    virtual void WalkTo(int node, float x, float y);

    // The number of cycles an animation has run: its loop count, halved for the ping-pong
    // kinds, which count a loop at each end.
    static int Cycles(const Animation* animation);

    // ---- Members, in declaration order ----

    // kGrandReady, kGrandAtWell ... kGrandSeated; while it is not 0 the work step runs instead
    // of the queue.
    int WorkState = kGrandReady;
    List<ObjectAction> Actions;
    // Buckets drawn in the current well job.
    int BucketCount = 0;
    gc<Animation*> WellAnimation;
    gc<Animation*> WellPushButtonAnimation;
    gc<Animation*> WellSecondBucketAnimation;
    gc<Animation*> SitAnimation;
    gc<Animation*> ScytheAnimation;
    gc<Animation*> HayAnimation;
    gc<Animation*> HayGlovedAnimation;
    gc<Ruv::ruvParticleSystem*> ShaveParticles;
    gc<Ruv::ruvParticleSystem*> GrainParticles;
    gc<Ruv::ruvParticleSystem*> HayParticles;
    gc<Animation*> BucketAnimation;
    gc<Animation*> BucketWaterAnimation;
    gc<Animation*> CloverPileAnimation;
    gc<Animation*> GrainPileAnimation;
    gc<Animation*> HayStackAnimation;
    gc<Animation*> BeardLeadIn;
    gc<Animation*> HeadLeadIn;
    gc<Animation*> ShakeLeadIn;
    gc<Animation*> BlinkAnimation;
    gc<Animation*> SitBlinkAnimation;
    gc<Animation*> FootShakeAnimation;
    gc<Animation*> KneadBackAnimation;
    gc<Animation*> LookAnimation;
    gc<Animation*> SitLookAnimation;
    gc<Animation*> ShakeLoop;
    gc<Animation*> BeardLoop;
    gc<Animation*> HeadLoop;
    gc<Animation*> SitDownAnimation;
    // Entries 0 to 5 and 0 to 1 are filled; the same objects as the members above.
    gc<Animation*> StandingClips[kGrandStandingClips];
    gc<Animation*> SeatedClips[kGrandSeatedClips];
    float IdleTimer = 0.0f;
    int LastIdleChoice = -1;
    int IdleRepeat = 0;
    // The seat trigger: updates of the current empty-queue spell, and the spells so far.
    int EmptyQueueFrames = 0;
    int EmptyQueueSpells = 0;
    NaturalCubicSpline TrackSpline;
    // -1 none; 0 or more the track point to walk to once the walk's start point is reached;
    // kGrandWalkingBack after the last job at a field.
    int DestinationNode = -1;
    // Allows the next dust puff of the cutting.
    bool DustReady = true;
    gc<Ruv::ruvParticleSystem*> BootsParticles;
    bool IdleSitEnabled = true;
    // Short-lived objects he updates and draws himself: the dust puffs of the cutting.
    List<gc<LiveObject*>> OwnEffects;
    // -1 drawn in the level's depth-sorted pass; 1 in the clover field's fixed layer.
    int DrawLayer = -1;
    bool BootsDust = false;
    // Written by the field he works on; not owned.
    Vesk::Image* WorkImage = nullptr;
    FPoint WorkImagePosition;
    // A field turned his job down; he shakes his head once his queue runs empty.
    bool Refused = false;

    // The kind of the level's well at his construction, which chose his well animations.
    int WellKind = 0;
    // The track file lacked the points he needs: he walks straight to his work points.
    bool TrackUsable = false;

protected:
    // An animation of the game's registry at the offset; empty without a running game.
    gc<Animation*> LoadAnimation(const char16_t* name, float x, float y);
    // Removes the first queued record equal to the job in point, target and code.
    void RemoveAction(const ObjectAction& action);
    // The walk node of a job's target: the grain field's track point, a building's node of
    // Marta's graph, or GetTrackNode.
    int NodeFor(LiveObject* target);
    // Whether the target is a field whose crop place holds as many goods as it can.
    bool IsFieldPlaceFull(LiveObject* target) const;
    // Whether the level's cow corral holds no cows, so that the stump shows.
    bool IsCowCorralEmpty() const;
    // The head job: done when he stands at its point, otherwise the walk there.
    void ServeHeadAction();
    // The last stretch from the target's track point to the work point; a full field drops
    // the job with a head shake instead.
    void FinishStretch(float x, float y);
    // Work state 1: the well's animation step of its kind.
    void UpdateWellWork();
    // Work states 2 and 4, and 3.
    void UpdateCutting(bool clover);
    void UpdateStacking();
    void UpdateSeated();
    // The hand point of the work animation's current frame from its table, the last entry for
    // frames past its end.
    FPoint HandPoint(const Animation& animation, const float (*table)[2], int entries) const;
};

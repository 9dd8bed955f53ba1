// Girl: the player's character. Clicked objects queue jobs for her (ObjectAction); every update
// she walks to the point of the first job, asks its target to do it, and plays the work the
// target starts on her (watering, hoeing, pouring, shearing, milking, planting, spraying, the
// strong-bull drink). The row of production buildings at the top of the homestead is reached
// only along her walk graph, the animal enclosures and beds through rest points. She carries
// two goods, the right hand first, and is drawn as a stack of animation layers rebuilt whenever
// she turns or her hands change.
//
// Her views: the art of six views (left, front-left, front, back-left, back and standing) faces
// left, up or down; the right-facing directions 1 to 3 are the left-facing art mirrored, with
// each hand drawn by the other hand's art, which the mirror turns back into the right hand.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "engine/effects/Gradient.h"
#include "gameplay/LiveObject.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/WaypointGraph.h"

class Animation;
class Graphics;
class HandObject;
class Level;

namespace Ruv
{
class ruvParticleSystem;
}

// The six views, in the order of Girl::Views.
enum GirlView
{
    kGirlViewLeft = 0,
    kGirlViewFrontLeft = 1,
    kGirlViewFront = 2,
    kGirlViewBackLeft = 3,
    kGirlViewBack = 4,
    kGirlViewFrontStand = 5,
    kGirlViews = 6,
};

// Her work states; 0 lets her queue run.
enum GirlWork
{
    kGirlIdle = 0,
    kGirlWatering = 1,
    kGirlHoeing = 2,
    kGirlPouring = 3,
    kGirlShearing = 5,
    kGirlHandWork = 6,
    kGirlPlanting = 7,
    kGirlSpraying = 8,
    kGirlStrongBull = 9,
};

// The graph's nodes: the building row's action points, then the four junctions below it. The
// buildings and their places write these numbers into the jobs they queue for her.
enum GirlNode
{
    kNodeWindmill = 0,
    kNodeBakeryPlace = 1,
    kNodeBakery = 2,
    kNodeCheesePlace = 3,
    kNodeCheese = 4,
    kNodeClothPlace = 5,
    kNodeCloth = 6,
    kNodeFirstJunction = 7,
    kNodeLastJunction = 10,
    kGirlNodes = 11,
};

inline constexpr int kGirlRestPoints = 7;
inline constexpr int kGirlIdleSlots = 8;
// The idle animations she chooses among; the last is her refusal.
enum GirlIdle
{
    kIdleBlink = 0,
    kIdleFootShake = 1,
    kIdleHeadShake = 2,
    kIdleWink = 3,
    kIdleShoulderShake = 4,
    kIdleNono = 5,
};

// What her update asks of the level's strong bull, which hands itself over as Girl::Drink.
class StrongBullDrink
{
public:
    virtual ~StrongBullDrink() = default;
    // The drink is in effect: she walks faster and works at twice the speed.
    virtual bool DrinkInEffect() const = 0;
    // She has finished drinking: the bull starts the drink's running-out.
    virtual void SetDrunk() = 0;
};

// What a pan that she pours water into does with the water. The water pans derive from it;
// other pans may be handed to her and are poured into without effect.
class PouredPan
{
public:
    virtual ~PouredPan() = default;
    // Every frame of the pouring: the level the water shows, with the pan's fixed flag set for
    // the call and restored afterwards.
    virtual void PourFillLevel(float level) = 0;
    // The end of the pouring: full; answers the level the pan stores.
    virtual float SetFillLevel(float level) = 0;
};

// One view's animations. A current-hand handle is always the very object of one of that hand's
// three variants (empty, bucket, pumpkin): the turning tells which one by identity.
struct GirlViewSet
{
    gc<Animation> Body;
    gc<Animation> CurrentLeft;
    gc<Animation> CurrentRight;
    gc<Animation> EmptyLeft;
    gc<Animation> EmptyRight;
    gc<Animation> LeftBucket;
    gc<Animation> RightBucket;
    gc<Animation> LeftPumpkin;
    gc<Animation> RightPumpkin;
};

// The work animations, in the order of Girl::Work.
enum GirlWorkAnimation
{
    kWorkHoeLeft = 0,
    kWorkHoeRight = 1,
    kWorkSprayFrontLeft = 2,
    kWorkSprayFrontRight = 3,
    kWorkPourLeft = 4,
    kWorkPourFrontLeft = 5,
    kWorkPourFront = 6,
    kWorkStreamFrontLeft = 7,
    kWorkStreamFront = 8,
    kWorkScissorsBody = 9,
    kWorkScissorsHand = 10,
    kWorkRazorBody = 11,
    kWorkRazorHand = 12,
    kGirlWorkAnimations = 13,
};

class Girl : public LiveObject
{
public:
    // A complete girl for the level, standing at (400, 400) facing the viewer. The level's
    // production buildings and their places give the graph's first seven nodes; the game's
    // current player gives her speed and boots. Every animation and particle preset she uses
    // must be loaded: a missing one throws out of here.
    explicit Girl(Level* owner);
    ~Girl() override;
    Girl(const Girl&) = delete;
    Girl& operator=(const Girl&) = delete;

    // ---- Live-object operations ----

    // Her whole frame: walking, her path and rest points, the queue or the running work, idle
    // animations, particles, the goods' layers.
    void Update() override;
    // Her particles, then her layers.
    void Draw(Graphics* g) override;
    // Rebuilds the body and hand layers for the direction; does not store it.
    void SetDirection(int dir) override;
    // The direction of the step with its horizontal part shrunk by her perspective scale.
    int GetDirection(const FPoint& from, const FPoint& to) override;
    // The walk command: on the building row she first walks a path to the best junction.
    void MoveTo(float x, float y) override;
    // Her own jobs: 1 is the strong-bull drink (answers -2); anything else -1.
    int DoAction(int action) override;

    // ---- The queue ----

    // Appends a job {x, y, target, action}; its marker is set when the level's last pick came
    // through a click rectangle. Any target but a vegetable, a planting tab or the vehicle
    // takes the level's plant choice back.
    void AddAction(LiveObject* target, int action, float x, float y);
    // A job of action 1 right behind a started head (else at the head).
    void InsertActionNext(LiveObject* target, float x, float y);
    // Removes every job on the target, started or not.
    void CancelActions(LiveObject* target);
    // The right click: removes every job not started yet, stands her on the nearest whole pixel
    // and drops her path.
    void CancelPendingActions();
    // The first not-started job on the target has marker 0.
    bool HasUnmarkedAction(LiveObject* target);
    int CountPendingActions(LiveObject* target) const;
    int CountActions(LiveObject* target) const;
    // The first not-started job on the target, or null; valid until the queue changes.
    ObjectAction* FindPendingAction(LiveObject* target);

    // ---- Work, started by the targets ----

    void StartWatering(bool unmirrored);
    void StartHoeing(bool left);
    void StartPouringLeft();
    void StartPouringFrontLeft();
    void StartPouringFront();
    void StartShearing(bool brown);
    void StartHandWork();
    void StartPlantingLeft();
    void StartPlantingRight();
    void StartSpraying(bool left);
    void StartStrongBull();

    // ---- Hands ----

    // Into the right hand, else the left; both full: her refusal and false. An empty handle is
    // not taken (false, no refusal).
    bool PickUp(gc<HandObject> item);
    // The goods she holds with the bucket pose; all others with the pumpkin pose.
    static bool IsBucketItem(const gc<HandObject>& item);
    // The goods that are drawn behind her hand when she faces the viewer.
    static bool IsLargeItem(const HandObject* item);
    // Her refusal: three head shakes from the standing pose.
    void PlayNono();
    void ReleaseLeftHandItem();
    void ReleaseRightHandItem();
    gc<HandObject> GetLeftHandItem() const { return LeftItem; }
    gc<HandObject> GetRightHandItem() const { return RightItem; }
    // Closes the hints that the good's class ties to carrying it.
    void CloseItemHint(const gc<HandObject>& item);

    // ---- Drawing for others ----

    // The sheep's drawing: her shearing hand and the flying wool over the sheep.
    void DrawWithLayers(Graphics* g);
    // The water pan's drawing: the water stream of her pouring over the pan.
    void DrawWaterFlow(Graphics* g);
    // Where the nozzle of her spray is, with side -1 (front-left) or 1 (front-right); outside
    // a spray (-100, -100) and side 0. Returns out.
    FPoint* GetSprayPoint(FPoint* out, int* side);
    // A point of her current work animation given along its frame strip (x from the strip's
    // left, a frame's width further per frame), on the play field for the current frame; a
    // frame past the table's end takes its last entry, as a frame of its own.
    FPoint PointOnWorkStrip(const FPoint* table, int count) const;

    // ---- Walking ----

    // Along the graph to the node: nothing while a path is being walked.
    void WalkToNode(int node);
    // Toward a target of the current rest zone through its rest point.
    void WalkToRestPoint(float x, float y);
    // The graph edge nearest to her, or -1.
    int FindNearestEdge() const;
    // The rest zone of a job's target (0 to 4), or -1 for targets walked to directly.
    static int RestZoneOf(const LiveObject* target);

    // The goods' sprites on the layers free of body and hands, for the stored direction.
    void UpdateCarriedItemLayers();

    // ---- Members, in declaration order ----

    // 2 x the player's walking speed (and the drink's bonus).
    float StepBase = 2.0f;
    // Screen y to her drawing scale: 0.5 at the top of the homestead, 1.0 at the bottom.
    Gradient<float> PerspectiveScale;
    WaypointGraph Graph;
    // She stands or walks on the building row (set on reaching a path point, cleared where a
    // path ends on a junction).
    bool OnGraph = false;
    // The node points still to be walked, the next one first.
    List<FPoint> Path;
    List<FPoint> RestPoints;
    // The rest point she heads for or came in by; -1 for none.
    int RestPoint = -1;
    // She is inside the zone of RestPoint and walks straight to its targets.
    bool InsideZone = false;
    // The zone she last routed to through rest points; -1 at first.
    int RestZone = -1;
    GirlViewSet Views[kGirlViews];
    gc<Animation> Work[kGirlWorkAnimations];
    gc<Animation> IdleAnimations[kGirlIdleSlots];
    float IdleTimer = 0.0f;
    int LastIdle = -1;
    // Cycles the idle animation on layer 1 plays before she stands again.
    int IdleLoops = 1;
    // The current shearing particles are the very object of one of the two wool variants.
    gc<Ruv::ruvParticleSystem> ShearParticles;
    gc<Ruv::ruvParticleSystem> BrownShearParticles;
    gc<Ruv::ruvParticleSystem> WhiteShearParticles;
    gc<Animation> StrongBullAnimation;
    gc<Ruv::ruvParticleSystem> StrongBullSplash;
    // The walk target kept while she drinks.
    float SavedTargetX = 0.0f;
    float SavedTargetY = 0.0f;
    gc<Animation> HandWork;
    gc<Animation> PlantLeft;
    gc<Animation> PlantRight;
    List<ObjectAction> Actions;
    gc<HandObject> LeftItem;
    gc<HandObject> RightItem;
    bool HasBoots = false;
    gc<Ruv::ruvParticleSystem> BootsParticles;
    gc<Ruv::ruvParticleSystem> StrongBullStand;
    gc<Ruv::ruvParticleSystem> WalkDust;
    // GirlWork.
    int WorkState = kGirlIdle;
    // The pan a drinking pan has her fill (not owned); a PouredPan is filled as she pours.
    LiveObject* FillingPan = nullptr;
    // The target whose job runs (not owned).
    LiveObject* CurrentTarget = nullptr;
    // The level's strong bull, once it has handed itself over (not owned); without it the
    // drink is never in effect.
    StrongBullDrink* Drink = nullptr;

private:
    // The construction's steps.
    void BuildGraph();
    void LoadAnimations();
    void LoadParticles();

    // Her update's steps.
    void PathStep();
    void RestPointStep();
    void WalkingSpeedStep();
    void QueueStep();
    void RouteToHead(const ObjectAction& head, float x, float y);
    void WorkStep();
    void IdleStep();
    void ParticleStep();
    // Ends a work: the layers for the stored direction, standing, state 0.
    void FinishWork();
    // Puts a work animation on layer 0 as the current one after emptying the layers.
    void BeginWork(int state, const gc<Animation>& animation);

    // The drink is in effect, and the walking bonus it gives.
    bool DrinkActive() const;
    float StrongBullBonus() const;
    // The index of the job whose target is being asked (the only started one), or -1.
    int StartedActionIndex() const;
    // Completed cycles of an animation: its loop count, halved for the back-and-forth orders.
    static int CompletedCycles(const gc<Animation>& a);
    // The walking speed factor of the game's current player (1 without one).
    float WalkSpeedFactor() const;
    // The current player's current progress owns the item.
    bool OwnsItem(const char16_t* item) const;
    // One-shot and kept-up sounds of the game, when there is one.
    void PlayOnce(int soundId);
    void KeepPlaying(int soundId);
    // Repoints one hand's current handles in all six views (side 0 left, 1 right; pose 0
    // empty, 1 bucket, 2 pumpkin).
    void PointHands(int side, int pose);
    // The straight distance from her position to the point.
    float DistanceTo(const FPoint& p) const;
    FPoint NodePoint(int node) const;
};

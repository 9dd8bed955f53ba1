// Animal: the base of every creature of the homestead (the kept animals and their young, the
// bees, the pig, the pests). It plays named animation sets by behaviour key and facing, idles in
// its enclosure, walks to the enclosure's pans when it is hungry or thirsty, waits, eats or
// drinks while the pan empties, and panics and leaves the homestead when it waits too long.
// Species fill the sets in their constructors and change the behaviour only through the virtual
// hooks below and the members they set.
#pragma once

#include "animals/ActionList.h"
#include "animals/DirectionSet.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

#include <map>

struct AnimalTiming;
class Corral;
class Field;
class Pan;
class ProgressRing;

namespace Vesk
{
class Image;
}

// Where an animal that leaves walks off the field, by its kind.
inline constexpr float kSheepExitX = -100.0f;
inline constexpr float kSheepExitY = 460.0f;
inline constexpr float kCowExitX = -200.0f;
inline constexpr float kCowExitY = 250.0f;
inline constexpr float kBirdExitX = 239.0f;
inline constexpr float kBirdExitY = 700.0f;
// Ticks an animal panics before it gives up and leaves.
inline constexpr int kPanicTicks = 1000;

// The species' kinds as the shared behaviour tells them apart. Every species names its own
// kind (Animal::Kind); the base behaviour has a few rules that belong to one or a few kinds.
enum class AnimalKind
{
    Other,
    Gosling,
    Goose,
    Chicken,
    Hen,
    TurkeyKid,
    Turkey,
    Lamb,
    Sheep,
    GoatKid,
    Goat,
    Calf,
    Cow,
    Bee,
};

class Animal : public LiveObject
{
public:
    // At a wander point of the corral (when given) for the level; its needs' timers are drawn on
    // its first update.
    Animal(Level* level, Corral* corral);
    ~Animal() override;

    // One tick of behaviour: the needs, the patience, the panic and the leaving, the walk to
    // the pans, the meal, the idle choice.
    void Update() override;
    // The wait icon over an animal that stands at its hovered empty pan, then the layers.
    void Draw(Graphics* g) override;
    // Standing plays "stand"; otherwise the facing becomes dir and the key of the movement plays.
    void SetDirection(int dir) override;
    // Mirrored frames of an odd width are kept on whole pixels.
    void UpdateRect() override;
    // Never while the animal is gone.
    bool HitTest(float x, float y) override;

    // Hooks for the species.
    virtual void OnActionListDone() {}
    // An idle key has finished and no "turn" follows it.
    virtual void OnTurnEnd() {}
    virtual void GetIdleKey(String* out);
    virtual bool PlayAnimation(const String& key);
    // Asked by the corral before a lost animal comes back.
    virtual bool CanRejoinCorral() { return true; }
    virtual bool IsAdjacentDirection(int dir);
    // 0 hop, 1 walk, 2 idle key, -1 wait.
    virtual int ChooseIdleAction();
    virtual void OnFeedingDone(bool /*drank*/) {}
    virtual void OnFed() {}

    // The species' kind; the base behaviour reads it where one kind behaves differently.
    virtual AnimalKind Kind() const { return AnimalKind::Other; }

    // Stores the set under the key, replacing one stored there.
    void AddDirectionSet(const String& key, const gc<DirectionSet>& set);
    // A set under the key with an animation for the present facing.
    bool HasAnimation(const String& key) const;
    // Back home after it left: new timers, flags cleared, walking to a wander point.
    void ResetBehaviour();
    // The needs' timers of the first update.
    void FirstUpdateSetUp();
    // The kind's timing from the level definition (ticks; the meal count); 1000, 1000 and 1 for
    // kinds the level files do not time.
    int GetEatDelay() const;
    int GetDrinkDelay() const;
    int GetEatCount() const;
    // How long a product of the kind waits for the player (ticks); 12000 untimed.
    int GetWaitDelay() const;
    // The pan the animal wants now: the water pan when it wants water; null without a corral.
    Pan* WantedPan() const;

    static bool LessByHungerCountdown(const gc<Animal>& a, const gc<Animal>& b);
    // The completed loops of an animation, halved for the ping-pong kinds (each run turns twice);
    // 0 without one.
    static int CompletedRuns(const Animation* a);

    bool setUpDone = false;
    int hopsAfterMeal = 0;
    int eatStepCount = 0;
    int hayStepCount = 0;
    bool wantsWater = false;
    bool waitingAtPan = false;
    int leaveTicks = 0;
    int mealsTaken = 0;
    bool gone = false;
    String idleKey;
    int waitPointIndex = -1;
    float iconOffsetX = 0.0f;
    float iconOffsetY = 0.0f;
    float panWaitAngle = 0.0f;
    int feedCounter = 0;
    int idleWait = 0;
    // 0 stand, 1 walk, 2 hop, 3 run.
    int moveMode = 0;
    // 0 free, 1 on the way to or waiting at a pan, 2 to 4 the meal.
    int feedStep = 0;
    int idleActionRunning = 0;
    // Idle keys after which the animal plays "turn" backwards.
    List<String> turnBackKeys;
    std::map<String, gc<ActionList>> actionLists;
    gc<ActionList> actionList;
    // The animal's own patience (species start it when they wait for the player); full, the
    // animal leaves at once.
    gc<ProgressRing> patienceRing;
    bool brown = false;
    // Set by a young animal that is ready to grow up; its pen puts the adult in its place.
    bool growUp = false;
    String currentKey;
    gc<Field> field;
    int facing = 0;
    int hungerCountdown = 0;
    // Not owned.
    Corral* corral;
    bool leaving = false;
    float walkStep = 0.75f;
    float jumpStep = 0.5f;
    float panicStep = 1.0f;
    int eatLoops = 3;
    FPoint waterPoint;
    FPoint foodPoint;
    FPoint panExitOffset{0.0, 50.0};
    bool hopsInARow = false;
    // False: never hungry, and no pan's patience makes it leave.
    bool hasNeeds = true;
    int screamCountdown = 500;
    // Blocks the idle choice (laying, for instance).
    bool busy = false;
    bool fedEnough = false;
    std::map<String, gc<DirectionSet>> directionSets;
    // The outline over the hovered animal: while its product waits, and while it waits at a
    // hovered empty pan. A resource image, not owned.
    Vesk::Image* waitIcon = nullptr;
    List<String> idleKeys;

private:
    // The kind's block of the level definition; null for a kind the level files do not time.
    const AnimalTiming* Timing() const;
    void SetOffToExit();
    void RunToWanderPoint();
    void StepLeaving();
    void StepFree();
    void StepIdleAction();
    void StepFeeding1();
    void StepFeeding2();
    void StepFeeding3();
    void StepFeeding4();
    void ChooseIdle();
    // Plays the key, or the fallback when the key cannot be played.
    void PlayOr(const String& key, const String& fallback);
    // Plays the key backwards from the frame (the last one for -1).
    bool PlayBackwards(const String& key, int frame);
    FPoint ExitPoint() const;
    // The six mammals scream and run by turns while they panic.
    bool IsMammal() const;
    // The hay eaters.
    bool EatsHay() const;
};

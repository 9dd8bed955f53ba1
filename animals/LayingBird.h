// LayingBird: what the three adult birds of the goose pen (goose, hen, turkey) share: each meal
// that fills the bird arms an egg timer; once it has run 200 updates the bird walks to a free
// nest of the homestead's two, plays one of its idle animations there and leaves an egg in the
// level's egg list, which keeps it until the girl takes it or it spoils (and so frees the nest).
// With no nest free that meal yields no egg. A leaving bird screams without pause. The three
// kinds differ only in the constants of their row of kLayingBirds.
#pragma once

#include "animals/Animal.h"

struct SpeciesTable;
class Egg;

namespace Vesk
{
class Image;
}

// The two nests lie in front of the hen house; both are shared by every laying bird.
inline constexpr int kNestCount = 2;
// Updates from the meal that filled a bird to the moment it sets out for a nest.
inline constexpr int kLayDelay = 200;

// How a bird picks its nest.
enum class NestRule
{
    // By the number of eggs in the level (the goose and the hen): none, nest 0; one, the other
    // nest than that egg's; two or more, none.
    ByEggCount,
    // By what each nest holds (the turkey): the first nest without an egg.
    ByOccupancy,
};

struct LayingConstants
{
    AnimalKind kind;
    // Where the bird walks to lay in each nest.
    FPoint nestWalkPoints[kNestCount];
    // Where its egg lies in each nest; when eggAboveBird is set the egg lies that far above the
    // bird's own position instead (x ignored), wherever the bird stands.
    FPoint eggSpots[kNestCount];
    bool eggAboveBird;
    float eggRaise;
    Egg* (*makeEgg)(Level* level, int nest, float x, float y, LiveObject* layer);
    // Sound ids bound when the game's resources load: not owned.
    int* eggSound;
    // One of them drawn anew at every scream; the second null for a bird with one scream.
    int* screamSounds[2];
    // Shown when the egg is laid, -1 for none.
    int layHint;
    // Idle keys drawn at the nest until one plays.
    int nestAnimationTries;
    NestRule nestRule;
    // The shadow goes to the left of the body while the bird faces left.
    bool shadowFollowsFacing;
    // Where it drinks and eats, and how fast it panics.
    FPoint waterPoint;
    FPoint foodPoint;
    float panicStep;
    // The outline drawn while it waits at its hovered empty pan (bound when the resources load).
    Vesk::Image** strokeImage;
    // A key whose back-diagonal animations (RightBack and its mirrored LeftBack) stand at
    // (pinX, pinY) whatever the alignment on "stand" gave them, so that the head dips into the
    // pan; null for none.
    const char16_t* pinnedKey;
    float pinX;
    float pinY;
};

enum class LayingBirdKind
{
    Goose,
    Hen,
    Turkey,
};

// The row of each laying bird, indexed by LayingBirdKind.
extern const LayingConstants kLayingBirds[3];

class LayingBird : public Animal
{
public:
    LayingBird(Level* level, Corral* corral, LayingBirdKind kind);

    // The shared behaviour, then the scream while leaving and the laying steps.
    void Update() override;
    // The bird's scream sound with "scream", then the key.
    bool PlayAnimation(const String& key) override;
    // A walk right after laying; otherwise a walk (about a third of the time) or an idle key.
    int ChooseIdleAction() override;
    // Arms the egg timer (again: a meal on the way to the nest sets it back).
    void OnFed() override;
    // The facing, and for the hen and the turkey the shadow on the side the bird faces.
    void SetDirection(int dir) override;
    AnimalKind Kind() const override { return constants.kind; }

    // The nest to lay in now, 0 or 1, or -1 when none is free.
    int ChooseNest() const;
    // Plays the scream sound of the bird (not looping, no owner).
    void PlayScream();

    const LayingConstants& constants;
    // OnFed calls since the timer was last armed.
    int fedCount = 0;
    // -1 not armed; 1 when armed, then one more each update.
    int eggTimer = -1;
    // 0 not laying, 1 walking to the nest, 2 laying (the idle animation plays).
    int layStep = 0;
    int nest = -1;
    // A laying has ended: the next idle choice is a walk.
    bool justLaid = false;

protected:
    // The species' table built into the bird's sets and keys (nothing without a game), then the
    // fields of its row.
    void SetUp(const SpeciesTable& table);

private:
    void StepLaying();
    void LayEgg();
};

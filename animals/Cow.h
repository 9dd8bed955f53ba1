// Cow: the adult of the cow enclosure, white or brown. It behaves as every animal does, looks
// and turns its own way (it never faces the viewer head-on when standing), and gives milk: after
// a meal the milk gets ready about two seconds later once a wait point of its enclosure is free;
// the cow walks there, stands facing right, moos now and then and waits under a patience ring
// with an udder until the player's character milks it (one milk from a white cow, two from a
// brown one). A full ring sends it off the homestead; when it comes back its milk still waits.
#pragma once

#include "animals/Animal.h"

#include <vector>

struct ObjectAction;

// Milk gets ready once the timer that a feeding starts exceeds this many updates.
inline constexpr int kCowMilkReadyAfter = 200;
// The patience ring's top-left corner from the cow's position.
inline constexpr float kCowRingDx = 90.0f;
inline constexpr float kCowRingDy = -95.0f;
// Where the character stands to milk, from the cow's position.
inline constexpr float kCowMilkingDx = -22.0f;
inline constexpr float kCowMilkingDy = 25.0f;

class Cow : public Animal
{
public:
    // A cow of the level at a wander point of the enclosure; brown selects the kind. A new cow
    // faces back, back-right, right or front-right.
    Cow(Level* level, Corral* corral, bool brown);

    // The milk cycle around the base behaviour: goals met give the milk up, the timer, holding
    // and walking to the wait point, standing still for the character's milking.
    void Update() override;
    // The cow's outline while hovered and waiting, then the cow, the girl's mark, and the
    // patience ring with its udder and click rectangle.
    void Draw(Graphics* g) override;
    // Stopping with the milk ready faces right; the shadow follows the facing.
    void SetDirection(int dir) override;
    // Milking (code 1): the first call starts the girl's hand work, the second hands over the
    // milk. 0 busy, -1 done or refused.
    int DoAction(int action) override;
    // With the milk ready: the cow stops and the girl is sent to milk it (once).
    void OnClick() override;
    // Only while the milk waits.
    bool HitTest(float x, float y) override;
    // The milk's ring, while one runs.
    ProgressRing* ClickRing() override;
    // "scream" moos; "stand" turns the cow sideways.
    bool PlayAnimation(const String& key) override;
    // A lost cow with waiting milk comes back only to a free wait point.
    bool CanRejoinCorral() override;
    // Never towards the front; negative directions always.
    bool IsAdjacentDirection(int dir) override;
    int ChooseIdleAction() override;
    // Every feeding (re)starts the milk timer.
    void OnFed() override;
    AnimalKind Kind() const override { return AnimalKind::Cow; }

    // Every sprite name of both kinds' tables.
    static void ListNames(std::vector<String>* out);

    int milkTimer = -1;
    int milkFeedings = 0;
    bool milkReady = false;
    // 0 milking not started; 1 the character's hand work runs.
    int milkingStep = 0;

private:
    void BuildWhiteAnimations();
    void BuildBrownAnimations();
    void MakeMilkReady();
    void ClearMilkReady();
    void SetMilkingAction(ObjectAction* action);
    // Stands the cow facing right and drops its idle act (the girl is on her way or there).
    void HoldForGirl();
    // The wait point the cow holds, or null.
    const FPoint* HeldWaitPoint(FPoint* out) const;
};

// Calf: the young of the cow, white or brown, in the cow enclosure. It behaves as every animal
// does; it adds its animation table per kind, faster hops and runs, idle sounds while it stands,
// bursts of three hops after each drink (and all day once the goals are met), its scream and a
// shadow that follows its facing. Once fed enough the enclosure puts a cow of its kind in its
// place.
#pragma once

#include "animals/Animal.h"

#include <vector>

class Calf : public Animal
{
public:
    // A calf of the level at a wander point of the enclosure; brown selects the kind.
    Calf(Level* level, Corral* corral, bool brown);

    // The idle sound and the hops owed once the goals are met, then the base behaviour.
    void Update() override;
    // The base's facing, and the shadow moved under the body.
    void SetDirection(int dir) override;
    // "scream" makes its sound whether or not the facing has an animation for it.
    bool PlayAnimation(const String& key) override;
    // Owed hops first; otherwise a walk (35 in 101) or an idle key.
    int ChooseIdleAction() override;
    // Three hops after a drink (the goat kid's routine, which the lamb shares too).
    void OnFeedingDone(bool drank) override;
    // The young animals' idle choice, shared by the calf, the goat kid and the lamb: an owed hop
    // first (counted down), otherwise a walk (35 in 101) or an idle key.
    static int ChooseYoungIdleAction(int* hopCount);
    AnimalKind Kind() const override { return AnimalKind::Calf; }

    // Every sprite name of both kinds' tables.
    static void ListNames(std::vector<String>* out);

    int hopCounter = 0;
    int idleSoundCountdown = 0;

private:
    void BuildWhiteAnimations();
    void BuildBrownAnimations();
};

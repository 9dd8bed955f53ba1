// GoatKid: the young goat, white or brown, in the sheep pen. It wanders, hops, drinks and eats
// clover, bleats now and then while it stands, hops three times after each drink and all day once
// the goals are met, and grows into a goat of its colour once fed enough. The routines it shares
// with the lamb (and the calf) are its statics, bound into each of them.
#pragma once

#include "animals/Animal.h"
#include "animals/SpeciesTable.h"

#include <vector>

class GoatKid : public Animal
{
public:
    GoatKid(Level* level, Corral* corral, bool brown);

    // The idle bleat and the hops owed once the goals are met, then the base behaviour.
    void Update() override;
    // The base's facing, then the shadow under the body.
    void SetDirection(int dir) override;
    // "scream" makes its sound whether or not the facing has an animation for it.
    bool PlayAnimation(const String& key) override;
    // The young's idle choice.
    int ChooseIdleAction() override;
    // Three hops after a drink.
    void OnFeedingDone(bool drank) override;
    AnimalKind Kind() const override { return AnimalKind::GoatKid; }

    // The steps a young of the sheep pen takes before the base behaviour: while it stands idle
    // its bleat countdown runs, and below 0 one of its two idle sounds plays and a new countdown
    // is drawn; while the goals are met three hops are owed.
    static void UpdateYoung(Animal* young, float* idleSoundCountdown, int* hopCount, int idleSound1,
                            int idleSound2);
    // The base's SetDirection, then the shadow offset of the young's facing.
    static void SetYoungDirection(Animal* young, int dir);
    // A finished drink owes three hops; a meal leaves the count as it is.
    static void OnYoungFeedingDone(int* hopCount, bool drank);
    // A new bleat countdown.
    static float DrawIdleSoundCountdown();

    static void ListNames(std::vector<String>* out);

    int hopCount = 0;
    float idleSoundCountdown = 0.0f;
private:
    void BuildWhiteAnimations();
    void BuildBrownAnimations();
};

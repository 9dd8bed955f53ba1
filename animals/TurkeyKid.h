// TurkeyKid: the turkey poult of the goose pen. It lives as the chick does, with the chick's
// update and sounds (one shared instance of each for both kinds); once fed enough the pen puts a
// turkey in its place.
#pragma once

#include "animals/Animal.h"

#include <vector>

class TurkeyKid : public Animal
{
public:
    // At a wander point of the pen.
    TurkeyKid(Level* level, Corral* corral);

    // The chick's update: the base behaviour, the scream on every update while it leaves, an idle
    // call now and then while it stands, the run sound while it walks.
    void Update() override;
    // The chick's: "scream" makes its sound whether or not the facing has an animation for it.
    bool PlayAnimation(const String& key) override;
    AnimalKind Kind() const override { return AnimalKind::TurkeyKid; }

    // Every sprite name of its table, for the check at the end of loading.
    static void ListNames(std::vector<String>* out);

    // Updates left to the next idle call; held while the poult walks, feeds or leaves.
    int idleSoundCountdown = 0;
};

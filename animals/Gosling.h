// Gosling: the young goose of the goose pen. It wanders, hops, flaps its wings, eats and drinks
// at the pen's pans and screams when it has waited too long at an empty one; it calls now and
// then while it stands, and the run sound loops while any gosling walks. Once fed enough the pen
// puts a goose in its place.
#pragma once

#include "animals/Animal.h"

#include <vector>

class Gosling : public Animal
{
public:
    // At a wander point of the pen.
    Gosling(Level* level, Corral* corral);

    // The shared behaviour, then its calls while it stands idle and the run sound (owned by this
    // gosling) while it walks. A leaving gosling makes no sound of its own.
    void Update() override;
    // "scream" makes its sound whether or not the facing has an animation for it.
    bool PlayAnimation(const String& key) override;
    AnimalKind Kind() const override { return AnimalKind::Gosling; }

    // Every sprite name of its table, for the check at the end of loading.
    static void ListNames(std::vector<String>* out);

    // Updates left to the next idle call; held while the gosling walks, feeds or leaves.
    int idleSoundCountdown = 0;
};

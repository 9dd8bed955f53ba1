// Chicken: the chick, the hen's young, in the goose enclosure among the birds. It behaves as
// every animal does; it adds its animation table, its pan points, three idle calls, its scream
// and the looping running sound that plays while any chick walks. Once fed enough the enclosure
// puts a hen in its place.
#pragma once

#include "animals/Animal.h"

#include <vector>

class Chicken : public Animal
{
public:
    // A chick of the level at a wander point of the enclosure (the goose enclosure, or the shop
    // level's).
    Chicken(Level* level, Corral* corral);

    // The base behaviour, then the sounds: an idle call every 500 to 1000 standing updates, the
    // scream on every update while it leaves, the running sound (owned by this chick) while it
    // walks.
    void Update() override;
    // "scream" makes its sound whether or not the facing has an animation for it.
    bool PlayAnimation(const String& key) override;
    AnimalKind Kind() const override { return AnimalKind::Chicken; }

    // Every sprite name of the table.
    static void ListNames(std::vector<String>* out);

    // The chick's update and its "scream", for the turkey poult too: the young birds share
    // their sounds (one shared instance of each for both kinds).
    static void UpdateYoungBird(Animal& bird, int& idleSoundCountdown);
    static bool PlayYoungBirdAnimation(Animal& bird, const String& key);

    int idleSoundCountdown;
};

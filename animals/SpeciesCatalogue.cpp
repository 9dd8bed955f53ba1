/*
 * Collects the sprite names of the animal species into one list and looks each up in the animation
 * registry. The search stops at the first gap, so the order of the list decides which missing name
 * is reported.
 */
#include "animals/SpeciesCatalogue.h"

#include "animals/Bee.h"
#include "animals/Calf.h"
#include "animals/Chicken.h"
#include "animals/Cow.h"
#include "animals/Dust.h"
#include "animals/Goat.h"
#include "animals/GoatKid.h"
#include "animals/Goose.h"
#include "animals/Gosling.h"
#include "animals/Hare.h"
#include "animals/Hen.h"
#include "animals/Lamb.h"
#include "animals/Pig.h"
#include "animals/Raven.h"
#include "animals/Sheep.h"
#include "animals/TreeBug.h"
#include "animals/Turkey.h"
#include "animals/TurkeyKid.h"
#include "engine/animation/AnimationRegistry.h"

// Names are appended and the vector is not cleared. A new species needs its own line here, or its
// sprites go unchecked.
void ListAnimalResourceNames(std::vector<String>* out)
{
    // One line per species; a species lists its own tables.
    Goat::ListNames(out);
    Sheep::ListNames(out);
    Goose::ListNames(out);
    Gosling::ListNames(out);
    Hen::ListNames(out);
    Turkey::ListNames(out);
    TurkeyKid::ListNames(out);
    GoatKid::ListNames(out);
    Lamb::ListNames(out);
    Calf::ListNames(out);
    Cow::ListNames(out);
    Chicken::ListNames(out);
    Bee::ListNames(out);
    Hare::ListNames(out);
    Pig::ListNames(out);
    Raven::ListNames(out);
    TreeBug::ListNames(out);
    Dust::ListNames(out);
}

String FindMissingAnimalResource(const AnimationRegistry& registry)
{
    std::vector<String> names;
    ListAnimalResourceNames(&names);
    for (const String& name : names)
    {
        // Registry keys are expected in lower case: "Stand_Right" is looked up as "stand_right".
        if (registry.animations.find(ToLower(name)) == registry.animations.end())
            return name;
    }
    return String();
}

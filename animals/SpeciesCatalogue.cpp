#include "animals/SpeciesCatalogue.h"

#include "animals/Bee.h"
#include "animals/Calf.h"
#include "animals/Chicken.h"
#include "animals/Cow.h"
#include "animals/Goat.h"
#include "animals/GoatKid.h"
#include "animals/Lamb.h"
#include "animals/Sheep.h"
#include "engine/animation/AnimationRegistry.h"

void ListAnimalResourceNames(std::vector<String>* out)
{
    // One line per species; a species lists its own tables.
    Goat::ListNames(out);
    Sheep::ListNames(out);
    GoatKid::ListNames(out);
    Lamb::ListNames(out);
    Calf::ListNames(out);
    Cow::ListNames(out);
    Chicken::ListNames(out);
    Bee::ListNames(out);
}

String FindMissingAnimalResource(const AnimationRegistry& registry)
{
    std::vector<String> names;
    ListAnimalResourceNames(&names);
    for (const String& name : names)
    {
        if (registry.animations.find(ToLower(name)) == registry.animations.end())
            return name;
    }
    return String();
}

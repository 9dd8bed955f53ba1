#include "animals/SpeciesCatalogue.h"

#include "animals/Goat.h"
#include "animals/Hare.h"
#include "animals/Pig.h"
#include "animals/Raven.h"
#include "animals/Sheep.h"
#include "engine/animation/AnimationRegistry.h"

void ListAnimalResourceNames(std::vector<String>* out)
{
    // One line per species; a species lists its own tables.
    Goat::ListNames(out);
    Sheep::ListNames(out);
    Hare::ListNames(out);
    Pig::ListNames(out);
    Raven::ListNames(out);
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

// Taking one sold animal out of the shop's preview homestead, so that its pens keep showing
// what the player owns while the shop is open (the preview is never rebuilt from the counts).
#pragma once

#include "animals/Animal.h"
#include "engine/core/String.h"
#include "homestead/Corral.h"

class Level;

// Removes the first animal of class K whose brown flag equals brown from one pen: its animal
// list first, then the animals bought in this shop visit. At most one animal; true when one went.
template <class K> bool RemoveCorralAnimal(Corral* corral, bool brown)
{
    if (corral == nullptr)
        return false;
    for (List<gc<Animal>>* list : {&corral->animals, &corral->shopAnimals})
    {
        for (int i = 0; i < list->Count(); ++i)
        {
            Animal* animal = list->At(i).Get();
            if (dynamic_cast<K*>(animal) != nullptr && animal->brown == brown)
            {
                list->RemoveAt(i);
                return true;
            }
        }
    }
    return false;
}

// The same search over the goose, sheep and cow pens of the preview, in that order.
template <class K> bool RemovePreviewAnimal(Level& preview, bool brown);

// The animal of a sell row's lower-case id (its class and brown flag) taken out of the preview;
// false for an id that names no animal or when the preview holds none of it.
bool RemovePreviewAnimalById(Level& preview, const String& id);

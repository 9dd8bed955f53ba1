// The searches of one enclosure for its animals of one class: how many there are (the goals and
// the write-back of a won level's animals count them), and the pointing hand of the current hint
// moved onto the last of them. Class membership is a checked down-cast, so an animal of a class
// derived from T counts as a T; the brown flag tells the brown variant from the white one.
#pragma once

#include "animals/Animal.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/Corral.h"

// The animals of class T with that brown flag, at home and among the lost ones. The lists are
// read afresh at every step, so an update that changes them meanwhile is allowed for.
template <class T> int CountAnimals(Corral* corral, bool brown)
{
    if (corral == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < corral->animals.Count(); ++i)
    {
        const T* a = dynamic_cast<const T*>(corral->animals[i].Get());
        if (a != nullptr && a->brown == brown)
            ++n;
    }
    for (int i = 0; i < corral->lostAnimals.Count(); ++i)
    {
        const gc<Corral::LostAnimal>& lost = corral->lostAnimals[i];
        const T* a = lost ? dynamic_cast<const T*>(lost->animal.Get()) : nullptr;
        if (a != nullptr && a->brown == brown)
            ++n;
    }
    return n;
}

// The current hint's hand at the last white animal of class T at home, moved by (dx, dy); left
// where it is when there is none. Lost animals are never pointed at.
template <class T> void Level::PointHintAt(gc<Corral> corral, float dx, float dy)
{
    HintManager* hints = Hints();
    if (!corral || hints == nullptr)
        return;
    for (int i = 0; i < corral->animals.Count(); ++i)
    {
        const T* a = dynamic_cast<const T*>(corral->animals[i].Get());
        if (a != nullptr && !a->brown)
            hints->SetHintPoint(hints->CurrentId, a->Position.x + dx, a->Position.y + dy);
    }
}

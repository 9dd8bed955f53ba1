// The searches of one enclosure for its animals of one class: how many there are (the goals and
// the write-back of a won level's animals count them), and the pointing hand of the current hint
// moved onto the last of them. Class membership is a checked down-cast, so an animal of a class
// derived from T counts as a T; the brown flag tells the brown variant from the white one. The
// same searches by the species' kind serve code that names a species without its class.
#pragma once

#include "animals/Animal.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/Corral.h"

// The animals that match, at home and among the lost ones. The lists are read afresh at every
// step, so an update that changes them meanwhile is allowed for.
template <class Match> int CountAnimalsWhere(Corral* corral, Match match)
{
    if (corral == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < corral->animals.Count(); ++i)
        if (match(corral->animals[i].Get()))
            ++n;
    for (int i = 0; i < corral->lostAnimals.Count(); ++i)
    {
        const gc<Corral::LostAnimal>& lost = corral->lostAnimals[i];
        if (lost && lost->animal && match(lost->animal.Get()))
            ++n;
    }
    return n;
}

// The animals of class T with that brown flag, at home and among the lost ones.
template <class T> int CountAnimals(Corral* corral, bool brown)
{
    return CountAnimalsWhere(corral, [brown](const Animal* animal) {
        const T* a = dynamic_cast<const T*>(animal);
        return a != nullptr && a->brown == brown;
    });
}

// The animals of the species' kind with that brown flag, at home and among the lost ones.
inline int CountAnimalsOfKind(Corral* corral, AnimalKind kind, bool brown)
{
    return CountAnimalsWhere(corral, [kind, brown](const Animal* animal) {
        return animal != nullptr && animal->Kind() == kind && animal->brown == brown;
    });
}

// The current hint's hand at the last white animal at home that matches, moved by (dx, dy); left
// where it is when there is none. Lost animals are never pointed at.
template <class Match>
void PointHintAtWhere(HintManager* hints, Corral* corral, float dx, float dy, Match match)
{
    if (corral == nullptr || hints == nullptr)
        return;
    for (int i = 0; i < corral->animals.Count(); ++i)
    {
        const Animal* a = corral->animals[i].Get();
        if (a != nullptr && !a->brown && match(a))
            hints->SetHintPoint(hints->CurrentId, a->Position.x + dx, a->Position.y + dy);
    }
}

template <class T> void Level::PointHintAt(gc<Corral> corral, float dx, float dy)
{
    PointHintAtWhere(Hints(), corral.Get(), dx, dy,
                     [](const Animal* animal) { return dynamic_cast<const T*>(animal) != nullptr; });
}

// The same for the animals of the species' kind.
inline void PointHintAtKind(HintManager* hints, Corral* corral, AnimalKind kind, float dx, float dy)
{
    PointHintAtWhere(hints, corral, dx, dy, [kind](const Animal* animal) { return animal->Kind() == kind; });
}

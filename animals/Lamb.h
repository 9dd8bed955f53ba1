// Lamb: the young sheep, white or brown, in the sheep pen: the goat kid's twin with its own
// tables, feeding places, outline and sounds. It grows into a sheep of its colour once fed enough,
// and its pen then shows the lamb's hint.
#pragma once

#include "animals/Animal.h"
#include "animals/SpeciesTable.h"

#include <vector>

class Lamb : public Animal
{
public:
    Lamb(Level* level, Corral* corral, bool brown);

    // The goat kid's steps before the base behaviour, with the lamb's bleats.
    void Update() override;
    // The goat kid's routine.
    void SetDirection(int dir) override;
    // "scream" makes its sound whether or not the facing has an animation for it.
    bool PlayAnimation(const String& key) override;
    // The young's idle choice.
    int ChooseIdleAction() override;
    // The goat kid's routine: three hops after a drink.
    void OnFeedingDone(bool drank) override;
    AnimalKind Kind() const override { return AnimalKind::Lamb; }

    static void ListNames(std::vector<String>* out);

    int hopCount = 0;
    float idleSoundCountdown = 0.0f;
private:
    void BuildWhiteAnimations();
    void BuildBrownAnimations();
};

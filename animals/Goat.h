// Goat: the milk animal of the sheep pen, white or brown. After a meal a timer runs; then the
// goat takes a free wait point, faces right under a patience ring and screams now and then until
// the girl milks it: one goat milk from a brown goat, two from a white one. Milk left waiting
// until the ring is full sends the goat off the homestead; it comes back only onto a free point.
#pragma once

#include "animals/Animal.h"
#include "animals/SpeciesTable.h"

#include <vector>

struct ObjectAction;

// The goat's idle repertoire, which the goat kid shares: its idle keys and the action lists that
// some of them name.
inline constexpr const char16_t* kGoatIdleKeys[] = {
    u"ears", u"rotate", u"rotate_blink", u"blink", u"left_foot", u"look", u"right_foot", u"right_left_foot"};

inline constexpr SpeciesActionList kGoatActionLists[] = {
    {u"rotate", {{u"rotate"}, {u"rotate", true}}},
    {u"right_left_foot", {{u"left_foot"}, {u"right_foot"}}},
    {u"rotate_blink", {{u"rotate"}, {u"rotate_blink"}, {u"rotate", true}}},
};

class Goat : public Animal
{
public:
    Goat(Level* level, Corral* corral, bool brown);

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDirection(int dir) override;
    // Action 1 while milk waits: the first call starts the girl's hand work (0, busy), the
    // second hands her the milk (-1). Anything else is done at once (-1).
    int DoAction(int action) override;
    void OnClick() override;
    // Only while the milk waits.
    bool HitTest(float x, float y) override;
    bool PlayAnimation(const String& key) override;
    bool CanRejoinCorral() override;
    int ChooseIdleAction() override;
    void OnFed() override;
    AnimalKind Kind() const override { return AnimalKind::Goat; }

    void OnMilkReady();
    void OnMilkTaken();
    // Where the girl stands to milk the goat where it is now.
    void GetMilkingAction(ObjectAction* out);

    // The tables of the two looks, for building and for the start-up's name check.
    static const SpeciesTable& WhiteTable();
    static const SpeciesTable& BrownTable();
    static void ListNames(std::vector<String>* out);

    int hopCount = 0;
    int fedCount = 0;
    // -1 stopped; from 1 it counts the updates since the last meal.
    int milkTimer = -1;
    bool milkReady = false;
    // 1 while the girl milks.
    int milkingStep = 0;
private:
    void BuildWhiteAnimations();
    void BuildBrownAnimations();
};

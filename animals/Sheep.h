// Sheep: the wool animal of the sheep pen, white or brown. After a meal a timer runs; then its
// wool grows, which swaps its whole look for a woolly one, and the sheep takes a free wait point,
// faces right under a patience ring and screams until the girl shears it: one wool (or brown
// wool) into her hands and the shorn look back. Only a woolly sheep can be hovered or clicked.
#pragma once

#include "animals/Animal.h"
#include "animals/SpeciesTable.h"

#include <map>
#include <vector>

struct ObjectAction;

class Sheep : public Animal
{
public:
    Sheep(Level* level, Corral* corral, bool brown);
    ~Sheep() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDirection(int dir) override;
    // Action 1 on a woolly sheep: the first call starts the girl's shearing (0, busy), the
    // second hands her the wool (-1). Anything else is done at once (-1).
    int DoAction(int action) override;
    void OnClick() override;
    bool HitTest(float x, float y) override;
    bool PlayAnimation(const String& key) override;
    bool CanRejoinCorral() override;
    int ChooseIdleAction() override;
    void OnFed() override;
    AnimalKind Kind() const override { return AnimalKind::Sheep; }

    void BecomeWoolly();
    void BecomeShorn();
    // Where the girl stands to shear the sheep where it is now.
    void GetShearingAction(ObjectAction* out);

    // What the animals whose product waits on a wait point share (the sheep's wool, the goat's
    // milk). Holding the point: it stays taken, and an animal off it walks back unless it is
    // leaving; true when it stands on it or leaves.
    static bool HoldWaitPoint(Animal* animal);
    // A lost animal with its product comes back only onto a free wait point, which it takes.
    static bool TakeFreeWaitPoint(Animal* animal);
    // Stops where it stands (on whole pixels), ends its idle act and faces right.
    static void StopFacingRight(Animal* animal);
    // The shadow offset of the animal's facing from the species' table.
    static void SetShadowByFacing(Animal* animal, const FPoint (&offsets)[kFacings]);
    // The hit test of the animals that can be clicked only while their product waits.
    static bool HitTestWhileReady(Animal* animal, bool ready, float x, float y);
    // The product ring at (rx, ry) with the sheep-pen badge and the product's icon in its middle,
    // its click rectangle registered with the level.
    static void DrawProductRing(Animal* animal, Graphics* g, float rx, float ry, Vesk::Image* icon);

    // The tables of the two colours, each with its shorn and its woolly look.
    static const SpeciesTable& ShornTable(bool brown);
    static const SpeciesTable& WoollyTable(bool brown);
    static void ListNames(std::vector<String>* out);

    int hopCount = 0;
    // -1 stopped; from 1 it counts the updates since the last meal.
    int woolTimer = -1;
    int fedCount = 0;
    bool woolly = false;
    // 1 while the girl shears.
    int shearingStep = 0;
    // While above 0 the girl's shearing hand and wool are drawn in front of the sheep.
    float girlOverlay = 0.0f;
    std::map<String, gc<DirectionSet>> shornSets;
    std::map<String, gc<DirectionSet>> woollySets;
    List<String> shornIdleKeys;
    List<String> woollyIdleKeys;
private:
    void BuildWhiteAnimations();
    void BuildBrownAnimations();
    // Both looks of the colour: the shorn one kept aside, the woolly one left installed.
    void BuildLooks(bool brownLooks);
};

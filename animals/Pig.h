// Pig: the pig in its swamp at a fixed place of every homestead, where the player gets rid of
// what the girl carries. A click sends her to it; on arrival both her hands are emptied into it
// without payment: goods worth nothing make it throw them up and eat them, goods of value make
// it dive down and come up washed. Between feedings it idles, and stands still with its outline
// while the pointer is over it. It belongs to no pen, never walks, never gets hungry and never
// leaves, and always faces left.
#pragma once

#include "animals/Animal.h"

#include <vector>

// Where the pig stands (the top-left corner of its frame) and where the girl hands it her load.
inline constexpr float kPigX = 657.0f;
inline constexpr float kPigY = 358.0f;
inline constexpr float kPigFeedX = 640.0f;
inline constexpr float kPigFeedY = 388.0f;

class Pig : public Animal
{
public:
    explicit Pig(Level* level);

    // The idle cycle, or the feeding sequence under way; always at home.
    void Update() override;
    // The swamp, the outline while pointed at and standing, the pig, and the girl's marker
    // while her trip to it waits.
    void Draw(Graphics* g) override;
    // Action 1: everything in the girl's hands goes into the pig.
    int DoAction(int action) override;
    // Sends the girl unless her trip to the pig is already queued.
    void OnClick() override;
    // Always an idle key: it never hops or walks.
    int ChooseIdleAction() override { return 2; }

    // Every sprite name of the pig's table.
    static void ListNames(std::vector<String>* out);

    PointF homePosition{kPigX, kPigY};
    // 0 idle, 1 throwing and eating, 2 diving.
    int feedState = 0;
    // The loops of "eat" after the throw.
    int eatLoops = 0;
};

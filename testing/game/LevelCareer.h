// The player a level of the content set's map would have at that point of the game: played from
// the first level in order, every level won once. Before each level the shop sells what it
// needs (the young animals it lacks, the buildings, recipes, crops and hives), then, where the
// career takes them, the optional upgrades a careful player can pay for: in a fixed order of use
// (the girl's boots, the pans of two servings, the well, the tools, ...), each bought once the
// money left after the level's needs covers it. A won level pays what its goals ask (its money
// goal less the start money, or the value of its goal goods); the bonus games and the time
// bonus, which pay more, are left out, so the career stays within what any careful player has.
// Animals bought as young ones are grown by the next level; none is lost (a met goal brings
// every animal back).
#pragma once

#include "engine/core/String.h"

#include <string>
#include <vector>

class Game;
class PlayerProgress;

namespace Testing
{

struct CareerStep
{
    int levelIndex = 0;
    // Every item owned, lower-case, in the order bought; the ones bought just before this level.
    std::vector<String> items;
    std::vector<String> newItems;
    // The optional upgrades among the items.
    std::vector<String> upgrades;
    // Animals by the adult's id ("goose"): grown ones, and young ones bought for this level.
    std::vector<std::pair<String, int>> grown;
    std::vector<std::pair<String, int>> young;
    // The money left after the shop.
    int money = 0;
};

// The steps of every level (bonus points included, which buy nothing) of the loaded game's
// content set, with or without the optional upgrades.
std::vector<CareerStep> PlayCareer(Game& game, bool upgrades);

// The step written into a progress record: its items, new items, animals, money and the level
// open on the map.
void ApplyCareerStep(const CareerStep& step, PlayerProgress& progress);

} // namespace Testing

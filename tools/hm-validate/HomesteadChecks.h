// The validator's checks of the homestead's data, once the archives are added:
// - properties\buildings.xml, read by the recipe loader's rules: every kind a building looks up
//   is there, with one "time" in whole seconds above 0 and one to three known inputs, every
//   bakery kind takes flour, and the inputs of a kind can all be had on a background where the
//   kind stands;
// - properties\bikes.xml, read by the speed loader's rules: the root spelled "Bikes", the five
//   vehicles, each speed a number above -100, each vehicle quicker than the one before;
// - properties\prices.xml, read by the game's own price table: every good sells for more than
//   0, every field has a buy price, each product sells for at least 1.2 times what its inputs
//   would fetch, and a field costs less than what its six portions feed; the recipes and prices
//   are printed with their margins;
// - the spline tracks, the particle presets and the hints the homestead opens, and the frame
//   counts the program relies on in the animation packs (the program's tables in
//   content/tables/ list them).
// A fault in a file names the file, the line and the rule broken.
//
// The recipe table and the vehicle speeds are read here by the rules their loaders follow,
// because the program's loaders are not written yet; once they are, their tables can stand in
// for ReadRecipes and ReadVehicles, while the checks of what the loaders would pass over in
// silence (unknown names, a fourth input, a missing time) stay. The level files' lead times are
// checked once the level files exist.
#pragma once

#include <string>

class AnimationRegistry;

namespace Validate
{

using FaultFunction = void (*)(const std::string& message);

void CheckHomestead(const std::string& contentFolder, const AnimationRegistry& registry, FaultFunction fault);

} // namespace Validate

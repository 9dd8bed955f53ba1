// The validator's level checks: the sixty level definitions read as the level map reads them
// (globals.xml, then the level's own file, through the game's level reader), the hints of
// properties\hints.xml with their texts from the game's string table, measured in the hint
// font as the game loads it, and the checker's rules over both (tools/contentlib/LevelChecks.h).
// Prints the curve: per level what is new, the goals, the estimated least time against the day,
// and what the goals so far paid less what the needs so far cost.
#pragma once

#include <string>

namespace Vesk
{
class ResourceManager;
}

namespace Validate
{

using FaultFunction = void (*)(const std::string& message);

// Nothing is checked for a content folder without a level plan (content/levels/plan.tsv). The
// manager has read the manifest and loaded its fonts: the goals' icons must be among its
// pictures, and the hints are measured in its text font (FONT_FONT).
void CheckLevels(const std::string& contentFolder, Vesk::ResourceManager& manager, FaultFunction fault);

} // namespace Validate

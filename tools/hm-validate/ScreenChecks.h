// The validator's checks of the screens' content: the level map's points, the briefing files and
// their pictures, the comic pages, the bonus games, the market table with the shop's and the
// map's item pictures, and every text of these screens measured in the real fonts. Each file is
// read through the pak layer as the game reads it; where the program's own reader for a file
// does not exist yet, the check reads it by the rules the program will follow, in one place per
// file, so that it can be switched to that reader when it lands.
#pragma once

#include <functional>
#include <string>
#include <vector>

class AnimationRegistry;

namespace Vesk
{
class VeskAppBase;
class ResourceManager;
} // namespace Vesk

namespace Checks
{

struct ScreenContext
{
    Vesk::VeskAppBase& app;
    Vesk::ResourceManager& manager; // the manifest read, its fonts loaded
    AnimationRegistry& animations;  // every pack of the set registered, as the loading step does
    bool stringsUsable;             // the string table names its locale first, so the game's reader takes it
    std::function<void(const std::string&)> fault;
};

// Runs every check whose sources the content folder has and returns the lines of its summary.
std::vector<std::string> CheckScreens(const std::string& contentFolder, ScreenContext& context);

} // namespace Checks

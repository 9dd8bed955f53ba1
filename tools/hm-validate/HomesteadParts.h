// The pieces of the homestead checks (HomesteadChecks.h) and what they share.
#pragma once

#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/HomesteadTables.h"
#include "tools/hm-validate/HomesteadChecks.h"

#include <map>
#include <string>
#include <vector>

namespace Vesk
{
class XMLElement;
}

namespace Validate
{

// Where faults go: plain, or naming a file and a line.
struct Report
{
    FaultFunction fault;

    void operator()(const std::string& message) const { fault(message); }
    void At(const std::string& file, int line, const std::string& message) const
    {
        fault(file + ", line " + std::to_string(line) + ": " + message);
    }
};

// The element's name and attributes lower-cased, as the homestead's loaders compare them.
std::string LowerName(const Vesk::XMLElement& element);
std::map<std::string, std::string> LowerAttributes(const Vesk::XMLElement& element);
// The element's section (the names of the elements it lies in, joined by '/'), lower-cased: a
// direct child of the root has the root's name.
std::string LowerSection(const Vesk::XMLElement& element);
// An optional leading '-' and digits only.
bool IsWholeNumber(const std::string& text);

void CheckRecipesAndPrices(const Content::HomesteadFiles& files, const Report& report);
void CheckVehicles(const Report& report);
void CheckTracks(const Content::HomesteadFiles& files, const Report& report);
// The cell of every preset must lie in the grid of the particle image, given in cels.
void CheckPresets(const Content::HomesteadFiles& files, int particleCels, const Report& report);
void CheckFrames(const Content::HomesteadFiles& files, const AnimationRegistry& registry,
                 const Report& report);
void CheckHints(const Content::HomesteadFiles& files, const Report& report);

} // namespace Validate

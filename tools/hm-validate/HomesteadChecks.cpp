// The homestead checks in their order, and the helpers they share.
#include "tools/hm-validate/HomesteadChecks.h"

#include "framework/files/PakInterface.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "tools/hm-validate/HomesteadParts.h"

#include <cstdio>

namespace Validate
{

namespace
{

constexpr const char* kParticleImage = "PARTICLES_STANDART";
// The first level's own file; the level files come with the level plan.
constexpr const char* kFirstLevelFile = "properties\\level01.xml";

// The number of cells in the particle image's grid, which CheckPresets takes as its limit: 8
// columns by 4 rows give 32. Without a usable entry the answer is 1, never 0, so the preset check
// can still run.
int ParticleCels(const std::string& contentFolder, const Report& report)
{
    std::vector<Content::ImageEntry> images;
    std::string error;
    if (!Content::LoadImages(Content::SourceFiles(contentFolder).images, images, error))
    {
        report(error);
        return 1;
    }
    // Without the picture (the binding check reports it) only cell 0 draws a cel.
    for (const auto& image : images)
        if (image.id == kParticleImage)
            return image.cols * image.rows;
    return 1;
}

} // namespace

std::string LowerName(const Vesk::XMLElement& element)
{
    return Content::ToLower(Vesk::WStringToString(element.mValue));
}

std::map<std::string, std::string> LowerAttributes(const Vesk::XMLElement& element)
{
    // Names that differ only in case fall on one key, and the one visited last keeps its value.
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : element.mAttributes)
        out[Content::ToLower(Vesk::WStringToString(name))] = Content::ToLower(Vesk::WStringToString(value));
    return out;
}

std::string LowerSection(const Vesk::XMLElement& element)
{
    return Content::ToLower(Vesk::WStringToString(element.mSection));
}

bool IsWholeNumber(const std::string& text)
{
    // For an empty text and for a lone "-" the start equals the size, so both are refused before
    // the digits are looked at.
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    // Nine digits at most, leading zeros included: 999999999 still fits a 32-bit int, while ten
    // digits might not.
    return text.size() - start <= 9;
}

void CheckHomestead(const std::string& contentFolder, const AnimationRegistry& registry, FaultFunction fault)
{
    const Report report{fault};
    const Content::HomesteadFiles files(contentFolder);
    // The checks hand back no result; each tells its faults through the report, so a fault in one
    // doesn't keep the next from running.
    CheckRecipesAndPrices(files, report);
    CheckVehicles(report);
    CheckTracks(files, report);
    CheckPresets(files, ParticleCels(contentFolder, report), report);
    CheckFrames(files, registry, report);
    CheckHints(files, report);
    // Opened only to learn whether the file is there. Its absence is printed as a note and doesn't
    // count as a fault.
    PakFile* level = PakFOpen(kFirstLevelFile, "rb");
    if (level == nullptr)
        std::printf("hm-validate: the levels' lead times wait for the level files (no %s yet)\n",
                    kFirstLevelFile);
    else
        PakFClose(level);
}

} // namespace Validate

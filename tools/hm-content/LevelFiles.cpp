// Writes the level plan and the hints as the level reader and the hint manager read them.
#include "tools/hm-content/LevelFiles.h"

#include "tools/contentlib/LevelPlan.h"

#include <filesystem>
#include <sstream>

namespace Generator
{

namespace
{

// Turns the level plan and the hints into XML text held in memory; nothing goes to disk here.
// LevelFiles loads both sources before it builds anything, so a failed load leaves the caller's
// two lists as they were. Each builder then makes one kind of document from this head, with CRLF
// line ends, and WriteElement serves the elements whose names and attributes come straight from
// the plan.
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

void WriteElement(std::ostringstream& x, const Content::PlanElement& e)
{
    x << "\t<" << e.name;
    for (const auto& [name, value] : e.attributes)
        x << " " << name << "=\"" << value << "\"";
    x << "/>\r\n";
}

std::string GlobalsXml(const Content::LevelPlan& plan)
{
    std::ostringstream x;
    x << kXmlHead << "<level>\r\n";
    for (const Content::PlanElement& e : plan.globals)
        WriteElement(x, e);
    x << "</level>\r\n";
    return x.str();
}

std::string LevelXml(const Content::PlanLevel& level)
{
    std::ostringstream x;
    x << kXmlHead << "<level>\r\n";
    if (!level.bonusGame.empty())
    {
        // A bonus level names its minigame and nothing else: the document is closed here, and any
        // goals, settings or needs the plan gives for it are not written.
        x << "\t<minigame file=\"" << level.bonusGame << "\"/>\r\n</level>\r\n";
        return x.str();
    }
    x << "\t<background value=\"" << level.background << "\"/>\r\n";
    x << "\t<time value=\"" << level.day << "\"/>\r\n";
    x << "\t<money value=\"" << level.money << "\"/>\r\n";
    // All targets share one goal element, an attribute each. Without goals the element still comes
    // out, with no attributes.
    x << "\t<goal";
    for (const auto& [name, target] : level.goals)
        x << " " << name << "=\"" << target << "\"";
    x << "/>\r\n";
    for (const Content::PlanElement& e : level.settings)
        WriteElement(x, e);
    // Unlike the goal, an empty need list leaves its element out.
    if (!level.needs.empty())
    {
        x << "\t<need>\r\n";
        for (const std::string& need : level.needs)
            x << "\t\t<" << need << "/>\r\n";
        x << "\t</need>\r\n";
    }
    x << "</level>\r\n";
    return x.str();
}

std::string HintsXml(const std::vector<Content::PlanHint>& hints)
{
    std::ostringstream x;
    x << kXmlHead << "<hints>\r\n";
    for (const Content::PlanHint& h : hints)
    {
        x << "\t<hint id=\"" << h.id << "\" x=\"" << h.x << "\" y=\"" << h.y << "\"";
        // The hand's position is written only for a hint that has a hand.
        if (h.hand)
            x << " px=\"" << h.px << "\" py=\"" << h.py << "\"";
        x << " startlevel=\"" << h.first << "\"";
        // Without a last level a hint shows from its first level on.
        x << " endlevel=\"" << (h.last > 0 ? h.last : 0) << "\"";
        if (h.go)
            x << " stop=\"false\"";
        // The hint manager takes these by their presence.
        if (h.click)
            x << " click=\"\"";
        if (h.large)
            x << " large=\"\"";
        if (h.flipX)
            x << " flipx=\"\"";
        if (h.flipY)
            x << " flipy=\"\"";
        x << "/>\r\n";
    }
    x << "</hints>\r\n";
    return x.str();
}

} // namespace

bool LevelFiles(const std::string& contentFolder, std::vector<LevelFile>& files,
                std::vector<std::pair<std::string, std::string>>& hintTexts, std::string& error)
{
    // A content set without a level plan makes no level files.
    if (!std::filesystem::exists(contentFolder + "/levels/plan.tsv"))
        return true;
    Content::LevelPlan plan;
    std::vector<Content::PlanHint> hints;
    // The second load runs only if the first succeeded, so error holds the reason of the one that
    // failed.
    if (!Content::LoadLevelPlan(contentFolder + "/levels/plan.tsv", plan, error) ||
        !Content::LoadPlanHints(contentFolder + "/levels/hints.tsv", hints, error))
        return false;
    files.push_back({Content::kGlobalsFile, GlobalsXml(plan), false});
    for (const Content::PlanLevel& level : plan.levels)
        files.push_back({Content::LevelFileName(level.number), LevelXml(level), false});
    files.push_back({Content::kHintsFile, HintsXml(hints), true});
    // Hint 7 gets the key "HINT 7". The caller merges these pairs into the string table.
    for (const Content::PlanHint& h : hints)
        hintTexts.emplace_back("HINT " + std::to_string(h.id), h.text);
    return true;
}

} // namespace Generator

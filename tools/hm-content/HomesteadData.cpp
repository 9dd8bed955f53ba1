// The recipe table, the vehicle speeds, the spline tracks and the particle presets.
#include "tools/hm-content/HomesteadData.h"

#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/HomesteadTables.h"
#include "tools/hm-content/FileOut.h"
#include "tools/hm-content/RunProgram.h"

#include <filesystem>
#include <sstream>

namespace Generator
{

namespace
{

// Turns the homestead's source tables into a list of files to be made, each with a recipe text
// that changes with its sources and a function that does the writing. HomesteadDataFiles loads all
// four sources first, so one that does not load is reported before anything is listed. The XML
// texts are then built in memory and captured by their functions, while a preset's function runs a
// separate tool. No file is written until a caller invokes make.
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
constexpr const char* kPresetTool = "hm-particles";

// Names that become XML element names or attribute values as they stand: lower-case letters,
// digits and '_', starting with a letter.
bool IsPlainName(const std::string& name)
{
    // The empty test comes first because name[0] is read next. "jam2" passes, while "2jam", "Jam"
    // and "jam-pot" fail.
    if (name.empty() || name[0] < 'a' || name[0] > 'z')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool RecipesXml(const std::vector<Content::RecipeEntry>& recipes, const std::string& source, std::string& xml,
                std::string& error)
{
    std::ostringstream x;
    x << kXmlHead << "<buildings>\r\n";
    for (const auto& r : recipes)
    {
        // The kind and its inputs are checked before this recipe's first tag is written, since the
        // names go in without XML escaping.
        bool plain = IsPlainName(r.kind);
        for (const std::string& input : r.inputs)
            plain = plain && IsPlainName(input);
        if (!plain)
        {
            error = source + ": \"" + r.kind + "\" and its inputs must be lower-case names";
            return false;
        }
        x << "\t<" << r.kind << ">\r\n\t\t<time value=\"" << r.seconds << "\"/>\r\n";
        for (const std::string& input : r.inputs)
            x << "\t\t<item value=\"" << input << "\"/>\r\n";
        x << "\t</" << r.kind << ">\r\n";
    }
    x << "</buildings>\r\n";
    // xml is set only here, so a refused table leaves the caller's string as it was.
    xml = x.str();
    return true;
}

bool VehiclesXml(const std::vector<Content::VehicleEntry>& vehicles, const std::string& source,
                 std::string& xml, std::string& error)
{
    std::ostringstream x;
    // The reader compares the root's name exactly as written here.
    x << kXmlHead << "<Bikes>\r\n";
    for (const auto& v : vehicles)
    {
        if (!IsPlainName(v.kind))
        {
            error = source + ": \"" + v.kind + "\" must be a lower-case name";
            return false;
        }
        x << "\t<" << v.kind << " inspeed=\"" << v.inSpeed << "\" outspeed=\"" << v.outSpeed << "\"/>\r\n";
    }
    x << "</Bikes>\r\n";
    xml = x.str();
    return true;
}

std::string SplineXml(const Content::SplineEntry& spline)
{
    std::ostringstream x;
    x << kXmlHead << "<NaturalCubicSpline isClosed=\"" << (spline.closed ? "true" : "false")
      << "\" granularity=\"" << spline.granularity << "\">\r\n";
    for (const auto& p : spline.points)
        x << "\t<Point x=\"" << p.x << "\" y=\"" << p.y << "\"/>\r\n";
    x << "</NaturalCubicSpline>\r\n";
    return x.str();
}

// The text is both recipe and content, so a change in the output changes the recipe. The lambda
// holds its own copy and stays valid after the caller reuses its string.
DataFile TextFile(const std::string& name, const std::string& text)
{
    return {name, text, [text](const std::string& path, std::string& error) {
                return WriteFileAtomically(path, text, error);
            }};
}

// What the preset tool is, so that a new tool makes the presets again.
std::string ToolStamp(const std::string& tool)
{
    // With an error code these calls do not throw: for a missing tool they give fixed fallback
    // values, and a stamp still results.
    std::error_code ec;
    const auto size = std::filesystem::file_size(tool, ec);
    const auto time = std::filesystem::last_write_time(tool, ec).time_since_epoch().count();
    return tool + "|" + std::to_string(size) + "|" + std::to_string(time);
}

DataFile PresetFile(const Content::PresetSource& preset)
{
    // The recipe joins the tool's stamp with the preset's text, so either a replaced tool or an
    // edited description alters it.
    const std::string tool = ProgramBeside(kPresetTool);
    const std::string description = preset.file;
    // The tool reads the description itself, so that what it cannot read is named with the
    // description's own file and line.
    return {Content::kPresetFolder + preset.name + ".psi", ToolStamp(tool) + "|" + preset.text,
            [tool, description](const std::string& path, std::string& error) {
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                return RunProgram(tool, {"build", description, path}, error);
            }};
}

} // namespace

bool HomesteadDataFiles(const std::string& contentFolder, std::vector<DataFile>& out, std::string& error)
{
    const Content::HomesteadFiles src(contentFolder);
    std::vector<Content::RecipeEntry> recipes;
    std::vector<Content::VehicleEntry> vehicles;
    std::vector<Content::SplineEntry> splines;
    std::vector<Content::PresetSource> presets;
    // The chain stops at the first source that fails, and out is still untouched then.
    if (!Content::LoadRecipes(src.recipes, recipes, error) ||
        !Content::LoadVehicles(src.vehicles, vehicles, error) ||
        !Content::LoadSplines(src.splines, splines, error) ||
        !Content::LoadPresetSources(src.particles, presets, error))
        return false;
    // One string serves both tables, as TextFile copies the first text before the second replaces
    // it. If the vehicles are refused, the recipe file is already in out, so go by the result and
    // not by the list.
    std::string xml;
    if (!RecipesXml(recipes, src.recipes, xml, error))
        return false;
    out.push_back(TextFile(Content::kRecipeFile, xml));
    if (!VehiclesXml(vehicles, src.vehicles, xml, error))
        return false;
    out.push_back(TextFile(Content::kVehicleFile, xml));
    for (const auto& spline : splines)
        out.push_back(TextFile(spline.path, SplineXml(spline)));
    for (const auto& preset : presets)
        out.push_back(PresetFile(preset));
    return true;
}

} // namespace Generator

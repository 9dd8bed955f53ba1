// The homestead's data sources in content/homestead/ and content/particles/, read by the
// generator (which writes the recipe table, the vehicle speeds, the spline tracks and the
// particle presets from them) and by the contact sheet; and the program's own tables beside
// them in content/tables/, which the validator checks the built files against.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Content
{

// One kind of the recipe table: what a production building of that kind takes and how long.
struct RecipeEntry
{
    std::string kind;
    int seconds = 0;
    std::vector<std::string> inputs; // in the order of the input slots
};

// The speeds of one delivery vehicle, in hundredths.
struct VehicleEntry
{
    std::string kind;
    int inSpeed = 0;
    int outSpeed = 0;
};

struct TrackPoint
{
    int x = 0;
    int y = 0;
};

// One spline track file.
struct SplineEntry
{
    std::string path; // as the program opens it, '\' between folders
    bool closed = false;
    int granularity = 24;
    std::vector<TrackPoint> points;
};

// One particle preset's readable description.
struct PresetSource
{
    std::string name; // the file name without ".txt": the preset is "Data\Particles\" name ".psi"
    std::string file; // the description on disk
    std::string text;
};

struct HomesteadFiles
{
    explicit HomesteadFiles(const std::string& contentFolder);
    // The sources.
    std::string recipes, vehicles, splines, particles;
    // The program's tables.
    std::string buildingKinds, recipeInputs, fieldFeeds, priceKeys, presetFiles, trackFiles, frameRules,
        hintIds;
};

// The six planting places of the homestead, where the plants stand that the hares raid.
inline constexpr TrackPoint kPlantingPlaces[] = {{547, 437}, {586, 415}, {578, 481},
                                                 {634, 452}, {614, 529}, {682, 492}};

// One row of the program's track table: a track file and the rule it keeps.
struct TrackRule
{
    std::string path;
    std::string rule; // "hare", "inside" or "ends-at X,Y"
};

// Where the generator puts the recipe table and the vehicle speeds, and the folder of presets.
inline constexpr const char* kRecipeFile = "properties\\buildings.xml";
inline constexpr const char* kVehicleFile = "properties\\bikes.xml";
inline constexpr const char* kPresetFolder = "Data\\Particles\\";

bool LoadRecipes(const std::string& file, std::vector<RecipeEntry>& out, std::string& error);
bool LoadVehicles(const std::string& file, std::vector<VehicleEntry>& out, std::string& error);
bool LoadSplines(const std::string& file, std::vector<SplineEntry>& out, std::string& error);
bool LoadTrackRules(const std::string& file, std::vector<TrackRule>& out, std::string& error);
// The point of an "ends-at X,Y" rule; false for the other rules.
bool RuleTarget(const std::string& rule, TrackPoint& target);
// Every "*.txt" of the folder, by name in byte order.
bool LoadPresetSources(const std::string& folder, std::vector<PresetSource>& out, std::string& error);

// "x,y" into a point; false when it is not two whole numbers.
bool ParsePoint(const std::string& text, TrackPoint& point);

} // namespace Content

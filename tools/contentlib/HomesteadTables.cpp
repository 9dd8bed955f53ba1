// The homestead sources' readers.
#include "tools/contentlib/HomesteadTables.h"

#include "tools/contentlib/ContentTables.h"

#include <utility>

namespace Content
{

namespace
{

// Reads the homestead's recipes, vehicle speeds, spline tracks, track rules and particle
// descriptions into typed entries. The table loaders give ForEachRow a parser that appends its
// entry only after the whole row has passed, so a refused row adds nothing while the rows before
// it stay in out. Lists inside a column are cut by Spaced, and points are read by ParsePoint, for
// the tracks as well as for RuleTarget.
std::vector<std::string> Spaced(const std::string& text)
{
    std::vector<std::string> words;
    // SplitWords gives an empty word between two spaces and for an empty text. Dropping those lets
    // a column be padded freely and makes an empty one an empty list.
    for (const std::string& w : SplitWords(text, ' '))
        if (!w.empty())
            words.push_back(w);
    return words;
}

} // namespace

bool ParsePoint(const std::string& text, TrackPoint& point)
{
    const auto parts = SplitWords(text, ',');
    // "547,437" gives x 547 and y 437. With "547,b" x is already set when the answer is false, so
    // the point counts only on true.
    return parts.size() == 2 && ToInt(parts[0], point.x) && ToInt(parts[1], point.y);
}

HomesteadFiles::HomesteadFiles(const std::string& c)
    : recipes(c + "/homestead/recipes.tsv"), vehicles(c + "/homestead/vehicles.tsv"),
      splines(c + "/homestead/tracks.tsv"), particles(c + "/particles"),
      buildingKinds(c + "/tables/building-kinds.tsv"), recipeInputs(c + "/tables/recipe-inputs.tsv"),
      fieldFeeds(c + "/tables/field-feeds.tsv"), priceKeys(c + "/tables/price-keys.txt"),
      presetFiles(c + "/tables/particle-presets.txt"), trackFiles(c + "/tables/track-files.tsv"),
      frameRules(c + "/tables/frame-rules.tsv"), hintIds(c + "/tables/hint-ids.txt")
{
}

bool LoadRecipes(const std::string& file, std::vector<RecipeEntry>& out, std::string& error)
{
    return ForEachRow(file, "kind, seconds, inputs", error, [&](const auto& r) {
        RecipeEntry e;
        // The inputs may be empty, but the tab before them must be there to make the third column.
        if (r.size() != 3 || r[0].empty() || !ToInt(r[1], e.seconds))
            return false;
        e.kind = r[0];
        e.inputs = Spaced(r[2]);
        out.push_back(e);
        return true;
    });
}

bool LoadVehicles(const std::string& file, std::vector<VehicleEntry>& out, std::string& error)
{
    return ForEachRow(file, "kind, inspeed, outspeed", error, [&](const auto& r) {
        VehicleEntry e;
        if (r.size() != 3 || r[0].empty() || !ToInt(r[1], e.inSpeed) || !ToInt(r[2], e.outSpeed))
            return false;
        e.kind = r[0];
        out.push_back(e);
        return true;
    });
}

bool LoadSplines(const std::string& file, std::vector<SplineEntry>& out, std::string& error)
{
    return ForEachRow(file, "path, open or closed, granularity, points written x,y", error,
                      [&](const auto& r) {
                          SplineEntry e;
                          if (r.size() != 4 || r[0].empty() || (r[1] != "open" && r[1] != "closed") ||
                              !ToInt(r[2], e.granularity) || e.granularity < 1)
                              return false;
                          e.path = r[0];
                          e.closed = r[1] == "closed";
                          // A point may hold no space: "10, 20" falls into "10," and "20", and
                          // both are refused.
                          for (const std::string& word : Spaced(r[3]))
                          {
                              TrackPoint p;
                              if (!ParsePoint(word, p))
                                  return false;
                              e.points.push_back(p);
                          }
                          out.push_back(e);
                          return true;
                      });
}

bool LoadTrackRules(const std::string& file, std::vector<TrackRule>& out, std::string& error)
{
    return ForEachRow(file, "path, rule", error, [&](const auto& r) {
        if (r.size() != 2 || r[0].empty() || r[1].empty())
            return false;
        out.push_back({r[0], r[1]});
        return true;
    });
}

bool RuleTarget(const std::string& rule, TrackPoint& target)
{
    const std::string prefix = "ends-at ";
    // For "ends-at 614,529" the part after the prefix is "614,529". The prefix test must come
    // first, because substr throws when the rule is shorter than the prefix.
    return rule.rfind(prefix, 0) == 0 && ParsePoint(rule.substr(prefix.size()), target);
}

bool LoadPresetSources(const std::string& folder, std::vector<PresetSource>& out, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> texts;
    if (!LoadSourceFolder(folder, ".txt", texts, error))
        return false;
    // The texts are this function's own, so they can be moved out. The path is put together just
    // as LoadSourceFolder did to open the file.
    for (auto& [name, text] : texts)
        out.push_back({name, folder + "/" + name + ".txt", std::move(text)});
    return true;
}

} // namespace Content

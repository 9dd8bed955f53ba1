// The content of the screens between the days, made from the screens' sources: the level map's
// points ("Data\Images\Map\levels.xml") and the road its background draws, the briefing files,
// the comic pages, the pictures the screens open by their path, the bonus games (file, scene
// and hidden animals) and the market table. The generator adds these outputs to its own jobs;
// each keeps the fingerprint of what it is made from, like every other output.
#pragma once

#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/ScreenTables.h"

#include <functional>
#include <string>
#include <vector>

namespace Screens
{

// Makes one output at the path; false with the reason. placeholder: a stand-in was written.
using Make = std::function<bool(const std::string& path, bool& placeholder, std::string& error)>;
// Adds a job: output (relative to the generator's folder), what it is made from, how, a label.
using AddJob = std::function<void(const std::string& output, const std::string& recipe, Make make,
                                  const std::string& label)>;
// The generator's output name of a file of data.pak ("Data\Images\X" -> "data/data/images/x").
using DataPath = std::function<std::string(const std::string& name)>;

struct ScreenSet
{
    std::vector<Content::PictureEntry> pictures;
    std::vector<Content::RoadPoint> road;
    std::vector<Content::BriefingEntry> briefings;
    std::vector<Content::BonusGameEntry> bonusGames;
    std::vector<Content::MarketEntry> market;
    std::vector<Content::VocabularyEntry> vocabulary;
    std::vector<Content::ComixText> comix;
    std::vector<Content::LayoutRect> layout;
};

// Reads every source of the screens that the content folder has; false with the reason when
// one is damaged.
bool LoadScreenSet(const std::string& contentFolder, ScreenSet& set, std::string& error);

// A manifest picture's drawing with what it is drawn from put into it: the map's background
// gets the road's points and the places to keep clear, the shop's frame its open middle.
std::string ExpandDrawing(const ScreenSet& set, const std::string& drawing);

// Adds the jobs of every screen output. False when the sources do not fit together (a bonus
// game naming an animation no pack makes, or things that find no room in their scene).
bool AddScreenJobs(const ScreenSet& set, const std::vector<Content::PackEntry>& packs, const DataPath& data,
                   const AddJob& add, std::string& error);

} // namespace Screens

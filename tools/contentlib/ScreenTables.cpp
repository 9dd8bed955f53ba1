// The readers of the screens' source tables.
#include "tools/contentlib/ScreenTables.h"

#include "tools/contentlib/ContentTables.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Content
{

namespace
{

// The words of a field, split at blanks.
std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// Cuts spaces only, not tabs, and gives an empty string for a text of nothing but spaces.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Takes the text only when strtod reads it to its end, so "0.5x" is refused.
bool ToDouble(const std::string& text, double& value)
{
    // Without this test an empty field would pass as 0, because strtod stops at once on the
    // terminating zero.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// Only the exact lower-case words count; on anything else the value is left as it was and the row
// is refused by the caller.
bool ToFlag(const std::string& text, bool& value)
{
    if (text == "yes")
        value = true;
    else if (text == "no")
        value = false;
    else
        return false;
    return true;
}

// A corner, or "-" for an entry that has none.
bool ToCorner(const std::string& x, const std::string& y, VocabularyEntry& e)
{
    // Both columns have to be "-" for an entry without a corner. A single "-" goes on to the
    // number test below, so half a corner is not taken for a missing one.
    if (x == "-" && y == "-")
        return true;
    e.placed = true;
    return ToInt(x, e.x) && ToInt(y, e.y);
}

} // namespace

// Only joins the paths and opens nothing. Whether a table is there is asked later with HasSource,
// which lets a set leave some of them out.
ScreenSources::ScreenSources(const std::string& c)
    : pictures(c + "/pictures.tsv"), road(c + "/map-road.tsv"), briefings(c + "/briefings.tsv"),
      bonusGames(c + "/bonus-games.tsv"), market(c + "/market.tsv"), vocabulary(c + "/tables/map-vocabulary.tsv"),
      shopIds(c + "/tables/shop-ids.tsv"), comixPages(c + "/tables/comix-pages.tsv"),
      layout(c + "/tables/screen-layout.tsv"), texts(c + "/tables/screen-texts.tsv")
{
}

// Adds up the counts of the groups; decoys are hiding places without a thing and are not part of
// the sum.
int BonusGameEntry::Things() const
{
    int n = 0;
    for (const BonusGroup& g : groups)
        n += g.count;
    return n;
}

// The error_code form gives false for a path that cannot be examined, where the other form would
// throw. A folder of that name is not a source either.
bool HasSource(const std::string& file)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// Like the other readers here, hands ForEachRow a row test that fills a fresh entry and appends it
// only once the whole row has passed. The output list is not cleared first, so a second call with
// the same list adds to it, and rows taken before a bad one stay in it.
bool LoadPictures(const std::string& file, std::vector<PictureEntry>& out, std::string& error)
{
    return ForEachRow(file, "path, width, height, drawing", error, [&](const auto& r) {
        PictureEntry e;
        if (r.size() != 4 || r[0].empty() || !ToInt(r[1], e.width) || !ToInt(r[2], e.height) || e.width <= 0 ||
            e.height <= 0 || r[3].empty())
            return false;
        e.path = r[0];
        e.drawing = r[3];
        out.push_back(e);
        return true;
    });
}

// Keeps the rows in file order, which is the order in which the spline later runs through the
// points.
bool LoadRoad(const std::string& file, std::vector<RoadPoint>& out, std::string& error)
{
    return ForEachRow(file, "x, y", error, [&](const auto& r) {
        RoadPoint p;
        if (r.size() != 2 || !ToInt(r[0], p.x) || !ToInt(r[1], p.y))
            return false;
        out.push_back(p);
        return true;
    });
}

// The third column is a comma-separated list of picture names, where a "!" at the end of a name
// means that no arrow follows it. "a, b!" gives a with an arrow after it and b without one.
bool LoadBriefings(const std::string& file, std::vector<BriefingEntry>& out, std::string& error)
{
    return ForEachRow(file, "level, what it brings, pictures", error, [&](const auto& r) {
        BriefingEntry e;
        if (r.size() != 3 || !ToInt(r[0], e.level) || e.level < 1)
            return false;
        e.brings = r[1];
        for (const std::string& word : SplitWords(r[2], ','))
        {
            // The blanks have to go before the mark is looked for, since a space after the "!"
            // would otherwise hide it.
            std::string name = Trim(word);
            if (name.empty())
                return false;
            BriefPicture p;
            if (name.back() == '!')
            {
                p.arrowAfter = false;
                name.pop_back();
            }
            p.file = name;
            e.pictures.push_back(p);
        }
        out.push_back(e);
        return true;
    });
}

// The last column holds the groups, parted by commas, each of four words: group, animation, frame,
// count. "3 Apple 1 5" becomes group 3, animation "apple", frame 1, count 5.
bool LoadBonusGames(const std::string& file, std::vector<BonusGameEntry>& out, std::string& error)
{
    return ForEachRow(file, "level, name, scene, seconds, darkness, cover, decoys, groups", error,
                      [&](const auto& r) {
                          BonusGameEntry e;
                          if (r.size() != 8 || !ToInt(r[0], e.level) || r[1].empty() || r[2].empty() ||
                              !ToInt(r[3], e.seconds) || !ToFlag(r[4], e.darkness) ||
                              !ToDouble(r[5], e.cover) || !ToInt(r[6], e.decoys))
                              return false;
                          e.name = r[1];
                          e.scene = r[2];
                          for (const std::string& part : SplitWords(r[7], ','))
                          {
                              const auto f = Fields(part);
                              BonusGroup g;
                              // One bad group refuses the whole row. Frames are counted from 1, so
                              // 0 is no frame, and a group has to hide at least one thing.
                              if (f.size() != 4 || !ToInt(f[0], g.group) || !ToInt(f[2], g.frame) ||
                                  !ToInt(f[3], g.count) || g.count < 1 || g.frame < 1)
                                  return false;
                              // Lower case matches the form in which the animation names are
                              // registered.
                              g.animation = ToLower(f[1]);
                              e.groups.push_back(g);
                          }
                          out.push_back(e);
                          return true;
                      });
}

// Of the numbers only their form is tested, so zero and negative values pass; the id is stored as
// it is written, with no change of case.
bool LoadMarket(const std::string& file, std::vector<MarketEntry>& out, std::string& error)
{
    return ForEachRow(file, "id, price, value, mood, speed, equipment", error, [&](const auto& r) {
        MarketEntry e;
        if (r.size() != 6 || r[0].empty() || !ToInt(r[1], e.price) || !ToInt(r[2], e.value) ||
            !ToInt(r[3], e.mood) || !ToInt(r[4], e.speed) || !ToInt(r[5], e.equipment))
            return false;
        e.id = r[0];
        out.push_back(e);
        return true;
    });
}

// The index is stored as read; neither its range nor its place in the sequence is tested here.
bool LoadVocabulary(const std::string& file, std::vector<VocabularyEntry>& out, std::string& error)
{
    return ForEachRow(file, "index, id, x, y", error, [&](const auto& r) {
        VocabularyEntry e;
        if (r.size() != 4 || !ToInt(r[0], e.index) || r[1].empty() || !ToCorner(r[2], r[3], e))
            return false;
        e.id = r[1];
        out.push_back(e);
        return true;
    });
}

// The list name has to be one of the four known words, so a misspelt one is refused here and does
// not end up in a list that nobody asks for.
bool LoadShopIds(const std::string& file, std::vector<ShopId>& out, std::string& error)
{
    return ForEachRow(file, "list, id", error, [&](const auto& r) {
        if (r.size() != 2 || r[1].empty() ||
            (r[0] != "left" && r[0] != "right" && r[0] != "equipment" && r[0] != "sell"))
            return false;
        out.push_back({r[0], r[1]});
        return true;
    });
}

// A row is one text, so a page with several texts has its picture path repeated in several
// entries, and whoever wants the pages has to drop the repeats.
bool LoadComixTexts(const std::string& file, std::vector<ComixText>& out, std::string& error)
{
    return ForEachRow(file, "part, picture, id, x, y, width, height, flags, font size, angle", error,
                      [&](const auto& r) {
                          ComixText e;
                          if (r.size() != 10 || !ToInt(r[0], e.part) || r[1].empty() || r[2].empty() ||
                              !ToInt(r[3], e.x) || !ToInt(r[4], e.y) || !ToInt(r[5], e.width) ||
                              !ToInt(r[6], e.height) || !ToInt(r[7], e.flags) || !ToInt(r[8], e.fontSize) ||
                              !ToDouble(r[9], e.angle))
                              return false;
                          e.picture = r[1];
                          e.id = r[2];
                          out.push_back(e);
                          return true;
                      });
}

// The image column may be left out: a row of six columns leaves the image empty. The name may be
// empty too, but the kind may not, because RectsOf picks by it.
bool LoadLayout(const std::string& file, std::vector<LayoutRect>& out, std::string& error)
{
    return ForEachRow(file, "kind, name, x, y, width, height, image", error, [&](const auto& r) {
        LayoutRect e;
        if ((r.size() != 6 && r.size() != 7) || r[0].empty() || !ToInt(r[2], e.x) || !ToInt(r[3], e.y) ||
            !ToInt(r[4], e.width) || !ToInt(r[5], e.height))
            return false;
        e.kind = r[0];
        e.name = r[1];
        if (r.size() == 7)
            e.image = r[6];
        out.push_back(e);
        return true;
    });
}

// The font size has to be at least 1; the rectangle's numbers may be of any size or sign.
bool LoadTextPlaces(const std::string& file, std::vector<TextPlace>& out, std::string& error)
{
    return ForEachRow(file, "rule, font, size, flags, x, y, width, height", error, [&](const auto& r) {
        TextPlace e;
        if (r.size() != 8 || r[0].empty() || r[1].empty() || !ToInt(r[2], e.size) || e.size < 1 ||
            !ToInt(r[3], e.flags) || !ToInt(r[4], e.x) || !ToInt(r[5], e.y) || !ToInt(r[6], e.width) ||
            !ToInt(r[7], e.height))
            return false;
        e.rule = r[0];
        e.font = r[1];
        out.push_back(e);
        return true;
    });
}

// Returns copies, so the result stays good after the layout is gone. An unknown kind gives an
// empty list, not an error.
std::vector<LayoutRect> RectsOf(const std::vector<LayoutRect>& layout, const std::string& kind)
{
    std::vector<LayoutRect> out;
    for (const LayoutRect& r : layout)
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

// Pads by the length of the text, so 100 stays "100".
std::string TwoDigits(int number)
{
    std::string text = std::to_string(number);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace Content

// The source tables of the screens' content set: the level map's road, the briefings, the
// comic pages, the bonus games, the market, and the pictures the screens open by their path;
// and the program's own screen tables kept beside them (the map's item vocabulary, the shop's
// item lists, the comic pages' text places and the screen geometry the checks measure against).
// The generator makes the content from them and the validator checks the built set against them.
#pragma once

#include <string>
#include <vector>

namespace Content
{

// The files, inside the content folder. A set without one of the sources makes none of its
// content and checks none of it.
struct ScreenSources
{
    explicit ScreenSources(const std::string& contentFolder);
    std::string pictures, road, briefings, bonusGames, market;
    std::string vocabulary, shopIds, comixPages, layout, texts;
};

// A picture the game opens by its path rather than by a manifest id.
struct PictureEntry
{
    std::string path; // '\' between folders, without extension
    int width = 0;
    int height = 0;
    std::string drawing;
};

struct RoadPoint
{
    int x = 0;
    int y = 0;
};

// One picture of a briefing's row, and whether an arrow follows it.
struct BriefPicture
{
    std::string file; // below "Data\Images\Help\"
    bool arrowAfter = true;
};

struct BriefingEntry
{
    int level = 0;
    std::string brings; // what the level brings, in words
    std::vector<BriefPicture> pictures;
};

// The things of one group hidden in a bonus game, all of one registered animation.
struct BonusGroup
{
    int group = 0;
    std::string animation; // the registered name, lower case
    int frame = 1;         // counted from 1
    int count = 0;
};

struct BonusGameEntry
{
    int level = 0;
    std::string name; // of the file, properties\NAME.xml, and of the picture folder
    std::string scene;
    int seconds = 0;
    bool darkness = false;
    double cover = 0.0; // the share of each thing hidden behind the scene
    int decoys = 0;     // hiding places without a thing
    std::vector<BonusGroup> groups;
    int Things() const;
};

struct MarketEntry
{
    std::string id; // upper case
    int price = 0;
    int value = 0;
    int mood = 0;
    int speed = 0;
    int equipment = 0;
};

// The map's item vocabulary: 33 ids in the map's order, the first 15 with their cell's corner.
struct VocabularyEntry
{
    int index = 0;
    std::string id;
    bool placed = false;
    int x = 0;
    int y = 0;
};

// The shop's ids: "left" and "right" (the buy lists, in order), "equipment" (what the player's
// equipment rules read) and "sell" (the sell page's rows).
struct ShopId
{
    std::string list;
    std::string id;
};

// A text of a comic page and the rectangle it is laid out in; the sign's text is centred on its
// point and turned by the angle.
struct ComixText
{
    int part = 0;
    std::string picture; // the page's path
    std::string id;      // string-table key
    int x = 0, y = 0, width = 0, height = 0;
    int flags = 0;
    int fontSize = 0;
    double angle = 0.0; // radians
};

// A named rectangle of a screen: what the checks keep things inside or outside of. When an
// image id is given, the picture's size is the rectangle's.
struct LayoutRect
{
    std::string kind;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    std::string image;
};

// Where a screen lays a kind of text out, and in which font.
struct TextPlace
{
    std::string rule;
    std::string font; // manifest id
    int size = 0;
    int flags = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// True when the source file exists; the readers then read it whole or fail naming the line.
bool HasSource(const std::string& file);
bool LoadPictures(const std::string& file, std::vector<PictureEntry>& out, std::string& error);
bool LoadRoad(const std::string& file, std::vector<RoadPoint>& out, std::string& error);
bool LoadBriefings(const std::string& file, std::vector<BriefingEntry>& out, std::string& error);
bool LoadBonusGames(const std::string& file, std::vector<BonusGameEntry>& out, std::string& error);
bool LoadMarket(const std::string& file, std::vector<MarketEntry>& out, std::string& error);
bool LoadVocabulary(const std::string& file, std::vector<VocabularyEntry>& out, std::string& error);
bool LoadShopIds(const std::string& file, std::vector<ShopId>& out, std::string& error);
bool LoadComixTexts(const std::string& file, std::vector<ComixText>& out, std::string& error);
bool LoadLayout(const std::string& file, std::vector<LayoutRect>& out, std::string& error);
bool LoadTextPlaces(const std::string& file, std::vector<TextPlace>& out, std::string& error);

// The rectangles of one kind, in table order.
std::vector<LayoutRect> RectsOf(const std::vector<LayoutRect>& layout, const std::string& kind);

// The level file's number: 1 gives "01", 12 gives "12".
std::string TwoDigits(int number);

} // namespace Content

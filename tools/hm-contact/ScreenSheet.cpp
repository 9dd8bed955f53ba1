// The screens as they will be laid out.
#include "tools/hm-contact/ScreenSheet.h"

#include "engine/effects/NaturalCubicSpline.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/MapRoad.h"
#include "tools/contentlib/ScreenTables.h"
#include "tools/hm-contact/ViewPage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace Contact
{

namespace
{

// Draws the level map and the bonus games at half size on one page, from the content tables and
// the stage's data folder. DrawScreenSheet loads the tables, then queues a View for the map if its
// road source exists and one for each bonus game. Nothing is drawn until WriteViewPage calls the
// views back; they run DrawMap or DrawBonus, whose false result gets the view tinted red. The
// views share one Pictures cache and the loaded tables by reference, so those must live until
// WriteViewPage returns.
constexpr double kScale = 0.5; // of the 800 x 600 screen
constexpr int kBonusEvery = 5;

// Loads a PNG on its first request and keeps it until destruction. The surfaces handed out are
// borrowed: callers must not destroy them or use them after this object is gone.
class Pictures
{
public:
    Pictures(const std::string& stage, const std::vector<Content::ImageEntry>& images) : stage(stage)
    {
        // If an id occurs twice, the path of its last entry wins.
        for (const auto& img : images)
            paths[img.id] = img.path;
    }
    ~Pictures()
    {
        // Failed loads are released here as well: cairo returns an error surface for them, never
        // null, and accepts it in destroy.
        for (auto& [file, surface] : loaded)
            cairo_surface_destroy(surface);
    }
    // A copy would destroy the same surfaces a second time.
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The picture of a manifest id (of data.pak), or null.
    cairo_surface_t* ById(const std::string& id)
    {
        const auto it = paths.find(id);
        return it == paths.end() ? nullptr : ByPath(it->second);
    }
    // The picture of a path of data.pak ('\' between folders, no extension), or null.
    cairo_surface_t* ByPath(const std::string& path)
    {
        // Lower-cased first, so the letter case used in a table or recipe file makes no
        // difference. The finished file name is also the cache key.
        const std::string file = Content::DiskPath(stage + "/data", Content::ToLower(path)) + ".png";
        // A new file gets a null entry here, meaning not tried yet. After a failed load the entry
        // holds cairo's error surface, which is not null, so the disk is not tried again.
        auto& surface = loaded[file];
        if (surface == nullptr)
            surface = cairo_image_surface_create_from_png(file.c_str());
        return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? surface : nullptr;
    }

private:
    std::string stage;
    std::map<std::string, std::string> paths;
    std::map<std::string, cairo_surface_t*> loaded;
};

void Put(cairo_t* cr, cairo_surface_t* picture, double x, double y)
{
    // A missing picture is skipped silently; a caller that has to report it must test the pointer
    // itself, as DrawBonus does.
    if (picture == nullptr)
        return;
    cairo_set_source_surface(cr, picture, x, y);
    cairo_paint(cr);
}

void Outline(cairo_t* cr, const Content::LayoutRect& r, double red, double green, double blue)
{
    // The line is 2 wide and centred on this path. For x = 10 and width = 50 the path runs from
    // 10.5 to 59.5, so the line reaches half a pixel outside the rectangle on either side.
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    cairo_set_source_rgba(cr, red, green, blue, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void Number(cairo_t* cr, const std::string& text, double x, double y)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 13);
    cairo_move_to(cr, x, y);
    // A path instead of plain text, so that the same glyphs can be stroked and filled. The white
    // stroke goes first, since it would otherwise cover part of the dark digits.
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_fill(cr);
}

// The level map: background, the placed item cells with their pictures centred, the buttons'
// places and the 60 points where the map puts them.
bool DrawMap(cairo_t* cr, const std::string& stage, Pictures& pictures,
             const std::vector<Content::VocabularyEntry>& vocabulary,
             const std::vector<Content::LayoutRect>& layout)
{
    Put(cr, pictures.ById("IMAGE_MAP_BACK"), 0, 0);
    cairo_surface_t* frame = pictures.ById("IMAGE_MAP_CELL_ENABLE");
    for (const auto& v : vocabulary)
    {
        if (!v.placed)
            continue;
        Put(cr, frame, v.x, v.y);
        // The map's own picture of the item is preferred and the shop's is the fallback. With
        // neither, the cell stays an empty frame and the view is not reported as missing.
        cairo_surface_t* item = pictures.ById("IMAGE_MAP_ITEM_" + v.id);
        if (item == nullptr)
            item = pictures.ById("IMAGE_SHOP_ITEM_" + v.id);
        // Centring needs both sizes. With a frame 60 wide at x = 100 and an item 45 wide, the left
        // edge is 100 + 30 - 22.5 = 107.5, floored to 107 to keep to whole screen coordinates.
        if (item != nullptr && frame != nullptr)
            Put(cr, item,
                std::floor(v.x + cairo_image_surface_get_width(frame) * 0.5 -
                           cairo_image_surface_get_width(item) * 0.5),
                std::floor(v.y + cairo_image_surface_get_height(frame) * 0.5 -
                           cairo_image_surface_get_height(item) * 0.5));
    }
    for (const auto& button : Content::RectsOf(layout, "map-button"))
        Outline(cr, button, 0.95, 0.7, 0.0);
    NaturalCubicSpline spline;
    // What is drawn so far stays visible under the red tint when the points cannot be read.
    if (!spline.LoadFile(Content::DiskPath(stage + "/data", Content::ToLower(Content::kLevelPointsFile))))
        return false;
    const std::vector<FPoint> points = Content::LevelPointsAlong(spline);
    cairo_surface_t* point = pictures.ById("IMAGE_MAP_POINT");
    cairo_surface_t* bonus = pictures.ById("IMAGE_MAP_BONUS_POINT");
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // The index starts at 0 and the points' numbers at 1: index 4 is point 5, and 5 % 5 == 0
        // makes it the first bonus point.
        cairo_surface_t* picture = (i + 1) % kBonusEvery == 0 ? bonus : point;
        if (picture != nullptr)
            Put(cr, picture, points[i].x - cairo_image_surface_get_width(picture) / 2.0,
                points[i].y - cairo_image_surface_get_height(picture) / 2.0);
        Number(cr, std::to_string(i + 1), points[i].x + 10, points[i].y - 8);
    }
    return true;
}

// A bonus game as its file lays it out: the background and every thing's scene picture at its
// place, the places the game keeps for itself outlined.
bool DrawBonus(cairo_t* cr, const std::string& name, Pictures& pictures,
               const std::vector<Content::LayoutRect>& layout, const std::string& file)
{
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
        return false;
    const std::string folder = "Data\\Images\\" + name + "\\";
    struct Thing
    {
        std::string img;
        int x = 0, y = 0;
    };
    // Collected first and drawn after the whole file is read, so the background goes under them
    // wherever its element stands.
    std::vector<Thing> things;
    std::string background;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START ||
            Content::ToLower(Vesk::WStringToString(e.mSection)) != "minigame")
            continue;
        // Keys and values are lower-cased to match in any case. An absent attribute reads as an
        // empty string, which atoi turns into 0.
        std::map<std::string, std::string> a;
        for (const auto& [key, value] : e.mAttributes)
            a[Content::ToLower(Vesk::WStringToString(key))] = Content::ToLower(Vesk::WStringToString(value));
        const std::string element = Content::ToLower(Vesk::WStringToString(e.mValue));
        if (element == "background")
            background = a["img"];
        else if (element == "item")
            things.push_back({a["img"], std::atoi(a["x"].c_str()), std::atoi(a["y"].c_str())});
    }
    // The loop above stops on a false from NextElement, which does not by itself tell a parse
    // error from the end of the file.
    if (parser.HasFailed())
        return false;
    Put(cr, pictures.ByPath(folder + background), 0, 0);
    // One missing picture does not stop the others from being drawn; it only makes the result
    // false, so that the view is tinted.
    bool all = true;
    for (const Thing& t : things)
    {
        cairo_surface_t* picture = pictures.ByPath(folder + t.img);
        all = all && picture != nullptr;
        Put(cr, picture, t.x, t.y);
    }
    for (const auto& keep : Content::RectsOf(layout, "bonus-keepout"))
        Outline(cr, keep, 0.95, 0.7, 0.0);
    return all;
}

} // namespace

bool DrawScreenSheet(const std::string& contentFolder, const std::string& stage, const std::string& out,
                     int* count, int* missing, std::string& error)
{
    *count = 0;
    *missing = 0;
    const Content::SourceFiles src(contentFolder);
    const Content::ScreenSources screens(contentFolder);
    std::vector<Content::ImageEntry> images;
    std::vector<Content::VocabularyEntry> vocabulary;
    std::vector<Content::LayoutRect> layout;
    std::vector<Content::BonusGameEntry> games;
    // A source that does not exist counts as an empty table. Only a loader that fails on an
    // existing file gives false, with its reason in error. The image table below does not get this
    // leniency.
    auto load = [&](const std::string& file, auto loader, auto& into) {
        return !Content::HasSource(file) || loader(file, into, error);
    };
    if (!Content::LoadImages(src.images, images, error) ||
        !load(screens.vocabulary, Content::LoadVocabulary, vocabulary) ||
        !load(screens.layout, Content::LoadLayout, layout) ||
        !load(screens.bonusGames, Content::LoadBonusGames, games))
        return false;
    Pictures pictures(stage, images);
    std::vector<View> shown;
    if (Content::HasSource(screens.road))
        shown.push_back(
            {"the level map", [&](cairo_t* cr) { return DrawMap(cr, stage, pictures, vocabulary, layout); }});
    for (const auto& g : games)
    {
        const std::string file =
            Content::DiskPath(stage + "/data", "properties\\" + Content::ToLower(g.name)) + ".xml";
        // file and name are copied into the closure because they end with this pass of the loop,
        // long before the view is drawn. What is captured by reference lives until the function
        // returns.
        shown.push_back(
            {"level " + std::to_string(g.level) + ": " + g.name,
             [&, file, name = g.name](cairo_t* cr) { return DrawBonus(cr, name, pictures, layout, file); }});
    }
    *count = static_cast<int>(shown.size());
    // With margin 0 a view shows just the screen, 400 x 300 pixels at this scale.
    return WriteViewPage(out, shown, kScale, 0, missing, error);
}

} // namespace Contact

// The screens' checks.
#include "tools/hm-validate/ScreenChecks.h"

#include "engine/animation/AnimationRegistry.h"
#include "engine/core/String.h"
#include "engine/effects/NaturalCubicSpline.h"
#include "engine/text/Font.h"
#include "framework/app/VeskAppBase.h"
#include "framework/files/XMLParser.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Common.h"
#include "game/data/StringTable.h"
#include "graphics/images/DDImage.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/MapRoad.h"
#include "tools/contentlib/PngInfo.h"
#include "tools/contentlib/ScreenTables.h"
#include "tools/hm-validate/PakRead.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>

namespace Checks
{

namespace
{

// Level points no nearer to each other than this, in pixels.
constexpr double kMinPointSpacing = 24.0;
// A hidden animal keeps at least this many opaque pixels, and shows at least this many that no
// earlier thing of the file covers (the game gives a click to the first thing hit).
constexpr int kMinThingPixels = 200;
// Counted pixel by pixel in CheckBonusGame, after the things earlier in the file have taken
// theirs.
constexpr int kMinThingClickable = 100;
constexpr int kMinThings = 8;
constexpr int kMaxThings = 20;
constexpr int kMaxGroups = 2;
// The highest group number a hidden thing may have; the lowest is 0.
constexpr int kLastGroup = 11;
constexpr int kLevelCount = 60;
// The bonus points are levels 5, 10 and so on up to 60, twelve in all.
constexpr int kBonusEvery = 5;
// How far a measured text may reach past its rectangle (the glyphs' antialiased edge).
constexpr double kTextSlack = 1.0;
// Put before the file name a briefing gives, which therefore may not be empty or climb out with
// "..".
constexpr const char* kHelpFolder = "Data\\Images\\Help\\";

std::string Narrow(const Vesk::WString& text)
{
    return Vesk::WStringToString(text);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Strict comparisons, so rectangles that only touch do not count: one from x 0 to 10 and one from
// 10 to 20 stay apart.
bool Intersects(const FRect& a, const FRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Edges may coincide, so a picture flush with the screen's border is still inside.
bool Inside(const FRect& inner, const FRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

FRect RectOf(const Content::LayoutRect& r)
{
    return FRect(r.x, r.y, r.width, r.height);
}

std::string Describe(const FRect& r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    return out.str();
}

// Everything the checks share: the tables, the fonts, the string table, the pictures.
class Screens
{
public:
    // Keeps a reference to the context, which has to live as long as this object.
    Screens(const std::string& contentFolder, ScreenContext& context) : src(contentFolder), ctx(context) {}

    // Meant for one call per object: it loads the shared tables, runs the parts in order and
    // returns the summary lines, while faults go out through the context.
    std::vector<std::string> Run();

private:
    void Fault(const std::string& message) { ctx.fault(message); }

    // False means either that the set has no such source, which is no fault and stays silent, or
    // that the source did not read, which is reported here. Callers can therefore just skip their
    // check.
    template <typename Loader, typename Out> bool Load(const std::string& file, Loader loader, Out& out)
    {
        if (!Content::HasSource(file))
            return false;
        std::string error;
        if (!loader(file, out, error))
        {
            Fault(error);
            return false;
        }
        return true;
    }

    // The size of a manifest picture as built, and whether it is a stand-in; false when the
    // manifest has no such picture or its file does not read.
    bool ManifestPicture(const std::string& id, Content::PngInfo& info)
    {
        const auto it = ctx.manager.mImageMap.find(id);
        if (it == ctx.manager.mImageMap.end())
            return false;
        std::string bytes;
        // The manifest's path carries no extension, so it is added here.
        return Validate::ReadWhole(it->second->mPath + ".png", bytes) && Content::ReadPngInfo(bytes, info);
    }

    // A picture opened by its path: loaded by the program's image loader; null (after a fault
    // naming the user) when it does not load. The caller owns it.
    std::unique_ptr<Vesk::DDImage> PathPicture(const std::string& path, const std::string& user)
    {
        // The unique_ptr takes over the raw pointer, so each return below frees or hands on the
        // image.
        std::unique_ptr<Vesk::DDImage> image(ctx.app.GetImage(path, true));
        if (!image)
        {
            Fault(user + ": the picture " + path + " does not load");
            return nullptr;
        }
        std::string bytes;
        Content::PngInfo info;
        if (Validate::ReadWhole(path + ".png", bytes) && Content::ReadPngInfo(bytes, info) &&
            info.placeholder)
            Fault(user + ": the picture " + path + " is still a stand-in");
        ++pathPictures;
        return image;
    }

    // ---- texts ----

    Font* FontOf(const std::string& id)
    {
        // Wrapped fonts are kept by id. A font that is not loaded leaves an empty slot, so the
        // next text in it tries again and reports again.
        auto& font = fonts[id];
        if (!font)
        {
            Vesk::Font* face = ctx.manager.GetFont(id);
            if (face == nullptr)
            {
                Fault("the font " + id + " is not loaded, so no text can be measured in it");
                return nullptr;
            }
            font = std::make_unique<::Font>(face);
        }
        return font.get();
    }

    // Measures the text as the screen lays it out, the record's offsets and size applied, and
    // reports a text that leaves its rectangle.
    void Fit(const std::string& what, const String& text, const TextRecord& record, const std::string& fontId,
             int size, int flags, FRect rect)
    {
        ::Font* font = FontOf(fontId);
        if (font == nullptr)
            return;
        // The wrapped font is shared by all texts with this id, so the size must be set before
        // each measurement. The record's size is an offset: 18 with a record of -2 is measured at
        // 16.
        font->size = static_cast<float>(size + record.size);
        rect.x += record.x;
        rect.y += record.y;
        const FRect m = font->MeasureWrappedText(text, flags, rect);
        ++texts;
        // Both sides count, as centred text can spill over either. In a place from x 100 to 300,
        // text reaching 301 still fits and text reaching 301.5 does not.
        const bool wide = m.x < rect.x - kTextSlack || m.x + m.width > rect.x + rect.width + kTextSlack;
        // A place with no height sets no limit downwards, so only the width is checked.
        const bool tall = rect.height > 0 &&
                          (m.y < rect.y - kTextSlack || m.y + m.height > rect.y + rect.height + kTextSlack);
        if (wide || tall)
            Fault(what + ": \"" + NarrowString(text) + "\" needs " + Describe(m) + ", more than its place " +
                  Describe(rect));
    }

    // The record of a key, or null (after a fault) when the table has none.
    const TextRecord* Text(const std::string& key, const std::string& user)
    {
        // Without a usable string table this returns null with no fault, so callers must take null
        // as a reason to skip quietly.
        if (!strings)
            return nullptr;
        // The numbered and the market texts are filed apart, as the screens look them up.
        const std::string briefing = "BRIEFING ", market = "MARKET ", name = " NAME",
                          description = " DESCRIPTION";
        // The key has to be longer than the tail, so a key that is nothing but the tail does not
        // match.
        auto endsWith = [&](const std::string& tail) {
            return key.size() > tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
        };
        // The prefix is cut off by its length: "BRIEFING 12" asks for number 12. For "MARKET HEN
        // NAME", 15 characters less 7 for "MARKET " and 5 for " NAME" leave 3, so "HEN" is looked
        // up.
        const TextRecord* found = nullptr;
        if (key.rfind(briefing, 0) == 0)
            found = &strings->GetBriefing(std::atoi(key.c_str() + briefing.size()));
        else if (key.rfind(market, 0) == 0 && endsWith(name))
            found = &strings->GetMarket(WidenString(key.substr(7, key.size() - 7 - name.size()))).name;
        else if (key.rfind(market, 0) == 0 && endsWith(description))
            found = &strings->GetMarket(WidenString(key.substr(7, key.size() - 7 - description.size())))
                         .description;
        else
            found = &strings->Get(WidenString(key));
        const TextRecord& r = *found;
        // A key the table lacks shows as a record with an empty id, not as a null pointer.
        if (r.id.empty())
        {
            Fault(user + ": the string table has no \"" + key + "\"");
            return nullptr;
        }
        return &r;
    }

    // The pointer leads into places, which is filled once at the start of Run and left alone
    // afterwards.
    const Content::TextPlace* Place(const std::string& rule)
    {
        for (const Content::TextPlace& p : places)
            if (p.rule == rule)
                return &p;
        Fault("the screen texts table has no place for " + rule);
        return nullptr;
    }

    // Measures a keyed text in the place the screen texts table gives for the rule. before and
    // after are added to the text first, so for instance the quotes around a market name count
    // towards its width.
    void FitRule(const std::string& rule, const std::string& key, const std::string& user,
                 const String& before = u"", const String& after = u"")
    {
        // Both are looked up before either is tested, so a missing place and a missing text are
        // reported in one run.
        const Content::TextPlace* p = Place(rule);
        const TextRecord* r = Text(key, user);
        if (p == nullptr || r == nullptr)
            return;
        Fit(user, before + r->text + after, *r, p->font, p->size, p->flags,
            FRect(p->x, p->y, p->width, p->height));
    }

    // ---- the parts ----
    void CheckLayoutPictures();
    void CheckLevelPoints();
    void CheckBriefings();
    void CheckComix();
    void CheckBonusGames();
    void CheckBonusGame(const Content::BonusGameEntry& game);
    void CheckMarket();
    void CheckItemPictures();
    void CheckLevels();

    Content::ScreenSources src;
    ScreenContext& ctx;
    // Stays null when the context says the strings are not usable; Text then returns null and no
    // text is measured.
    std::unique_ptr<StringTable> strings;
    // Filled on demand by FontOf, which also hands out pointers to what this map owns.
    std::map<std::string, std::unique_ptr<::Font>> fonts;
    std::vector<Content::LayoutRect> layout;
    std::vector<Content::TextPlace> places;
    std::vector<Content::VocabularyEntry> vocabulary;
    std::vector<Content::ShopId> shopIds;
    // Filled by CheckBonusGames and read by CheckLevels, which fixes the order of those two.
    std::vector<Content::BonusGameEntry> bonusGames;
    // One line for each part that got as far as its end, returned by Run; faults are not among
    // them.
    std::vector<std::string> summary;
    // Texts actually measured; one skipped for a missing font, place or record does not count.
    int texts = 0;
    // Counts each successful opening, so a picture used by two files counts twice.
    int pathPictures = 0;
};

void Screens::CheckLayoutPictures()
{
    for (const Content::LayoutRect& r : layout)
    {
        // The shop's frame is the whole screen; its rectangle is the part it leaves open.
        if (r.image.empty() || r.kind == "shop-hole")
            continue;
        Content::PngInfo info;
        // The size has to match exactly here, where CheckItemPictures only sets an upper limit.
        if (!ManifestPicture(r.image, info))
            Fault(r.kind + " " + r.name + ": no picture " + r.image + " in the manifest");
        else if (info.width != r.width || info.height != r.height)
            Fault(r.image + " is " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                  ", the " + r.kind + " " + r.name + " needs " + std::to_string(r.width) + " x " +
                  std::to_string(r.height));
    }
    // The shop's frame leaves its middle open for the preview homestead and the sell table.
    for (const Content::LayoutRect& hole : Content::RectsOf(layout, "shop-hole"))
    {
        const auto it = ctx.manager.mImageMap.find(hole.image);
        if (it == ctx.manager.mImageMap.end())
            continue;
        std::unique_ptr<Vesk::DDImage> frame(ctx.app.GetImage(it->second->mPath, true));
        if (!frame)
            continue;
        // The pixels lie row by row with alpha in the top byte, so x 3, y 2 of an 800 wide frame
        // is at index 1603. Any alpha above 0 counts as covered, even a faint edge.
        const std::uint32_t* bits = frame->GetBits();
        int covered = 0;
        // Stops at the edge of the frame as well as of the hole, so a frame smaller than the
        // layout expects is not read beyond its end.
        for (int y = hole.y; y < hole.y + hole.height && y < frame->GetHeight(); ++y)
            for (int x = hole.x; x < hole.x + hole.width && x < frame->GetWidth(); ++x)
                if ((bits[y * frame->GetWidth() + x] >> 24) != 0)
                    ++covered;
        if (covered > 0)
            Fault(hole.image + " covers " + std::to_string(covered) + " pixels of its open middle " +
                  Describe(RectOf(hole)));
    }
}

// The map reads its points with the engine's spline and takes 60 steps along it; the points
// must stand apart, on the screen, clear of the cells and the buttons, on the road drawn from
// the same control points.
void Screens::CheckLevelPoints()
{
    std::vector<Content::RoadPoint> road;
    if (!Load(src.road, Content::LoadRoad, road))
        return;
    NaturalCubicSpline spline;
    if (!spline.LoadFile(Content::kLevelPointsFile))
    {
        Fault(std::string(Content::kLevelPointsFile) + " does not read as a spline");
        return;
    }
    // Reported without returning, as the points of a closed curve can still be placed and checked.
    if (spline.IsClosed())
        Fault(std::string(Content::kLevelPointsFile) + " is a closed curve; the map's road is open");
    // The counts are compared first, which keeps the loop from indexing past the road. The
    // coordinates must be equal exactly, without tolerance.
    bool same = spline.GetPointCount() == static_cast<int>(road.size());
    for (int i = 0; same && i < spline.GetPointCount(); ++i)
        same = spline.GetPoint(i).x == road[static_cast<std::size_t>(i)].x &&
               spline.GetPoint(i).y == road[static_cast<std::size_t>(i)].y;
    if (!same)
        Fault(std::string(Content::kLevelPointsFile) + " does not hold the road's control points of " +
              src.road + ", so the background's road and the points part");
    // Ends here because all points would coincide, and each pair of them would be reported as too
    // close.
    if (spline.GetLength() <= 0.0f)
    {
        Fault(std::string(Content::kLevelPointsFile) + " has no curve: every level point would be the same");
        return;
    }
    const std::vector<FPoint> points = Content::LevelPointsAlong(spline);
    std::vector<FRect> keepOut;
    std::vector<std::string> keepOutNames;
    std::vector<Content::LayoutRect> cellFrames = Content::RectsOf(layout, "map-cell");
    // The frame's rectangle is relative to the cell, so the cell's own position is added. Entries
    // not placed on the map keep nothing clear.
    for (const Content::VocabularyEntry& v : vocabulary)
        for (const Content::LayoutRect& frame : cellFrames)
            if (v.placed && frame.name == "frame")
            {
                keepOut.push_back(FRect(v.x + frame.x, v.y + frame.y, frame.width, frame.height));
                keepOutNames.push_back("the " + v.id + " cell");
                break;
            }
    for (const Content::LayoutRect& b : Content::RectsOf(layout, "map-button"))
    {
        keepOut.push_back(RectOf(b));
        keepOutNames.push_back("the " + b.name + " button");
    }
    // The picture's offset from its point, used when the layout has no "map-point". A point at
    // (100, 50) then covers x 84 to 116 and y 34 to 66.
    FRect picture(-16, -16, 32, 32);
    for (const Content::LayoutRect& p : Content::RectsOf(layout, "map-point"))
        picture = RectOf(p);
    const FRect screen(0, 0, 800, 600);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const std::string level = "level point " + std::to_string(i + 1);
        const FRect at(points[i].x + picture.x, points[i].y + picture.y, picture.width, picture.height);
        if (!Inside(at, screen))
            Fault(level + " at " + Describe(at) + " leaves the screen");
        // No break after a hit, so a point lying on two places names both.
        for (std::size_t k = 0; k < keepOut.size(); ++k)
            if (Intersects(at, keepOut[k]))
                Fault(level + " at " + Describe(at) + " lies on " + keepOutNames[k]);
    }
    // Crowded points come after the places, so that a road that is both too short and in the
    // way still names what it lies on.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
        {
            // Measured between the points themselves, not between the edges of their pictures.
            const double d = std::hypot(points[i].x - points[j].x, points[i].y - points[j].y);
            if (d < kMinPointSpacing)
                Fault("level point " + std::to_string(i + 1) + " and level point " + std::to_string(j + 1) +
                      " are " + std::to_string(d) + " pixels apart, less than " +
                      std::to_string(static_cast<int>(kMinPointSpacing)));
        }
    summary.push_back(std::to_string(points.size()) + " level points along a road of " +
                      std::to_string(static_cast<int>(spline.GetLength())) + " pixels");
}

void Screens::CheckBriefings()
{
    // Loading these decides whether briefings are checked at all; what follows reads the built
    // files, not the entries.
    std::vector<Content::BriefingEntry> entries;
    if (!Load(src.briefings, Content::LoadBriefings, entries))
        return;
    // The place and the arrow width below are defaults; a matching row of the layout replaces
    // them, the last one if there are several.
    FRect row(60, 304, 680, 102);
    for (const Content::LayoutRect& r : Content::RectsOf(layout, "brief-row"))
        row = RectOf(r);
    double arrowWidth = 30;
    for (const Content::LayoutRect& r : Content::RectsOf(layout, "brief-arrow"))
        arrowWidth = r.width;
    int read = 0;
    for (int level = 1; level <= kLevelCount; ++level)
    {
        const std::string file = "properties\\brief" + Content::TwoDigits(level) + ".xml";
        // The briefing's own reader: the root's direct children "image" (with "file") and "noarrow".
        Vesk::XMLParser parser;
        if (!parser.OpenFile(file))
        {
            Fault(file + " is missing");
            continue;
        }
        struct Entry
        {
            std::string file;
            // Whether an arrow follows this picture. A "noarrow" element applies to the picture
            // before it, and one that comes before any picture is ignored.
            bool arrow = true;
        };
        // The pictures in file order, not to be confused with row, the rectangle they have to fit.
        std::vector<Entry> row_;
        Vesk::XMLElement e;
        bool rooted = false;
        while (parser.NextElement(&e))
        {
            if (e.mType != Vesk::XMLElement::TYPE_START)
                continue;
            const std::string section = Content::ToLower(Narrow(e.mSection));
            const std::string name = Content::ToLower(Narrow(e.mValue));
            // An empty section means the element stands at the top of the file, so it is the root.
            if (section.empty())
                rooted = rooted || name == "briefing";
            if (section != "briefing")
                continue;
            if (name == "image")
            {
                Entry entry;
                for (const auto& [key, value] : e.mAttributes)
                    if (Content::ToLower(Narrow(key)) == "file")
                        entry.file = Narrow(value);
                // Kept even without a "file", so that the count and the picture numbers in later
                // messages agree with the file.
                row_.push_back(entry);
            }
            else if (name == "noarrow" && !row_.empty())
                row_.back().arrow = false;
        }
        if (parser.HasFailed())
            Fault(file + " does not parse: " + Narrow(parser.GetErrorText()));
        if (!rooted)
            Fault(file + ": the root is not \"briefing\"");
        // Reported without leaving the loop, so the pictures there are and the text still get
        // checked.
        if (row_.empty() || row_.size() > 4)
            Fault(file + ": " + std::to_string(row_.size()) +
                  " pictures, where a briefing shows one to four");
        ++read;
        // The row as the briefing lays it out, centred on x 400.
        double width = 0, tallest = 0;
        for (std::size_t i = 0; i < row_.size(); ++i)
        {
            if (row_[i].file.empty() || row_[i].file.find("..") != std::string::npos)
            {
                Fault(file + ": picture " + std::to_string(i + 1) + " names no file below " + kHelpFolder);
                continue;
            }
            std::unique_ptr<Vesk::DDImage> picture = PathPicture(kHelpFolder + row_[i].file, file);
            if (!picture)
                continue;
            width += picture->GetWidth();
            tallest = std::max<double>(tallest, picture->GetHeight());
            // Between two pictures lie 5 pixels, the arrow if there is one, and 5 more; the last
            // has nothing after it. Two pictures 200 wide with an arrow of 30 take 200 + 40 + 200
            // = 440, and 410 without the arrow.
            if (i + 1 < row_.size())
                width += 5 + (row_[i].arrow ? arrowWidth : 0) + 5;
        }
        // Pictures that did not load have added nothing, so the row is judged by the others.
        if (width > row.width || tallest > row.height)
            Fault(file + ": its row of pictures is " + std::to_string(static_cast<int>(width)) + " x " +
                  std::to_string(static_cast<int>(tallest)) + ", more than its place " + Describe(row));
        FitRule("briefing", "BRIEFING " + std::to_string(level), file);
    }
    summary.push_back(std::to_string(read) + " briefings");
}

void Screens::CheckComix()
{
    std::vector<Content::ComixText> items;
    if (!Load(src.comixPages, Content::LoadComixTexts, items))
        return;
    std::set<std::string> pages;
    for (const Content::ComixText& t : items)
    {
        // insert() gives true only for the first text of a page, so a page with several texts is
        // opened and counted once.
        if (pages.insert(t.picture).second)
            PathPicture(t.picture, "comic page " + std::to_string(t.part + 1));
        const TextRecord* r = Text(t.id, "comic page " + std::to_string(t.part + 1));
        if (r == nullptr)
            continue;
        // A width marks a text with its own rectangle. A text without one is tied to the sign of
        // the same name, less 4 pixels left and right and 2 above and below: a sign of 100 x 30
        // leaves 92 x 26.
        if (t.width > 0)
        {
            Fit(t.id, r->text, *r, "FONT_FONT", t.fontSize, t.flags, FRect(t.x, t.y, t.width, t.height));
            continue;
        }
        // The turned text: centred on its point; it has to fit its sign before the turn.
        for (const Content::LayoutRect& sign : Content::RectsOf(layout, "comix-sign"))
            if (sign.name == t.id)
                Fit(t.id, r->text, *r, "FONT_FONT", t.fontSize, 10,
                    FRect(sign.x + 4, sign.y + 2, sign.width - 8, sign.height - 4));
    }
    summary.push_back(std::to_string(pages.size()) + " comic pages");
}

// The bonus game's file read by the rules of the game's reader: the root "minigame", its direct
// children compared in lower case, values lower-cased.
void Screens::CheckBonusGame(const Content::BonusGameEntry& game)
{
    const std::string file = "properties\\" + game.name + ".xml";
    const std::string folder = "Data\\Images\\" + game.name + "\\";
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
    {
        Fault(file + " is missing");
        return;
    }
    // One hidden thing with its attributes as read, names and values in lower case; the order of
    // things in the file decides which one covers another.
    struct Thing
    {
        std::map<std::string, std::string> attributes;
    };
    std::vector<Thing> things;
    std::string background;
    // Only a starting value: hasTime records whether the file gives a time, and a file without one
    // is reported.
    int seconds = 90;
    bool hasTime = false, darkness = false;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START || Content::ToLower(Narrow(e.mSection)) != "minigame")
            continue;
        std::map<std::string, std::string> a;
        for (const auto& [key, value] : e.mAttributes)
            a[Content::ToLower(Narrow(key))] = Content::ToLower(Narrow(value));
        const std::string name = Content::ToLower(Narrow(e.mValue));
        if (name == "item")
            things.push_back({a});
        else if (name == "background")
            background = a["img"];
        else if (name == "time" && a.count("value"))
        {
            // A value that is not a number becomes 0 through atoi and is caught by the test for at
            // least one second.
            hasTime = true;
            seconds = std::atoi(a["value"].c_str());
        }
        else if (name == "darkness")
            darkness = a["value"] == "true";
    }
    if (parser.HasFailed())
        Fault(file + " does not parse: " + Narrow(parser.GetErrorText()));
    if (!hasTime || seconds < 1)
        Fault(file + ": no time of at least one second");
    // The file and the bonus games table both say whether it is dark, and the two have to agree.
    if (darkness != game.darkness)
        Fault(file + ": \"darkness\" is " + (darkness ? "on" : "off") + ", the game is played " +
              (game.darkness ? "at night" : "by day"));
    if (static_cast<int>(things.size()) < kMinThings || static_cast<int>(things.size()) > kMaxThings)
        Fault(file + ": " + std::to_string(things.size()) + " hidden things, not " +
              std::to_string(kMinThings) + " to " + std::to_string(kMaxThings));
    if (background.empty())
        Fault(file + ": no background");
    else if (auto scene = PathPicture(folder + background, file))
        if (scene->GetWidth() != 800 || scene->GetHeight() != 600)
            Fault(file + ": the background is not 800 x 600");

    std::vector<FRect> keepOut;
    std::vector<std::string> keepOutNames;
    for (const Content::LayoutRect& k : Content::RectsOf(layout, "bonus-keepout"))
    {
        keepOut.push_back(RectOf(k));
        keepOutNames.push_back(k.name);
    }
    // Where things may lie: the whole screen, unless the layout gives a "bonus-area".
    FRect screen(0, 0, 800, 600);
    for (const Content::LayoutRect& k : Content::RectsOf(layout, "bonus-area"))
        screen = RectOf(k);
    std::set<int> groups;
    // What the things before each one cover on the screen, pixel by pixel.
    std::vector<unsigned char> covered(800 * 600, 0);
    for (std::size_t i = 0; i < things.size(); ++i)
    {
        // Not const, because operator[] adds a missing attribute as an empty string. atoi turns
        // that into 0, so a thing without a group is in group 0 and one without an x lies at 0.
        auto& a = things[i].attributes;
        const std::string what = file + ": item " + std::to_string(i + 1);
        const int group = std::atoi(a["group"].c_str());
        groups.insert(group);
        if (group < 0 || group > kLastGroup)
            Fault(what + ": group " + std::to_string(group) + " is not 0 to " + std::to_string(kLastGroup));
        const auto anim = ctx.animations.animations.find(WidenString(a["animation"]));
        // A missing frame becomes -1 so that the range test reports it. Frames count from 1 in the
        // file and from 0 in the animation, hence the frame - 1 below.
        const int frame = a.count("frame") ? std::atoi(a["frame"].c_str()) : -1;
        // Where the animation's frame lies, from "ax" and "ay". It is left unset when the
        // animation or the frame is wrong, and the loop over both places passes over a rectangle
        // without width.
        FRect frameRect;
        if (anim == ctx.animations.animations.end())
            Fault(what + ": the animation \"" + a["animation"] + "\" is not registered");
        else if (frame < 1 || frame > anim->second->GetFrameCount())
            Fault(what + ": frame " + std::to_string(frame) + " is not a frame of " + a["animation"] +
                  " (1 to " + std::to_string(anim->second->GetFrameCount()) + ")");
        else
        {
            const FRect& f = anim->second->frames[frame - 1];
            frameRect = FRect(std::atoi(a["ax"].c_str()), std::atoi(a["ay"].c_str()), f.width, f.height);
        }
        std::unique_ptr<Vesk::DDImage> picture;
        if (a["img"].empty())
            Fault(what + ": no picture");
        else
            picture = PathPicture(folder + a["img"], what);
        // A thing without a picture covers nothing and has no place to check; its animation faults
        // were reported above.
        if (!picture)
            continue;
        const int px = std::atoi(a["x"].c_str()), py = std::atoi(a["y"].c_str());
        const FRect sceneRect(px, py, picture->GetWidth(), picture->GetHeight());
        // The still picture and the animation's frame have places of their own, and both must stay
        // inside the area and clear of what lies over it.
        for (const FRect& r : {sceneRect, frameRect})
        {
            if (r.width <= 0)
                continue;
            if (!Inside(r, screen))
                Fault(what + " at " + Describe(r) + " leaves the screen");
            for (std::size_t k = 0; k < keepOut.size(); ++k)
                if (Intersects(r, keepOut[k]))
                    Fault(what + " at " + Describe(r) + " lies under the " + keepOutNames[k]);
        }
        const std::uint32_t* bits = picture->GetBits();
        // opaque counts each pixel that is not fully clear; clickable counts those of them on the
        // screen that no earlier thing has taken.
        int opaque = 0, clickable = 0;
        for (int y = 0; y < picture->GetHeight(); ++y)
            for (int x = 0; x < picture->GetWidth(); ++x)
            {
                if ((bits[y * picture->GetWidth() + x] >> 24) == 0)
                    continue;
                ++opaque;
                const int sx = px + x, sy = py + y;
                // A pixel outside the screen cannot be clicked, and it would index past the end of
                // covered.
                if (sx < 0 || sy < 0 || sx >= 800 || sy >= 600)
                    continue;
                // One byte for each screen pixel, row by row: x 10, y 2 is at 2 x 800 + 10 = 1610.
                unsigned char& c = covered[static_cast<std::size_t>(sy * 800 + sx)];
                if (!c)
                    ++clickable;
                // Marked for the things that follow, so the first thing over a pixel keeps it. A
                // thing of 500 opaque pixels with 450 already taken has 50 left and is reported.
                c = 1;
            }
        // A thing that is too small gets only this report, since it would often fail the next test
        // for the same reason.
        if (opaque < kMinThingPixels)
            Fault(what + ": only " + std::to_string(opaque) + " pixels of it can be seen");
        else if (clickable < kMinThingClickable)
            Fault(what + ": the things before it cover all but " + std::to_string(clickable) +
                  " of its pixels");
    }
    if (static_cast<int>(groups.size()) > kMaxGroups)
        Fault(file + ": " + std::to_string(groups.size()) + " groups; the statistics show two at most");
}

void Screens::CheckBonusGames()
{
    if (!Load(src.bonusGames, Content::LoadBonusGames, bonusGames))
        return;
    // A sorted copy, because the comparisons below are between neighbours by level, whatever the
    // order in the table.
    std::vector<Content::BonusGameEntry> byLevel = bonusGames;
    std::sort(byLevel.begin(), byLevel.end(), [](const auto& a, const auto& b) { return a.level < b.level; });
    int things = 0;
    for (std::size_t i = 0; i < byLevel.size(); ++i)
    {
        const Content::BonusGameEntry& g = byLevel[i];
        // Level 0 would pass the division test, so the lower bound is tested as well.
        if (g.level % kBonusEvery != 0 || g.level < kBonusEvery || g.level > kLevelCount)
            Fault("bonus game " + g.name + " is given to level " + std::to_string(g.level) +
                  ", which is no bonus point of the map");
        // From one bonus game to the next they grow harder: never fewer things, never more time.
        if (i > 0 && (g.Things() < byLevel[i - 1].Things() || g.seconds > byLevel[i - 1].seconds))
            Fault("bonus game " + g.name + " is easier than " + byLevel[i - 1].name + ", the one before it");
        // The same scene twice in a row is allowed when one is played by night and the other by
        // day.
        if (i > 0 && g.scene == byLevel[i - 1].scene && g.darkness == byLevel[i - 1].darkness)
            Fault("bonus game " + g.name + " plays in the same scene as " + byLevel[i - 1].name);
        things += g.Things();
        CheckBonusGame(g);
    }
    // The reverse of the test above: that one finds games at levels without a bonus point, this
    // one bonus points without a game.
    for (int level = kBonusEvery; level <= kLevelCount; level += kBonusEvery)
        if (std::none_of(byLevel.begin(), byLevel.end(), [&](const auto& g) { return g.level == level; }))
            Fault("level " + std::to_string(level) + " is a bonus point of the map without a bonus game");
    // The string table exists only when the strings are usable, so this test guards the pointer.
    if (ctx.stringsUsable)
        for (int hint : {510, 520})
            if (strings->GetHint(hint).id.empty())
                Fault("the bonus game shows hint " + std::to_string(hint) +
                      ", whose text the string table lacks");
    summary.push_back(std::to_string(byLevel.size()) + " bonus games with " + std::to_string(things) +
                      " hidden animals");
}

// The market table read by the rules of the shop's reader: root "Market" exactly, every child
// an item named by its id (compared in lower case), with decimal attributes.
void Screens::CheckMarket()
{
    std::vector<Content::MarketEntry> source;
    if (!Load(src.market, Content::LoadMarket, source))
        return;
    const std::string file = "properties\\market.xml";
    Vesk::XMLParser parser;
    if (!parser.OpenFile(file))
    {
        Fault(file + " is missing");
        return;
    }
    // Keyed by the lower-cased id; an id that comes twice keeps the attributes of the later
    // record.
    std::map<std::string, std::map<std::string, std::string>> records;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
    {
        if (e.mType != Vesk::XMLElement::TYPE_START || Narrow(e.mSection) != "Market")
            continue;
        std::map<std::string, std::string> a;
        for (const auto& [key, value] : e.mAttributes)
            a[Content::ToLower(Narrow(key))] = Narrow(value);
        records[Content::ToLower(Narrow(e.mValue))] = a;
    }
    if (parser.HasFailed())
        Fault(file + " does not parse: " + Narrow(parser.GetErrorText()));
    for (const auto& [id, a] : records)
        for (const auto& [key, value] : a)
        {
            // Starts at 0 for each attribute, so an empty price is neither a wrong number nor a
            // negative one.
            int n = 0;
            if (!value.empty() && !Content::ToInt(value, n))
                Fault(file + ": " + id + " " + key + "=\"" + value + "\" is no whole number");
            if (key == "price" && n < 0)
                Fault(file + ": " + id + " costs less than nothing");
        }
    // In upper case, as the text keys and picture ids are built from them. Being a set, it checks
    // an id that stands in several lists once.
    std::set<std::string> ids;
    for (const Content::ShopId& s : shopIds)
        if (s.list != "sell")
            ids.insert(Upper(s.id));
    for (const std::string& id : ids)
    {
        // The records are keyed in lower case, so the upper-case id is turned back for the search.
        if (records.count(Content::ToLower(id)) == 0)
        {
            Fault(file + " has no record of " + id);
            continue;
        }
        const std::string name = "MARKET " + id + " NAME", description = "MARKET " + id + " DESCRIPTION";
        FitRule("market-name", name, "the shop's " + id, u"\"", u"\"");
        FitRule("market-description", description, "the shop's " + id);
        // A map picture is accepted when there is no shop picture; only the lack of both is a
        // fault.
        Content::PngInfo info;
        if (!ManifestPicture("IMAGE_SHOP_ITEM_" + id, info) && !ManifestPicture("IMAGE_MAP_ITEM_" + id, info))
            Fault("the shop's " + id + " has no picture IMAGE_SHOP_ITEM_" + id);
    }
    // The sell page: each animal row's text in the sell hint, and its picture.
    for (const Content::ShopId& s : shopIds)
    {
        if (s.list != "sell")
            continue;
        const TextRecord* first = Text("SELL HINT 1", "the sell hint");
        const TextRecord* last = Text("SELL HINT 2", "the sell hint");
        const TextRecord* animal = Text("SELL " + s.id, "the sell hint");
        // All four parts are looked up before they are tested together, so each missing one is
        // named. The three texts are measured as one, with the offsets and size of the first.
        const Content::TextPlace* place = Place("sell-hint");
        if (first && last && animal && place)
            Fit("the sell hint for " + s.id, first->text + animal->text + last->text, *first, place->font,
                place->size, place->flags, FRect(place->x, place->y, place->width, place->height));
        Content::PngInfo info;
        if (!ManifestPicture("IMAGE_SHOP_ITEM_" + s.id, info) &&
            !ManifestPicture("IMAGE_MAP_ITEM_" + s.id, info))
            Fault("the sell row of " + s.id + " has no picture IMAGE_SHOP_ITEM_" + s.id);
    }
    FitRule("buy-hint", "BUY HINT", "the buy hint");
    summary.push_back(std::to_string(records.size()) + " market items");
}

// Every picture the shop and the map look up by an item id: there, drawn, and the size of its
// place (above the price in a buy cell, in a sell row, in a map cell).
void Screens::CheckItemPictures()
{
    // Default sizes for a layout without these rows; only width and height are used below.
    FRect shopBox(0, 0, 80, 54), mapBox(0, 0, 60, 60);
    for (const Content::LayoutRect& r : Content::RectsOf(layout, "shop-item"))
        shopBox = RectOf(r);
    for (const Content::LayoutRect& r : Content::RectsOf(layout, "map-item"))
        mapBox = RectOf(r);
    for (const auto& [id, res] : ctx.manager.mImageMap)
    {
        // Other pictures of the manifest are passed over, as their sizes are not bound to a cell.
        const bool shop = id.rfind("IMAGE_SHOP_ITEM_", 0) == 0, map = id.rfind("IMAGE_MAP_ITEM_", 0) == 0;
        if (!shop && !map)
            continue;
        Content::PngInfo info;
        if (!ManifestPicture(id, info))
        {
            Fault(id + " does not read");
            continue;
        }
        if (info.placeholder)
            Fault(id + " is still a stand-in");
        const FRect& box = shop ? shopBox : mapBox;
        // Only an upper limit: a picture smaller than its box is accepted.
        if (info.width > box.width || info.height > box.height)
            Fault(id + " is " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                  ", larger than " + std::to_string(static_cast<int>(box.width)) + " x " +
                  std::to_string(static_cast<int>(box.height)) +
                  (shop ? ", which keeps a buy cell's picture above its price" : ", which fits a map cell"));
    }
    // The loop above judges the pictures that are there; this one finds map entries that have none
    // under either prefix.
    for (const Content::VocabularyEntry& v : vocabulary)
    {
        Content::PngInfo info;
        if (!ManifestPicture("IMAGE_MAP_ITEM_" + v.id, info) &&
            !ManifestPicture("IMAGE_SHOP_ITEM_" + v.id, info))
            Fault("the map's " + v.id + " has no picture IMAGE_MAP_ITEM_" + v.id + " or IMAGE_SHOP_ITEM_" +
                  v.id);
    }
}

// Once the level files are in the set: exactly the bonus points name a bonus game and it exists;
// every need is an id the map or the shop knows.
void Screens::CheckLevels()
{
    // In lower case, as the names from the level files are lower-cased before they are looked up.
    std::set<std::string> known;
    for (const Content::VocabularyEntry& v : vocabulary)
        known.insert(Content::ToLower(v.id));
    for (const Content::ShopId& s : shopIds)
        known.insert(Content::ToLower(s.id));
    std::set<std::string> games;
    for (const Content::BonusGameEntry& g : bonusGames)
        games.insert(Content::ToLower(g.name));
    int found = 0;
    // Held back until the loop is done, because a missing file is a fault only when other level
    // files are there.
    std::vector<int> missing;
    for (int level = 1; level <= kLevelCount; ++level)
    {
        const std::string file = "properties\\level" + Content::TwoDigits(level) + ".xml";
        std::string bytes;
        // Read only to learn whether the file is there; the parser opens it for itself.
        if (!Validate::ReadWhole(file, bytes))
        {
            missing.push_back(level);
            continue;
        }
        ++found;
        // The level file's reader: "minigame" with "file" directly in "level", needs inside
        // "level/need", names compared in lower case.
        Vesk::XMLParser parser;
        parser.OpenFile(file);
        std::string miniGame;
        Vesk::XMLElement e;
        while (parser.NextElement(&e))
        {
            if (e.mType != Vesk::XMLElement::TYPE_START)
                continue;
            // The section is the whole path, so "level/need" matches only elements directly inside
            // a "need" of the root.
            const std::string section = Content::ToLower(Narrow(e.mSection));
            const std::string name = Content::ToLower(Narrow(e.mValue));
            if (section == "level" && name == "minigame")
                for (const auto& [key, value] : e.mAttributes)
                    if (Content::ToLower(Narrow(key)) == "file")
                        miniGame = Content::ToLower(Narrow(value));
            if (section == "level/need" && known.count(name) == 0)
                Fault(file + " needs \"" + name + "\", which neither the map nor the shop knows");
        }
        // Three faults are told apart: a bonus point without a game, a game at an ordinary level,
        // and a bonus point whose game is not in the table.
        const bool bonus = level % kBonusEvery == 0;
        if (bonus && miniGame.empty())
            Fault(file + " is a bonus point of the map but names no bonus game");
        else if (!bonus && !miniGame.empty())
            Fault(file + " names the bonus game " + miniGame + " but is no bonus point of the map");
        else if (bonus && games.count(miniGame) == 0)
            Fault(file + " names the bonus game " + miniGame + ", which the set does not have");
    }
    // With no level file at all the set is taken as not that far yet, which gives a summary line
    // and no fault. With 59 of 60 there, the missing one is reported.
    if (found == 0)
    {
        summary.push_back("the level files are not in the set yet: the levels' bonus games and needs wait");
        return;
    }
    for (int level : missing)
        Fault("properties\\level" + Content::TwoDigits(level) + ".xml is missing");
    summary.push_back(std::to_string(found) + " level files cross-checked");
}

std::vector<std::string> Screens::Run()
{
    // The results of these loads are not tested: a table that is absent or does not read stays
    // empty, and the checks then fall back on defaults or find nothing to go through. They must
    // come first, since several checks share them.
    Load(src.layout, Content::LoadLayout, layout);
    Load(src.texts, Content::LoadTextPlaces, places);
    Load(src.vocabulary, Content::LoadVocabulary, vocabulary);
    Load(src.shopIds, Content::LoadShopIds, shopIds);
    // Has to precede the checks, which reach the string table through Text and directly for the
    // hints.
    if (ctx.stringsUsable)
        strings = std::make_unique<StringTable>(StringTable::kFileName);
    CheckLayoutPictures();
    CheckLevelPoints();
    CheckBriefings();
    CheckComix();
    CheckBonusGames();
    CheckMarket();
    // Skipped when both tables are empty, since there are then no item ids to hold the pictures
    // against.
    if (!vocabulary.empty() || !shopIds.empty())
        CheckItemPictures();
    // CheckLevels needs the games CheckBonusGames has loaded and the vocabulary; without either,
    // its lookups would report names that are merely not loaded.
    if (!vocabulary.empty() && !bonusGames.empty())
        CheckLevels();
    if (texts > 0 || pathPictures > 0)
        summary.push_back(std::to_string(texts) + " texts measured in their fonts, " +
                          std::to_string(pathPictures) + " pictures opened by their path");
    return summary;
}

} // namespace

// Uses a fresh Screens for each call, so counts, fonts and tables do not carry over from one
// content folder to the next. The returned lines are the summary, not the faults.
std::vector<std::string> CheckScreens(const std::string& contentFolder, ScreenContext& context)
{
    Screens screens(contentFolder, context);
    return screens.Run();
}

} // namespace Checks

// hm-contact: a contact sheet of the content set, for a person to look over.
//   hm-contact CONTENT_FOLDER STAGE_FOLDER OUT.png [--only TEXT] [--cell PIXELS]
// Every picture of the manifest, the first frame of every animation pack and the pictures the
// screens open by their path (help pictures, comic pages, bonus games), each scaled into a
// cell with its id below it, stand-ins framed in magenta. STAGE_FOLDER is the
// generator's output folder (the trees packed into main.pak and data.pak). --only keeps the
// entries whose id or pack name contains the text (any case). A long set goes on several
// pages: OUT.png, then OUT-2.png, OUT-3.png, ... The spline tracks are drawn over the homestead
// on a page of their own, OUT-tracks.png (with --only, when the text is part of "tracks").
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/PngInfo.h"
#include "tools/contentlib/ScreenTables.h"
#include "tools/hm-contact/TrackSheet.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Collects everything to show into one list of entries, each a label, a file and the part of it to
// draw, and then lays the list out in a grid over as many pages as it needs. The pictures come
// from the manifest tables first, then from the screens' tables and the bonus games' folders. A
// picture that cannot be read still gets its cell, filled red, and is counted. The track page is
// drawn last, by its own module, and both counts of missing things decide the exit code.
constexpr int kColumns = 16;
constexpr int kLabelHeight = 32;
constexpr int kFramePad = 1;
constexpr int kMaxPageHeight = 4000;

// The rectangle is in the file's pixels. For manifest pictures and packs its size comes from the
// tables, for the others from the PNG header.
struct Entry
{
    std::string label;
    std::string file;               // on disk
    int x = 0, y = 0, w = 0, h = 0; // the part of the file to show
};

// A file that cannot be opened yields no bytes, which the PNG reader refuses, so there is no
// separate test for it.
bool ReadInfo(const std::string& file, Content::PngInfo& info)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return Content::ReadPngInfo(bytes.str(), info);
}

bool IsPlaceholder(const std::string& file)
{
    Content::PngInfo info;
    return ReadInfo(file, info) && info.placeholder;
}

} // namespace

// Exits with 2 for wrong usage and with 1 for a table that cannot be read, a page that cannot be
// written, nothing to show, or anything missing.
int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr,
                     "usage: hm-contact CONTENT_FOLDER STAGE_FOLDER OUT.png [--only TEXT] [--cell PIXELS]\n");
        return 2;
    }
    const std::string stage = argv[2];
    std::string only;
    int cell = 120;
    // Options are taken in pairs of name and value. A name without a value at the end is passed
    // over, and so is an unknown name together with its value.
    for (int i = 4; i + 1 < argc; i += 2)
    {
        const std::string a = argv[i];
        if (a == "--only")
            only = Content::ToLower(argv[i + 1]);
        else if (a == "--cell")
            cell = std::clamp(std::atoi(argv[i + 1]), 32, 800);
    }
    const Content::SourceFiles src(argv[1]);
    std::vector<Content::ImageEntry> images;
    std::vector<Content::PackEntry> packs;
    std::string error;
    if (!Content::LoadImages(src.images, images, error) || !Content::LoadPacks(src.packs, packs, error))
    {
        std::fprintf(stderr, "hm-contact: %s\n", error.c_str());
        return 1;
    }
    std::vector<Entry> entries;
    // The text was put in lower case when it was read, so lowering the label is enough to compare
    // them in any case.
    auto keep = [&](const std::string& label) {
        return only.empty() || Content::ToLower(label).find(only) != std::string::npos;
    };
    for (const auto& img : images)
    {
        if (!keep(img.id))
            continue;
        // The "Intro" group lies in the main tree and the other groups in the data tree.
        const std::string tree = img.group == "Intro" ? "main" : "data";
        entries.push_back({img.id, Content::DiskPath(stage + "/" + tree, Content::ToLower(img.path)) + ".png",
                           0, 0, img.width, img.height});
    }
    for (const auto& pack : packs)
    {
        const std::string label = pack.key + pack.name;
        if (!keep(label))
            continue;
        // The first frame starts one pixel in from the corner of the pack's picture, and the
        // pack's width and height are those of one frame.
        entries.push_back({label, Content::DiskPath(stage + "/data", Content::ToLower(pack.path)) + ".png",
                           kFramePad, kFramePad, pack.width, pack.height});
    }
    // The pictures the screens open by their path: the help pictures, the comic pages and every
    // picture of the bonus games, as the generator wrote them.
    const Content::ScreenSources screens(argv[1]);
    std::vector<Content::PictureEntry> pictures;
    std::vector<Content::ComixText> comix;
    std::vector<Content::BonusGameEntry> games;
    // A source that is absent is skipped without complaint; one that is there but cannot be read
    // ends the run.
    if ((Content::HasSource(screens.pictures) && !Content::LoadPictures(screens.pictures, pictures, error)) ||
        (Content::HasSource(screens.comixPages) &&
         !Content::LoadComixTexts(screens.comixPages, comix, error)) ||
        (Content::HasSource(screens.bonusGames) &&
         !Content::LoadBonusGames(screens.bonusGames, games, error)))
    {
        std::fprintf(stderr, "hm-contact: %s\n", error.c_str());
        return 1;
    }
    // The size is taken from the file itself. If that cannot be read, 800 by 600 stands in for it,
    // so that the entry stays in the list and shows up as a missing cell.
    auto addFile = [&](const std::string& label, const std::string& file) {
        Content::PngInfo info;
        if (keep(label))
            entries.push_back({label, file, 0, 0, ReadInfo(file, info) ? info.width : 800,
                               ReadInfo(file, info) ? info.height : 600});
    };
    for (const auto& p : pictures)
        addFile(p.path, Content::DiskPath(stage + "/data", Content::ToLower(p.path)) + ".png");
    // The table has a row for each text, and the set lets each page in once, at its first text.
    std::set<std::string> comixPages;
    for (const auto& t : comix)
        if (comixPages.insert(t.picture).second)
            addFile(t.picture, Content::DiskPath(stage + "/data", Content::ToLower(t.picture)) + ".png");
    for (const auto& g : games)
    {
        const std::string folder =
            Content::DiskPath(stage + "/data", Content::ToLower("Data\\Images\\" + g.name));
        std::vector<std::string> files;
        // With the error code a folder that does not exist gives no files and does not throw.
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(folder, ec))
            if (f.path().extension() == ".png")
                files.push_back(f.path().string());
        // The order of a directory listing is not defined; sorting keeps the sheet the same from
        // run to run.
        std::sort(files.begin(), files.end());
        for (const std::string& f : files)
            addFile(g.name + "\\" + std::filesystem::path(f).stem().string(), f);
    }
    // The test runs the other way round from the labels' one: "tracks" has to contain the text, so
    // "track" asks for the page and "tracks2" does not.
    const bool wantTracks = only.empty() || std::string("tracks").find(only) != std::string::npos;
    if (entries.empty() && !wantTracks)
    {
        std::fprintf(stderr, "hm-contact: nothing to show\n");
        return 1;
    }
    // When only the tracks are wanted there are no entries, and this and perPage are 0; the page
    // loop then does not run, so nothing is divided by them.
    const int columns = std::min<int>(kColumns, static_cast<int>(entries.size()));
    // A cell of 120 gives columns 128 wide and rows 160 high, so a page takes 4000 / 160 = 25
    // rows, or 400 pictures at 16 columns.
    const int cw = cell + 8, ch = cell + kLabelHeight + 8;
    const int rowsPerPage = std::max(1, kMaxPageHeight / ch);
    const std::size_t perPage = static_cast<std::size_t>(rowsPerPage) * columns;
    int missing = 0, placeholders = 0, pages = 0;
    std::string out = argv[3];
    const std::string stem =
        out.size() > 4 && out.substr(out.size() - 4) == ".png" ? out.substr(0, out.size() - 4) : out;
    for (std::size_t first = 0; first < entries.size(); first += perPage)
    {
        const std::size_t count = std::min(perPage, entries.size() - first);
        // Rounded up: 33 pictures in 16 columns need (33 + 15) / 16 = 3 rows.
        const int rows = static_cast<int>((count + columns - 1) / columns);
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cw, rows * ch);
        cairo_t* cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
        cairo_paint(cr);
        for (std::size_t k = 0; k < count; ++k)
        {
            const std::size_t i = first + k;
            const Entry& e = entries[i];
            const double x0 = static_cast<double>(k % columns) * cw + 4,
                         y0 = static_cast<double>(k / columns) * ch + 4;
            // A checker shows what is transparent.
            for (int cy = 0; cy < cell; cy += 10)
                for (int cx = 0; cx < cell; cx += 10)
                {
                    const bool dark = ((cx + cy) / 10) % 2 != 0;
                    cairo_set_source_rgb(cr, dark ? 0.8 : 0.88, dark ? 0.8 : 0.88, dark ? 0.8 : 0.88);
                    // The squares at the right and bottom edges are cut to the cell; in a cell of
                    // 32 the last is 2 wide.
                    cairo_rectangle(cr, x0 + cx, y0 + cy, std::min(10, cell - cx), std::min(10, cell - cy));
                    cairo_fill(cr);
                }
            // On failure cairo returns a surface in an error state, not null, so the status is
            // what tells, and the surface can be destroyed below in either case.
            cairo_surface_t* picture = cairo_image_surface_create_from_png(e.file.c_str());
            if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS)
            {
                // The smaller ratio keeps the proportions, and small pictures are enlarged: 60 by
                // 30 in a cell of 120 is scaled by 2, not 4, to 120 by 60.
                const double scale = std::min(1.0 * cell / e.w, 1.0 * cell / e.h);
                const double dw = e.w * scale, dh = e.h * scale;
                cairo_save(cr);
                // The clip keeps the rest of a pack's picture, its other frames, from being
                // painted around the one shown.
                cairo_rectangle(cr, x0 + (cell - dw) / 2, y0 + (cell - dh) / 2, dw, dh);
                cairo_clip(cr);
                cairo_translate(cr, x0 + (cell - dw) / 2, y0 + (cell - dh) / 2);
                cairo_scale(cr, scale, scale);
                // The negative offset puts the corner of the wanted part at the origin, which the
                // translation has moved to the picture's place in the cell.
                cairo_set_source_surface(cr, picture, -e.x, -e.y);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_paint(cr);
                cairo_restore(cr);
                // Comes after the restore, so that the frame is drawn in page units, neither
                // scaled nor clipped.
                if (IsPlaceholder(e.file))
                {
                    ++placeholders;
                    cairo_rectangle(cr, x0 + 1, y0 + 1, cell - 2, cell - 2);
                    cairo_set_source_rgb(cr, 1, 0, 1);
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                }
            }
            else
            {
                ++missing;
                cairo_set_source_rgb(cr, 0.8, 0, 0);
                cairo_rectangle(cr, x0, y0, cell, cell);
                cairo_fill(cr);
            }
            cairo_surface_destroy(picture);
            cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, 9);
            // The id on up to two lines that fit the cell, cut in the middle when longer.
            const std::size_t perLine = static_cast<std::size_t>(cell / 5);
            std::string label = e.label;
            // At a cell of 120 a line takes 24 characters. A label over 48 keeps its first 24,
            // then "..", then its last 22, which makes 48 again and fills both lines.
            if (label.size() > 2 * perLine)
                label = label.substr(0, perLine) + ".." + label.substr(label.size() - perLine + 2);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            for (std::size_t line = 0; line * perLine < label.size() && line < 2; ++line)
            {
                // The baselines lie 11 and 21 below the cell and the size's at 31, which
                // kLabelHeight has to leave room for.
                cairo_move_to(cr, x0, y0 + cell + 11 + 10 * line);
                cairo_show_text(cr, label.substr(line * perLine, perLine).c_str());
            }
            std::ostringstream size;
            size << e.w << "x" << e.h;
            cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
            cairo_move_to(cr, x0, y0 + cell + 31);
            cairo_show_text(cr, size.str().c_str());
        }
        cairo_destroy(cr);
        ++pages;
        // The first page keeps the name given; the later ones put their number after the stem,
        // which is that name without its ".png".
        const std::string name = pages == 1 ? out : stem + "-" + std::to_string(pages) + ".png";
        const cairo_status_t status = cairo_surface_write_to_png(sheet, name.c_str());
        cairo_surface_destroy(sheet);
        if (status != CAIRO_STATUS_SUCCESS)
        {
            std::fprintf(stderr, "hm-contact: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    int tracks = 0, missingTracks = 0;
    if (wantTracks)
    {
        const std::string trackPage = stem + "-tracks.png";
        if (!Contact::DrawTrackSheet(argv[1], stage, trackPage, &tracks, &missingTracks, error))
        {
            std::fprintf(stderr, "hm-contact: %s\n", error.c_str());
            return 1;
        }
        // With no track drawn the line is left out, but missing tracks still count in the exit
        // code.
        if (tracks > 0)
            std::printf("hm-contact: %d tracks over the homestead in %s, %d missing\n", tracks,
                        trackPage.c_str(), missingTracks);
    }
    // Cairo's font caches hold fontconfig objects, so they are released before fontconfig is shut
    // down.
    cairo_debug_reset_static_data();
    FcFini();
    std::printf("hm-contact: %zu pictures on %d page(s) from %s, %d stand-ins, %d missing\n", entries.size(),
                pages, argv[3], placeholders, missing);
    return missing == 0 && missingTracks == 0 ? 0 : 1;
}

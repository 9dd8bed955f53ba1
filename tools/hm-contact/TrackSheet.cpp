// The tracks over the homestead.
#include "tools/hm-contact/TrackSheet.h"

#include "engine/effects/NaturalCubicSpline.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/HomesteadTables.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace Contact
{

namespace
{

// Draws each track of the spline table on its own scaled-down play screen and writes the grid of
// them as one PNG. DrawTrackSheet loads the tracks and rules, sizes the sheet, then for each cell
// paints the ground, rings the places the tracks lead to and has DrawTrack trace the spline on
// top. One cairo context serves all cells, so the clip and scaling of a cell are set between a
// save and a restore, and its label is written after them in sheet pixels.
constexpr int kColumns = 4;
constexpr double kScale = 0.45; // of the 800 x 600 play screen
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Each view shows this much around the screen too: hares come in from off the screen.
constexpr int kMargin = 60;
constexpr int kLabelHeight = 18;
constexpr int kGap = 8;
// The picture the tracks are drawn over: the homestead with its buildings.
constexpr const char* kBackground = "data/images/back/back2.png";
constexpr float kStep = 2.0f; // pixels along the curve between the drawn points

void Ring(cairo_t* cr, double x, double y, double r, double g, double b)
{
    cairo_arc(cr, x, y, 10, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, r, g, b, 0.8);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void DrawTrack(cairo_t* cr, NaturalCubicSpline& spline)
{
    cairo_set_line_width(cr, 3.0);
    cairo_set_source_rgba(cr, 0.85, 0.1, 0.55, 0.9);
    bool first = true;
    // Samples lie at 0, 2, 4 and so on up to the length: a curve 101 long is drawn from 0 to 100.
    // A length of 0 still gives the one starting point.
    for (float d = 0; d <= spline.GetLength(); d += kStep)
    {
        const FPoint p = spline.GetPointAt(d);
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    // Stroked once as a single path; separate translucent pieces would show darker spots where
    // they overlap.
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 18);
    // Drawn after the curve so that the discs and numbers stay readable on top of it.
    for (int i = 0; i < spline.GetPointCount(); ++i)
    {
        const SplinePoint p = spline.GetPoint(i);
        // Point 0 is larger and blue, the others white, which shows the direction of the track.
        // The path is empty here because the stroke or fill before it cleared it; otherwise cairo
        // would join the arc to the old point with a line.
        cairo_arc(cr, p.x, p.y, i == 0 ? 8 : 6, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, i == 0 ? 0.2 : 1, i == 0 ? 0.2 : 1, i == 0 ? 0.9 : 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        const std::string number = std::to_string(i);
        cairo_move_to(cr, p.x + 9, p.y - 7);
        cairo_text_path(cr, number.c_str());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 3);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_fill(cr);
    }
}

} // namespace

bool DrawTrackSheet(const std::string& contentFolder, const std::string& stage, const std::string& out,
                    int* count, int* missing, std::string& error)
{
    const Content::HomesteadFiles files(contentFolder);
    std::vector<Content::SplineEntry> tracks;
    std::vector<Content::TrackRule> rules;
    if (!Content::LoadSplines(files.splines, tracks, error) ||
        !Content::LoadTrackRules(files.trackFiles, rules, error))
        return false;
    // Filled in by RuleTarget and read only after it returned true.
    Content::TrackPoint target;
    *count = static_cast<int>(tracks.size());
    *missing = 0;
    // An empty table is a success without a page. Leaving here also keeps columns from being 0 in
    // the divisions below.
    if (tracks.empty())
        return true;
    // (800 + 120) * 0.45 = 414 wide and (600 + 120) * 0.45 = 324 high.
    const int cw = static_cast<int>((kScreenWidth + 2 * kMargin) * kScale),
              ch = static_cast<int>((kScreenHeight + 2 * kMargin) * kScale);
    const int columns = std::min<int>(kColumns, static_cast<int>(tracks.size()));
    // Rounded up so that a part-filled last row gets its space: 9 tracks in 4 columns give (9 + 3)
    // / 4 = 3 rows.
    const int rows = (static_cast<int>(tracks.size()) + columns - 1) / columns;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * (cw + kGap) + kGap,
                                                        rows * (ch + kLabelHeight + kGap) + kGap);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
    cairo_paint(cr);
    cairo_surface_t* back =
        cairo_image_surface_create_from_png(Content::DiskPath(stage + "/data", kBackground).c_str());
    // Without the picture the tracks are still drawn, over plain green, and nothing is added to
    // *missing.
    const bool hasBack = cairo_surface_status(back) == CAIRO_STATUS_SUCCESS;
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        // Track 5 is in column 1 of row 1: x0 = 8 + 422 = 430 and y0 = 8 + 350 = 358.
        const double x0 = kGap + static_cast<double>(i % columns) * (cw + kGap);
        const double y0 = kGap + static_cast<double>(i / columns) * (ch + kLabelHeight + kGap);
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, cw, ch);
        cairo_clip(cr);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, kScale, kScale);
        // Applied after the scale, so it counts in screen pixels: screen point (0, 0) lands 60 *
        // 0.45 = 27 sheet pixels inside the cell. From here on, drawing uses screen coordinates.
        cairo_translate(cr, kMargin, kMargin);
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45); // off the screen
        cairo_paint(cr);
        // Filling this rectangle, where a paint would cover the whole cell, keeps the margin grey.
        cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
        if (hasBack)
            cairo_set_source_surface(cr, back, 0, 0);
        else
            cairo_set_source_rgb(cr, 0.6, 0.75, 0.45);
        cairo_fill(cr);
        // Where the tracks lead: the planting places (green) and the trails' targets (gold).
        for (const auto& place : Content::kPlantingPlaces)
            Ring(cr, place.x, place.y, 0.1, 0.6, 0.1);
        for (const auto& rule : rules)
            if (Content::RuleTarget(rule.rule, target))
                Ring(cr, target.x, target.y, 0.95, 0.7, 0.0);
        NaturalCubicSpline spline;
        const std::string file = Content::DiskPath(stage + "/data", Content::ToLower(tracks[i].path));
        if (spline.LoadFile(file))
        {
            DrawTrack(cr, spline);
        }
        else
        {
            // The tint covers this cell only, thanks to the clip, and the remaining tracks are
            // still drawn.
            ++*missing;
            cairo_set_source_rgba(cr, 0.8, 0, 0, 0.6);
            cairo_paint(cr);
        }
        // The label lies below the cell, so it would be clipped away and scaled down if the state
        // were not restored first.
        cairo_restore(cr);
        cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, x0, y0 + ch + 13);
        cairo_show_text(cr, tracks[i].path.c_str());
    }
    // The context may still hold this surface as its source; cairo counts references, so releasing
    // ours here is allowed.
    cairo_surface_destroy(back);
    cairo_destroy(cr);
    // An error the sheet picked up earlier, such as a failed creation, also comes out in this
    // status.
    const cairo_status_t status = cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        error = "cannot write " + out;
        return false;
    }
    return true;
}

} // namespace Contact

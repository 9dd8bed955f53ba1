// The tracks over the homestead.
#include "tools/hm-contact/TrackSheet.h"

#include "engine/effects/NaturalCubicSpline.h"
#include "tools/contentlib/ContentTables.h"
#include "tools/contentlib/HomesteadTables.h"
#include "tools/hm-contact/ViewPage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace Contact
{

namespace
{

constexpr double kScale = 0.45; // of the 800 x 600 play screen
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Each view shows this much around the screen too: hares come in from off the screen.
constexpr int kMargin = 60;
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
    for (float d = 0; d <= spline.GetLength(); d += kStep)
    {
        const FPoint p = spline.GetPointAt(d);
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 18);
    for (int i = 0; i < spline.GetPointCount(); ++i)
    {
        const SplinePoint p = spline.GetPoint(i);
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
    Content::TrackPoint target;
    *count = static_cast<int>(tracks.size());
    *missing = 0;
    if (tracks.empty())
        return true;
    cairo_surface_t* back =
        cairo_image_surface_create_from_png(Content::DiskPath(stage + "/data", kBackground).c_str());
    const bool hasBack = cairo_surface_status(back) == CAIRO_STATUS_SUCCESS;
    std::vector<View> views;
    for (const auto& track : tracks)
        views.push_back({track.path, [&, file = Content::DiskPath(
                                             stage + "/data", Content::ToLower(track.path))](cairo_t* cr) {
                             cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
                             if (hasBack)
                                 cairo_set_source_surface(cr, back, 0, 0);
                             else
                                 cairo_set_source_rgb(cr, 0.6, 0.75, 0.45);
                             cairo_fill(cr);
                             // Where the tracks lead: the planting places (green), the trails'
                             // targets (gold).
                             for (const auto& place : Content::kPlantingPlaces)
                                 Ring(cr, place.x, place.y, 0.1, 0.6, 0.1);
                             std::vector<Content::ServedPlace> served;
                             for (const auto& rule : rules)
                             {
                                 if (Content::RuleTarget(rule.rule, target))
                                     Ring(cr, target.x, target.y, 0.95, 0.7, 0.0);
                                 // And the places the keeper's control points serve (blue).
                                 if (Content::RuleServes(rule.rule, served))
                                     for (const auto& place : served)
                                         Ring(cr, place.at.x, place.at.y, 0.2, 0.4, 0.9);
                             }
                             NaturalCubicSpline spline;
                             if (!spline.LoadFile(file))
                                 return false;
                             DrawTrack(cr, spline);
                             return true;
                         }});
    const bool written = WriteViewPage(out, views, kScale, kMargin, missing, error);
    cairo_surface_destroy(back);
    return written;
}

} // namespace Contact

// Views side by side.
#include "tools/hm-contact/ViewPage.h"

#include <algorithm>

namespace Contact
{

namespace
{

// Lays views out in rows of at most four and writes them as one PNG. For each cell WriteViewPage
// clips, moves and scales the shared cairo context, runs the view's draw callback in screen
// coordinates, tints the cell if it returns false, then restores the context and writes the label.
constexpr int kColumns = 4;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kLabelHeight = 18;
constexpr int kGap = 8;

} // namespace

bool WriteViewPage(const std::string& out, const std::vector<View>& views, double scale, int margin,
                   int* missing, std::string& error)
{
    *missing = 0;
    // No file is written in this case, and columns cannot become 0 below.
    if (views.empty())
        return true;
    // At scale 0.5 with margin 0 this is 400 x 300; the fraction of a pixel is cut off.
    const int cw = static_cast<int>((kScreenWidth + 2 * margin) * scale),
              ch = static_cast<int>((kScreenHeight + 2 * margin) * scale);
    const int columns = std::min<int>(kColumns, static_cast<int>(views.size()));
    const int rows = (static_cast<int>(views.size()) + columns - 1) / columns;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * (cw + kGap) + kGap,
                                                        rows * (ch + kLabelHeight + kGap) + kGap);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
    cairo_paint(cr);
    for (std::size_t i = 0; i < views.size(); ++i)
    {
        const double x0 = kGap + static_cast<double>(i % columns) * (cw + kGap);
        const double y0 = kGap + static_cast<double>(i / columns) * (ch + kLabelHeight + kGap);
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, cw, ch);
        cairo_clip(cr);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, margin, margin);
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45); // off the screen
        cairo_paint(cr);
        // The callback may leave another colour, font or transform behind; the restore below
        // undoes that before the next view. The tint goes over whatever it managed to draw.
        if (!views[i].draw(cr))
        {
            ++*missing;
            cairo_set_source_rgba(cr, 0.8, 0, 0, 0.6);
            cairo_paint(cr);
        }
        cairo_restore(cr);
        cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, x0, y0 + ch + 13);
        cairo_show_text(cr, views[i].label.c_str());
    }
    cairo_destroy(cr);
    // Must come before the sheet is destroyed, and the status is kept so that the sheet is
    // released on failure too.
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

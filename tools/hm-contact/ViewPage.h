// A page of the contact sheet made of views of the 800 x 600 screen, side by side in rows, each
// scaled down with its label below. The track and the screens pages are such pages.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace Contact
{

struct View
{
    std::string label;
    // Draws in screen coordinates, over grey; false when a file the view needs could not be
    // read, and the view is then tinted red.
    std::function<bool(cairo_t*)> draw;
};

// Writes the views to the file, `scale` of the screen each, with `margin` screen pixels around
// the screen shown too. *missing tells how many views were tinted red. False with the reason when
// the page cannot be written.
bool WriteViewPage(const std::string& out, const std::vector<View>& views, double scale, int margin,
                   int* missing, std::string& error);

} // namespace Contact

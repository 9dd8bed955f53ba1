// The layout check's rules over one drawn frame (the validator's tour, LayoutTour.h, draws the
// frames): the texts the engine font drew in it, told through TextProbe, and the dialogs that
// were open, each with the panel it lays its content on and its controls. A text that shows
// (not blank, not nearly transparent, not a caption whose letters still fall) lies inside the
// window, and inside its box's width where it was laid out in a box; a dialog's texts and
// controls lie inside its panel and its controls do not lie over each other; two texts of a
// dialog, or two captions of a screen, do not lie over each other.
#pragma once

#include "engine/core/FRect.h"
#include "engine/text/TextProbe.h"

#include <string>
#include <vector>

namespace Content
{

struct LayoutDialog
{
    // The screen whose drawing the texts name (TextProbe::DrawnText::screen).
    const void* screen = nullptr;
    FRect panel;
    // The rectangles of its controls that show.
    std::vector<FRect> controls;
};

// What breaks the rules in the frame, one line each.
std::vector<std::string> CheckLayoutFrame(const std::vector<TextProbe::DrawnText>& texts,
                                          const std::vector<LayoutDialog>& dialogs);

std::string DescribeRect(const FRect& r);

} // namespace Content

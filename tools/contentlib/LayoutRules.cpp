#include "tools/contentlib/LayoutRules.h"

#include "engine/core/String.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Content
{
namespace
{

const FRect kWindow(0.0, 0.0, 800.0, 600.0);
// How far a text's ink may reach past the box or panel it must keep to: its antialiased rim.
// Nothing may leave the window, where a letter would be cut.
constexpr double kSlack = 2.0;
// Texts drawn fainter than this show too little to be in anybody's way.
constexpr float kShownAlpha = 0.1f;
// Two texts at least this opaque may not lie over each other by more than this share of the
// smaller one.
constexpr float kOverlapAlpha = 0.2f;
constexpr double kOverlapShare = 0.1;

bool InsideX(const FRect& inner, const FRect& outer)
{
    return inner.x >= outer.x - kSlack && inner.x + inner.width <= outer.x + outer.width + kSlack;
}

bool Inside(const FRect& inner, const FRect& outer)
{
    return InsideX(inner, outer) && inner.y >= outer.y - kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// The part of a that lies in b, empty when none does.
FRect Clipped(const FRect& a, const FRect& b)
{
    const double left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return right > left && bottom > top ? FRect(left, top, right - left, bottom - top) : FRect(left, top, 0.0, 0.0);
}

double Area(const FRect& r)
{
    return r.width * r.height;
}

// A control's rectangle less the slack all round: neighbours may touch.
FRect Shrunk(const FRect& r)
{
    return FRect(r.x + kSlack, r.y + kSlack, r.width - 2 * kSlack, r.height - 2 * kSlack);
}

bool Shows(const TextProbe::DrawnText& text)
{
    return text.ink.width > 0.0 && text.ink.height > 0.0 && text.alpha >= kShownAlpha && !text.moving;
}

std::string Quoted(const TextProbe::DrawnText& text)
{
    return "\"" + NarrowString(text.text) + "\" at " + DescribeRect(text.ink);
}

const LayoutDialog* DialogOf(const TextProbe::DrawnText& text, const std::vector<LayoutDialog>& dialogs)
{
    for (const LayoutDialog& dialog : dialogs)
        if (dialog.screen != nullptr && dialog.screen == text.screen)
            return &dialog;
    return nullptr;
}

} // namespace

std::string DescribeRect(const FRect& r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
    return out.str();
}

std::vector<std::string> CheckLayoutFrame(const std::vector<TextProbe::DrawnText>& texts,
                                          const std::vector<LayoutDialog>& dialogs)
{
    std::vector<std::string> faults;
    for (const TextProbe::DrawnText& text : texts)
    {
        if (!Shows(text))
            continue;
        const FRect& ink = text.ink;
        if (ink.x < 0.0 || ink.y < 0.0 || ink.x + ink.width > kWindow.width || ink.y + ink.height > kWindow.height)
            faults.push_back(Quoted(text) + " leaves the window");
        // A box's height only centres its line: the letters may stand a little above or below it.
        if (text.box.width > 0.0 && !InsideX(ink, text.box))
            faults.push_back(Quoted(text) + " is wider than its box " + DescribeRect(text.box));
        if (const LayoutDialog* dialog = DialogOf(text, dialogs); dialog != nullptr && !Inside(ink, dialog->panel))
            faults.push_back(Quoted(text) + " leaves the panel " + DescribeRect(dialog->panel));
    }

    // Only what lies in the window counts: a caption waits above it before it drops in.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
        {
            const TextProbe::DrawnText& a = texts[i];
            const TextProbe::DrawnText& b = texts[j];
            if (a.screen != b.screen || a.alpha < kOverlapAlpha || b.alpha < kOverlapAlpha)
                continue;
            // A text drawn twice in one place (in two passes) is one text.
            if (a.text == b.text && std::abs(a.ink.x - b.ink.x) < kSlack && std::abs(a.ink.y - b.ink.y) < kSlack)
                continue;
            // Captions anywhere; other texts in a dialog (on the play screen the goal tabs slide
            // over one that goes).
            if (!(a.caption && b.caption) && DialogOf(a, dialogs) == nullptr)
                continue;
            const FRect inA = Clipped(a.ink, kWindow), inB = Clipped(b.ink, kWindow);
            if (Area(Clipped(inA, inB)) > kOverlapShare * std::min(Area(inA), Area(inB)))
                faults.push_back("\"" + NarrowString(a.text) + "\" and \"" + NarrowString(b.text) +
                                 "\" lie over each other");
        }

    for (const LayoutDialog& dialog : dialogs)
        for (std::size_t i = 0; i < dialog.controls.size(); ++i)
        {
            const FRect& control = dialog.controls[i];
            if (!Inside(control, dialog.panel))
                faults.push_back("a control at " + DescribeRect(control) + " leaves the panel " +
                                 DescribeRect(dialog.panel));
            for (std::size_t j = 0; j < i; ++j)
                if (Area(Clipped(Shrunk(control), Shrunk(dialog.controls[j]))) > 0.0)
                    faults.push_back("the controls at " + DescribeRect(dialog.controls[j]) + " and " +
                                     DescribeRect(control) + " lie over each other");
        }
    return faults;
}

} // namespace Content

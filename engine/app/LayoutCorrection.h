// LayoutCorrection: one named correction of a screen's layout (a position, a font and its size,
// a colour, alignments, a stroke and a shadow), as properties\corrections.xml keeps it and as
// the outside layout editor receives it: by address, to read and to change in place.
//
// The editor shares this record as a binary layout: the fields in this order at the offsets
// below, which are those of the 32-bit layout with the name pointer at its native width. A field
// "not set" holds its default and is not written to the file.
#pragma once

#include <cstddef>

struct LayoutCorrection
{
    const char16_t* name = nullptr; // zero-terminated, one of the hook's name copies
    float x = 0.0f;
    float y = 0.0f;
    int font = -1;      // below 0: not set
    float size = -1.0f; // below 0: not set
    int r = -1;         // the colour's channels; below 0: not set
    int g = -1;
    int b = -1;
    int a = -1;
    int draw = 0;        // 0 or below: not set
    int horizontal = -1; // below 0: not set
    int vertical = -1;
    bool warp = false;
    int strokeSize = 0; // 0: not set
    int strokeR = 0;    // 0 or below: not set
    int strokeG = 0;
    int strokeB = 0;
    int reserved[2] = {0, 0}; // never set or read by the program
    bool shadow = true;
    int shadowAlpha = 64;
    int shadowX = 2;
    int shadowY = 2;
    bool visible = false;   // set by the editor: the record is shown again at its next start
    bool reserved2 = false; // never read by the program
};

namespace LayoutCorrectionLayout
{
// How far every field after the name lies beyond its 32-bit offset.
inline constexpr std::size_t kShift = sizeof(void*) - 4;
} // namespace LayoutCorrectionLayout

static_assert(offsetof(LayoutCorrection, x) == 4 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, font) == 12 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, size) == 16 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, r) == 20 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, draw) == 36 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, horizontal) == 40 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, warp) == 48 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, strokeSize) == 52 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, reserved) == 68 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, shadow) == 76 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, shadowAlpha) == 80 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, shadowY) == 88 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, visible) == 92 + LayoutCorrectionLayout::kShift);
static_assert(offsetof(LayoutCorrection, reserved2) == 93 + LayoutCorrectionLayout::kShift);
static_assert(sizeof(LayoutCorrection) == 96 + 2 * LayoutCorrectionLayout::kShift);

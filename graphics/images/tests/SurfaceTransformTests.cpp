// Rotated, fractional, stretched and mirrored stretched draws on locked surfaces in every pixel
// layout, each loop against values worked out by hand from its arithmetic (for both source
// forms); their routing; the coverage fill; the additive anti-aliased line; draws onto and from
// display images whose pixels are in no memory form; and the software draws onto an adopted
// surface, which read and write back only the area they touch.
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/images/MemoryImage.h"
#include "platform/directdraw/DirectDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

using Testing::DisplayHarness;
using Testing::kSurfaceFormats;
using Vesk::Color;
using Vesk::DRAWMODE_ADDITIVE;
using Vesk::DRAWMODE_NORMAL;
using Vesk::Rect;
using Pixels = std::vector<std::uint32_t>;

// The tables below hold one entry for each layout, in the order of kSurfaceFormats. A missing
// entry is an empty vector or a zero, which the compiler accepts.
constexpr std::size_t kFormats = std::size(kSurfaceFormats);
// The destination pixel every case starts from, in each layout (565, 555, 444, 888, bgr).
constexpr std::array<std::uint32_t, kFormats> kBackground = {0x4A69, 0x294A, 0x0A5C, 0x00345678, 0x00785634};
// Six by four leaves a margin: the stretches fill columns 1 to 4 of rows 0 to 2, so columns 0 and
// 5 and row 3 must keep the background.
constexpr int kTargetWidth = 6;
constexpr int kTargetHeight = 4;
// Larger than any target used here, so the clip cuts nothing and the edges of the surface are the
// limit.
const Rect<int> kLargeClip(0, 0, 100, 100);

// Opaque, half and quarter transparent and clear pixels, so that every share of the bilinear
// samples is met.
const Pixels kRotSource = {0xFF102030, 0xFFC08040, 0x80FF8000, 0x00000000, //
                           0xFF00FF00, 0x40FFFFFF, 0xFF2040E0, 0xFF808080, //
                           0xFFFFFFFF, 0xFF000000, 0x80FF00FF, 0xFF123456};
// Three columns and two rows scaled to four by three: the destination columns read source columns
// 0, 0, 1, 2 and the rows read 0, 0, 1. The quarter white pixel over 0x345678 gives 0x4067809A in
// 8-8-8: red 64 + 52 * 3/4 = 103 = 0x67.
const Pixels kStretchSource = {0xFF102030, 0x80FF8000, 0x00000000, //
                               0xFF2040E0, 0x40FFFFFF, 0xFFFFFFFF};

// Shared by the rotated and the stretched tables. Modes 0 and 1 differ as blending and adding do:
// 0x102030 over 0x345678 comes out as 0xFF102030 in mode 0 and as the sum 0x4476A8 in mode 1. The
// mode 2 rows expect the same values as the white mode 1 rows.
struct TransformCase
{
    // For the rotated table a fractional part also decides which draw is called. The stretches are
    // placed by fixed rectangles, so there x is just the flag and y is unused.
    float x, y; // the rotated draw's position; for the stretches, 1 when mirrored
    Color color;
    int drawMode;
    // Target coordinates as column and row, all inside the 6 x 4 target. Pixels not listed are
    // expected to keep the background, so a loop that draws too much fails as well.
    std::vector<std::pair<int, int>> points;
    // Entry i belongs to points[i], so each layout needs as many values as there are points. In
    // the draw at x = 1.5, column 2 samples half way between source pixels 0x102030 and 0xC08040:
    // red (16 + 192) / 2 = 104, and the table has 103 (0x67) because the weights add up to
    // slightly less than the whole.
    std::vector<std::uint32_t> expected[kFormats];
};

// Rotated draws of kRotSource at angle 0: position, colour, mode, then per layout the pixels
// drawn, row by row (the rest keeps the background).
const TransformCase kRotatedCases[] = {
    {1.00f,
     0.00f,
     {255, 255, 255, 255},
     0,
     {{2, 0}, {3, 0}, {2, 1}, {3, 1}},
     {{0xBBE7, 0x9B04, 0x6BAD, 0x19FB},
      {0x5DE7, 0x5185, 0x39CE, 0xCFB},
      {0xB73, 0xC56, 0xA6C, 0x13D},
      {0xBE7F3F, 0x986A3C, 0x657E98, 0x1F3FDE},
      {0x3F7FBE, 0x3C6A98, 0x987E65, 0xDE3F1F}}},
    {1.00f,
     0.00f,
     {200, 100, 50, 160},
     0,
     {{2, 0}, {3, 0}, {2, 1}, {3, 1}},
     {{0x71C3, 0x6A06, 0x5267, 0x2146},
      {0x38C3, 0x34E6, 0x2D28, 0x1086},
      {0x824, 0x938, 0x94A, 0x315},
      {0x703F34, 0x604A52, 0x4A576C, 0x222F48},
      {0x343F70, 0x524A60, 0x6C574A, 0x482F22}}},
    {1.00f,
     0.00f,
     {255, 255, 255, 255},
     1,
     {{2, 0}, {3, 0}, {2, 1}, {3, 1}},
     {{0xFE50, 0xBC49, 0x7C50, 0x5C5F},
      {0x7F31, 0x622A, 0x4231, 0x323F},
      {0xFCF, 0xF8C, 0xC8F, 0xA8F},
      {0xF1D4B7, 0xB19578, 0x7194B6, 0x5295FF},
      {0xB7D4F1, 0x7895B1, 0xB69471, 0xFF9552}}},
    {1.00f,
     0.00f,
     {100, 50, 200, 128},
     1,
     {{2, 0}, {3, 0}, {2, 1}, {3, 1}},
     {{0x6ACC, 0x5A89, 0x528C, 0x4A93},
      {0x396D, 0x314A, 0x2D4D, 0x2954},
      {0xC5D, 0xB5C, 0xA5D, 0xA5F},
      {0x596290, 0x4C5C78, 0x405C90, 0x3A5CCE},
      {0x906259, 0x785C4C, 0x905C40, 0xCE5C3A}}},
    {1.00f,
     0.00f,
     {255, 255, 255, 255},
     2,
     {{2, 0}, {3, 0}, {2, 1}, {3, 1}},
     {{0xFE50, 0xBC49, 0x7C50, 0x5C5F},
      {0x7F31, 0x622A, 0x4231, 0x323F},
      {0xFCF, 0xF8C, 0xC8F, 0xA8F},
      {0xF1D4B7, 0xB19578, 0x7194B6, 0x5295FF},
      {0xB7D4F1, 0x7895B1, 0xB69471, 0xFF9552}}},
    {1.50f,
     0.00f,
     {255, 255, 255, 255},
     0,
     {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}},
     {{0x6266, 0xAB65, 0x6AA6, 0x35C6, 0x42D4, 0x4AF5},
      {0x3126, 0x55A5, 0x3947, 0x1AC6, 0x2154, 0x2575},
      {0x643, 0xB64, 0xA49, 0x4A5, 0x54C, 0x45A},
      {0x674F37, 0xAC743D, 0x655F5A, 0x32BE4C, 0x415EBB, 0x4F5FAE},
      {0x374F67, 0x3D74AC, 0x5A5F65, 0x4CBE32, 0xBB5E41, 0xAE5F4F}}},
    {1.50f,
     0.00f,
     {200, 100, 50, 160},
     0,
     {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}},
     {{0x4963, 0x69E4, 0x5227, 0x3285, 0x39C7, 0x3985},
      {0x24A3, 0x38E5, 0x2D08, 0x1D46, 0x20E8, 0x1CA5},
      {0x624, 0x936, 0x94A, 0x657, 0x738, 0x525},
      {0x453333, 0x684543, 0x4A4F65, 0x2E5A4C, 0x36445B, 0x393742},
      {0x333345, 0x434568, 0x654F4A, 0x4C5A2E, 0x5B4436, 0x423739}}},
    {1.50f,
     0.00f,
     {255, 255, 255, 255},
     1,
     {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}},
     {{0xA4CF, 0xDD4C, 0x7B49, 0x5F4C, 0x6C5A, 0x8D5E},
      {0x5670, 0x72AD, 0x41AA, 0x33AD, 0x3A3B, 0x4ABF},
      {0xF9F, 0xFAD, 0xC6C, 0xAED, 0xB8F, 0xDAF},
      {0x9AA5AF, 0xD2B597, 0x717578, 0x52F397, 0x6194FF, 0x82B4FF},
      {0xAFA59A, 0x97B5D2, 0x787571, 0x97F352, 0xFF9461, 0xFFB482}}},
    {1.50f,
     0.00f,
     {100, 50, 200, 128},
     1,
     {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}},
     {{0x5A8B, 0x62AA, 0x5269, 0x4ACA, 0x4A8F, 0x52B1},
      {0x314C, 0x356B, 0x2D4A, 0x296B, 0x2950, 0x2D72},
      {0xB5D, 0xB5C, 0xA5C, 0xA5C, 0xA5F, 0xA5F},
      {0x485D8D, 0x535F84, 0x405978, 0x3A6584, 0x3C5CAF, 0x435FBC},
      {0x8D5D48, 0x845F53, 0x785940, 0x84653A, 0xAF5C3C, 0xBC5F43}}},
    {1.50f,
     0.00f,
     {255, 255, 255, 255},
     2,
     {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}},
     {{0xA4CF, 0xDD4C, 0x7B49, 0x5F4C, 0x6C5A, 0x8D5E},
      {0x5670, 0x72AD, 0x41AA, 0x33AD, 0x3A3B, 0x4ABF},
      {0xF9F, 0xFAD, 0xC6C, 0xAED, 0xB8F, 0xDAF},
      {0x9AA5AF, 0xD2B597, 0x717578, 0x52F397, 0x6194FF, 0x82B4FF},
      {0xAFA59A, 0x97B5D2, 0x787571, 0x97F352, 0xFF9461, 0xFFB482}}},
    {1.00f,
     0.25f,
     {255, 255, 255, 255},
     0,
     {{2, 1}, {3, 1}, {2, 2}, {3, 2}},
     {{0x83AC, 0x3A35, 0x10C2, 0x7955},
      {0x41CC, 0x1D15, 0x842, 0x3C95},
      {0xA69, 0x43B, 0x102, 0x91D},
      {0x7C7F82, 0x3C4AB6, 0x181E25, 0x7A2FC3},
      {0x827F7C, 0xB64A3C, 0x251E18, 0xC32F7A}}},
    {1.00f,
     0.25f,
     {200, 100, 50, 160},
     0,
     {{2, 1}, {3, 1}, {2, 2}, {3, 2}},
     {{0x5A26, 0x3966, 0x2124, 0x5967},
      {0x3127, 0x1CA6, 0x14A5, 0x30C8},
      {0x948, 0x526, 0x526, 0x938},
      {0x53515E, 0x31364B, 0x212E3D, 0x51375B},
      {0x5E5153, 0x4B3631, 0x3D2E21, 0x5B3751}}},
    {1.00f,
     0.25f,
     {255, 255, 255, 255},
     1,
     {{2, 1}, {3, 1}, {2, 2}, {3, 2}},
     {{0x9CD0, 0x745D, 0x4ACA, 0xA2DB},
      {0x5271, 0x3E3E, 0x296B, 0x557C},
      {0xE9F, 0xC8F, 0xA5C, 0xF5F},
      {0x92A5B7, 0x6995FF, 0x416486, 0x9A65FF},
      {0xB7A592, 0xFF9569, 0x866441, 0xFF659A}}},
    {1.00f,
     0.25f,
     {100, 50, 200, 128},
     1,
     {{2, 1}, {3, 1}, {2, 2}, {3, 2}},
     {{0x5A8C, 0x5291, 0x4A69, 0x5A70},
      {0x314D, 0x2D52, 0x294A, 0x3151},
      {0xA5D, 0xA5F, 0xA5C, 0xB5F},
      {0x465D90, 0x3E5CB9, 0x36577D, 0x4857B2},
      {0x905D46, 0xB95C3E, 0x7D5736, 0xB25748}}},
    {1.00f,
     0.25f,
     {255, 255, 255, 255},
     2,
     {{2, 1}, {3, 1}, {2, 2}, {3, 2}},
     {{0x9CD0, 0x745D, 0x4ACA, 0xA2DB},
      {0x5271, 0x3E3E, 0x296B, 0x557C},
      {0xE9F, 0xC8F, 0xA5C, 0xF5F},
      {0x92A5B7, 0x6995FF, 0x416486, 0x9A65FF},
      {0xB7A592, 0xFF9569, 0x866441, 0xFF659A}}},
};
// Point-sampled stretches of kStretchSource onto (1, 0, 4, 3): plain, then mirrored.
const TransformCase kStretchCases[] = {
    {0.0f,
     0,
     {255, 255, 255, 255},
     0,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x1106, 0x1106, 0xA324, 0x4A69, 0x1106, 0x1106, 0xA324, 0x4A69, 0x221C, 0x221C, 0x73CE, 0xFFFF},
      {0x886, 0x886, 0x55A5, 0x294A, 0x886, 0x886, 0x55A5, 0x294A, 0x111C, 0x111C, 0x3DEF, 0x7FFF},
      {0x123, 0x123, 0xD66, 0xA5C, 0x123, 0x123, 0xD66, 0xA5C, 0x24E, 0x24E, 0xB7D, 0xFFF},
      {0xFF102030, 0xFF102030, 0x809A6B3C, 0x345678, 0xFF102030, 0xFF102030, 0x809A6B3C, 0x345678, 0xFF2040E0,
       0xFF2040E0, 0x4067809A, 0xFFFFFFFF},
      {0xFF302010, 0xFF302010, 0x803C6B9A, 0x785634, 0xFF302010, 0xFF302010, 0x803C6B9A, 0x785634, 0xFFE04020,
       0xFFE04020, 0x409A8067, 0xFFFFFFFF}}},
    {0.0f,
     0,
     {200, 100, 50, 160},
     0,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x2124, 0x2124, 0x7206, 0x4A69, 0x2124, 0x2124, 0x7206, 0x4A69, 0x2966, 0x2966, 0x5A68, 0x92C7},
      {0x1084, 0x1084, 0x3906, 0x294A, 0x1084, 0x1084, 0x3906, 0x294A, 0x14A7, 0x14A7, 0x3149, 0x4967},
      {0x424, 0x424, 0xA48, 0xA5C, 0x424, 0x424, 0xA48, 0xA5C, 0x426, 0x426, 0xA5A, 0xB56},
      {0x1B2832, 0x1B2832, 0x624A52, 0x345678, 0x1B2832, 0x1B2832, 0x624A52, 0x345678, 0x232F48, 0x232F48,
       0x4B586D, 0x905E4B},
      {0x32281B, 0x32281B, 0x524A62, 0x785634, 0x32281B, 0x32281B, 0x524A62, 0x785634, 0x482F23, 0x482F23,
       0x6D584B, 0x4B5E90}}},
    {0.0f,
     0,
     {255, 255, 255, 255},
     1,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x5B6F, 0x5B6F, 0xCC69, 0x4A69, 0x5B6F, 0x5B6F, 0xCC69, 0x4A69, 0x6C7F, 0x6C7F, 0x8C71, 0xFFFF},
      {0x31D0, 0x31D0, 0x6A4A, 0x294A, 0x31D0, 0x31D0, 0x6A4A, 0x294A, 0x3A5F, 0x3A5F, 0x4A52, 0x7FFF},
      {0xB7F, 0xB7F, 0xF9C, 0xA5C, 0xB7F, 0xB7F, 0xF9C, 0xA5C, 0xC9F, 0xC9F, 0xE9F, 0xFFF},
      {0x4476A8, 0x4476A8, 0xB49678, 0x345678, 0x4476A8, 0x4476A8, 0xB49678, 0x345678, 0x5496FF, 0x5496FF,
       0x7496B8, 0xFFFFFF},
      {0xA87644, 0xA87644, 0x7896B4, 0x785634, 0xA87644, 0xA87644, 0x7896B4, 0x785634, 0xFF9654, 0xFF9654,
       0xB89674, 0xFFFFFF}}},
    {0.0f,
     0,
     {100, 50, 200, 128},
     1,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x4A6B, 0x4A6B, 0x6289, 0x4A69, 0x4A6B, 0x4A6B, 0x6289, 0x4A69, 0x4A93, 0x4A93, 0x528C, 0x7B35},
      {0x294C, 0x294C, 0x354A, 0x294A, 0x294C, 0x294C, 0x354A, 0x294A, 0x2954, 0x2954, 0x2D4D, 0x41B6},
      {0xA5D, 0xA5D, 0xB5C, 0xA5C, 0xA5D, 0xA5D, 0xB5C, 0xA5C, 0xA5F, 0xA5F, 0xA5D, 0xC6F},
      {0x37598A, 0x37598A, 0x4D5C78, 0x345678, 0x37598A, 0x37598A, 0x4D5C78, 0x345678, 0x3A5CCF, 0x3A5CCF,
       0x405C91, 0x656EDB},
      {0x8A5937, 0x8A5937, 0x785C4D, 0x785634, 0x8A5937, 0x8A5937, 0x785C4D, 0x785634, 0xCF5C3A, 0xCF5C3A,
       0x915C40, 0xDB6E65}}},
    {0.0f,
     0,
     {255, 255, 255, 255},
     2,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x5B6F, 0x5B6F, 0xCC69, 0x4A69, 0x5B6F, 0x5B6F, 0xCC69, 0x4A69, 0x6C7F, 0x6C7F, 0x8C71, 0xFFFF},
      {0x31D0, 0x31D0, 0x6A4A, 0x294A, 0x31D0, 0x31D0, 0x6A4A, 0x294A, 0x3A5F, 0x3A5F, 0x4A52, 0x7FFF},
      {0xB7F, 0xB7F, 0xF9C, 0xA5C, 0xB7F, 0xB7F, 0xF9C, 0xA5C, 0xC9F, 0xC9F, 0xE9F, 0xFFF},
      {0x4476A8, 0x4476A8, 0xB49678, 0x345678, 0x4476A8, 0x4476A8, 0xB49678, 0x345678, 0x5496FF, 0x5496FF,
       0x7496B8, 0xFFFFFF},
      {0xA87644, 0xA87644, 0x7896B4, 0x785634, 0xA87644, 0xA87644, 0x7896B4, 0x785634, 0xFF9654, 0xFF9654,
       0xB89674, 0xFFFFFF}}},
    {1.0f,
     0,
     {255, 255, 255, 255},
     0,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x4A69, 0xA324, 0x1106, 0x1106, 0x4A69, 0xA324, 0x1106, 0x1106, 0xFFFF, 0x73CE, 0x221C, 0x221C},
      {0x294A, 0x55A5, 0x886, 0x886, 0x294A, 0x55A5, 0x886, 0x886, 0x7FFF, 0x3DEF, 0x111C, 0x111C},
      {0xA5C, 0xD66, 0x123, 0x123, 0xA5C, 0xD66, 0x123, 0x123, 0xFFF, 0xB7D, 0x24E, 0x24E},
      {0x345678, 0x809A6B3C, 0xFF102030, 0xFF102030, 0x345678, 0x809A6B3C, 0xFF102030, 0xFF102030, 0xFFFFFFFF,
       0x4067809A, 0xFF2040E0, 0xFF2040E0},
      {0x785634, 0x803C6B9A, 0xFF302010, 0xFF302010, 0x785634, 0x803C6B9A, 0xFF302010, 0xFF302010, 0xFFFFFFFF,
       0x409A8067, 0xFFE04020, 0xFFE04020}}},
    {1.0f,
     0,
     {200, 100, 50, 160},
     0,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x4A69, 0x7206, 0x2124, 0x2124, 0x4A69, 0x7206, 0x2124, 0x2124, 0x92C7, 0x5A68, 0x2966, 0x2966},
      {0x294A, 0x3906, 0x1084, 0x1084, 0x294A, 0x3906, 0x1084, 0x1084, 0x4967, 0x3149, 0x14A7, 0x14A7},
      {0xA5C, 0xA48, 0x424, 0x424, 0xA5C, 0xA48, 0x424, 0x424, 0xB56, 0xA5A, 0x426, 0x426},
      {0x345678, 0x624A52, 0x1B2832, 0x1B2832, 0x345678, 0x624A52, 0x1B2832, 0x1B2832, 0x905E4B, 0x4B586D,
       0x232F48, 0x232F48},
      {0x785634, 0x524A62, 0x32281B, 0x32281B, 0x785634, 0x524A62, 0x32281B, 0x32281B, 0x4B5E90, 0x6D584B,
       0x482F23, 0x482F23}}},
    {1.0f,
     0,
     {255, 255, 255, 255},
     1,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x4A69, 0xCC69, 0x5B6F, 0x5B6F, 0x4A69, 0xCC69, 0x5B6F, 0x5B6F, 0xFFFF, 0x8C71, 0x6C7F, 0x6C7F},
      {0x294A, 0x6A4A, 0x31D0, 0x31D0, 0x294A, 0x6A4A, 0x31D0, 0x31D0, 0x7FFF, 0x4A52, 0x3A5F, 0x3A5F},
      {0xA5C, 0xF9C, 0xB7F, 0xB7F, 0xA5C, 0xF9C, 0xB7F, 0xB7F, 0xFFF, 0xE9F, 0xC9F, 0xC9F},
      {0x345678, 0xB49678, 0x4476A8, 0x4476A8, 0x345678, 0xB49678, 0x4476A8, 0x4476A8, 0xFFFFFF, 0x7496B8,
       0x5496FF, 0x5496FF},
      {0x785634, 0x7896B4, 0xA87644, 0xA87644, 0x785634, 0x7896B4, 0xA87644, 0xA87644, 0xFFFFFF, 0xB89674,
       0xFF9654, 0xFF9654}}},
    {1.0f,
     0,
     {100, 50, 200, 128},
     1,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x4A69, 0x6289, 0x4A6B, 0x4A6B, 0x4A69, 0x6289, 0x4A6B, 0x4A6B, 0x7B35, 0x528C, 0x4A93, 0x4A93},
      {0x294A, 0x354A, 0x294C, 0x294C, 0x294A, 0x354A, 0x294C, 0x294C, 0x41B6, 0x2D4D, 0x2954, 0x2954},
      {0xA5C, 0xB5C, 0xA5D, 0xA5D, 0xA5C, 0xB5C, 0xA5D, 0xA5D, 0xC6F, 0xA5D, 0xA5F, 0xA5F},
      {0x345678, 0x4D5C78, 0x37598A, 0x37598A, 0x345678, 0x4D5C78, 0x37598A, 0x37598A, 0x656EDB, 0x405C91,
       0x3A5CCF, 0x3A5CCF},
      {0x785634, 0x785C4D, 0x8A5937, 0x8A5937, 0x785634, 0x785C4D, 0x8A5937, 0x8A5937, 0xDB6E65, 0x915C40,
       0xCF5C3A, 0xCF5C3A}}},
    {1.0f,
     0,
     {255, 255, 255, 255},
     2,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
     {{0x4A69, 0xCC69, 0x5B6F, 0x5B6F, 0x4A69, 0xCC69, 0x5B6F, 0x5B6F, 0xFFFF, 0x8C71, 0x6C7F, 0x6C7F},
      {0x294A, 0x6A4A, 0x31D0, 0x31D0, 0x294A, 0x6A4A, 0x31D0, 0x31D0, 0x7FFF, 0x4A52, 0x3A5F, 0x3A5F},
      {0xA5C, 0xF9C, 0xB7F, 0xB7F, 0xA5C, 0xF9C, 0xB7F, 0xB7F, 0xFFF, 0xE9F, 0xC9F, 0xC9F},
      {0x345678, 0xB49678, 0x4476A8, 0x4476A8, 0x345678, 0xB49678, 0x4476A8, 0x4476A8, 0xFFFFFF, 0x7496B8,
       0x5496FF, 0x5496FF},
      {0x785634, 0x7896B4, 0xA87644, 0xA87644, 0x785634, 0x7896B4, 0xA87644, 0xA87644, 0xFFFFFF, 0xB89674,
       0xFF9654, 0xFF9654}}},
};

class SurfaceTransformTest : public ::testing::TestWithParam<std::size_t>
{
protected:
    // EXPECT is used since gtest's ASSERT macros do not work in a constructor; a failed set-up is
    // reported, but the body still runs.
    SurfaceTransformTest() : harness(kSurfaceFormats[GetParam()]) { EXPECT_EQ(harness.InitWindowed(), 0); }

    std::uint32_t Background() const { return kBackground[GetParam()]; }
    std::unique_ptr<Vesk::DDImage> Filled(int width = kTargetWidth, int height = kTargetHeight)
    {
        // The background is already in the layout's own bits, so it goes into the target without
        // conversion.
        return harness.Target(width, height, Pixels(static_cast<std::size_t>(width) * height, Background()));
    }
    // The source in ARGB bits, or in its palette form.
    std::unique_ptr<Vesk::MemoryImage> Source(const Pixels& argb, int width, bool palette)
    {
        auto image = std::make_unique<Vesk::MemoryImage>(&harness.app);
        // The height follows from the width, so the pixels must make up whole rows: 12 pixels of
        // width 4 give three rows.
        image->SetBits(argb.data(), width, static_cast<int>(argb.size()) / width);
        if (palette)
        {
            // Without this check a failed conversion would go unnoticed: the draw would run on the
            // ARGB bits and the palette case would repeat the other one. EXPECT is needed because
            // the function returns a value, which ASSERT does not allow.
            EXPECT_TRUE(image->Palettize());
        }
        return image;
    }
    // The background with the case's pixels in place.
    Pixels Expected(const TransformCase& c) const
    {
        // Starts as the full background, so the later comparison covers every pixel of the target
        // and not just the points in the table.
        Pixels pixels(kTargetWidth * kTargetHeight, Background());
        for (std::size_t i = 0; i < c.points.size(); ++i)
            pixels[static_cast<std::size_t>(c.points[i].second) * kTargetWidth + c.points[i].first] =
                c.expected[GetParam()][i];
        return pixels;
    }

    // Outlives the images a test body makes from its app and display, because the body's locals
    // are destroyed before the fixture.
    DisplayHarness harness;
};

// The layout's name is the test's suffix, so gtest needs it to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceTransformTest, ::testing::Range<std::size_t>(0, kFormats),
                         [](const auto& info) { return std::string(kSurfaceFormats[info.param].name); });

// At angle 0 a whole position leaves out the outermost columns and the last row: 4 x 3 pixels at
// column 1 give columns 2 and 3 in rows 0 and 1. There each sample meets one source pixel at
// weight 254, so red 0xC0 becomes 192 * 254 / 256 = 190 = 0xBE. Both source forms must match the
// same table.
TEST_P(SurfaceTransformTest, RotatedLoopsGiveEachLayoutsValues)
{
    for (const TransformCase& c : kRotatedCases)
        for (bool palette : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " colour " << c.color.mRed << ","
                                            << c.color.mGreen << "," << c.color.mBlue << "," << c.color.mAlpha
                                            << " mode " << c.drawMode << (palette ? " palette" : " bits"));
            auto source = Source(kRotSource, 4, palette);
            auto target = Filled();
            // A whole position goes through the rotated draw, a fractional one through the draw
            // at a fractional position, which is the rotated draw at angle 0.
            if (c.x == std::floor(c.x) && c.y == std::floor(c.y))
                target->BlitRotated(source.get(), c.x, c.y, Rect<int>(0, 0, 4, 3), kLargeClip, c.color,
                                    c.drawMode, 0.0, 0.0f, 0.0f);
            else
                target->BlitAtFloat(source.get(), c.x, c.y, Rect<int>(0, 0, 4, 3), kLargeClip, c.color,
                                    c.drawMode);
            EXPECT_EQ(DisplayHarness::Native(*target), Expected(c));
            // A copy in memory would still show the picture from before the draw, so the image has
            // to drop it once the surface has changed.
            EXPECT_EQ(target->mBits, nullptr) << "the surface holds the only copy";
        }
}

// The table assumes point sampling, in which each destination pixel takes one source pixel
// unmixed. The mirrored rows hold the plain values with the columns reversed: source columns 2, 1,
// 0, 0 in place of 0, 0, 1, 2.
TEST_P(SurfaceTransformTest, StretchLoopsGiveEachLayoutsValues)
{
    for (const TransformCase& c : kStretchCases)
        for (bool palette : {false, true})
        {
            // In this table x holds 0 or 1 and is not a position.
            const bool mirrored = c.x != 0.0f;
            SCOPED_TRACE(testing::Message()
                         << (mirrored ? "mirrored" : "plain") << " colour " << c.color.mRed << ","
                         << c.color.mGreen << "," << c.color.mBlue << "," << c.color.mAlpha << " mode "
                         << c.drawMode << (palette ? " palette" : " bits"));
            auto source = Source(kStretchSource, 3, palette);
            auto target = Filled();
            // The fast flag changes nothing in the mirrored draw.
            for (bool fast : {true, false})
            {
                // A plain stretch without the fast flag is a smooth one, so the point-sampled
                // values do not apply to it.
                if (!mirrored && !fast)
                    continue;
                // Each pass needs its own background, because a second blended or additive draw
                // over the first would give other values.
                auto drawn = Filled();
                if (mirrored)
                    drawn->BlitStretchedMirrored(source.get(), Rect<int>(1, 0, 4, 3), Rect<int>(0, 0, 3, 2),
                                                 kLargeClip, c.color, c.drawMode, fast);
                else
                    drawn->BlitStretched(source.get(), Rect<int>(1, 0, 4, 3), Rect<int>(0, 0, 3, 2),
                                         kLargeClip, c.color, c.drawMode, fast);
                EXPECT_EQ(DisplayHarness::Native(*drawn), Expected(c)) << (fast ? "fast" : "not fast");
            }
        }
}

TEST_P(SurfaceTransformTest, WhiteOnePixelSamplesOfTheEdgeCases)
{
    // Angle 0 at (10, 20) of an 8 x 8 opaque white source: columns 11 to 16 and rows 20 to 26 are
    // drawn, each sample on a source pixel, so a00 = 254 and inv = 2.
    Pixels white(64, 0xFFFFFFFF);
    // An opaque source of one colour makes every sample equal, which leaves the weight of the
    // sample as the one thing that can alter the result.
    auto source = Source(white, 8, false);
    for (std::uint32_t over : {0u, 1u})
    {
        // Over white the background has every channel bit of the layout set. The first pass uses
        // black, so between them they show what the draw brings and what it leaves of the
        // destination.
        const std::uint32_t bg =
            over != 0 ? 0x00FFFFFF & (kSurfaceFormats[GetParam()].red | kSurfaceFormats[GetParam()].green |
                                      kSurfaceFormats[GetParam()].blue)
                      : 0u;
        auto target = harness.Target(32, 32, Pixels(32 * 32, bg));
        target->BlitRotated(source.get(), 10.0f, 20.0f, Rect<int>(0, 0, 8, 8), kLargeClip, Color::White, 0,
                            0.0, 0.0f, 0.0f);
        const Pixels out = DisplayHarness::Native(*target);
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // The 8 x 8 source loses its first and last column and its last row, leaving 6 x 7
                // pixels. Pixels outside are checked in every layout, while exact values and the
                // count are checked for two.
                const bool inside = x >= 11 && x <= 16 && y >= 20 && y <= 26;
                drawn += out[y * 32 + x] != bg ? 1 : 0;
                if (!inside)
                {
                    EXPECT_EQ(out[y * 32 + x], bg) << x << "," << y;
                }
            }
        // The top left pixel of the drawn area. It stands for all of them, as source and
        // background are uniform.
        const std::uint32_t pixel = out[20 * 32 + 11];
        switch (GetParam())
        {
        case 0: // 5-6-5: nothing of the destination remains
            EXPECT_EQ(pixel, 0xFFFFu);
            break;
        case 3: // 8-8-8, red highest
            // The source gives 255 * 254 / 256 = 253 = 0xFD. White behind it adds 255 * 2 / 256,
            // which rounds down to 1 and makes 0xFE, while black adds nothing.
            EXPECT_EQ(pixel, over != 0 ? 0x00FEFEFEu : 0x00FDFDFDu);
            break;
        default:
            break;
        }
        if (GetParam() == 0 || GetParam() == 3)
        {
            // The count is of pixels that differ from the background. In 5-6-5 white over white is
            // 0xFFFF again, so none differ; in 8-8-8 the result 0xFE is one below the background,
            // so all 42 do.
            EXPECT_EQ(drawn, over != 0 && GetParam() == 0 ? 0 : 6 * 7);
        }
    }
}

// Two roundings follow each other, one when the colour is packed and one when coverage is applied:
// 31 becomes 30 and then 30 * 255 / 256 = 29. Over white the small rest of the destination brings
// it back to 30. The zeros for 5-5-5 and 4-4-4 are not compared; there the two covered pixels must
// merely agree.
TEST_P(SurfaceTransformTest, CoverageFillBlendsEveryFieldByItsMask)
{
    // 5-6-5: opaque white packs to 30, 62, 30; at coverage 255 it gives 29, 61, 29 over black and
    // 30, 62, 30 over white. 32 bits: white packs to 254 in each channel.
    const std::array<std::uint32_t, kFormats> overBlack = {(29u << 11) | (61u << 5) | 29u, 0, 0, 0x00FDFDFD,
                                                           0x00FDFDFD};
    auto target = harness.Target(4, 1, Pixels{0, 0, 0, 0});
    // A span is row, first column and width, so this one covers columns 1 to 3 of row 0.
    const Vesk::Span spans[] = {{0, 1, 3}};
    // One byte for each pixel of a mask 4 wide and 1 high. Column 0 has full coverage but lies
    // outside the span, which shows that the span limits the fill and the mask alone does not.
    const unsigned char coverage[] = {255, 255, 0, 255};
    target->FillSpansWithCoverage(spans, 1, Color::White, DRAWMODE_ADDITIVE, coverage, 0, 0, 4, 1);
    const Pixels out = DisplayHarness::Native(*target);
    EXPECT_EQ(out[0], 0u) << "outside the span";
    EXPECT_EQ(out[2], 0u) << "coverage 0 leaves the pixel";
    // The pixels on either side of the gap must match, so a skipped pixel may not shift or alter
    // the ones after it.
    EXPECT_EQ(out[1], out[3]);
    if (GetParam() == 0 || GetParam() >= 3)
    {
        EXPECT_EQ(out[1], overBlack[GetParam()]);
    }
    // The fill wrote to the surface, so no copy in memory may remain.
    EXPECT_EQ(target->mBits, nullptr);
    if (GetParam() == 0)
    {
        auto white = harness.Target(1, 1, Pixels{0xFFFF});
        const Vesk::Span one[] = {{0, 0, 1}};
        // Shares the wider mask above but reads its first entry alone, as the target and the span
        // are one pixel.
        white->FillSpansWithCoverage(one, 1, Color::White, 0, coverage, 0, 0, 4, 1);
        EXPECT_EQ(DisplayHarness::Native(*white)[0], (30u << 11) | (62u << 5) | 30u);
    }
    // A colour of alpha 0 and zero spans change nothing.
    auto unchanged = harness.Target(4, 1, Pixels(4, Background()));
    // The mask has full coverage here, so it is the colour's alpha that must stop the fill. The
    // next call has an opaque colour and a valid mask, and there the count of zero must do it.
    unchanged->FillSpansWithCoverage(spans, 1, Color(255, 255, 255, 0), 0, coverage, 0, 0, 4, 1);
    unchanged->FillSpansWithCoverage(spans, 0, Color::White, 0, coverage, 0, 0, 4, 1);
    EXPECT_EQ(DisplayHarness::Native(*unchanged), Pixels(4, Background()));
}

// Checks the shape of the line and the clamp instead of single shares, so one set of conditions
// serves every layout without a table.
TEST_P(SurfaceTransformTest, AdditiveSmoothLineAddsByCoverage)
{
    auto target = harness.Target(12, 4, Pixels(48, 0));
    target->DrawLineSmooth(0.0, 0.0, 10.0, 1.0, Color::White, DRAWMODE_ADDITIVE);
    const Pixels out = DisplayHarness::Native(*target);
    // The three masks together are every channel at its maximum, which is white in this layout.
    const std::uint32_t full = kSurfaceFormats[GetParam()].red | kSurfaceFormats[GetParam()].green |
                               kSurfaceFormats[GetParam()].blue;
    // The start pixel has the whole weight: white added onto black is the channels' maximum.
    EXPECT_EQ(out[0], full);
    // One pixel in columns 0 and 10, two (one below the other) in the columns between.
    for (int x = 1; x <= 9; ++x)
    {
        // The target started black, so any pixel that is not zero was reached by the line.
        int lit = 0;
        for (int y = 0; y < 4; ++y)
            lit += out[y * 12 + x] != 0 ? 1 : 0;
        EXPECT_GE(lit, 1) << x;
        EXPECT_LE(lit, 2) << x;
    }
    EXPECT_EQ(out[11], 0u);
    // Over white it saturates.
    auto white = harness.Target(12, 4, Pixels(48, full));
    // Every share is now added to channels that are already full. A sum that wrapped or spilled
    // into the next channel would show up as a changed pixel.
    white->DrawLineSmooth(0.0, 0.0, 10.0, 1.0, Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(DisplayHarness::Native(*white), Pixels(48, full));
}

// ---- Routing ----

// An image that is no memory image, as the engine's render target is.
class ForeignImage : public Vesk::Image
{
public:
    // The size makes the 4 x 4 source rectangles below valid. Without it they could be clipped to
    // nothing, and the tests would pass without reaching the check on the kind of source.
    ForeignImage()
    {
        mWidth = 4;
        mHeight = 4;
    }
};

// Four refusals in a row on one target, each leaving the same picture, so the background can be
// compared after each. They differ in what becomes of the copy in memory: a foreign source drops
// it, a failed lock keeps it.
TEST(SurfaceTransformRouting, NoLockOtherSourcesAndFailedLocks)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto source = std::make_unique<Vesk::MemoryImage>(&harness.app);
    source->SetBits(kRotSource.data(), 4, 3);
    const Pixels background(16, 0x00102030);

    // With the no-lock flag nothing at all is drawn.
    auto target = harness.Target(4, 4, background);
    // Cleared again right after the draw, so that the steps below meet an ordinary surface.
    target->mNoLock = true;
    target->BlitRotated(source.get(), 0.0f, 0.0f, Rect<int>(0, 0, 4, 3), kLargeClip, Color::White, 0, 0.3, 2,
                        1);
    target->mNoLock = false;
    EXPECT_EQ(DisplayHarness::Native(*target), background);
    // The source counts as drawn although no pixel was written.
    EXPECT_TRUE(source->mDrawn);

    // A source that is no memory image draws nothing, but the memory copies go.
    ForeignImage foreign;
    // Creates the copy in memory, so that finding it gone after the draw means something. The
    // first draw drops it, which is why it has to be made again before the mirrored stretch.
    target->GetBits();
    target->BlitRotated(&foreign, 0.0f, 0.0f, Rect<int>(0, 0, 4, 4), kLargeClip, Color::White, 0, 0.0, 0, 0);
    EXPECT_EQ(target->mBits, nullptr);
    target->GetBits();
    target->BlitStretchedMirrored(&foreign, Rect<int>(0, 0, 4, 4), Rect<int>(0, 0, 4, 4), kLargeClip,
                                  Color::White, 0, true);
    EXPECT_EQ(target->mBits, nullptr);
    EXPECT_EQ(DisplayHarness::Native(*target), background);

    // A failed lock draws nothing and keeps the memory copies.
    target->GetBits();
    // Makes the surface's Lock call return an error until the failures are cleared. The setting is
    // not tied to this target, so it has to be cleared before anything else needs a lock.
    Platform::FailDirectDrawCall("Lock", Platform::DDERR_SURFACEBUSY);
    target->BlitStretched(source.get(), Rect<int>(0, 0, 4, 4), Rect<int>(0, 0, 4, 3), kLargeClip,
                          Color::White, 0, true);
    Platform::ClearDirectDrawFailures();
    // As nothing reached the surface, the copy still matches it and there is no reason to drop it.
    EXPECT_NE(target->mBits, nullptr);
    EXPECT_EQ(DisplayHarness::Native(*target), background);

    // A source rectangle one pixel wide draws nothing on the surface, at any angle.
    for (double angle : {0.0, 0.7, 2.0})
        target->BlitRotated(source.get(), 0.5f, 0.5f, Rect<int>(1, 0, 1, 3), kLargeClip, Color::White, 0,
                            angle, 0.5f, 1.5f);
    // Judges the three narrow draws above together. The rotated loop leaves out the outermost
    // columns, so a source one pixel wide has nothing left to show.
    EXPECT_EQ(DisplayHarness::Native(*target), background);
}

// Two separate reasons send a draw to software, and each is set up without the other: transparent
// pixels with the display outside 3D mode, then 3D mode with an image marked as opaque.
TEST(SurfaceTransformRouting, TransparentTargetsAndThreeDModeDrawInSoftware)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto source = std::make_unique<Vesk::MemoryImage>(&harness.app);
    source->SetBits(kRotSource.data(), 4, 3);

    // A destination with transparent pixels takes the software draws: its surface is let go and
    // the bits hold the picture, as the memory image draws it.
    Pixels clear(16, 0x00000000);
    // Makes the same draw on a plain memory image, which gives the expected bits without a table
    // of numbers.
    Vesk::MemoryImage reference(&harness.app);
    reference.SetBits(clear.data(), 4, 4);
    reference.BlitRotated(source.get(), 0.0f, 0.0f, Rect<int>(0, 0, 4, 3), kLargeClip, Color::White, 0, 0.4,
                          2.0f, 1.5f);
    Vesk::DDImage target(harness.display);
    target.SetBits(clear.data(), 4, 4);
    // The surface has to be there first, or finding none after the draw would prove nothing.
    target.MakeSurface();
    target.BlitRotated(source.get(), 0.0f, 0.0f, Rect<int>(0, 0, 4, 3), kLargeClip, Color::White, 0, 0.4,
                       2.0f, 1.5f);
    EXPECT_EQ(target.mSurface, nullptr);
    // ASSERT and not EXPECT, because the next statement reads through the pointer.
    ASSERT_NE(target.mBits, nullptr);
    EXPECT_TRUE(std::equal(target.mBits.get(), target.mBits.get() + 16, reference.GetBits()));

    // While the display is in 3D mode an off-screen image draws its smooth stretches in software.
    auto opaque = harness.Target(4, 4, Pixels(16, 0x00405060));
    // Rules out transparency as the reason for the software route, so that 3D mode is what the
    // check below depends on.
    opaque->SetAlphaFlags(false, false);
    harness.display->is3D = true;
    // The last argument asks for the smooth stretch and not the fast one.
    opaque->BlitStretched(source.get(), Rect<int>(0, 0, 4, 4), Rect<int>(0, 0, 4, 3), kLargeClip,
                          Color::White, 0, false);
    harness.display->is3D = false;
    EXPECT_EQ(opaque->mSurface, nullptr);
    EXPECT_NE(opaque->mBits, nullptr);
}

// The route needs a source with a surface of its own, white, normal mode and the fast flag. Each
// source pixel becomes a block of 2 x 2.
TEST(SurfaceTransformRouting, DisplaySourcesAreScaledByTheHardwareBlit)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    // An opaque 2 x 2 display image with a surface, stretched white and normal with the fast flag.
    auto source = harness.Target(2, 2, Pixels{0x00112233, 0x00445566, 0x00778899, 0x00AABBCC});
    auto target = harness.Target(4, 4, Pixels(16, 0));
    // Holds a lock across the call on purpose. A DirectDraw surface cannot be blitted to while
    // locked, so the stretch must let go of the lock and restore it for the unlock that follows.
    ASSERT_TRUE(target->LockSurface());
    target->BlitStretched(source.get(), Rect<int>(0, 0, 4, 4), Rect<int>(0, 0, 2, 2), kLargeClip,
                          Color::White, 0, true);
    EXPECT_EQ(target->mLockCount, 1) << "the lock is taken again after the blit";
    target->UnlockSurface();
    const Pixels out = DisplayHarness::Native(*target);
    EXPECT_EQ(out[0], 0x00112233u);
    EXPECT_EQ(out[1], 0x00112233u);
    // Column 2 of 4 maps to source column 2 * 2 / 4 = 1. The last pixel, at column 3 and row 3,
    // maps to column 1 and row 1.
    EXPECT_EQ(out[2], 0x00445566u);
    EXPECT_EQ(out[15], 0x00AABBCCu);
    EXPECT_EQ(target->mBits, nullptr);
}

// ---- Pixels in no memory form ----

TEST(SurfaceTransformRouting, VideoMemoryScreenImageNeitherTakesNorGivesPixels)
{
    DisplayHarness harness(Testing::k888, 32, 16);
    ASSERT_EQ(harness.InitWindowed(), 0);
    // Comes before the screen image is fetched, and the flag asserted below confirms that the
    // image refuses locks. The rest of the test depends on that state.
    harness.display->SetVideoMemoryDrawing(true);
    Vesk::DDImage* screen = harness.display->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->mNoLock);
    auto source = std::make_unique<Vesk::MemoryImage>(&harness.app);
    source->SetBits(kRotSource.data(), 4, 3);

    // The display in 3D mode sends these draws to software, where the screen has no bits: they
    // draw nothing instead of writing through a missing pixel array.
    harness.display->is3D = true;
    screen->BlitStretched(source.get(), Rect<int>(0, 0, 8, 6), Rect<int>(0, 0, 4, 3), kLargeClip,
                          Color::White, 0, false);
    // The remaining draws cover the other ways into software: a fractional position, a plain blit,
    // a translucent fill and a smooth line. Each must notice that there are no bits to write to,
    // and the test has to get through them without a crash.
    screen->BlitAtFloat(source.get(), 1.5f, 2.5f, Rect<int>(0, 0, 4, 3), kLargeClip, Color::White, 0);
    screen->Blit(source.get(), 1, 1, Rect<int>(0, 0, 4, 3), Color::White, 0);
    screen->FillRect(Rect<int>(0, 0, 4, 4), Color(10, 20, 30, 128), 0);
    screen->DrawLineSmooth(0.5, 0.5, 9.5, 4.5, Color::White, 0);
    harness.display->is3D = false;
    EXPECT_EQ(screen->mBits, nullptr);

    // Nothing is read from it either.
    Vesk::MemoryImage target(&harness.app);
    Pixels black(64, 0xFF000000);
    // Opaque black is a known start. The five draws below ask for the screen's pixels by copying,
    // adding, rotating and both kinds of stretch, and a single comparison at the end covers them
    // all.
    target.SetBits(black.data(), 8, 8);
    target.Blit(screen, 0, 0, Rect<int>(0, 0, 8, 8), Color::White, 0);
    target.Blit(screen, 0, 0, Rect<int>(0, 0, 8, 8), Color::White, DRAWMODE_ADDITIVE);
    target.BlitRotated(screen, 0.5f, 0.5f, Rect<int>(0, 0, 8, 8), kLargeClip, Color::White, 0, 0.5, 4, 4);
    target.BlitStretched(screen, Rect<int>(0, 0, 8, 8), Rect<int>(0, 0, 4, 4), kLargeClip, Color::White, 0,
                         true);
    target.BlitStretched(screen, Rect<int>(0, 0, 8, 8), Rect<int>(0, 0, 4, 4), kLargeClip, Color::White, 0,
                         false);
    EXPECT_TRUE(std::equal(black.begin(), black.end(), target.GetBits()));
}

TEST(SurfaceTransformRouting, SoftwareDrawsOntoAnAdoptedSurfaceTouchOnlyTheirArea)
{
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    // An image on a surface the display made, as the screen and the cursor areas are.
    Platform::DDSURFACEDESC2 desc;
    // DirectDraw checks the size to tell which version of the structure it was given, and the
    // flags say which fields hold values. A field set without its flag is ignored.
    desc.dwSize = Platform::kDDSurfaceDesc2Size;
    desc.dwFlags = Platform::DDSD_CAPS | Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT;
    desc.dwWidth = 32;
    desc.dwHeight = 16;
    desc.ddsCaps.dwCaps = Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_SYSTEMMEMORY;
    Platform::IDirectDrawSurface* surface = nullptr;
    ASSERT_EQ(harness.display->CreateSurface(&desc, &surface), Platform::DD_OK);
    Vesk::DDImage adopted(harness.display);
    adopted.SetSurface(surface);
    // Gives up the reference that CreateSurface handed out. The image goes on using the surface,
    // so it has to hold a reference of its own by now.
    surface->Release();
    // Marks the image as opaque, because a target with transparent pixels would let its surface go
    // and this test is about keeping it.
    adopted.SetAlphaFlags(false, false);
    const Pixels background(32 * 16, 0x00203040);
    // Puts the picture on the surface directly, so the image holds no bits of it and must read
    // back what it needs.
    DisplayHarness::WriteSurface(adopted, background);
    auto source = std::make_unique<Vesk::MemoryImage>(&harness.app);
    // Half transparent red, so that the result depends on the destination. If the area were not
    // read back before blending, the wrong background would show through.
    Pixels red(4, 0x80FF0000);
    source->SetBits(red.data(), 2, 2);

    // While the display is in 3D mode its off-screen images blit in software.
    harness.display->is3D = true;
    adopted.Blit(source.get(), 3, 2, Rect<int>(0, 0, 2, 2), Color::White, 0);
    // Bits read back for one area are no copy of the picture: the surface stays the only one.
    EXPECT_EQ(adopted.mBits, nullptr);
    // A second area, apart from the first. The later comparison shows whether the first blit was
    // really written back and survives this one.
    adopted.Blit(source.get(), 10, 5, Rect<int>(0, 0, 2, 2), Color::White, 0);
    harness.display->is3D = false;
    EXPECT_NE(adopted.mSurface, nullptr) << "the image keeps the surface";

    Vesk::MemoryImage reference(&harness.app);
    // The same colour as the surface's background, with the alpha byte that a memory image needs
    // for opaque pixels. The comparison masks that byte off, since the surface was filled with
    // zero there.
    Pixels opaque(background.size(), 0xFF203040);
    reference.SetBits(opaque.data(), 32, 16);
    reference.SetAlphaFlags(false, false);
    reference.Blit(source.get(), 3, 2, Rect<int>(0, 0, 2, 2), Color::White, 0);
    reference.Blit(source.get(), 10, 5, Rect<int>(0, 0, 2, 2), Color::White, 0);
    const Pixels out = DisplayHarness::Native(adopted);
    int differing = 0;
    for (int i = 0; i < 32 * 16; ++i)
        differing += out[i] != (reference.GetBits()[i] & 0xFFFFFF) ? 1 : 0;
    // Covers all 512 pixels, so damage outside the two small areas counts too. Adding the
    // differences up gives one failure with a number instead of a message for each pixel.
    EXPECT_EQ(differing, 0);
    // Makes sure the first blit had an effect, since two untouched pictures would be equal as
    // well.
    EXPECT_NE(out[2 * 32 + 3], 0x00203040u);
}

// The spans belong to the caller, who may use them again, so a fill that shifts them for its own
// use has to work on other storage.
TEST(SurfaceTransformRouting, CoverageSpansThroughThreeDAreLeftAsGiven)
{
    DisplayHarness harness(Testing::k888, 32, 16, 0, 0, 1024, 768);
    // Set before the display is initialised, unlike in the tests above, which switch it for single
    // draws. The assertion on the screen image confirms that its draws really go through 3D.
    harness.display->is3D = true;
    ASSERT_EQ(harness.InitWindowed(), 0);
    Vesk::DDImage* screen = harness.display->GetScreenImage();
    ASSERT_TRUE(screen->DrawsThrough3D());
    Vesk::Span spans[] = {{4, 6, 5}, {5, 7, 3}};
    // All zero, as the test looks at the spans and not at the picture.
    const unsigned char coverage[32 * 16] = {};
    screen->FillSpansWithCoverage(spans, 2, Color::White, 0, coverage, 0, 0, 32, 16);
    // Both spans are checked, each with different coordinates, so a change to one alone or an
    // exchange of row and column is noticed.
    EXPECT_EQ(spans[0].mY, 4);
    EXPECT_EQ(spans[0].mX, 6);
    EXPECT_EQ(spans[1].mY, 5);
    EXPECT_EQ(spans[1].mX, 7);
}

} // namespace

// The software triangles: clipping, the fill convention (no seams and no pixel drawn twice
// between triangles that share edges), texel-exact copies, the destination formats, vertex
// colours, tints, filtering and additive drawing, the matrix draw, the coverage fill, and the
// drawing context's triangles reaching a memory image.
#include "graphics/base/Matrix3.h"
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/draw/Graphics.h"
#include "graphics/draw/SwTriangles.h"
#include "graphics/draw/TriVertex.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Testing::MakeFilled;
using Testing::MakeImage;
using Testing::PixelOf;
using Testing::Pixels;
using Vesk::Color;
using Vesk::MemoryImage;
using Vesk::Rect;
using Vesk::SwVertex;
using Vesk::TriVertex;

namespace
{

// Triangles are rasterised into small images and the resulting pixels compared with colours worked
// out by hand. V and Quad build the vertex arrays, which go mostly to BlitTriangles; a null
// texture there leaves the vertex colour as the source. Half-transparent white over black is used
// where double drawing matters, because a second blend gives a brighter pixel than the first. The
// clipping tests call SwClipPolygon directly and share one global vertex pool, which they must
// reset before each call. Later tests reach the same drawing through a matrix, a drawing context
// and display surfaces, and the coverage fill is checked on its own.
constexpr std::uint32_t kBlack = 0xFF000000;

// A colour left at 0 means the vertex has none, so the texture shows with the tint alone. A
// transparent vertex therefore needs some colour bits set, such as 0x00FFFFFF.
TriVertex V(float x, float y, std::uint32_t color = 0, float u = 0.0f, float v = 0.0f)
{
    TriVertex t;
    t.x = x;
    t.y = y;
    t.color = color;
    t.u = u;
    t.v = v;
    return t;
}

// Two triangles covering the rectangle with texture coordinates 0..1; corners half a pixel
// before the pixel centres, as the drawing contexts place them.
std::vector<TriVertex> Quad(float x, float y, float w, float h, std::uint32_t color = 0)
{
    // For x = 2 and w = 5 the edges lie at 1.5 and 6.5, so pixel centres 2 to 6 are inside and
    // none falls on an outer edge. The first centre is half a pixel in, at u = 0.1, which is the
    // middle of the first of five texels.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + w, y1 = y0 + h;
    return {V(x0, y0, color, 0, 0), V(x1, y0, color, 1, 0), V(x0, y1, color, 0, 1),
            V(x0, y1, color, 0, 1), V(x1, y0, color, 1, 0), V(x1, y1, color, 1, 1)};
}

bool Contains(const Rect<int>& r, int x, int y)
{
    // The right and bottom limits are exclusive, matching the fill convention, so a rectangle
    // without width or height contains nothing.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

Rect<int> Whole(const MemoryImage& image)
{
    return Rect<int>(0, 0, image.mWidth, image.mHeight);
}

// ---- Clipping ----

TEST(SwClipPolygon, CutsToTheLimitsOrDropsWhatFallsOutside)
{
    struct Case
    {
        const char* name;
        SwVertex a, b, c;
        int expected; // vertex count, 0 when nothing is left
    };
    // Cutting one corner replaces it with two crossings, so three vertices become four: (15, 1)
    // gives way to (10, 1) and to a point near (10, 2.43). Each of the four limits can add at most
    // one vertex to a convex polygon, so 3 + 4 = 7 is the most a triangle can reach, and the last
    // case does.
    const Case cases[] = {
        {"inside", {1, 1}, {5, 1}, {1, 5}, 3},
        {"wholly left", {-9, 1}, {-5, 1}, {-7, 5}, 0},
        {"wholly below", {1, 20}, {5, 20}, {1, 25}, 0},
        {"one corner out", {1, 1}, {15, 1}, {1, 5}, 4},
        {"across every edge", {21, -7}, {6, 12}, {-2, 2}, 7},
    };
    for (const Case& c : cases)
    {
        // Crossings are taken from this shared pool. Without the reset its count would include the
        // earlier cases and the bound at the end of the loop would lose its meaning.
        Vesk::gSwClipVertexPool.count = 0;
        SwVertex a = c.a, b = c.b, d = c.c;
        // The polygon is passed as pointers ended by a null. The output is ended the same way,
        // which is why it has one slot more than the largest polygon.
        SwVertex* polygon[] = {&a, &b, &d, nullptr};
        SwVertex* out[Vesk::kSwMaxPolygon + 1];
        const int n = Vesk::SwClipPolygon(polygon, 0, 10, 0, 10, out);
        EXPECT_EQ(n, c.expected) << c.name;
        for (int i = 0; i < n; ++i)
        {
            // Crossings are computed in float and may miss the limit by a rounding error, hence
            // the small tolerance.
            EXPECT_GE(out[i]->x, -1e-4f) << c.name;
            EXPECT_LE(out[i]->x, 10 + 1e-4f) << c.name;
            EXPECT_GE(out[i]->y, -1e-4f) << c.name;
            EXPECT_LE(out[i]->y, 10 + 1e-4f) << c.name;
        }
        // The output array starts uninitialised, so its terminator is looked at only when vertices
        // are left.
        EXPECT_EQ(n == 0 ? nullptr : out[n], nullptr) << c.name;
        // A straight limit crosses the outline of a convex polygon at most twice, so four limits
        // need at most 8 new vertices.
        EXPECT_LE(Vesk::gSwClipVertexPool.count, 8) << c.name;
    }
}

TEST(SwClipPolygon, CrossingsInterpolateTextureAndEveryColourChannel)
{
    Vesk::gSwClipVertexPool.count = 0;
    SwVertex a{0, 0, 0, 0, 0xFF0000FF};
    SwVertex b{20, 0, 1, 0, 0x00FF0000};
    SwVertex c{0, 5, 0, 1, 0xFF0000FF};
    SwVertex* polygon[] = {&a, &b, &c, nullptr};
    SwVertex* out[Vesk::kSwMaxPolygon + 1];
    // The lower limits are -1 so that the corners at 0 lie clearly inside. Only b is cut off, and
    // the result runs a, crossing a-b, crossing b-c, c.
    ASSERT_EQ(Vesk::SwClipPolygon(polygon, -1, 10, -1, 10, out), 4);
    // The crossing on the edge a-b at x = 10 lies half way: each channel truncated on its own.
    const SwVertex* crossing = out[1];
    EXPECT_FLOAT_EQ(crossing->x, 10.0f);
    EXPECT_FLOAT_EQ(crossing->u, 0.5f);
    // Alpha and blue fall from FF to 0 and red rises from 0 to FF, so each is 127.5 half way and
    // is cut to 7F. Averaging the packed values as single numbers would let a bit pass from red
    // into green and give 7FFF807F.
    EXPECT_EQ(crossing->color, 0x7F7F007Fu);
}

// ---- Fill convention ----

TEST(SoftwareTriangles, FanAroundOnePointLeavesNoSeamAndBlendsNoPixelTwice)
{
    // Sixteen triangles of a many-sided polygon around an off-grid centre, in half-transparent
    // white over black: every pixel is untouched or blended exactly once.
    auto image = MakeFilled(64, 64, kBlack);
    const float cx = 31.3f, cy = 30.7f, radius = 25.0f;
    constexpr int kSides = 16;
    std::vector<TriVertex> fan;
    for (int i = 0; i < kSides; ++i)
    {
        // The end angle of one triangle and the start angle of the next come from the same
        // expression, so both get bit-identical corners and share an exact edge. The last corner,
        // at 2 pi, rounds to the same floats as the first.
        const double a0 = 2 * M_PI * i / kSides, a1 = 2 * M_PI * (i + 1) / kSides;
        fan.push_back(V(cx, cy, 0x80FFFFFF));
        fan.push_back(V(cx + radius * static_cast<float>(std::cos(a0)),
                        cy + radius * static_cast<float>(std::sin(a0)), 0x80FFFFFF));
        fan.push_back(V(cx + radius * static_cast<float>(std::cos(a1)),
                        cy + radius * static_cast<float>(std::sin(a1)), 0x80FFFFFF));
    }
    image->BlitTriangles(nullptr, fan.data(), kSides, Whole(*image), Color::White, 0, 0.0f, 0.0f, 0);

    // The sample pixel (31, 30) lies less than one pixel from the centre, well inside the fan, and
    // serves as the colour of a single blend.
    const std::uint32_t once = image->GetBits()[static_cast<int>(cy) * 64 + static_cast<int>(cx)];
    // If nothing had been drawn, the sample would be black and the check for untouched or blended
    // pixels would pass on an empty image.
    ASSERT_NE(once, kBlack);
    // The sides come as close as 25 x cos(pi / 16), about 24.5, to the centre. One pixel less is
    // surely covered, so a black pixel there is a gap; farther out both colours are accepted.
    const double inner = radius * std::cos(M_PI / kSides) - 1.0;
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            const std::uint32_t p = PixelOf(*image, x, y);
            EXPECT_TRUE(p == kBlack || p == once) << x << "," << y << " " << std::hex << p;
            if (std::hypot(x - cx, y - cy) < inner)
            {
                EXPECT_EQ(p, once) << "seam at " << x << "," << y;
            }
        }
    }
}

TEST(SoftwareTriangles, SharedEdgeOfTwoHalvesCoversTheRectangleOnce)
{
    // The two triangles of a quad whose diagonal runs through pixel centres.
    auto image = MakeFilled(8, 8, kBlack);
    // Whole-number corners put the edges exactly on pixel centres, which Quad avoids. The diagonal
    // from (6, 1) to (1, 6) meets centres such as (3, 4), which touch both triangles and must go
    // to just one of them.
    std::vector<TriVertex> quad = {V(1, 1, 0x80FFFFFF), V(6, 1, 0x80FFFFFF), V(1, 6, 0x80FFFFFF),
                                   V(1, 6, 0x80FFFFFF), V(6, 1, 0x80FFFFFF), V(6, 6, 0x80FFFFFF)};
    image->BlitTriangles(nullptr, quad.data(), 2, Whole(*image), Color::White, 0, 0.0f, 0.0f, 0);
    // 3 + 3 is less than 7, so this pixel is inside the first triangle and off the diagonal, and a
    // wrong choice on the shared edge cannot spoil the reference.
    const std::uint32_t once = PixelOf(*image, 3, 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Left and top edges belong to the rectangle, right and bottom ones do not.
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 6;
            EXPECT_EQ(PixelOf(*image, x, y), inside ? once : kBlack) << x << "," << y;
        }
}

// ---- Textures, formats, colours ----

TEST(SoftwareTriangles, UnscaledQuadCopiesTexelsOneToOne)
{
    std::vector<std::uint32_t> texels;
    // Each texel gets its own grey, from 0 to 0E, so a copy shifted by a single texel is noticed.
    for (int i = 0; i < 5 * 3; ++i)
        texels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x101010));
    auto texture = MakeImage(5, 3, texels);
    // Both filters must give exact copies: at this size each pixel centre samples the middle of a
    // texel, where a linear blend gives its neighbours no weight.
    for (int filter : {0, 1})
    {
        auto image = MakeFilled(10, 10, kBlack);
        auto quad = Quad(2, 4, 5, 3);
        image->BlitTriangles(texture.get(), quad.data(), 2, Whole(*image), Color::White, 0, 0.0f, 0.0f,
                             filter);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelOf(*image, x + 2, y + 4), texels[y * 5 + x]) << "filter " << filter;
        // Column 7 = 2 + 5 and row 7 = 4 + 3 are the first ones past the quad.
        EXPECT_EQ(PixelOf(*image, 7, 4), kBlack);
        EXPECT_EQ(PixelOf(*image, 2, 7), kBlack);
    }
}

TEST(SoftwareTriangles, ClipKeepsTheLastColumnAndRowAndNothingOutside)
{
    auto image = MakeFilled(12, 12, kBlack);
    auto quad = Quad(-5, -5, 40, 40, 0xFFFF0000);
    // This clip covers columns 2 to 7 and rows 3 to 6. Since right and bottom edges are not
    // filled, cutting the polygon exactly at the last centres, 7 and 6, would lose that column and
    // row.
    const Rect<int> clip(2, 3, 6, 4);
    image->BlitTriangles(nullptr, quad.data(), 2, clip, Color::White, 0, 0.0f, 0.0f, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(PixelOf(*image, x, y), Contains(clip, x, y) ? 0xFFFF0000u : kBlack) << x << "," << y;
}

TEST(SoftwareTriangles, HugeTurnedTrianglesStayInsideTheClip)
{
    // Corners far outside the image: the crossings made by clipping carry the rounding of such
    // large coordinates, which must not reach a pixel outside the clip rectangle.
    for (float reach : {1e5f, 1e7f, 1e8f, 3e9f})
    {
        auto image = MakeFilled(24, 16, kBlack);
        const Rect<int> clip(3, 2, 18, 12);
        // Near 1e8 neighbouring floats are 8 apart, so a crossing can be off by whole pixels, and
        // 3e9 no longer fits a 32-bit signed integer. The pixel bounds therefore have to be held
        // to the clip as well as the polygon.
        const std::vector<TriVertex> tris = {V(-reach, -0.7f * reach, 0xFF00FF00),
                                             V(0.9f * reach, -reach, 0xFF00FF00),
                                             V(0.3f * reach, reach, 0xFF00FF00)};
        image->BlitTriangles(nullptr, tris.data(), 1, clip, Color::White, 0, 0.0f, 0.0f, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
            {
                // Only pixels outside the clip are checked; which ones inside are covered is left
                // open because of the rounding.
                if (!Contains(clip, x, y))
                {
                    ASSERT_EQ(PixelOf(*image, x, y), kBlack) << reach << ": " << x << "," << y;
                }
            }
    }
}

TEST(SoftwareTriangles, EachDestinationFormatPacksTheColour)
{
    struct Case
    {
        int format;
        int bytes;
        std::uint32_t expected;
    };
    // The channels FF, 80 and 40 lose their low bits. For 565 they become FF >> 3 = 1F, 80 >> 2 =
    // 20 and 40 >> 3 = 08; with 555 green has only five bits, so 80 >> 3 = 10.
    const Case cases[] = {
        {Vesk::kSwFormatARGB8888, 4, 0xFFFF8040},
        {Vesk::kSwFormatRGB888, 4, 0x00FF8040}, // the fourth byte is left as it was
        {Vesk::kSwFormatRGB565, 2, (0x1Fu << 11) | (0x20u << 5) | 0x08u},
        {Vesk::kSwFormatRGB555, 2, (0x1Fu << 10) | (0x10u << 5) | 0x08u},
    };
    for (const Case& c : cases)
    {
        // The buffer is sized for four bytes a pixel; the two-byte formats use its first half. It
        // starts at zero, which is why the untouched fourth byte of RGB888 reads as 00.
        std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
        auto quad = Quad(0, 0, 4, 4, 0xFFFF8040);
        // This entry point takes raw memory, so the row length is given in bytes and changes with
        // the format: 16 or 8 here.
        Vesk::MemoryImage::BlitTrianglesToBits(nullptr, 2, quad.data(), Rect<int>(0, 0, 4, 4), Color::White,
                                               pixels.data(), 4 * c.bytes, c.format, 0.0f, 0.0f, 0);
        std::uint32_t value = 0;
        // The last pixel, (3, 3), is put together lowest byte first, the order in which a
        // little-endian machine stores it.
        for (int i = 0; i < c.bytes; ++i)
            value |= static_cast<std::uint32_t>(pixels[(4 * 3 + 3) * c.bytes + i]) << (8 * i);
        EXPECT_EQ(value, c.expected) << std::hex << c.format;
    }
}

TEST(SoftwareTriangles, VertexColoursTintsAndAlphaModulateTheTexture)
{
    auto texture = MakeFilled(4, 4, 0xFFFFFFFF);
    struct Case
    {
        const char* name;
        std::uint32_t vertexColor;
        Color tint;
        std::uint32_t dest;
        std::uint32_t expected;
    };
    // Half alpha over opaque black darkens white to 7F and keeps the destination's alpha at FF.
    // Over a clear pixel the destination's colour has no weight: alpha becomes the source's 80 and
    // red stays at FE, one short of full through integer rounding, where a plain mix with black
    // would halve it.
    const Case cases[] = {
        {"no vertex colour, white", 0, Color::White, kBlack, 0xFFFFFFFF},
        {"red vertices", 0xFFFF0000, Color::White, kBlack, 0xFFFF0000},
        {"tinted green", 0, Color(0, 255, 0, 255), kBlack, 0xFF00FF00},
        {"both multiply", 0xFF808080, Color(255, 0, 255, 255), kBlack, 0xFF800080},
        {"half alpha over black", 0x80FFFFFF, Color::White, kBlack, 0xFF7F7F7F},
        {"over a clear pixel", 0x80FF0000, Color::White, 0x00000000, 0x80FE0000},
        {"transparent draws nothing", 0x00FFFFFF, Color::White, 0xFF123456, 0xFF123456},
    };
    for (const Case& c : cases)
    {
        auto image = MakeFilled(4, 4, c.dest);
        auto quad = Quad(0, 0, 4, 4, c.vertexColor);
        image->BlitTriangles(texture.get(), quad.data(), 2, Whole(*image), c.tint, 0, 0.0f, 0.0f, 0);
        EXPECT_EQ(PixelOf(*image, 2, 2), c.expected) << c.name << " " << std::hex << PixelOf(*image, 2, 2);
    }
}

TEST(SoftwareTriangles, AdditiveModeAddsTheSourceScaledByItsAlpha)
{
    auto image = MakeFilled(4, 4, 0xFF404040);
    auto quad = Quad(0, 0, 4, 4, 0xFF808080);
    image->BlitTriangles(nullptr, quad.data(), 2, Whole(*image), Color::White, 1, 0.0f, 0.0f, 0);
    EXPECT_EQ(PixelOf(*image, 1, 1), 0xFFC0C0C0u);
    // This quad lands on the result of the first: C0 + F0 = 1B0 is more than a channel holds, and
    // has to stop at FF instead of carrying into the next channel.
    auto bright = Quad(0, 0, 4, 4, 0xFFF0F0F0);
    image->BlitTriangles(nullptr, bright.data(), 2, Whole(*image), Color::White, 1, 0.0f, 0.0f, 0);
    EXPECT_EQ(PixelOf(*image, 1, 1), 0xFFFFFFFFu); // saturates
}

TEST(SoftwareTriangles, LinearFilteringBlendsNeighbouringTexels)
{
    auto texture = MakeImage(2, 1, {0xFF000000, 0xFFFFFFFF});
    auto image = MakeFilled(8, 1, kBlack);
    auto quad = Quad(0, 0, 8, 1);
    // Pixel x samples at (x + 0.5) / 4 - 0.5 in texel centres. Pixel 0 gives -0.375 and pixel 7
    // gives 1.375, both beyond the outer centres, so the edge texel must be held, not wrapped
    // round to the other side. Pixels 3 and 4 fall at 0.375 and 0.625, between the two texels.
    image->BlitTriangles(texture.get(), quad.data(), 2, Whole(*image), Color::White, 0, 0.0f, 0.0f, 1);
    // Black at the left edge, white at the right one, rising between.
    EXPECT_EQ(PixelOf(*image, 0, 0), kBlack);
    EXPECT_EQ(PixelOf(*image, 7, 0), 0xFFFFFFFFu);
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(PixelOf(*image, x, 0) & 0xFF, PixelOf(*image, x - 1, 0) & 0xFF);
    EXPECT_GT(PixelOf(*image, 4, 0) & 0xFF, 0u);
    EXPECT_LT(PixelOf(*image, 3, 0) & 0xFF, 255u);
}

TEST(SoftwareTriangles, DegenerateInputDrawsNothingAndStillCountsAChange)
{
    auto image = MakeFilled(8, 8, kBlack);
    auto empty = std::make_unique<MemoryImage>(nullptr); // 0 x 0
    // Comparisons with NaN are false, so a test that rejects what lies beyond a limit lets such a
    // vertex through. It must neither draw nor lead to a write outside the image.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<TriVertex> tris = {
        V(1, 1, 0xFFFFFFFF),   V(5, 5, 0xFFFFFFFF),   V(3, 3, 0xFFFFFFFF), // on one line
        V(2, 2, 0xFFFFFFFF),   V(2, 2, 0xFFFFFFFF),   V(2, 2, 0xFFFFFFFF), // one point
        V(nan, 1, 0xFFFFFFFF), V(5, nan, 0xFFFFFFFF), V(1, 5, 0xFFFFFFFF),
    };
    // Four calls follow: degenerate triangles, an empty texture, a count of zero and a clip
    // without width. Each must raise the counter by exactly one although no pixel changes.
    const int before = image->mBitsChangedCount;
    image->BlitTriangles(nullptr, tris.data(), 3, Whole(*image), Color::White, 0, 0.0f, 0.0f, 0);
    auto quad = Quad(0, 0, 8, 8);
    image->BlitTriangles(empty.get(), quad.data(), 2, Whole(*image), Color::White, 0, 0.0f, 0.0f, 0);
    image->BlitTriangles(nullptr, quad.data(), 0, Whole(*image), Color::White, 0, 0.0f, 0.0f, 0);
    image->BlitTriangles(nullptr, quad.data(), 2, Rect<int>(0, 0, 0, 8), Color::White, 0, 0.0f, 0.0f, 0);
    EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(64, kBlack));
    EXPECT_EQ(image->mBitsChangedCount, before + 4);
}

TEST(SoftwareTriangles, ATextureIsMarkedDrawnAndItsAlphaAnalysed)
{
    auto texture = MakeFilled(2, 2, 0x80FFFFFF);
    texture->BitsChanged(); // the analysis is stale
    auto image = MakeFilled(4, 4, kBlack);
    auto quad = Quad(0, 0, 4, 4);
    image->BlitTriangles(texture.get(), quad.data(), 2, Whole(*image), Color::White, 0, 0.0f, 0.0f, 0);
    // Drawing writes to the texture's own bookkeeping: it is marked as drawn, and its stale alpha
    // analysis is redone. The texels' alpha of 80 is neither clear nor opaque, so the fresh
    // analysis must report partial alpha.
    EXPECT_TRUE(texture->mDrawn);
    EXPECT_FALSE(texture->mAlphaStale);
    EXPECT_TRUE(texture->mHasPartialAlpha);
}

// ---- The matrix draw ----

TEST(SoftwareMatrixDraw, PlacesTheCentredSourceThroughTheMatrix)
{
    std::vector<std::uint32_t> texels(16);
    for (int i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | static_cast<std::uint32_t>((i + 1) * 0x0F0F0F);
    auto texture = MakeImage(4, 4, texels);

    // Identity: the 2 x 2 part at (1, 1) is centred on (5, 5), so it covers pixels 4 and 5.
    auto image = MakeFilled(10, 10, kBlack);
    Vesk::Matrix3 m;
    m.LoadIdentity();
    image->BlitWithMatrix(texture.get(), 5, 5, m, Whole(*image), Color::White, 0, Rect<int>(1, 1, 2, 2), 0);
    // Texels are stored in rows of four, so the part's corner (1, 1) is index 1 x 4 + 1 = 5, and
    // the row below it starts at 9.
    EXPECT_EQ(PixelOf(*image, 4, 4), texels[5]);
    EXPECT_EQ(PixelOf(*image, 5, 4), texels[6]);
    EXPECT_EQ(PixelOf(*image, 4, 5), texels[9]);
    EXPECT_EQ(PixelOf(*image, 5, 5), texels[10]);
    EXPECT_EQ(PixelOf(*image, 3, 4), kBlack);
    EXPECT_EQ(PixelOf(*image, 6, 5), kBlack);

    // A clip larger than the image reaches no pixel outside it.
    auto small = MakeFilled(4, 4, kBlack);
    // The whole 4 x 4 source centred on (2, 2) starts at 2 - 4 / 2 = 0 and fills the image
    // exactly, so both extreme corners can be checked.
    small->BlitWithMatrix(texture.get(), 2, 2, m, Rect<int>(-50, -50, 500, 500), Color::White, 0,
                          Rect<int>(0, 0, 4, 4), 0);
    EXPECT_EQ(PixelOf(*small, 0, 0), texels[0]);
    EXPECT_EQ(PixelOf(*small, 3, 3), texels[15]);

    // A quarter turn moves the top-left texel to the top right.
    auto turned = MakeFilled(10, 10, kBlack);
    Vesk::Matrix3 r;
    r.LoadIdentity();
    r.Rotate(static_cast<float>(M_PI / 2));
    turned->BlitWithMatrix(texture.get(), 5, 5, r, Whole(*turned), Color::White, 0, Rect<int>(0, 0, 4, 4), 0);
    // The turned square covers pixels 3 to 6 in both directions. Counting the corners that hold
    // the first texel shows it was placed once, without tying the check to a direction of
    // rotation.
    int corners = 0;
    for (auto [x, y] : {std::pair{3, 3}, {6, 3}, {3, 6}, {6, 6}})
        corners += PixelOf(*turned, x, y) == texels[0];
    EXPECT_EQ(corners, 1);
    EXPECT_NE(PixelOf(*turned, 3, 3), texels[0]); // no longer where it was
}

// ---- The coverage fill ----

TEST(CoverageFill, BlendsEachPixelByItsOwnCoverageByte)
{
    struct Case
    {
        const char* name;
        std::uint32_t dest;
        Color color;
        std::uint8_t coverage;
        std::uint32_t expected;
    };
    // Full coverage falls just short of the colour: (32 + 255 x 200) >> 8 = 199, which is C7. On a
    // clear pixel the coverage goes into the alpha, 7F, while the colours keep full weight: (255 x
    // 50) >> 8 = 49, which is 31.
    const Case cases[] = {
        // a = 255: each channel (D + 255 C) >> 8.
        {"full coverage", 0xFF204060, Color(200, 100, 50, 255), 255, 0xFFC76332u},
        {"no coverage", 0xFF204060, Color(200, 100, 50, 255), 0, 0xFF204060u},
        {"onto clear", 0x00000000, Color(200, 100, 50, 255), 127, 0x7FC76331u},
        {"clear colour", 0xFF204060, Color(200, 100, 50, 0), 255, 0xFF204060u},
    };
    for (const Case& c : cases)
    {
        auto image = MakeFilled(3, 1, c.dest);
        const std::uint8_t coverage[3] = {c.coverage, c.coverage, c.coverage};
        Vesk::Span span;
        span.mY = 0;
        span.mX = 0;
        span.mWidth = 3;
        // The last four numbers place the mask in the image: its corner, then its width and
        // height.
        image->FillSpansWithCoverage(&span, 1, c.color, 0, coverage, 0, 0, 3, 1);
        EXPECT_EQ(PixelOf(*image, 1, 0), c.expected) << c.name << " " << std::hex << PixelOf(*image, 1, 0);
    }
}

TEST(CoverageFill, ZeroCoverageKeepsLaterPixelsInPlaceAndSpansOutsideAreCut)
{
    auto image = MakeFilled(4, 2, kBlack);
    // The mask's corner is at (1, 0): row 0 reads bytes 0..3 for x = 1..4.
    const std::uint8_t coverage[8] = {255, 0, 255, 255, 255, 255, 255, 255};
    Vesk::Span spans[3];
    spans[0].mY = 0;
    spans[0].mX = 1;
    spans[0].mWidth = 10; // runs past the image and the mask
    spans[1].mY = 5;      // below the image
    spans[1].mX = 0;
    spans[1].mWidth = 4;
    spans[2].mY = 1;
    spans[2].mX = -3; // starts before both
    // The span covers x = -3 to 1 and the mask begins at x = 1, so a single pixel is left. It must
    // read byte 4, the first of the mask's second row, not a byte counted from the span's start.
    spans[2].mWidth = 5;
    image->FillSpansWithCoverage(spans, 3, Color(255, 255, 255, 255), 0, coverage, 1, 0, 4, 2);
    // Full coverage of opaque white over black gives (0 + 255 x 255) >> 8 = 254 a channel.
    const std::uint32_t w = 0xFFFEFEFE;
    // Row 0 is cut to x = 1 to 3, of which the middle one has no coverage. Row 1 keeps only x = 1,
    // and the span on row 5 adds nothing.
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{kBlack, w, kBlack, w, kBlack, w, kBlack, kBlack}));
}

// ---- Through the drawing context ----

TEST(SoftwareTriangles, DrawingContextTrianglesReachTheMemoryImage)
{
    auto image = MakeFilled(16, 16, kBlack);
    auto texture = MakeFilled(2, 2, 0xFF00FF00);
    Vesk::Graphics g(image.get());
    g.Translate(4, 5);
    // The clip is given before translation, so it becomes columns 4 to 6 from row 5 down, and its
    // height is cut at the image's bottom. The quad is moved by the same (4, 5) and loses five of
    // its eight columns.
    g.IntersectClipRect(0, 0, 3, 100);
    auto quad = Quad(0, 0, 8, 2);
    g.DrawTrianglesTextured(texture.get(), quad.data(), 2);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(PixelOf(*image, x, 5), x >= 4 && x < 7 ? 0xFF00FF00u : kBlack) << x;
    // The quad is two rows high and starts at row 5, so row 7 is the first below it.
    EXPECT_EQ(PixelOf(*image, 5, 7), kBlack);
}

TEST(SoftwareTriangles, DisplayImagesDrawOnTheirLockedSurface)
{
    struct Case
    {
        Testing::SurfaceFormat format;
        std::uint32_t red; // as the surface stores opaque red; the background where not drawn
    };
    // Opaque red is five set bits at the top of a 16-bit pixel for 565, 1F << 11 = F800, and one
    // place lower for 555, 1F << 10 = 7C00. The 444 entry expects 0 throughout: triangles leave a
    // surface of that format unchanged.
    const Case cases[] = {
        {Testing::k565, 0xF800}, {Testing::k555, 0x7C00}, {Testing::k888, 0xFF0000}, {Testing::k444, 0}};
    for (const Case& c : cases)
    {
        Testing::DisplayHarness harness(c.format);
        // The image below is made from this display, so the test stops here if starting it does
        // not return 0.
        ASSERT_EQ(harness.InitWindowed(), 0);
        auto image = harness.Target(6, 4, std::vector<std::uint32_t>(24, 0));
        auto quad = Quad(1, 1, 3, 2, 0xFFFF0000);
        image->BlitTriangles(nullptr, quad.data(), 2, Rect<int>(0, 0, 6, 4), Color::White, 0, 0.0f, 0.0f, 0);
        std::vector<std::uint32_t> expected(24, 0);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; ++x)
                expected[y * 6 + x] = c.red;
        EXPECT_EQ(Testing::DisplayHarness::Native(*image), expected) << c.format.name;
        // A surface row can be longer than the six pixels shown, so drawing has to step by the
        // surface's own row length and stay out of the bytes after the last column.
        EXPECT_TRUE(Testing::DisplayHarness::RowEndsUntouched(*image)) << c.format.name;
    }
}

} // namespace

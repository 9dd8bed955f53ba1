// The drawing context: states and their stack, translation, clipped fills, outlines and lines,
// image draws with and without scale, and the nine-part image box.
#include "graphics/draw/Graphics.h"

#include "graphics/draw/tests/support/DrawRecorders.h"
#include "graphics/fonts/GraphicsGlobals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using Testing::RecordingImage;
using Vesk::Color;
using Vesk::Graphics;
using Vesk::Rect;

namespace
{

// A drawing context is pointed at an image that notes down each draw it receives as a string, so
// the tests check the geometry left after translation, scaling and clipping, not pixels. The lists
// are compared in order and in full, so an extra, missing or reordered call fails a test. Context
// state such as colour, clip and scale carries over from one step to the next within a test, and
// Clear() on the recording image empties only the list of calls.
const Color kRed(255, 0, 0, 255);

TEST(GraphicsState, ContextOnNoImageHasAnEmptyClip)
{
    Graphics g(nullptr);
    // Without an image the context points at the shared empty image, so the destination is not
    // null, and its clip starts 0 x 0.
    EXPECT_EQ(g.mDestImage, &Vesk::gEmptyImage);
    EXPECT_EQ(g.mClipRect, Rect<int>(0, 0, 0, 0));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_TRUE(g.mWriteColoredString);
}

TEST(GraphicsState, PopRestoresThePushedStateAndCopiesStartWithoutSavedStates)
{
    RecordingImage image(100, 50);
    Graphics g(&image);
    g.PopState(); // nothing saved: nothing changes
    EXPECT_EQ(g.mClipRect, Rect<int>(0, 0, 100, 50));

    g.PushState();
    g.SetColor(kRed);
    g.IntersectClipRect(10, 10, 5, 5);
    // The copy is made between push and pop, so it starts red with the 5 x 5 clip while g still
    // holds one saved state. The pop on g must leave the copy as it is.
    Graphics copy(g);
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.mClipRect, Rect<int>(0, 0, 100, 50));

    copy.PopState(); // the copy has no saved state to go back to
    EXPECT_EQ(copy.GetColor(), kRed);
    EXPECT_EQ(copy.mClipRect, Rect<int>(10, 10, 5, 5));
}

TEST(Graphics, PositionsAreTranslatedAndTruncatedTowardZero)
{
    struct Case
    {
        float translation;
        int x;
        int column;
    };
    // The sum of position and translation is truncated, not floored: 0 - 0.5 = -0.5 becomes column
    // 0, where flooring would give -1 and lose the pixel to the clip. 1 + 2.75 = 3.75 becomes 3.
    for (const Case& c : {Case{0.5f, 2, 2}, Case{-0.5f, 0, 0}, Case{2.75f, 1, 3}, Case{3.0f, 4, 7}})
    {
        RecordingImage image(20, 20);
        Graphics g(&image);
        g.mTransX = c.translation;
        g.FillRect(c.x, 0, 1, 1);
        EXPECT_THAT(image.calls, ElementsAre("fill " + std::to_string(c.column) + " 0 1 1"))
            << "translation " << c.translation << " x " << c.x;
    }
}

TEST(Graphics, FillIsClippedAndSkippedAtZeroAlpha)
{
    RecordingImage image(100, 100);
    Graphics g(&image);
    g.Translate(5, 5);
    g.IntersectClipRect(0, 0, 20, 10); // the clip is kept in destination pixels: (5, 5, 20, 10)
    // Translated to (15, -5, 40, 40). Against the clip, which spans x 5 to 25 and y 5 to 15, this
    // leaves (15, 5, 10, 10).
    g.FillRect(10, -10, 40, 40);
    g.FillRect(50, 50, 4, 4); // outside: an empty fill is still handed on
    // With alpha 0 the fill ends before the image is called, unlike the clipped-away fill above,
    // so the list stays at two entries.
    g.SetColor(Color(255, 255, 255, 0));
    g.FillRect(0, 0, 5, 5);
    EXPECT_THAT(image.calls, ElementsAre("fill 15 5 10 10", "fill 0 0 0 0"));
}

TEST(Graphics, OutlineInsideTheClipIsOneCallAndCutOutlinesAreFourStrips)
{
    RecordingImage image(100, 100);
    Graphics g(&image);
    g.DrawRect(0, 0, 10, 5);
    EXPECT_THAT(image.calls, ElementsAre("outline 0 0 10 5"));

    image.Clear();
    g.IntersectClipRect(0, 0, 8, 100);
    g.DrawRect(0, 0, 10, 5);
    // The strips come as top, bottom, left, right. The bottom edge lies on row 5, that is y +
    // height, and the left strip covers rows 1 to 4 so that no corner is drawn twice. The right
    // edge is beyond the clip's last column, 7, and is handed on as an empty fill.
    EXPECT_THAT(image.calls, ElementsAre("fill 0 0 8 1", "fill 0 5 8 1", "fill 0 1 1 4", "fill 0 0 0 0"));
}

TEST(Graphics, LinesAreClippedToTheLastPixelInside)
{
    struct Case
    {
        double x1, y1, x2, y2;
        bool visible;
        double ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {-10, 5, 30, 5, true, 0, 5, 19, 5}, {30, 5, -10, 5, true, 0, 5, 19, 5}, // ordered left to right
        {5, -10, 5, 30, true, 5, 0, 5, 19}, {-10, -10, 30, 30, true, 0, 0, 19, 19},
        {0, 0, 10, 0, true, 0, 0, 10, 0},                                      // on the near edges: kept
        {-10, 5, -1, 8, false, 0, 0, 0, 0}, {5, 20, 8, 40, false, 0, 0, 0, 0}, // the far edge is outside
    };
    RecordingImage image(100, 100);
    Graphics g(&image);
    g.IntersectClipRect(0, 0, 20, 20);
    for (const Case& c : cases)
    {
        // ClipLine changes its arguments in place, so each case works on copies. The ends are
        // compared only for a visible line.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(g.ClipLine(x1, y1, x2, y2), c.visible) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (c.visible)
        {
            EXPECT_DOUBLE_EQ(x1, c.ex1);
            EXPECT_DOUBLE_EQ(y1, c.ey1);
            EXPECT_DOUBLE_EQ(x2, c.ex2);
            EXPECT_DOUBLE_EQ(y2, c.ey2);
        }
    }

    // The smooth line keeps the translated ends in floating point.
    g.mTransX = 0.5f;
    // The ends become -9.5 and 30.5 and are cut to columns 0 and 19. The next line ends at -4.5,
    // wholly left of the clip, and reaches the image as no call.
    g.DrawLineSmooth(-10, 5, 30, 5);
    g.DrawLineSmooth(-10, 5, -5, 5);
    EXPECT_THAT(image.calls, ElementsAre("line 0 5 19 5"));
}

TEST(Graphics, ImageDrawsClipTheirSourceOrStretchWhenScaled)
{
    RecordingImage dest(100, 100);
    RecordingImage source(10, 10);
    Graphics g(&dest);
    g.SetColor(kRed);
    // Three columns fall off the left edge, so the source starts at column 3 and 7 of its 10
    // columns remain.
    g.DrawImage(&source, -3, 2);
    // The part ends at 5 + 6 = 11 in an image 10 wide. Such a part is dropped whole, not trimmed
    // to fit.
    g.DrawImagePart(&source, 50, 50, Rect<int>(5, 5, 6, 5)); // reaches past the image: nothing
    g.DrawImagePart(&source, 95, 0, Rect<int>(2, 2, 8, 8));
    g.SetColorizeImages(true);
    g.DrawImage(&source, 0, 0);
    EXPECT_THAT(dest.calls,
                ElementsAre("blit 0 2 from 3 0 7 10", "blit 95 0 from 2 2 5 8", "blit 0 0 from 0 0 10 10"));
    // The context was red for this draw too, but its colour reaches the image only once colorizing
    // is on. Until then white is passed.
    EXPECT_EQ(dest.colors[0], Color::White);
    EXPECT_EQ(dest.colors[2], kRed);

    dest.Clear();
    g.mScaleX = g.mScaleY = 2.0f;
    g.DrawImage(&source, 3, 4);
    // Scaling works around the origin: x becomes 10 + (20 - 10) x 2 = 30. The y origin is still 0.
    g.mScaleOrigX = 10.0f;
    g.DrawImagePart(&source, 20, 0, Rect<int>(0, 0, 5, 5));
    g.DrawImageStretched(&source, Rect<int>(1, 2, 30, 40), Rect<int>(0, 0, 10, 10)); // not scaled
    EXPECT_THAT(dest.calls, ElementsAre("stretch 6 8 20 20 from 0 0 10 10", "stretch 30 0 10 10 from 0 0 5 5",
                                        "stretch 1 2 30 40 from 0 0 10 10"));
}

TEST(Graphics, TrianglesTakeTheTranslationClipAndFilter)
{
    RecordingImage dest(64, 64);
    RecordingImage texture(8, 8);
    Graphics g(&dest);
    g.Translate(3, 4);
    g.IntersectClipRect(0, 0, 10, 10);
    g.SetTextureFilter(1);
    // The vertex pointer is null, so the context has to pass it on unread. The translation travels
    // beside the vertices as the offset 3 4 and is not added to them.
    g.DrawTrianglesTextured(&texture, nullptr, 2);
    EXPECT_THAT(dest.calls, ElementsAre("triangles 2 at 3 4 filter 1"));
    EXPECT_EQ(dest.lastClip, Rect<int>(3, 4, 10, 10));
}

TEST(Graphics, ImageBoxRepeatsEdgesAndCentreInsideTheirBands)
{
    RecordingImage dest(200, 100);
    RecordingImage source(30, 30);
    Graphics g(&dest);
    g.DrawImageBox(Rect<int>(0, 0, 95, 25), &source);

    const auto& calls = dest.calls;
    // The source splits into thirds of 10. Between the corners the box leaves 95 - 20 = 75
    // columns, which take 8 tiles, and 25 - 20 = 5 rows, which take one. That makes 4 corners, 8
    // top and bottom pairs, 2 sides and 8 centre tiles.
    ASSERT_EQ(calls.size(), 4u + 2 * 8 + 2 + 8);
    // Corners, unclipped by the bands.
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 4),
                ElementsAre("blit 0 0 from 0 0 10 10", "blit 85 0 from 20 0 10 10",
                            "blit 0 15 from 0 20 10 10", "blit 85 15 from 20 20 10 10"));
    // Eight tiles along the top and the bottom, the last cut at the band's end.
    EXPECT_EQ(calls[4], "blit 10 0 from 10 0 10 10");
    EXPECT_EQ(calls[5], "blit 10 15 from 10 20 10 10");
    EXPECT_EQ(calls[18], "blit 80 0 from 10 0 5 10");
    EXPECT_EQ(calls[19], "blit 80 15 from 10 20 5 10");
    // The side bands and the centre show the top five rows of their tiles.
    EXPECT_EQ(calls[20], "blit 0 10 from 0 10 10 5");
    EXPECT_EQ(calls[21], "blit 85 10 from 20 10 10 5");
    EXPECT_EQ(calls[22], "blit 10 10 from 10 10 10 5");
    EXPECT_EQ(calls[29], "blit 80 10 from 10 10 5 5");

    dest.Clear();
    // A rectangle without width ends in no call at all, not even an empty one.
    g.DrawImageBoxPart(Rect<int>(0, 0, 50, 50), Rect<int>(0, 0, 0, 30), &source);
    EXPECT_TRUE(dest.calls.empty());
}

} // namespace

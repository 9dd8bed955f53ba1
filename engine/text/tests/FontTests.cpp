// The engine's text renderer: glyph boxes by size and squeeze, advances and letter spacing,
// bounds from the first glyph with a height, case fallbacks, the shadow pass, the alternative
// font for East Asian runs (also with additive colour), clones and stacks, and faces that have
// nothing to draw with.
#include "engine/text/Font.h"

#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "engine/text/tests/support/BoxFont.h"

#include "engine/core/MathHelpers.h"
#include "graphics/draw/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Testing::TestFaces;

// One glyph quad as the context handed it on.
struct Quad
{
    float x;
    float y;
    float width;
    float height;
    std::uint32_t color;
    int drawMode;
};

class FontTest : public ::testing::Test
{
protected:
    FontTest() : frame(&recorder), g(nullptr) { Testing::BeginScreenFrame(g, &frame); }

    // The quads drawn so far: two triangles each, corners top-left, top-right, bottom-left first.
    std::vector<Quad> Quads()
    {
        g.Flush();
        std::vector<Quad> quads;
        for (const Testing::TriangleBatch& batch : recorder.batches)
        {
            for (std::size_t i = 0; i + 5 < batch.vertices.size(); i += 6)
            {
                const Vesk::TriVertex& topLeft = batch.vertices[i];
                const Vesk::TriVertex& topRight = batch.vertices[i + 1];
                const Vesk::TriVertex& bottomLeft = batch.vertices[i + 2];
                quads.push_back(Quad{topLeft.x + 0.5f, topLeft.y + 0.5f, topRight.x - topLeft.x,
                                     bottomLeft.y - topLeft.y, topLeft.color, batch.drawMode});
            }
        }
        return quads;
    }

    TestFaces faces;
    Testing::BatchRecorder recorder;
    Vesk::Graphics frame;
    Graphics g;
};

TEST_F(FontTest, TakesTheFaceMetricsAndDrawsAtItsSize)
{
    Font font(faces.capitals.get());
    EXPECT_EQ(font.height, 7.0f);
    EXPECT_EQ(font.ascent, 7.0f);
    EXPECT_EQ(font.size, 7.0f);

    EXPECT_EQ(font.Draw(&g, u"AB", 10.0f, 20.0f, true), FRect(10, 20, 10, 7));
    std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].x, 10.0f);
    EXPECT_EQ(quads[0].y, 20.0f);
    EXPECT_EQ(quads[0].width, 5.0f);
    EXPECT_EQ(quads[0].height, 7.0f);
    EXPECT_EQ(quads[1].x, 15.0f);
    // The text colour, black by default.
    EXPECT_EQ(quads[0].color, 0xFF000000u);
}

TEST_F(FontTest, SizeAndSqueezeScaleTheBoxes)
{
    struct Case
    {
        float size;
        float squeeze;
        FRect bounds;
    };
    const Case cases[] = {
        // Twice the face's height: every box and advance doubled.
        {14.0f, 1.0f, FRect(10, 20, 20, 14)},
        // Squeezed to half of that: the face's own boxes, half the lost height lower (23.5 is
        // rounded down).
        {14.0f, 0.5f, FRect(10, 23, 10, 7)},
        // A third larger: the second box starts at 16.67, rounded, and boxes are rounded up.
        {28.0f / 3, 1.0f, FRect(10, 20, 7 + 7, 10)},
    };
    for (const Case& c : cases)
    {
        Font font(faces.capitals.get());
        font.size = c.size;
        font.squeeze = c.squeeze;
        EXPECT_EQ(font.DrawAt(u"AB", 10.0f, 20.0f), c.bounds) << c.size << " " << c.squeeze;
    }
    // Squeeze 0.5 at size 40 moves the glyphs down by 10 pixels.
    Font font(faces.capitals.get());
    font.size = 40.0f;
    font.squeeze = 0.5f;
    EXPECT_EQ(font.DrawAt(u"AB", 10.0f, 20.0f).y, 30.0);
}

TEST_F(FontTest, LetterSpacingFollowsVisibleCharactersOnly)
{
    Font font(faces.capitals.get());
    EXPECT_EQ(font.DrawAt(u"A B", 0.0f, 0.0f).width, 5 + 3 + 5);
    font.letterSpacing = 2.0f;
    // After A, not after the blank; at twice the size the spacing doubles too.
    EXPECT_EQ(font.DrawAt(u"A B", 0.0f, 0.0f).width, 5 + 2 + 3 + 5);
    font.size = 14.0f;
    EXPECT_EQ(font.DrawAt(u"A B", 0.0f, 0.0f).width, 10 + 4 + 6 + 10);
}

TEST_F(FontTest, BoundsStartAtTheFirstGlyphWithAHeight)
{
    Font font(faces.capitals.get());
    EXPECT_EQ(font.DrawAt(u"  A", 10.0f, 0.0f), FRect(16, 0, 5, 7));
    // A trailing blank still spans its advance.
    EXPECT_EQ(font.DrawAt(u"A ", 10.0f, 0.0f), FRect(10, 0, 8, 7));
    EXPECT_EQ(font.DrawAt(u"", 10.0f, 4.0f), FRect(10, 4, 0, 0));
}

TEST_F(FontTest, MissingLettersFallBackToTheOtherCase)
{
    Font font(faces.capitals.get());
    EXPECT_EQ(font.Draw(&g, u"ab", 0.0f, 0.0f, true), FRect(0, 0, 10, 7));
    EXPECT_EQ(Quads().size(), 2u);
}

TEST_F(FontTest, CaseFormsOutsideAnEightBitTableHaveNoGlyph)
{
    Font font(faces.capitals.get());
    // y with diaeresis is 8-bit, its capital is not; the sharp s has no glyph in either case.
    // Neither draws or advances.
    EXPECT_EQ(font.Draw(&g, u"A\u00FF\u00DFB", 0.0f, 0.0f, true), FRect(0, 0, 10, 7));
    EXPECT_EQ(Quads().size(), 2u);
}

TEST_F(FontTest, TheShadowPassComesFirstAndOnlyTheMainPassCounts)
{
    Font font(faces.capitals.get());
    font.color = Color(1.0f, 1.0f, 1.0f, 0.8f);
    font.shadow = true;
    font.shadowAlphaFactor = 0.5f;
    font.shadowColor = Color(0.0f, 0.0f, 1.0f, 0.5f);
    g.snapX = true;

    EXPECT_EQ(font.DrawAt(u"A", 10.0f, 20.0f), FRect(10, 20, 5, 7));
    EXPECT_TRUE(Quads().empty());

    EXPECT_EQ(font.Draw(&g, u"A", 10.0f, 20.0f, true), FRect(10, 20, 5, 7));
    std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    // 0.8 x 0.5 x 0.5 = 0.2 of alpha, the shadow colour's blue.
    EXPECT_EQ(quads[0].color, 0x330000FFu);
    EXPECT_EQ(quads[0].x, 12.0f);
    EXPECT_EQ(quads[0].y, 22.0f);
    EXPECT_EQ(quads[1].color, 0xCCFFFFFFu);
    EXPECT_EQ(quads[1].x, 10.0f);
    // The colour and the snapping are back as they were.
    EXPECT_EQ(font.color, Color(1.0f, 1.0f, 1.0f, 0.8f));
    EXPECT_EQ(font.colorStack.Count(), 0);
    EXPECT_TRUE(g.snapX);
}

TEST_F(FontTest, EastAsianRunsGoToTheSmallerAlternativeFont)
{
    Font font(faces.capitals.get());
    font.alternativeFont = gc<Font>(new Font(faces.boxes.get()));
    font.alternativeFont->size = 3.0f;
    font.size = 50.0f;
    font.color = Color(1.0f, 0.0f, 0.0f, 1.0f);

    FRect r = font.Draw(&g, u"A\u6F22\u5B57", 0.0f, 0.0f, true);
    const float factor = 0.75f - 0.1f * std::sin(kPiF / 4);
    EXPECT_NEAR(font.alternativeFont->size, 50.0f * factor, 1e-4);
    EXPECT_EQ(font.alternativeFont->color, font.color);

    std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    // The ideographs begin where the Latin run's bounds end, about 8.02 pixels lower.
    EXPECT_EQ(quads[1].x, quads[0].x + quads[0].width);
    EXPECT_EQ(quads[0].y, 0.0f);
    EXPECT_EQ(quads[1].y, 8.0f);
    EXPECT_NEAR(quads[1].width, std::ceil(8.0f * 50.0f * factor / 8.0f), 1e-4);
    // The last run's height is the main font's size.
    EXPECT_EQ(r.y, 0.0);
    EXPECT_EQ(r.height, 8.0 + 50.0);
    EXPECT_EQ(r.width, quads[2].x + quads[2].width);
}

TEST_F(FontTest, AdditiveColourDrawsTheAlternativeGlyphsTwice)
{
    Font font(faces.capitals.get());
    font.alternativeFont = gc<Font>(new Font(faces.boxes.get()));
    font.color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    g.SetAdditiveColor(true);

    font.Draw(&g, u"\u6F22", 0.0f, 0.0f, true);
    std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(quads[0].drawMode, 0);
    EXPECT_EQ(quads[1].color, 0xFF00FF00u);
    EXPECT_EQ(quads[1].drawMode, 1);
    EXPECT_TRUE(g.GetAdditiveColor());
    EXPECT_EQ(frame.GetDrawMode(), 0);
}

TEST_F(FontTest, ClonesShareTheFaceButNotTheShadowPlacementOrStacks)
{
    Font font(faces.capitals.get());
    font.shadow = true;
    font.shadowAlphaFactor = 0.75f;
    font.shadowOffsetX = 1.0f;
    font.shadowOffsetY = 1.0f;
    font.shadowColor = Color::White;
    font.squeeze = 0.5f;
    font.letterSpacing = -1.5f;
    font.alternativeFont = gc<Font>(new Font(faces.boxes.get()));
    font.PushSize(30.0f);

    gc<Font> copy = font.CloneWithColor(12.0f, Color::Yellow);
    EXPECT_EQ(copy->faces.At(0).Get(), faces.capitals.get());
    EXPECT_TRUE(copy->shadow);
    EXPECT_EQ(copy->shadowAlphaFactor, 0.75f);
    EXPECT_EQ(copy->shadowOffsetX, 2.0f);
    EXPECT_EQ(copy->shadowOffsetY, 2.0f);
    EXPECT_EQ(copy->shadowColor, Color::Black);
    EXPECT_EQ(copy->squeeze, 0.5f);
    EXPECT_EQ(copy->letterSpacing, -1.5f);
    EXPECT_EQ(copy->size, 12.0f);
    EXPECT_EQ(copy->color, Color::Yellow);
    EXPECT_EQ(copy->height, 7.0f);
    EXPECT_EQ(copy->sizeStack.Count(), 0);
    EXPECT_EQ(copy->alternativeFont.Get(), font.alternativeFont.Get());
    EXPECT_EQ(font.alternativeFont.UseCount(), 2);
    EXPECT_EQ(font.CloneWithScale(9.0f)->size, 9.0f);
}

TEST_F(FontTest, StacksRestoreAndEmptyPopsKeepTheValue)
{
    Font font(faces.capitals.get());
    EXPECT_EQ(font.PushSize(20.0f), 20.0f);
    EXPECT_EQ(font.PushSize(30.0f), 30.0f);
    EXPECT_EQ(font.PopSize(), 20.0f);
    EXPECT_EQ(font.PopSize(), 7.0f);
    EXPECT_EQ(font.PopSize(), 7.0f);

    EXPECT_EQ(font.PushColor(Color::White), Color::White);
    EXPECT_EQ(font.PopColor(), Color::Black);
    EXPECT_EQ(font.PopColor(), Color::Black);
}

TEST_F(FontTest, FacesWithNothingToDrawWithDrawNothing)
{
    // A description without layers, and one that failed to load.
    Vesk::ImageFont noLayers(&faces.app,
                             faces.folder.Write("nolayers.txt", "SetDefaultPointSize 7;\n").string());
    Vesk::ImageFont failed(&faces.app, faces.folder.Write("failed.txt", "NoSuchCommand 1;\n").string());
    for (Vesk::ImageFont* face : {&noLayers, &failed})
    {
        Font font(face);
        font.size = 12.0f;
        font.shadow = true;
        EXPECT_EQ(font.Draw(&g, u"AB", 3.0f, 4.0f, true), FRect(3, 4, 0, 0));
    }
    EXPECT_TRUE(Quads().empty());

    // A font made without a face answers a fixed box.
    Font faceless(nullptr);
    EXPECT_EQ(faceless.DrawAt(u"AB", 3.0f, 4.0f), FRect(0, 0, 10, 10));
}

TEST_F(FontTest, DrawWithTransformSmoothsAndRestoresTheContext)
{
    gc<Font> font(new Font(faces.capitals.get()));
    g.filterOverride = 0;
    g.DrawWithTransform(u"A", 1.0f, 2.0f, Matrix::Translation(10.0f, 0.0f, 0.0f), font);
    EXPECT_EQ(font.UseCount(), 1);
    EXPECT_EQ(g.filterOverride, 0);
    EXPECT_EQ(g.GetWorldTransform(), Matrix::Identity);
    std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x, 11.0f);
    EXPECT_EQ(quads[0].y, 2.0f);
    EXPECT_EQ(recorder.batches.at(0).textureFilter, kFilterLinear);

    g.DrawWithTransform(u"A", 1.0f, 2.0f, Matrix::Identity, gc<Font>());
    EXPECT_EQ(g.GetWorldTransform(), Matrix::Identity);
}

} // namespace

// Text laid out in a rectangle: the line-breaking table (blanks, new lines, words too wide,
// ideographs and the marks that may not begin a line), the alignment flags, and wrapped,
// centred and shadowed text compared with a golden picture. Run with HM_UPDATE_GOLDEN=1 to write
// a new golden after a deliberate change.
#include "engine/text/Font.h"

#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "engine/text/tests/support/BoxFont.h"

#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using ::testing::ElementsAreArray;
using Testing::TestFaces;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/engine/text/tests/fixtures/golden";

std::vector<String> Lines(const List<String>& list)
{
    return std::vector<String>(list.begin(), list.end());
}

class TextLayoutTest : public ::testing::Test
{
protected:
    TextLayoutTest() : frame(&recorder), g(nullptr), font(faces.boxes.get())
    {
        Testing::BeginScreenFrame(g, &frame);
    }

    TestFaces faces;
    Testing::BatchRecorder recorder;
    Vesk::Graphics frame;
    Graphics g;
    Font font; // letters 4, blank 2, ideographs and marks 8 pixels wide, 8 high
};

TEST_F(TextLayoutTest, LineBreakingTable)
{
    struct Case
    {
        const char* what;
        String text;
        float width;
        std::vector<String> lines;
    };
    const Case cases[] = {
        {"two words fit, the third begins the next line", u"ab cd ef", 20.0f, {u"ab cd", u"ef"}},
        {"two blanks are one", u"ab  cd", 100.0f, {u"ab cd"}},
        {"two new lines give an empty line", u"ab\n\ncd", 100.0f, {u"ab", u"", u"cd"}},
        {"a first word too wide has a line of its own", u"abcdefgh ij kl", 20.0f, {u"abcdefgh", u"ij kl"}},
        {"so has one further on", u"ab abcdefgh cd", 20.0f, {u"ab", u"abcdefgh", u"cd"}},
        {"a text too wide for any word", u"ab cd", 1.0f, {u"ab", u"cd"}},
        {"every ideograph may begin a line",
         u"\u6F22\u5B57\u65E5\u672C\u8A9E",
         20.0f,
         {u"\u6F22\u5B57", u"\u65E5\u672C", u"\u8A9E"}},
        {"the closing marks stay with the character before them",
         u"\u6F22\u5B57\u3002\u65E5\u672C\uFF01\u4E2D\u6587\u3001\u8A9E\uFF1F",
         20.0f,
         {u"\u6F22", u"\u5B57\u3002", u"\u65E5", u"\u672C\uFF01", u"\u4E2D", u"\u6587\u3001",
          u"\u8A9E\uFF1F"}},
        {"no blank between Latin and ideographs", u"ab\u6F22\u5B57 cd", 100.0f, {u"ab\u6F22\u5B57 cd"}},
        {"a first ideograph waits for the next character", u"\u6F22ab", 100.0f, {u"\u6F22ab"}},
        {"trailing blanks and a new line make no line", u"ab cd  \n", 100.0f, {u"ab cd"}},
        {"two leading blanks leave one", u"  ab", 100.0f, {u" ab"}},
        {"blanks after a new line leave one", u"ab\n   cd", 100.0f, {u"ab", u" cd"}},
        {"a new line ends a line that would fit more", u"ab\ncd ef", 100.0f, {u"ab", u"cd ef"}},
        {"white space only", u" \t \n ", 100.0f, {u""}},
        {"nothing", u"", 100.0f, {}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(Lines(font.BreakLines(c.text, c.width)), ElementsAreArray(c.lines)) << c.what;
}

TEST_F(TextLayoutTest, AlignmentFlagsPlaceOneLine)
{
    const FRect rect(10, 20, 100, 40);
    struct Case
    {
        int flags;
        FRect bounds;
    };
    // "ab cd" is 18 wide and 8 high.
    const Case cases[] = {
        {kTextAlignRight, FRect(92, 20, 18, 8)},
        {kTextCentreX, FRect(51, 20, 18, 8)},
        {kTextAlignBottom, FRect(10, 52, 18, 8)},
        {kTextCentreY, FRect(10, 36, 18, 8)},
        {kTextCentreX | kTextCentreY, FRect(51, 36, 18, 8)},
        {kTextAlignRight | kTextCentreX | kTextAlignBottom | kTextCentreY, FRect(51, 36, 18, 8)},
        {kTextWrap | kTextAlignRight | kTextAlignBottom, FRect(92, 52, 18, 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.DrawWrappedText(g, u"ab cd", c.flags, rect, Matrix::Identity), c.bounds) << c.flags;
}

TEST_F(TextLayoutTest, FlagsZeroDrawsOneLineWithoutBreaking)
{
    const FRect rect(10, 20, 12, 40);
    // The new line is no break and has no glyph.
    EXPECT_EQ(font.DrawWrappedText(g, u"ab\ncd", 0, rect, Matrix::Identity), FRect(10, 20, 16, 8));
    // Without the wrap bit a text too wide stays one line as well.
    EXPECT_EQ(font.DrawWrappedText(g, u"ab cd ef", kTextCentreX, rect, Matrix::Identity),
              FRect(2, 20, 28, 8));
}

TEST_F(TextLayoutTest, WrappedLinesStepByTheirOwnHeight)
{
    const FRect rect(10, 20, 20, 100);
    // The middle line is empty and 0 high; the third lies two of its heights below the top.
    EXPECT_EQ(font.DrawWrappedText(g, u"ab\n\ncd", kTextWrap, rect, Matrix::Identity), FRect(10, 20, 8, 24));
    // Each line centred on its own width.
    EXPECT_EQ(font.DrawWrappedText(g, u"ab cd ef", kTextWrap | kTextCentreX, rect, Matrix::Identity),
              FRect(11, 20, 18, 16));
}

TEST_F(TextLayoutTest, SeveralLinesMoveAsOneBlock)
{
    const FRect rect(10, 20, 20, 40);
    // Two lines, 16 high together.
    EXPECT_EQ(font.DrawWrappedText(g, u"ab cd ef", kTextWrap | kTextCentreY, rect, Matrix::Identity),
              FRect(10, 32, 18, 16));
    EXPECT_EQ(font.DrawWrappedText(g, u"ab cd ef", kTextWrap | kTextAlignBottom, rect, Matrix::Identity),
              FRect(10, 44, 18, 16));
}

TEST_F(TextLayoutTest, ASingleWrappedLineIsAlignedByTheWholeText)
{
    // "ab  " measures 12 with its blanks; the drawn line "ab" is 8 wide.
    const FRect rect(0, 0, 100, 8);
    EXPECT_EQ(font.DrawWrappedText(g, u"ab  ", kTextWrap | kTextCentreX, rect, Matrix::Identity),
              FRect(44, 0, 8, 8));
}

TEST_F(TextLayoutTest, MeasuringGivesTheBoundsThatDrawingGives)
{
    struct Case
    {
        const char16_t* text;
        int flags;
        FRect rect;
    };
    const Case cases[] = {
        {u"ab cd", kTextAlignRight, FRect(10, 20, 100, 40)},
        {u"ab cd ef", kTextWrap | kTextCentreX, FRect(10, 20, 20, 100)},
        {u"ab cd ef", kTextWrap | kTextCentreY, FRect(10, 20, 20, 40)},
        {u"ab\n\ncd", kTextWrap, FRect(10, 20, 20, 100)},
        {u"ab\ncd", 0, FRect(10, 20, 12, 40)},
        {u"ab  ", kTextWrap | kTextCentreX, FRect(0, 0, 100, 8)},
    };
    for (const Case& c : cases)
    {
        const FRect measured = font.MeasureWrappedText(c.text, c.flags, c.rect);
        EXPECT_EQ(measured, font.DrawWrappedText(g, c.text, c.flags, c.rect, Matrix::Identity)) << c.flags;
    }
}

TEST_F(TextLayoutTest, DrawTextRestoresTheContextAndLetsTheFontGo)
{
    gc<Font> shared(new Font(faces.boxes.get()));
    g.filterOverride = 0;
    g.DrawText(u"ab", FRect(0, 0, 50, 10), kTextCentreX, Matrix::Translation(0.0f, 5.0f, 0.0f), shared);
    EXPECT_EQ(shared.UseCount(), 1);
    EXPECT_EQ(g.filterOverride, 0);
    EXPECT_EQ(g.GetWorldTransform(), Matrix::Identity);
    g.Flush();
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.batches[0].textureFilter, kFilterLinear);
    // Centred at x 21 in the rectangle, moved down by the matrix.
    EXPECT_FLOAT_EQ(recorder.batches[0].vertices[0].x + 0.5f, 21.0f);
    EXPECT_FLOAT_EQ(recorder.batches[0].vertices[0].y + 0.5f, 5.0f);
}

// The golden scene: wrapped and centred text, a shadowed title at twice the size, text centred
// in both directions, and a squeezed, spaced line, in the 5 by 7 capitals on a dark background.
TEST(TextLayoutPicture, WrappedCentredAndShadowedTextMatchesTheGolden)
{
    constexpr int kWidth = 96;
    constexpr int kHeight = 80;
    TestFaces faces;
    std::vector<std::uint32_t> pixels = Testing::DrawPicture(kWidth, kHeight, 0xFF203048u, [&](Graphics& g) {
        Font text(faces.capitals.get());
        text.color = Color(1.0f, 0.9f, 0.5f, 1.0f);
        text.letterSpacing = 1.0f;
        text.DrawWrappedText(g, u"THE HENS ARE HUNGRY AGAIN", kTextWrap | kTextCentreX, FRect(4, 4, 88, 30),
                             Matrix::Identity);

        Font title(faces.capitals.get());
        title.size = 14.0f;
        title.color = Color::White;
        title.shadow = true;
        title.shadowAlphaFactor = 0.75f;
        title.DrawWrappedText(g, u"DAY 3", kTextCentreX, FRect(0, 30, kWidth, 20), Matrix::Identity);

        gc<Font> centred(new Font(faces.capitals.get()));
        centred->color = Color(0.5f, 1.0f, 0.5f, 0.75f);
        g.DrawRectOutline(FRect(8, 52, 40, 20), Color(1.0f, 1.0f, 1.0f, 0.5f));
        g.DrawText(u"OK!", FRect(8, 52, 40, 20), kTextCentreX | kTextCentreY, Matrix::Identity, centred);

        Font squeezed(faces.capitals.get());
        squeezed.size = 10.5f;
        squeezed.squeeze = 0.7f;
        squeezed.letterSpacing = 0.5f;
        squeezed.color = Color(0.6f, 0.8f, 1.0f, 1.0f);
        squeezed.DrawWrappedText(g, u"12-45", kTextAlignRight | kTextAlignBottom, FRect(50, 52, 42, 24),
                                 Matrix::Identity);
    });
    Testing::ExpectGolden(kGoldenFolder, "text", kWidth, kHeight, pixels);
}

} // namespace

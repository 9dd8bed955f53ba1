// The drawing context's strings: colour escapes, justification, word wrapping and wrapped heights,
// measured with a font of fixed-width characters.
#include "graphics/draw/Graphics.h"

#include "graphics/draw/tests/support/DrawRecorders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAreArray;
using Testing::FixedWidthFont;
using Testing::RecordingImage;
using Vesk::Color;
using Vesk::Graphics;
using Vesk::Rect;
using Vesk::WString;

namespace
{

constexpr int kCharWidth = 6;

std::string Narrow(const WString& text)
{
    return Vesk::WStringToString(text);
}

// "text@x colour" for every string the font drew; the colour as RRGGBB/alpha.
std::vector<std::string> DrawnRuns(const FixedWidthFont& font)
{
    std::vector<std::string> runs;
    for (const auto& d : font.drawn)
    {
        char colour[16];
        std::snprintf(colour, sizeof(colour), "%06x/%d", d.color.ToInt() & 0xFFFFFF, d.color.mAlpha);
        runs.push_back(Narrow(d.text) + "@" + std::to_string(d.x) + " " + colour);
    }
    return runs;
}

// "text@baseline" for every line the wrapped layout drew.
std::vector<std::string> DrawnLines(const FixedWidthFont& font)
{
    std::vector<std::string> lines;
    for (const auto& d : font.drawn)
        lines.push_back(Narrow(d.text) + "@" + std::to_string(d.y));
    return lines;
}

TEST(GraphicsText, ColorEscapes)
{
    struct Case
    {
        const char16_t* text;
        bool escapes;
        std::vector<std::string> runs;
        int width;
    };
    const Case cases[] = {
        {u"a^^b", true, {"a^b@0 000000/128"}, 3 * kCharWidth},
        {u"^FF0000^red", true, {"red@0 ff0000/128"}, 3 * kCharWidth},
        {u"x^oldclr^y", true, {"x@0 000000/128", "y@6 123456/128"}, 2 * kCharWidth},
        {u"x^FF00", true, {"x@0 000000/128"}, kCharWidth},    // an escape cut short ends the text
        {u"ab^", true, {"ab@0 000000/128"}, 2 * kCharWidth},  // so does a caret at the end
        {u"^zz80zz^q", true, {"q@0 008000/128"}, kCharWidth}, // non-digits count as 0
        {u"^ollclr^q", true, {"q@0 000000/128"}, kCharWidth}, // not "oldclr": 0
        {u"^FF0000^", false, {"^FF0000^@0 000000/128"}, 8 * kCharWidth},
    };
    for (const Case& c : cases)
    {
        RecordingImage image(100, 100);
        FixedWidthFont font(kCharWidth);
        Graphics g(&image);
        g.SetFont(&font);
        g.SetColor(Color(0, 0, 0, 128));
        g.mWriteColoredString = c.escapes;
        int width = g.DrawStringWithColorCodes(c.text, 0, 0, 100, Vesk::kJustifyLeft, true, 0, -1, 0x123456);
        EXPECT_THAT(DrawnRuns(font), ElementsAreArray(c.runs)) << Narrow(c.text);
        EXPECT_EQ(width, c.width) << Narrow(c.text);

        // Measuring alone draws nothing and leaves the colour as it was.
        font.drawn.clear();
        g.SetColor(Color(0, 0, 0, 128));
        EXPECT_EQ(g.DrawStringWithColorCodes(c.text, 0, 0, 100, Vesk::kJustifyLeft, false, 0, -1, 0),
                  c.width);
        EXPECT_TRUE(font.drawn.empty());
        EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 128));
    }
}

TEST(GraphicsText, EscapeColourStaysSetAndRangesAreCut)
{
    RecordingImage image(100, 100);
    FixedWidthFont font(kCharWidth);
    Graphics g(&image);
    g.SetFont(&font);
    g.DrawStringWithColorCodes(u"ab^00FF00^cd", 0, 0, 0, Vesk::kJustifyLeft, true, 0, -1,
                               Vesk::kCurrentColor);
    EXPECT_EQ(g.GetColor(), Color(0, 255, 0, 255));

    // Three characters from the second; a length past the end means to the end.
    EXPECT_EQ(g.DrawStringWithColorCodes(u"abcdef", 0, 0, 0, 0, false, 1, 3, 0), 3 * kCharWidth);
    EXPECT_EQ(g.DrawStringWithColorCodes(u"abcdef", 0, 0, 0, 0, false, 4, 10, 0), 2 * kCharWidth);
}

TEST(GraphicsText, JustificationPlacesTheVisibleWidth)
{
    struct Case
    {
        int justification;
        int x;
    };
    for (const Case& c : {Case{Vesk::kJustifyLeft, 10}, Case{Vesk::kJustifyCenter, 10 + (101 - 24) / 2},
                          Case{Vesk::kJustifyRight, 10 + 101 - 24}, Case{7, 10}})
    {
        RecordingImage image(200, 100);
        FixedWidthFont font(kCharWidth);
        Graphics g(&image);
        g.SetFont(&font);
        g.DrawStringWithColorCodes(u"ab^FF0000^cd", 10, 30, 101, c.justification, true, 0, -1, -1);
        ASSERT_EQ(font.drawn.size(), 2u);
        EXPECT_EQ(font.drawn[0].x, c.x) << "justification " << c.justification;
        EXPECT_EQ(font.drawn[1].x, c.x + 2 * kCharWidth);
        EXPECT_EQ(font.drawn[0].y, 30);
    }
}

TEST(GraphicsText, WordWrapping)
{
    // Baselines 12 apart from 8; a text of n lines is 12 n - 2 high.
    struct Case
    {
        const char16_t* text;
        int width;
        std::vector<std::string> lines;
        int height;
        int clipHeight = 0; // 0: the whole image
    };
    const Case cases[] = {
        {u"aa bb cc", 30, {"aa bb@8", "cc@20"}, 22},
        // A word wider than the line stands on a line of its own; the rest wraps on.
        {u"aa bbbbbbbb cc dd", 30, {"aa@8", "bbbbbbbb@20", "cc dd@32"}, 34},
        {u"bbbbbbbbbb", 30, {"bbbbbbbbbb@8"}, 10},
        // A character wider than the line still forms a line.
        {u"W b", 30, {"W@8", "b@20"}, 22},
        // Spaces after a break are not drawn; a line feed breaks; an empty line draws nothing.
        {u"aa   bb", 12, {"aa@8", "bb@20"}, 22},
        {u"a\n\nb", 30, {"a@8", "b@32"}, 34},
        {u"a\n  b", 30, {"a@8", "  b@20"}, 22},
        {u"a\n", 30, {"a@8"}, 22},
        {u"", 30, {}, -2},
        // Escapes have no width; "^^" is one caret.
        {u"^FF0000^aa aa", 30, {"aa aa@8"}, 10},
        {u"a^^ b", 18, {"a^@8", "b@20"}, 22},
        // Lines broken at a space below the clip band are skipped; the last line always draws.
        {u"aa bb cc dd", 12, {"aa@8", "bb@20", "dd@44"}, 46, 15},
    };
    for (const Case& c : cases)
    {
        RecordingImage image(100, c.clipHeight != 0 ? c.clipHeight : 100);
        FixedWidthFont font(kCharWidth);
        Graphics g(&image);
        g.SetFont(&font);
        int height = g.DrawStringWrapped(c.text, Rect<int>(0, 0, c.width, 0));
        EXPECT_THAT(DrawnLines(font), ElementsAreArray(c.lines)) << Narrow(c.text);
        EXPECT_EQ(height, c.height) << Narrow(c.text);
        EXPECT_EQ(g.GetStringWrappedHeight(c.text, c.width), c.height) << Narrow(c.text);
    }
}

TEST(GraphicsText, WrappedLinesShareTheEntryColourAsTheOldColour)
{
    RecordingImage image(200, 100);
    FixedWidthFont font(kCharWidth);
    Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.Translate(5, 7);
    // The second line starts in green, the colour the first line's escape left set.
    int height =
        g.DrawStringWrapped(u"^00FF00^ab ^oldclr^cd", Rect<int>(10, 20, 12, 0), 30, Vesk::kJustifyLeft);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].color, Color(0, 255, 0, 255));
    EXPECT_EQ(font.drawn[1].color, Color::White); // opaque white came through as the old colour
    EXPECT_EQ(font.drawn[0].x, 10);
    EXPECT_EQ(font.drawn[0].y, 28);
    EXPECT_EQ(font.drawn[1].y, 58);
    EXPECT_EQ(height, 8 + 30 + 2);
    EXPECT_EQ(g.GetColor(), Color::White); // restored after the layout
}

TEST(GraphicsText, WrappedHeightIgnoresEscapesWhateverTheContextSays)
{
    RecordingImage image(100, 100);
    FixedWidthFont font(kCharWidth);
    Graphics g(&image);
    g.SetFont(&font);
    g.mWriteColoredString = false;
    EXPECT_EQ(g.DrawStringWrapped(u"^FF0000^aa aa", Rect<int>(0, 0, 30, 0)), 22);
    EXPECT_EQ(g.GetStringWrappedHeight(u"^FF0000^aa aa", 30), 10);
    EXPECT_EQ(g.GetStringWrappedHeight(u"aa bb", 30, 20), 10);
    EXPECT_EQ(g.GetStringWrappedHeight(u"aa bb", 12, 20), 30);
}

} // namespace

// The widget on its own: the colour table, click-code decoding, digit counts, centred lines
// with shadows, strings with colour escapes, and numbers drawn from a strip of glyphs.
#include "framework/widgets/tests/support/RecordingWidget.h"

#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Testing::EventLog;
using Testing::RecordingWidget;
using Vesk::Color;
using Vesk::Rect;

TEST(WidgetColorTest, TableGrowsWithOpaqueBlackAndReadsDefaultsPastItsEnd)
{
    const Color red(255, 0, 0, 255);
    const Color black(0, 0, 0, 255);
    Vesk::Widget widget;
    // Rows of three carry no alpha, and the stored colours are expected to come out with 255.
    const int rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    widget.SetColors(rows, 2);
    EXPECT_EQ(widget.GetColor(1), Color(4, 5, 6, 255));
    // Index 5 lies past the two stored rows, so the answer is opaque black or, when one is passed,
    // the caller's default.
    EXPECT_EQ(widget.GetColor(5), black);
    EXPECT_EQ(widget.GetColor(5, red), red);

    // Writing entry 5 of a two-entry table must grow it to six, with 2 to 4 filled in. The loop
    // passes red as the default, so getting black back proves that those entries are really
    // stored.
    widget.SetColor(5, red);
    ASSERT_EQ(widget.colors.size(), 6u);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(widget.GetColor(i, red), black);
    EXPECT_EQ(widget.GetColor(5), red);

    // Rows of four bring their own alpha, and the new table replaces the old one: six entries
    // shrink to one.
    const int rgba[1][4] = {{9, 8, 7, 6}};
    widget.SetColors(rgba, 1);
    EXPECT_EQ(widget.colors, std::vector<Color>{Color(9, 8, 7, 6)});
}

struct ClickCase
{
    // The sign and size of the code pick button and count: 1 and 2 are single and double clicks of
    // button 0, -1 and -2 the same for button 1, and 3 is one click of button 2.
    int code;
    std::string down;
    std::string up;
};

TEST(WidgetClickTest, ClickCodesDecodeIntoButtonAndCount)
{
    // Overriding one MouseUp hides the inherited overloads of that name, so the using declaration
    // is needed for the three-argument call below to compile.
    class PlainUp : public RecordingWidget
    {
    public:
        using RecordingWidget::MouseUp;
        using RecordingWidget::RecordingWidget;
        void MouseUp(int localX, int localY) override
        {
            log->push_back("plain up " + std::to_string(localX) + "," + std::to_string(localY));
        }
    };
    const ClickCase cases[] = {
        {1, "w down 0 1 at 3,4", "w up 0 1 at 3,4"},  {2, "w down 0 2 at 3,4", "w up 0 2 at 3,4"},
        {-1, "w down 1 1 at 3,4", "w up 1 1 at 3,4"}, {-2, "w down 1 2 at 3,4", "w up 1 2 at 3,4"},
        {3, "w down 2 1 at 3,4", "w up 2 1 at 3,4"},
    };
    for (const ClickCase& c : cases)
    {
        EventLog log;
        PlainUp widget("w", &log);
        widget.MouseDown(3, 4, c.code);
        // One call must produce two log entries, first the plain two-argument release and then the
        // decoded one with button and count.
        widget.MouseUp(3, 4, c.code);
        EXPECT_EQ(log, (EventLog{c.down, "plain up 3,4", c.up}));
    }
}

TEST(WidgetDigitsTest, CountsDecimalDigits)
{
    // Negative numbers count as one digit, even INT_MIN. The ten-digit cases matter because the
    // next power of ten no longer fits in a 32-bit int.
    const std::pair<int, int> cases[] = {{0, 1},           {9, 1},       {10, 2},      {99, 2},
                                         {100, 3},         {-5, 1},      {INT_MIN, 1}, {999999999, 9},
                                         {1000000000, 10}, {INT_MAX, 10}};
    Vesk::Widget widget;
    for (auto [number, digits] : cases)
        EXPECT_EQ(widget.GetNumDigits(number), digits) << number;
}

// Characters two pixels wide; every draw is written down with its colour.
class TestFont : public Vesk::Font
{
public:
    TestFont()
    {
        mAscent = 3;
        mHeight = 4;
    }
    int StringWidth(const Vesk::WString& text) override { return 2 * static_cast<int>(text.size()); }
    void DrawString(Vesk::Graphics*, int x, int y, const Vesk::WString& text, const Color& color,
                    const Rect<int>&) override
    {
        // Only red is noted, which is enough to tell the line (2) from its shadow (1).
        draws.push_back(std::to_string(text.size()) + " chars at " + std::to_string(x) + "," +
                        std::to_string(y) + " red " + std::to_string(color.mRed));
    }
    Vesk::Font* Duplicate() override { return new TestFont(*this); }

    std::vector<std::string> draws;
};

struct CenteredCase
{
    Vesk::Point offset;
    // The union of text and shadow boxes. With offset 2,1 the text fills 7,7 to 13,11 and the
    // shadow 9,8 to 15,12, giving 7,7 with size 8 by 5.
    Rect<int> covered;
    // In drawing order: the shadow comes first so that the line lies over it, and it is drawn even
    // at offset 0,0.
    std::vector<std::string> draws;
};

TEST(WidgetTextTest, CentredLineAndItsShadowCoverTheReturnedRectangle)
{
    // Widget 21 wide, text 6 wide: x = 15 / 2 = 7. Baseline 10, ascent 3, height 4.
    const CenteredCase cases[] = {
        {{2, 1}, {7, 7, 8, 5}, {"3 chars at 9,11 red 1", "3 chars at 7,10 red 2"}},
        {{-2, -1}, {5, 6, 8, 5}, {"3 chars at 5,9 red 1", "3 chars at 7,10 red 2"}},
        {{0, 0}, {7, 7, 6, 4}, {"3 chars at 7,10 red 1", "3 chars at 7,10 red 2"}},
    };
    auto screen = Testing::MakeFilled(4, 4, 0);
    Vesk::Widget widget;
    widget.width = 21;
    for (const CenteredCase& c : cases)
    {
        // A fresh font for each case keeps earlier draws out of the comparison.
        TestFont font;
        Vesk::Graphics g(screen.get());
        g.SetFont(&font);
        EXPECT_EQ(widget.WriteCenteredLine(&g, 10, u"abc", Color(2, 0, 0), Color(1, 0, 0), c.offset),
                  c.covered);
        EXPECT_EQ(font.draws, c.draws);
    }

    TestFont font;
    Vesk::Graphics g(screen.get());
    g.SetFont(&font);
    // Without a shadow the box is the text's own: four characters are 8 wide, so x = 13 / 2 = 6.
    EXPECT_EQ(widget.WriteCenteredLine(&g, 10, u"abcd"), Rect<int>(6, 7, 8, 4));
    Vesk::Graphics noFont(screen.get());
    // With no font set there is nothing to measure, and the result is a default rectangle.
    EXPECT_EQ(widget.WriteCenteredLine(&noFont, 10, u"abcd"), Rect<int>());
}

TEST(WidgetTextTest, WritingReadsColourEscapesAndRestoresTheSetting)
{
    auto screen = Testing::MakeFilled(4, 4, 0);
    TestFont font;
    Vesk::Graphics g(screen.get());
    g.SetFont(&font);
    // Starting from false shows that WriteString reads escapes by itself and then puts the setting
    // back.
    g.mWriteColoredString = false;
    Vesk::Widget widget;

    // The eight characters of the escape take no width, leaving "ab" at 2 * 2 = 4.
    EXPECT_EQ(widget.WriteString(&g, u"^FF0000^ab", 0, 0, 100, Vesk::kJustifyLeft, false, 0, -1), 4);
    EXPECT_FALSE(g.mWriteColoredString);
    // Called directly with the setting still false, the same string is measured as ten ordinary
    // characters, 20 wide.
    EXPECT_EQ(g.DrawStringWithColorCodes(u"^FF0000^ab", 0, 0, 100, Vesk::kJustifyLeft, false, 0, -1,
                                         Vesk::kCurrentColor),
              20);
    widget.WriteWordWrapped(&g, Rect<int>(0, 0, 100, 100), u"^FF0000^ab", Vesk::kFontLineSpacing,
                            Vesk::kJustifyLeft);
    EXPECT_FALSE(g.mWriteColoredString);
}

TEST(WidgetStripTest, NumberShowsOneCellOfTheStripPerDigit)
{
    // Cell d of the 100 x 2 strip is filled with the value 0xFF000000 + d + 1.
    std::vector<std::uint32_t> stripPixels(200);
    for (int row = 0; row < 2; ++row)
    {
        // Each cell is 10 wide, so column 57 belongs to digit 5 and holds 0xFF000006.
        for (int column = 0; column < 100; ++column)
            stripPixels[row * 100 + column] = 0xFF000000u + static_cast<std::uint32_t>(column / 10 + 1);
    }
    auto strip = Testing::MakeImage(100, 2, stripPixels);
    auto screen = Testing::MakeFilled(40, 4, 0xFF00FF00u);
    Vesk::Graphics g(screen.get());
    Vesk::Widget widget;
    // Each digit advances by the cell width plus the spacing, 10 + 2 = 12.
    widget.WriteNumberFromStrip(&g, 105, 1, 1, strip.get(), 2);

    // Digits 1, 0 and 5 at offsets 0, 12 and 24 from x = 1; the spacing and the rest untouched.
    for (int x = 0; x < 40; ++x)
    {
        std::uint32_t expected = 0xFF00FF00u;
        if (x >= 1 && x < 11)
            expected = 0xFF000002u;
        else if (x >= 13 && x < 23)
            expected = 0xFF000001u;
        else if (x >= 25 && x < 35)
            expected = 0xFF000006u;
        // The strip is two rows high and drawn at y = 1, so rows 1 and 2 change while row 0 keeps
        // the background.
        EXPECT_EQ(Testing::PixelOf(*screen, x, 1), expected) << x;
        EXPECT_EQ(Testing::PixelOf(*screen, x, 2), expected) << x;
        EXPECT_EQ(Testing::PixelOf(*screen, x, 0), 0xFF00FF00u) << x;
    }

    auto zero = Testing::MakeFilled(12, 2, 0xFF00FF00u);
    Vesk::Graphics zg(zero.get());
    // Zero still shows one digit: cell 0 covers columns 0 to 9, and column 10 stays background.
    widget.WriteNumberFromStrip(&zg, 0, 0, 0, strip.get(), 2);
    EXPECT_EQ(Testing::PixelOf(*zero, 9, 0), 0xFF000001u);
    EXPECT_EQ(Testing::PixelOf(*zero, 10, 0), 0xFF00FF00u);
}

} // namespace

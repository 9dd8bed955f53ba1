// The multi-line field: typing and Enter, wrapping at its width, the caret's moves across the
// shown lines, the view that follows the caret, and its limit in characters.
#include "framework/widgets/MultiLineEditWidget.h"
#include "framework/widgets/tests/support/StockWidgetSupport.h"
#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Testing::RecordingFont;
using Vesk::WString;

constexpr int kUp = static_cast<int>(Platform::VK_UP);
constexpr int kDown = static_cast<int>(Platform::VK_DOWN);
constexpr int kHome = static_cast<int>(Platform::VK_HOME);
constexpr int kEnd = static_cast<int>(Platform::VK_END);
constexpr int kBack = static_cast<int>(Platform::VK_BACK);
constexpr int kDelete = static_cast<int>(Platform::VK_DELETE);

class MultiLineEditTest : public ::testing::Test
{
protected:
    // Characters 7 pixels wide, lines 16 high; 78 - 8 = 70 pixels of text: ten characters a line,
    // and (56 - 8) / 16 = three lines in view.
    MultiLineEditTest() : font(7, 12, 16), field(3, &font) { field.Resize(0, 0, 78, 56); }

    void Type(const std::u16string& text)
    {
        for (char16_t c : text)
            field.ProcessKey(0, c == u'\n' ? u'\r' : c);
    }

    std::vector<WString> Lines()
    {
        std::vector<WString> lines;
        for (const auto& line : field.ShownLines())
            lines.push_back(field.text.substr(static_cast<std::size_t>(line.start),
                                              static_cast<std::size_t>(line.length)));
        return lines;
    }

    RecordingFont font;
    Vesk::MultiLineEditWidget field;
};

TEST_F(MultiLineEditTest, EnterStartsALineAndLongLinesWrapAfterTheirLastBlank)
{
    Type(u"one two three four\nabcdefghijklmnop");
    EXPECT_EQ(field.text, u"one two three four\nabcdefghijklmnop");
    EXPECT_EQ(Lines(), (std::vector<WString>{u"one two ", u"three four", u"abcdefghij", u"klmnop"}));
    EXPECT_EQ(field.CaretLine(), 3);
    // Three lines in view: the first has scrolled out.
    EXPECT_EQ(field.topLine, 1);
}

TEST_F(MultiLineEditTest, CaretMovesAcrossShownLines)
{
    Type(u"abc\nabcdefgh\nxy");
    field.ProcessKey(kUp, 0);
    EXPECT_EQ(field.cursorPos, 4 + 2);
    field.ProcessKey(kEnd, 0);
    EXPECT_EQ(field.cursorPos, 12);
    field.ProcessKey(kUp, 0);
    // The shorter line above takes the caret to its end.
    EXPECT_EQ(field.cursorPos, 3);
    field.ProcessKey(kHome, 0);
    EXPECT_EQ(field.cursorPos, 0);
    field.ProcessKey(kUp, 0);
    EXPECT_EQ(field.cursorPos, 0);
    field.ProcessKey(kDown, 0);
    field.ProcessKey(kDown, 0);
    EXPECT_EQ(field.CaretLine(), 2);
    field.ProcessKey(kDelete, 0);
    EXPECT_EQ(field.text, u"abc\nabcdefgh\ny");
    field.ProcessKey(kBack, 0);
    EXPECT_EQ(field.text, u"abc\nabcdefghy");
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(MultiLineEditTest, LimitCutsWhatIsTypedOrSet)
{
    field.maxChars = 5;
    Type(u"abcdefg");
    EXPECT_EQ(field.text, u"abcde");
    field.SetText(u"0123456789");
    EXPECT_EQ(field.text, u"01234");
    EXPECT_EQ(field.cursorPos, 5);
    // Characters the font cannot show are not taken.
    font.widths[u'\u200B'] = 0;
    field.maxChars = -1;
    Type(u"\u200Bz");
    EXPECT_EQ(field.text, u"01234z");
}

TEST_F(MultiLineEditTest, DrawsTheLinesInViewAndTheCaret)
{
    Type(u"first\nsecond\nthird\nfourth");
    field.hasFocus = true;
    field.showingCursor = true;
    auto image = Testing::MakeFilled(78, 56, 0xFF000000);
    Vesk::Graphics graphics(image.get());
    field.Draw(&graphics);
    std::vector<WString> drawn;
    for (const auto& call : *font.calls)
        drawn.push_back(call.text);
    EXPECT_EQ(drawn, (std::vector<WString>{u"second", u"third", u"fourth"}));
}

} // namespace

// The list widget: sorted and plain adding, sort keys with padding and chained columns, sorting
// that keeps the hilite and the selection on their lines, removal (out of range too), hover,
// clicks and the wheel, scrolling through a scrollbar and along the columns, line geometry, and
// the columns and scrollbar kept above their list.
#include "framework/widgets/ListListener.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/tests/support/RecordingWidget.h"
#include "framework/widgets/tests/support/StockWidgetSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Testing::RecordingFont;
using Vesk::ListWidget;
using Vesk::WString;

class ListLog : public Vesk::ListListener
{
public:
    void ListClicked(int id, int line, int clicks) override
    {
        events.push_back("click " + std::to_string(id) + " " + std::to_string(line) + " " +
                         std::to_string(clicks));
    }
    void ListClosed(int id) override { events.push_back("closed " + std::to_string(id)); }
    void ListHiliteChanged(int id, int oldIndex, int newIndex) override
    {
        events.push_back("hilite " + std::to_string(id) + " " + std::to_string(oldIndex) + " " +
                         std::to_string(newIndex));
    }
    std::vector<std::string> events;
};

std::vector<WString> Lines(ListWidget& list)
{
    return list.lines;
}

class ListTest : public Testing::WidgetTreeTest
{
protected:
    ListTest() : font(7, 12, 16), list(1, &font, &log), second(2, &font, &log)
    {
        list.Resize(100, 100, 120, 108); // 100 pixels of lines: 6.25 lines of 16
    }
    ~ListTest() override { manager.RemoveAllWidgets(); }

    void Chain()
    {
        list.childList = &second;
        second.parentList = &list;
    }

    RecordingFont font;
    ListLog log;
    ListWidget list;
    ListWidget second;
};

TEST_F(ListTest, SortedAddingFindsTheFirstGreaterLine)
{
    EXPECT_EQ(list.AddLine(u"a", false), 0);
    EXPECT_EQ(list.AddLine(u"c", false), 1);
    struct Case
    {
        const char16_t* line;
        int index;
    };
    // Each case adds to the lines the cases before it left.
    const Case cases[] = {{u"b", 1}, {u"d", 3}, {u"", 0}, {u"bb", 3}, {u"B", 1}, {u"c", 6}};
    for (const Case& c : cases)
        EXPECT_EQ(list.AddLine(c.line, true), c.index)
            << std::string(c.line, c.line + WString(c.line).size());
    EXPECT_EQ(Lines(list), (std::vector<WString>{u"", u"B", u"a", u"b", u"bb", u"c", u"c", u"d"}));
    EXPECT_EQ(list.lineColors.size(), 8u);
    EXPECT_EQ(list.lineColors[0], list.GetColor(Vesk::kListColorText));
}

TEST_F(ListTest, ChainedColumnsGrowAndShrinkTogether)
{
    Chain();
    Vesk::ScrollbarWidget bar(9, &list);
    list.scrollbar = &bar;
    list.AddLine(u"Ann", false);
    second.AddLine(u"12", false); // added from the second column: the first gets an empty line
    list.AddLine(u"Bob", true);
    EXPECT_EQ(Lines(list), (std::vector<WString>{u"Ann", u"", u"Bob"}));
    EXPECT_EQ(Lines(second), (std::vector<WString>{u"", u"12", u""}));
    EXPECT_EQ(bar.maxValue, 3);
    EXPECT_EQ(second.lineColors.size(), 3u);

    list.SetLineColor(2, Vesk::Color(1, 2, 3));
    EXPECT_EQ(second.lineColors[2], Vesk::Color(1, 2, 3));
    list.SetColor(u"Nobody", Vesk::Color(9, 9, 9)); // not there: nothing changes
    EXPECT_EQ(list.GetLineIdx(u"Nobody"), -1);
    EXPECT_EQ(list.GetLineIdx(u"Bob"), 2);
    list.SetLineColor(7, Vesk::Color(9, 9, 9));

    // Removing out of range does nothing; in range, in every column.
    for (int index : {-1, -5, 3, 100})
        list.RemoveLine(index);
    EXPECT_EQ(list.GetLineCount(), 3);
    list.SetSelect(2);
    list.RemoveLine(0);
    EXPECT_EQ(Lines(list), (std::vector<WString>{u"", u"Bob"}));
    EXPECT_EQ(Lines(second), (std::vector<WString>{u"12", u""}));
    EXPECT_EQ(list.selectIdx, 1); // still on Bob
    EXPECT_EQ(second.selectIdx, 1);
    EXPECT_EQ(bar.maxValue, 2);
    list.RemoveLine(1);
    EXPECT_EQ(list.selectIdx, -1);

    list.RemoveAll();
    EXPECT_EQ(second.GetLineCount(), 0);
    EXPECT_EQ(bar.maxValue, 0);
    EXPECT_EQ(list.GetStringAt(0), u"");
}

TEST_F(ListTest, SortKeysArePaddedAndJoinTheColumnsToTheRight)
{
    Chain();
    list.maxNumericPlaces = 3;
    list.AddLine(u"7", false);
    list.AddLine(u"12", false);
    list.AddLine(u"1234", false);
    second.SetLine(0, u"x");
    second.SetLine(1, u"y");
    struct Case
    {
        bool childFirst;
        int index;
        const char16_t* key;
    };
    const Case cases[] = {{false, 0, u"007x"},
                          {false, 1, u"012y"},
                          {false, 2, u"1234"},
                          {true, 0, u"x007"},
                          {true, 1, u"y012"}};
    for (const Case& c : cases)
    {
        list.sortFromChild = c.childFirst;
        EXPECT_EQ(list.GetSortKey(c.index), WString(c.key)) << c.index;
    }
    // A chain that loops back on itself still ends.
    second.childList = &list;
    list.sortFromChild = false;
    EXPECT_EQ(list.GetSortKey(0), u"007x007");
    second.childList = nullptr;
}

TEST_F(ListTest, SortingReordersEveryColumnAndKeepsTheMarksOnTheirLines)
{
    Chain();
    for (const char16_t* name : {u"Cid", u"Ann", u"Bob", u"Ann"})
        list.AddLine(name, false);
    for (int i = 0; i < 4; ++i)
    {
        second.SetLine(i, std::u16string(1, static_cast<char16_t>(u'0' + i)));
        list.SetLineColor(i, Vesk::Color(i, i, i));
    }
    list.SetSelect(2);                  // Bob
    list.MouseMove(10, 4 + 16 * 0 + 3); // hovers Cid
    ASSERT_EQ(list.hilite, 0);
    log.events.clear();

    list.Sort(true);
    EXPECT_EQ(Lines(list), (std::vector<WString>{u"Ann", u"Ann", u"Bob", u"Cid"}));
    // The second column's keys tell the two Anns apart.
    EXPECT_EQ(Lines(second), (std::vector<WString>{u"1", u"3", u"2", u"0"}));
    EXPECT_EQ(list.lineColors[3], Vesk::Color(0, 0, 0));
    EXPECT_EQ(second.lineColors[0], Vesk::Color(1, 1, 1));
    EXPECT_EQ(list.selectIdx, 2);
    EXPECT_EQ(list.hilite, 3);
    EXPECT_EQ(second.hilite, 3);
    EXPECT_EQ(log.events, (std::vector<std::string>{"hilite 1 0 3", "hilite 2 0 3"}));

    list.Sort(false);
    EXPECT_EQ(Lines(list), (std::vector<WString>{u"Cid", u"Bob", u"Ann", u"Ann"}));
    EXPECT_EQ(Lines(second), (std::vector<WString>{u"0", u"2", u"3", u"1"}));
    EXPECT_EQ(list.selectIdx, 1);
    EXPECT_EQ(list.hilite, 0);

    // Keys of the next column decide when this column's are equal.
    second.SetLine(2, u"9");
    list.Sort(true);
    EXPECT_EQ(Lines(second), (std::vector<WString>{u"1", u"9", u"2", u"0"}));

    // Equal keys keep their order.
    ListWidget plain(3, &font, nullptr);
    for (const char16_t* name : {u"b", u"a", u"b", u"a"})
        plain.AddLine(name, false);
    plain.SetLineColor(2, Vesk::Color(5, 5, 5));
    plain.Sort(true);
    EXPECT_EQ(plain.lineColors[3], Vesk::Color(5, 5, 5));
    plain.Sort(false);
    EXPECT_EQ(plain.lineColors[1], Vesk::Color(5, 5, 5));
}

TEST_F(ListTest, HoverClicksAndTheCursor)
{
    Chain();
    manager.AddWidget(&list);
    for (const char16_t* name : {u"Ann", u"Bob", u"Cid"})
        list.AddLine(name, false);
    struct Case
    {
        int y;
        int hilite;
    };
    // Lines of 16 from y = 4; (2 - 4) / 16 truncates to line 0.
    const Case cases[] = {{2, 0}, {4, 0}, {19, 0}, {20, 1}, {52, -1}, {107, -1}};
    for (const Case& c : cases)
    {
        list.MouseMove(10, c.y);
        EXPECT_EQ(list.hilite, c.hilite) << c.y;
        EXPECT_EQ(second.hilite, c.hilite) << c.y;
    }
    log.events.clear();
    list.MouseMove(10, 40);
    EXPECT_EQ(log.events, (std::vector<std::string>{"hilite 1 -1 2", "hilite 2 -1 2"}));
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorHand);
    list.MouseDown(10, 40, 0, 2);
    EXPECT_EQ(log.events.back(), "click 1 2 2");
    EXPECT_EQ(list.selectIdx, -1); // the list does not select by itself

    list.doFingerWhenHilited = false;
    list.MouseMove(10, 20);
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorPointer);
    list.MouseLeave();
    EXPECT_EQ(list.hilite, -1);
    EXPECT_EQ(second.hilite, -1);

    // Scrolled by one and a half lines, the pointer at y = 4 is over line 1.
    list.ScrollPosition(0, 1.5);
    EXPECT_EQ(second.position, 1.5);
    list.MouseMove(10, 4);
    EXPECT_EQ(list.hilite, 1);

    log.events.clear();
    manager.RemoveWidget(&list);
    EXPECT_EQ(log.events, (std::vector<std::string>{"closed 1"}));
}

TEST_F(ListTest, TheWheelAndTheScrollbar)
{
    Vesk::ScrollbarWidget bar(3, &list);
    list.scrollbar = &bar;
    for (int i = 0; i < 20; ++i)
        list.AddLine(u"line", false);
    list.Resize(0, 0, 120, 108);
    EXPECT_DOUBLE_EQ(list.pageSize, 100.0 / 16);
    EXPECT_DOUBLE_EQ(bar.pageSize, list.pageSize);
    bar.SetValue(3);
    EXPECT_EQ(list.position, 3);
    list.MouseWheel(1); // 3 - 5, clamped to 0
    EXPECT_EQ(bar.value, 0);
    EXPECT_EQ(list.position, 0);
    list.MouseWheel(-1);
    EXPECT_EQ(list.position, 5);
    list.MouseWheel(0);
    EXPECT_EQ(list.position, 5);

    // Too low for a line: a page of one.
    list.Resize(0, 0, 120, 20);
    EXPECT_EQ(list.pageSize, 1);
    list.itemHeight = -1;
    list.font = nullptr;
    list.Resize(0, 0, 120, 200);
    EXPECT_EQ(list.pageSize, 1);
    list.MouseMove(5, 50);
    EXPECT_EQ(list.hilite, -1);
}

TEST_F(ListTest, LinesAreDrawnOnTheirBandsAtTheirBaselines)
{
    list.itemHeight = 20;
    list.Resize(0, 0, 100, 100);
    for (const char16_t* name : {u"Ann", u"Bob", u"Cid", u"Dan"})
        list.AddLine(name, false);
    list.SetSelect(2);
    list.hilite = 1;
    list.justify = Vesk::kListJustifyCenter;
    auto image = Testing::MakeFilled(100, 100, 0xFF000000);
    Vesk::Graphics g(image.get());
    list.Draw(&g);
    ASSERT_EQ(font.calls->size(), 4u);
    const auto& calls = *font.calls;
    // Line 2 of item height 20 with a font 16 high: its band at 44, its baseline 2 lower than
    // the ascent below it.
    EXPECT_EQ(calls[2].y, 44 + 12 + 2);
    EXPECT_EQ(calls[2].x, (100 - 21) / 2);
    EXPECT_EQ(calls[2].color, list.GetColor(Vesk::kListColorSelectText));
    EXPECT_EQ(calls[1].color, list.GetColor(Vesk::kListColorTextHilite));
    EXPECT_EQ(calls[0].color, list.GetColor(Vesk::kListColorText));
    EXPECT_EQ(calls[0].clip, Vesk::Rect<int>(4, 4, 92, 92));
    const std::uint32_t band = list.GetColor(Vesk::kListColorSelect).ToInt() | 0xFF000000;
    EXPECT_EQ(Testing::PixelOf(*image, 50, 44), band);
    EXPECT_EQ(Testing::PixelOf(*image, 50, 63), band);
    EXPECT_NE(Testing::PixelOf(*image, 50, 64), band);
    EXPECT_NE(Testing::PixelOf(*image, 50, 43), band);
    // The outline.
    EXPECT_EQ(Testing::PixelOf(*image, 0, 50), 0xFFFFFFFFu);
    EXPECT_EQ(Testing::PixelOf(*image, 99, 50), 0xFFFFFFFFu);

    list.justify = 7; // right
    font.calls->clear();
    list.Draw(&g);
    EXPECT_EQ((*font.calls)[0].x, 100 - 21 - 4);
}

TEST_F(ListTest, SizesForItsLines)
{
    EXPECT_EQ(list.GetOptimalWidth(), 16);
    EXPECT_EQ(list.GetOptimalHeight(), 8);
    list.AddLine(u"four", false);
    list.AddLine(u"sixsix", false);
    EXPECT_EQ(list.GetOptimalWidth(), 6 * 7 + 16);
    EXPECT_EQ(list.GetOptimalHeight(), 2 * 16 + 8);
    list.itemHeight = 20;
    EXPECT_EQ(list.GetOptimalHeight(), 2 * 20 + 8);
}

TEST_F(ListTest, TheNextColumnAndTheScrollbarStayAboveTheList)
{
    Chain();
    Vesk::ScrollbarWidget bar(3, &list);
    list.scrollbar = &bar;
    manager.AddWidget(&list);
    manager.AddWidget(&second);
    manager.AddWidget(&bar);
    manager.BringToFront(&list);
    std::vector<Vesk::Widget*> order(manager.widgets.begin(), manager.widgets.end());
    // Each is put directly above the list: the scrollbar last, so it is the one right above.
    EXPECT_EQ(order, (std::vector<Vesk::Widget*>{&list, &bar, &second}));
}

} // namespace

// Pictures of the stock widgets in each of their states, drawn headless with the system font and
// compared with the golden pictures in fixtures/ (HM_UPDATE_GOLDEN=1 rewrites them on purpose).
// One sheet per kind of widget; the states are laid out in a grid, in the order the tests list
// them.
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "framework/widgets/tests/support/RecordingWidget.h"
#include "framework/widgets/tests/support/StockWidgetSupport.h"
#include "graphics/fonts/SysFont.h"
#include "graphics/images/tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using Testing::ButtonLog;
using Testing::PictureSheet;
using Vesk::Dialog;

// Ends in a slash because the tests append a bare file name to it, after wrapping it in a
// std::string so that + joins text.
const char* const kFixtures = "framework/widgets/tests/fixtures/";

// A block of one colour inside a one-pixel frame of another, with a mark in its top-left
// corner so that a picture turned or cut wrongly shows.
std::unique_ptr<Vesk::MemoryImage> Block(int width, int height, std::uint32_t fill, std::uint32_t frame)
{
    // Pixels are stored row after row, so pixel (x, y) is at y * width + x. The size is widened
    // before the multiplication, so the product is not worked out as an int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, fill);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // The mark covers x 2 to 4 and y 2 to 3, leaving one pixel of fill between it and the
            // frame. At 3 by 2 it also looks different when width and height are swapped.
            const bool mark = x >= 2 && x < 5 && y >= 2 && y < 4;
            if (edge || mark)
                pixels[static_cast<std::size_t>(y) * width + x] = frame;
        }
    return Testing::MakeImage(width, height, pixels);
}

// A nine-part frame: corners, edges and centre in their own colours, 4 pixels a part.
std::unique_ptr<Vesk::MemoryImage> Frame(std::uint32_t corner, std::uint32_t edge, std::uint32_t centre)
{
    std::vector<std::uint32_t> pixels(12 * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // Each comparison adds 0 or 1, so x of 0 to 3 gives part 0, 4 to 7 part 1 and 8 to 11
            // part 2.
            const int across = (x >= 4) + (x >= 8);
            const int down = (y >= 4) + (y >= 8);
            // Part 1 is the middle one. Pixel (9, 2) is in parts (2, 0) and is a corner, (5, 5) is
            // in (1, 1) and is the centre, and (5, 2) is in (1, 0), which is neither and so an
            // edge.
            const bool isCorner = across != 1 && down != 1;
            const bool isCentre = across == 1 && down == 1;
            pixels[static_cast<std::size_t>(y) * 12 + x] = isCorner ? corner : isCentre ? centre : edge;
        }
    return Testing::MakeImage(12, 12, pixels);
}

// Lays states out left to right in rows of a given number of cells.
class Grid
{
public:
    // The row count sets the height of the sheet and is not kept. Next() does not check against
    // it, so a test that gains states has to raise it when columns * rows cells no longer hold
    // them.
    Grid(int columns, int cellWidth, int cellHeight, int rows)
        : mColumns(columns), mCellWidth(cellWidth), mCellHeight(cellHeight),
          mSheet(columns * cellWidth, rows * cellHeight)
    {
    }
    void Next(Vesk::Widget& widget)
    {
        // The remainder picks the column and the quotient the row, each cell with a margin of 4
        // pixels. With 6 columns of 90 by 32, cell 7 is column 1 of row 1 and is drawn at (94,
        // 36).
        mSheet.Draw(widget, (mCell % mColumns) * mCellWidth + 4, (mCell / mColumns) * mCellHeight + 4);
        ++mCell;
    }
    Vesk::MemoryImage& Image() { return *mSheet.image; }

private:
    int mColumns;
    int mCellWidth;
    int mCellHeight;
    int mCell = 0;
    PictureSheet mSheet;
};

// The listener belongs to the fixture, so it outlives the widgets that the tests build on the
// stack and hand its address to.
class StockWidgetPictures : public Testing::WidgetTreeTest
{
protected:
    ButtonLog events;
};

TEST_F(StockWidgetPictures, Buttons)
{
    // The states below fill the grid exactly: 6 classic, 6 with images, 4 cut from a sheet, 2
    // framed and 6 cut frames make 24 cells. A state added in the middle moves all later ones and
    // changes the golden picture.
    Grid grid(6, 90, 32, 4);
    // Each state gets a new button, so nothing set for one leaks into the next. The state runs
    // after the defaults and can override them, and the button is drawn before it goes out of
    // scope.
    auto classic = [&](const std::function<void(Vesk::ButtonWidget&)>& state) {
        Vesk::ButtonWidget button(1, &events);
        button.Resize(0, 0, 80, 24);
        button.label = u"Plant";
        state(button);
        grid.Next(button);
    };
    classic([](Vesk::ButtonWidget&) {});
    classic([](Vesk::ButtonWidget& b) {
        b.isOver = true;
        b.SetColor(Vesk::kButtonColorLabelHilite, Vesk::Color(0, 0, 200));
    });
    classic([](Vesk::ButtonWidget& b) {
        b.isOver = true;
        b.isDown = true;
    });
    classic([](Vesk::ButtonWidget& b) { b.SetDisabled(true); });
    classic([](Vesk::ButtonWidget& b) { b.inverted = true; });
    classic([](Vesk::ButtonWidget& b) { b.frameNoDraw = true; });

    // The buttons below take plain pointers to these images, which stay owned here. They have to
    // live until the last state using them is drawn.
    auto normal = Block(80, 24, 0xFF3C8C3C, 0xFF104010);
    auto over = Block(80, 24, 0xFFE0C040, 0xFF604000);
    auto down = Block(80, 24, 0xFFC04040, 0xFF400000);
    auto off = Block(80, 24, 0xFF909090, 0xFF404040);
    auto imaged = [&](const std::function<void(Vesk::ButtonWidget&)>& state) {
        Vesk::ButtonWidget button(2, &events);
        button.Resize(0, 0, 80, 24);
        button.label = u"Harvest";
        button.SetColor(Vesk::kButtonColorLabel, Vesk::Color(255, 255, 255));
        button.SetColor(Vesk::kButtonColorLabelHilite, Vesk::Color(20, 20, 20));
        button.buttonImage = normal.get();
        button.overImage = over.get();
        button.downImage = down.get();
        button.disabledImage = off.get();
        state(button);
        grid.Next(button);
    };
    imaged([](Vesk::ButtonWidget&) {});
    imaged([](Vesk::ButtonWidget& b) { b.isOver = true; });
    imaged([](Vesk::ButtonWidget& b) {
        b.isOver = true;
        b.isDown = true;
    });
    imaged([](Vesk::ButtonWidget& b) { b.SetDisabled(true); });
    // The fade is set by hand at its halfway point with isOver left alone, so the picture does not
    // depend on how many updates have run.
    imaged([](Vesk::ButtonWidget& b) { b.overAlpha = 0.5; }); // fading after the pointer left
    imaged([&](Vesk::ButtonWidget& b) {
        // Pressed without a down image: the over image, a pixel in.
        b.downImage = nullptr;
        b.isOver = true;
        b.isDown = true;
    });

    // One sheet of four states cut by rectangles, even where a state names another image.
    std::vector<std::uint32_t> stacked;
    // The blocks are equally wide and stored row by row, so joining their pixels stacks them from
    // top to bottom. Block i starts at y = 24 * i, and 4 * 24 gives the height of 96. The order
    // has to match the rectangles in the lambda below.
    for (auto* part : {normal.get(), over.get(), down.get(), off.get()})
        stacked.insert(stacked.end(), part->GetBits(), part->GetBits() + 80 * 24);
    auto sheetImage = Testing::MakeImage(80, 96, stacked);
    // Magenta is used by no other image here, so it stands out if this image is drawn instead of
    // the sheet.
    auto stray = Block(80, 24, 0xFFFF00FF, 0xFFFF00FF);
    auto cut = [&](const std::function<void(Vesk::ButtonWidget&)>& state) {
        Vesk::ButtonWidget button(3, &events);
        button.Resize(0, 0, 80, 24);
        button.buttonImage = sheetImage.get();
        button.overImage = stray.get();
        button.normalRect = {0, 0, 80, 24};
        button.overRect = {0, 24, 80, 24};
        button.downRect = {0, 48, 80, 24};
        button.disabledRect = {0, 72, 80, 24};
        state(button);
        grid.Next(button);
    };
    cut([](Vesk::ButtonWidget&) {});
    cut([](Vesk::ButtonWidget& b) { b.isOver = true; });
    cut([](Vesk::ButtonWidget& b) {
        b.isOver = true;
        b.isDown = true;
    });
    cut([](Vesk::ButtonWidget& b) { b.SetDisabled(true); });

    // This image is used whole, with no rectangles set. The cut variant further down gives every
    // state its own 12 by 12 part.
    auto frame = Frame(0xFF203040, 0xFF506070, 0xFF8090A0);
    auto dialogButton = [&](const std::function<void(Vesk::DialogButton&)>& state) {
        Vesk::DialogButton button(1000, &events);
        button.Resize(0, 0, 80, 24);
        button.label = u"YES";
        button.componentImage = frame.get();
        state(button);
        grid.Next(button);
    };
    dialogButton([](Vesk::DialogButton&) {});
    dialogButton([](Vesk::DialogButton& b) {
        b.isOver = true;
        b.isDown = true;
    });
    auto parts = Testing::MakeImage(12, 48, [&] {
        std::vector<std::uint32_t> p;
        // The first entry names the vector type and the bare lists after it take theirs from it.
        // Without it, the element type of the list could not be deduced.
        for (auto colours : {std::vector<std::uint32_t>{0xFF203040, 0xFF506070, 0xFF8090A0},
                             {0xFF402020, 0xFF805050, 0xFFC09090},
                             {0xFF204020, 0xFF508050, 0xFF90C090},
                             {0xFF303030, 0xFF606060, 0xFF909090}})
        {
            // The frame lives for one turn of the loop, so its 12 * 12 = 144 pixels are copied out
            // at once. Four of them make the 12 by 48 picture, with a new part every 12 rows.
            auto part = Frame(colours[0], colours[1], colours[2]);
            p.insert(p.end(), part->GetBits(), part->GetBits() + 144);
        }
        return p;
    }());
    auto partButton = [&](const std::function<void(Vesk::DialogButton&)>& state) {
        Vesk::DialogButton button(1001, &events);
        button.Resize(0, 0, 80, 24);
        button.label = u"NO";
        button.componentImage = parts.get();
        button.normalRect = {0, 0, 12, 12};
        button.overRect = {0, 12, 12, 12};
        button.downRect = {0, 24, 12, 12};
        button.disabledRect = {0, 36, 12, 12};
        state(button);
        grid.Next(button);
    };
    partButton([](Vesk::DialogButton&) {});
    partButton([](Vesk::DialogButton& b) { b.isOver = true; });
    partButton([](Vesk::DialogButton& b) {
        b.isOver = true;
        b.isDown = true;
    });
    partButton([](Vesk::DialogButton& b) { b.SetDisabled(true); });
    partButton([](Vesk::DialogButton& b) { b.overAlpha = 0.5; });
    partButton([](Vesk::DialogButton& b) { b.componentImage = nullptr; }); // drawn as a push button

    EXPECT_TRUE(Testing::MatchesGoldenPicture(grid.Image(), std::string(kFixtures) + "buttons.png"));
}

TEST_F(StockWidgetPictures, Scrollbars)
{
    // Three groups share the sheet without touching: arrows in the row at y = 4, upright bars from
    // y = 28 to 128, and the horizontal bar from x = 130 to 280, to the right of the last upright
    // one, which ends at 120.
    PictureSheet sheet(300, 140);
    struct Arrow
    {
        int id;
        int type;
        bool horizontal;
        bool pressed;
        bool disabled;
    };
    const Arrow arrows[] = {{0, 0, false, false, false}, {1, 0, false, false, false},
                            {0, 0, true, false, false},  {1, 0, true, false, false},
                            {5, 1, false, false, false}, {5, 4, false, false, false},
                            {0, 0, false, true, false},  {1, 0, false, false, true}};
    int atX = 4;
    for (const Arrow& a : arrows)
    {
        Vesk::ScrollbuttonWidget button(a.id, &events);
        button.Resize(0, 0, 16, 16);
        button.type = a.type;
        button.horizontal = a.horizontal;
        // A pressed arrow gets both marks by hand, because no manager is passing pointer events to
        // it.
        button.isDown = a.pressed;
        button.isOver = a.pressed;
        button.SetDisabled(a.disabled);
        sheet.Draw(button, atX, 4);
        atX += 20;
    }

    struct Bar
    {
        double max, page, value;
        int paging;
    };
    // The last two rows are the extremes. A page of 10 over a range of 4 leaves nothing to scroll,
    // so the bar is disabled and has no thumb. A page of 1 in 1000 would give a thumb of less than
    // a pixel, which is held at the minimum of 8.
    const Bar bars[] = {{10, 4, 0, 0},
                        {10, 4, 6, 0},
                        {10, 4, 3, Vesk::kScrollPagingBack},
                        {10, 4, 3, Vesk::kScrollPagingForward},
                        {4, 10, 0, 0},
                        {1000, 1, 500, 0}};
    atX = 4;
    for (const Bar& b : bars)
    {
        Vesk::ScrollbarWidget bar(1, nullptr);
        bar.ResizeScrollbar(0, 0, 16, 100);
        // The range goes in before the value, because SetValue() clamps to the range the bar has
        // at that moment. For the second bar the highest value is 10 - 4 = 6, exactly what it is
        // given.
        bar.SetMaxValue(b.max);
        bar.SetPageSize(b.page);
        bar.SetValue(b.value);
        // Written directly, so the paging look appears without a press on the track.
        bar.updateMode = b.paging;
        sheet.Draw(bar, atX, 28);
        atX += 20;
    }
    Vesk::ScrollbarWidget across(2, nullptr);
    // The direction is set before the size, so that the resize places the buttons at the left and
    // right ends, 16 pixels square for this height.
    across.SetHorizontal(true);
    across.ResizeScrollbar(0, 0, 150, 16);
    across.SetMaxValue(30);
    across.SetPageSize(10);
    across.SetValue(12);
    sheet.Draw(across, 130, 28);
    EXPECT_TRUE(Testing::MatchesGoldenPicture(*sheet.image, std::string(kFixtures) + "scrollbars.png"));
}

TEST_F(StockWidgetPictures, Lists)
{
    Vesk::SysFont font(&app, "Arial Unicode MS", 10, 0);
    Grid grid(4, 130, 110, 2);
    const char16_t* names[] = {u"Hazel", u"Bramble", u"Clover", u"Juniper", u"Sorrel", u"Thistle", u"Yarrow"};
    // The lines are in place before the state runs, so a state can select, hilite or scroll to
    // them by index. The font is borrowed and has to outlive every list drawn here.
    auto list = [&](const std::function<void(Vesk::ListWidget&)>& state) {
        Vesk::ListWidget widget(1, &font, nullptr);
        widget.Resize(0, 0, 120, 100);
        for (const char16_t* name : names)
            widget.AddLine(name, false);
        // Indices start at 0, so this is Thistle. Its own colour appears in all the pictures, next
        // to lines in the default one.
        widget.SetLineColor(5, Vesk::Color(160, 60, 0));
        state(widget);
        grid.Next(widget);
    };
    list([](Vesk::ListWidget&) {});
    list([](Vesk::ListWidget& l) { l.hilite = 1; });
    list([](Vesk::ListWidget& l) { l.SetSelect(2); });
    // Selection and hilite are put on different lines, so that both marks can be seen in one
    // picture.
    list([](Vesk::ListWidget& l) {
        l.SetSelect(2);
        l.hilite = 3;
        l.drawSelectWhenHilited = true;
    });
    list([](Vesk::ListWidget& l) { l.justify = Vesk::kListJustifyCenter; });
    list([](Vesk::ListWidget& l) {
        l.justify = 2;
        l.drawOutline = false;
    });
    // The list works out its page size when it is resized, so it is resized again after the line
    // height changes, even though its bounds stay the same.
    list([](Vesk::ListWidget& l) {
        l.itemHeight = 22;
        l.Resize(0, 0, 120, 100);
        l.SetSelect(1);
    });
    list([](Vesk::ListWidget& l) {
        l.ScrollPosition(0, 1.5);
        l.SetSelect(3);
    });
    EXPECT_TRUE(Testing::MatchesGoldenPicture(grid.Image(), std::string(kFixtures) + "lists.png"));
}

TEST_F(StockWidgetPictures, EditFields)
{
    // Ten states leave the last two of the twelve cells empty.
    Grid grid(3, 150, 32, 4);
    auto field = [&](const Vesk::WString& text, const std::function<void(Vesk::EditWidget&)>& state) {
        Vesk::EditWidget edit(1, nullptr);
        edit.Resize(0, 0, 140, 24);
        edit.SetText(text);
        // -1 stands for no selection. It is set after the text, so that whatever SetText() did to
        // the selection does not show in states that want just a caret.
        edit.hilitePos = -1;
        state(edit);
        grid.Next(edit);
    };
    // Focus and the caret's blink phase are both fixed by hand, so the picture does not depend on
    // timing.
    auto focused = [](Vesk::EditWidget& e) {
        e.hasFocus = true;
        e.showingCursor = true;
    };
    field(u"", focused);
    field(u"Meadowsweet", [&](Vesk::EditWidget& e) {
        focused(e);
        e.cursorPos = 6;
    });
    field(u"Meadowsweet", [&](Vesk::EditWidget& e) {
        focused(e);
        e.cursorPos = 6;
        e.showingCursor = false; // the blink's other phase
    });
    // The selection runs between the two positions, characters 2 to 7 or "adowsw", with the caret
    // at its left end.
    field(u"Meadowsweet", [&](Vesk::EditWidget& e) {
        focused(e);
        e.cursorPos = 2;
        e.hilitePos = 8;
    });
    field(u"Meadowsweet", [](Vesk::EditWidget& e) {
        e.cursorPos = 2;
        e.hilitePos = 8;
    });
    // Differs from the state before in drawSelOverride alone, so the pair shows what that flag
    // does to a selection in a field without focus.
    field(u"Meadowsweet", [](Vesk::EditWidget& e) {
        e.cursorPos = 2;
        e.hilitePos = 8;
        e.drawSelOverride = true;
    });
    field(u"secret", [&](Vesk::EditWidget& e) {
        focused(e);
        e.passwordChar = u'*';
    });
    field(u"A long line of text that does not fit the field", [&](Vesk::EditWidget& e) {
        focused(e);
        // Called once the size and the text are set, since both decide how far the view has to
        // move to show the caret.
        e.FocusCursor(true);
    });
    field(u"Lavender", [&](Vesk::EditWidget& e) {
        focused(e);
        e.SetColor(Vesk::kEditColorBackground, Vesk::Color(250, 240, 200));
        e.SetColor(Vesk::kEditColorSelect, Vesk::Color(0, 90, 0));
        e.cursorPos = 0;
        e.hilitePos = 3;
    });
    // An alpha of 96 out of 255 makes the background translucent, so the sheet behind the field
    // shows through.
    field(u"Tansy", [](Vesk::EditWidget& e) {
        e.SetColor(Vesk::kEditColorBackground, Vesk::Color(255, 255, 255, 96));
    });
    EXPECT_TRUE(Testing::MatchesGoldenPicture(grid.Image(), std::string(kFixtures) + "editfields.png"));
}

TEST_F(StockWidgetPictures, Dialogs)
{
    // The dialogs are drawn by the manager with their buttons beside them.
    auto screen = Testing::MakeFilled(820, 500, 0xFF2E4A62);
    // The manager belongs to the fixture and outlives this picture, so the pointer is cleared
    // again at the end of the test.
    manager.image = screen.get();
    manager.Resize({0, 0, 820, 500}, {0, 0, 820, 500});
    Dialog first(1, true, u"Leave the homestead?",
                 u"The animals will be fed by the neighbours until you return.", u"Progress is kept.",
                 Vesk::kDialogButtonsYesNo);
    // The height is asked for at the same width the dialog then gets, because the text wraps to
    // that width. The four dialogs stand in two columns and two rows 250 pixels apart, so the
    // upper ones have to stay below that height.
    first.Resize(0, 0, 400, first.GetPreferredHeight(400));
    Dialog second(2, true, u"Market", u"Prices changed overnight.", u"", Vesk::kDialogButtonsOkCancel);
    second.Resize(410, 0, 400, second.GetPreferredHeight(400));
    second.textAlign = Vesk::kJustifyLeft;
    Dialog third(3, false, u"", u"Nothing more to say.", u"Carry on", Vesk::kDialogButtonsFooter);
    third.Resize(0, 250, 400, third.GetPreferredHeight(400));
    Dialog fourth(4, false, u"Framed", u"A frame image instead of the box.", u"", Vesk::kDialogButtonsNone);
    auto frame = Frame(0xFF402818, 0xFF785030, 0xFFB08858);
    // The frame and its insets are set before the height is asked for, so that they can count
    // towards it.
    fourth.componentImage = frame.get();
    fourth.backgroundInsets = {6, 6, 6, 6};
    fourth.Resize(410, 250, 400, fourth.GetPreferredHeight(400));
    for (Dialog* dialog : {&first, &second, &third, &fourth})
        manager.AddWidget(dialog);
    // The buttons are marked after their dialogs have joined the manager, and no pointer event
    // follows that could change the marks before drawing.
    first.noButton->isOver = true; // hovered
    second.yesButton->isOver = true;
    second.yesButton->isDown = true; // pressed
    // The marks above were written straight into the fields, so everything is declared dirty to
    // make sure it is drawn.
    manager.MarkAllDirty();
    // Stops the test when nothing was drawn, as comparing the bare background would say nothing
    // about the dialogs.
    ASSERT_TRUE(manager.DrawScreen());
    EXPECT_TRUE(Testing::MatchesGoldenPicture(*screen, std::string(kFixtures) + "dialogs.png"));
    // The dialogs are locals that are destroyed before the manager, so they have to leave it
    // first.
    manager.RemoveAllWidgets();
    manager.image = nullptr;
}

} // namespace

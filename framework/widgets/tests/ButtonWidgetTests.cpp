// The push button and the dialog button: what the listener hears of presses, releases, holding
// and hovering, the fading highlight, where the label goes, and what marks the button for
// drawing.
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/tests/support/RecordingWidget.h"
#include "framework/widgets/tests/support/StockWidgetSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Testing::ButtonLog;
using Testing::RecordingFont;

// The button covers 100 to 179 across and 100 to 119 down, so the point 110,110 reaches it as
// 10,10. Points such as 10,10 and 300,300 are off it.
class ButtonTest : public Testing::WidgetTreeTest
{
protected:
    ButtonTest() : button(7, &events)
    {
        button.Resize(100, 100, 80, 20);
        manager.AddWidget(&button);
    }
    // The button is a member here and the manager belongs to the base, which is destroyed later.
    // Without this the manager would still hold a pointer to a dead button.
    ~ButtonTest() override { manager.RemoveAllWidgets(); }

    // Declared before the button, which is given its address, so it is built first and destroyed
    // last.
    ButtonLog events;
    Vesk::ButtonWidget button;
};

TEST_F(ButtonTest, AClickIsAPressReleasedOverTheButtonWhileTheWindowIsActive)
{
    manager.MouseMove(110, 110);
    manager.MouseDown(110, 110, 1);
    manager.MouseUp(112, 111, 1);
    // The press repeats the point of the move, so it adds no second move. On the release the
    // manager calls the button's MouseUp before it updates the position, which is why the depress
    // comes before the move to 12,11.
    EXPECT_EQ(events.events, (std::vector<std::string>{"enter 7", "move 7 10,10", "press 7 1", "depress 7",
                                                       "move 7 12,11"}));

    // Released outside: pressed, never depressed.
    events.events.clear();
    // Click codes 2 and 1 share the left button's bit, so the release with code 1 below ends this
    // double-click press.
    manager.MouseDown(110, 110, 2);
    // With the button held this is a drag: the hover is cleared but the button keeps the capture
    // and still gets the mouse-up.
    manager.MouseMove(300, 300);
    manager.MouseUp(300, 300, 1);
    EXPECT_EQ(events.Count("press 7 2"), 1);
    EXPECT_EQ(events.Count("depress"), 0);

    // Released over it while the window is inactive.
    events.events.clear();
    // The manager's MouseDown and MouseUp do not look at this flag, so the press still arrives,
    // and it is the button that holds back the depress. The right click, code -1, is heard as a
    // press of 1.
    manager.hasFocus = false;
    manager.MouseMove(110, 110);
    manager.MouseDown(110, 110, -1);
    manager.MouseUp(110, 110, -1);
    EXPECT_EQ(events.Count("press 7 1"), 1);
    EXPECT_EQ(events.Count("depress"), 0);

    // The middle button presses it too.
    manager.hasFocus = true;
    events.events.clear();
    // The pointer has not moved since the last release, so neither an enter nor a move may appear
    // in the list.
    manager.MouseDown(110, 110, Vesk::kClickCodeMiddle);
    manager.MouseUp(110, 110, Vesk::kClickCodeMiddle);
    EXPECT_EQ(events.events, (std::vector<std::string>{"press 7 1", "depress 7"}));
    EXPECT_EQ(events.Count("move"), 0);
}

TEST_F(ButtonTest, HoldingTicksOnlyWhileHovered)
{
    manager.MouseMove(110, 110);
    manager.MouseDown(110, 110, 1);
    manager.UpdateFrame();
    manager.UpdateFrame();
    EXPECT_EQ(events.Count("tick 7"), 2);
    EXPECT_TRUE(button.IsButtonDown());
    // Dragging off clears the hover but not the capture, so the move back below resumes the ticks
    // without a new press.
    manager.MouseMove(10, 10); // dragged off
    manager.UpdateFrame();
    EXPECT_EQ(events.Count("tick 7"), 2);
    EXPECT_FALSE(button.IsButtonDown());
    manager.MouseMove(115, 110); // and back
    manager.UpdateFrame();
    EXPECT_EQ(events.Count("tick 7"), 3);
    // The pointer is still over the button and no release was sent: disabling alone must end the
    // pressed state.
    button.SetDisabled(true);
    EXPECT_FALSE(button.IsButtonDown());
}

TEST_F(ButtonTest, TheHighlightFadesInAndOut)
{
    button.overAlphaFadeInSpeed = 0.1;
    manager.MouseMove(110, 110);
    int updates = 0;
    // The bound of 100 ends the loop if the highlight never becomes full. From 0, at 0.1 an
    // update, ten are expected.
    while (button.overAlpha < 1.0 && updates < 100)
    {
        manager.UpdateFrame();
        ++updates;
    }
    EXPECT_EQ(updates, 10);
    EXPECT_DOUBLE_EQ(button.overAlpha, 1.0);

    // Without a fade-out speed it is gone at once.
    manager.MouseMove(10, 10);
    // No update has run since the move, so the leave itself must have cleared it.
    EXPECT_EQ(button.overAlpha, 0.0);

    // With one, leaving a button whose highlight never rose starts it from full.
    button.overAlphaFadeInSpeed = 0;
    button.overAlphaSpeed = 0.25;
    manager.MouseMove(110, 110);
    // Without a fade-in speed, hovering leaves the value at 0, and the leave that follows sets it
    // to 1 for the fade-out.
    EXPECT_EQ(button.overAlpha, 0.0);
    manager.MouseMove(10, 10);
    EXPECT_EQ(button.overAlpha, 1.0);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i)
    {
        manager.UpdateFrame();
        seen.push_back(button.overAlpha);
    }
    // Quarters are exact in binary, so the values can be compared without a tolerance. The fifth
    // update shows that the fade stops at 0 and does not go below it.
    EXPECT_EQ(seen, (std::vector<double>{0.75, 0.5, 0.25, 0.0, 0.0}));
}

TEST_F(ButtonTest, HoveringMarksTheButtonOnlyWhenItShows)
{
    // The classic button's two label colours are the same: hovering changes nothing drawn.
    manager.DrawScreen();
    // Cleared by hand before each part, so that a set flag can come from nothing but the hover.
    button.dirty = false;
    manager.MouseMove(110, 110);
    EXPECT_FALSE(button.dirty);
    manager.MouseMove(10, 10);
    EXPECT_FALSE(button.dirty);

    button.SetColor(Vesk::kButtonColorLabelHilite, Vesk::Color(0, 0, 255));
    button.dirty = false;
    manager.MouseMove(110, 110);
    EXPECT_TRUE(button.dirty);

    Vesk::ButtonWidget imaged(8, &events);
    auto over = Testing::MakeFilled(4, 4, 0xFFFF0000);
    imaged.overImage = over.get();
    imaged.Resize(300, 300, 10, 10);
    manager.AddWidget(&imaged);
    imaged.dirty = false;
    manager.MouseMove(305, 305);
    EXPECT_TRUE(imaged.dirty);
    // This button is local to the test and must leave the manager before it goes out of scope.
    manager.RemoveWidget(&imaged);
}

TEST(ButtonLabel, IsJustifiedAcrossAndItsBaselineCentred)
{
    // The label is 4 * 7 = 28 wide: centred it starts at (80 - 28) / 2 = 26, on the right at 80 -
    // 28 = 52. A justification that is neither, here 5, puts it at 0. The halves are rounded down,
    // 29 / 2 to 14 and 45 / 2 to 22.
    struct Case
    {
        int justify;
        int height;
        int ascent;
        int expectedX;
        int expectedY;
    };
    // A 4-character label of 7-pixel characters on an 80-pixel button.
    const Case cases[] = {
        {Vesk::kButtonLabelCentered, 20, 12, 26, 14}, // (20 + 12 - 2 - 1) / 2
        {Vesk::kButtonLabelRight, 20, 12, 52, 14},
        {5, 20, 12, 0, 14},
        {Vesk::kButtonLabelCentered, 31, 18, 26, 22}, // (31 + 18 - 3 - 1) / 2
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.justify);
        ButtonLog events;
        Vesk::ButtonWidget button(1, &events);
        button.Resize(0, 0, 80, c.height);
        button.label = u"Gone";
        button.labelJustify = c.justify;
        RecordingFont font(7, c.ascent, 16);
        button.SetFont(&font);
        auto image = Testing::MakeFilled(80, c.height, 0xFF000000);
        Vesk::Graphics g(image.get());
        button.Draw(&g);
        // The button draws with its own copy of the font, but the copies write into one record, so
        // the calls can be read from the original.
        ASSERT_EQ(font.calls->size(), 1u);
        EXPECT_EQ((*font.calls)[0].x, c.expectedX);
        EXPECT_EQ((*font.calls)[0].y, c.expectedY);
        // Pressed, the label moves by a pixel.
        button.isDown = true;
        // There is no manager here to set the flags. Both are needed, because a button held with
        // the pointer elsewhere does not count as pressed.
        button.isOver = true;
        button.Draw(&g);
        EXPECT_EQ((*font.calls)[1].x, c.expectedX + 1);
        EXPECT_EQ((*font.calls)[1].y, c.expectedY + 1);
    }
}

TEST(ButtonLabel, ColoursFollowHoverAndTheFontIsTheButtonsOwn)
{
    ButtonLog events;
    Vesk::ButtonWidget button(1, &events);
    button.Resize(0, 0, 60, 20);
    button.label = u"x";
    button.SetColor(Vesk::kButtonColorLabel, Vesk::Color(1, 2, 3));
    button.SetColor(Vesk::kButtonColorLabelHilite, Vesk::Color(4, 5, 6));
    auto font = std::make_unique<RecordingFont>();
    // Taken while the font still exists; the button's copy goes on writing into the same record
    // after the original is gone.
    auto calls = font->calls;
    button.SetFont(font.get());
    font.reset(); // the button keeps a copy
    auto image = Testing::MakeFilled(60, 20, 0xFF000000);
    Vesk::Graphics g(image.get());
    button.Draw(&g);
    button.isOver = true;
    button.Draw(&g);
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ((*calls)[0].color, Vesk::Color(1, 2, 3));
    EXPECT_EQ((*calls)[1].color, Vesk::Color(4, 5, 6));

    // Without a font and a label nothing is made; with a label the stock font is made.
    Vesk::ButtonWidget bare(2, &events);
    bare.Resize(0, 0, 60, 20);
    bare.Draw(&g);
    EXPECT_EQ(bare.font, nullptr);
    bare.label = u"OK";
    bare.Draw(&g);
    ASSERT_NE(bare.font, nullptr);
    EXPECT_GT(bare.font->StringWidth(u"OK"), 0);
}

TEST(DialogButtonLabel, SitsByTheAscentAndItsPaddingAndMovesWhilePressed)
{
    ButtonLog events;
    Vesk::DialogButton button(1000, &events);
    EXPECT_TRUE(button.doFinger);
    EXPECT_EQ(button.GetColor(Vesk::kButtonColorLabel), Vesk::Color(255, 255, 255));
    button.Resize(0, 0, 100, 24);
    button.label = u"YES";
    auto frame = Testing::MakeFilled(9, 9, 0xFF808080);
    button.componentImage = frame.get();
    RecordingFont font(7, 18, 22);
    font.mAscentPadding = 2;
    button.SetFont(&font);
    button.textOffsetX = 3;
    auto image = Testing::MakeFilled(100, 24, 0xFF000000);
    Vesk::Graphics g(image.get());
    button.Draw(&g);
    // x = (100 - 21) / 2 = 39, y = (24 - 3 - 2 - 1 + 18) / 2 = 18.
    ASSERT_EQ(button.font->GetAscent(), 18);
    // The button owns a copy of the font, and the cast holds because that copy is a RecordingFont
    // as well.
    auto calls = static_cast<RecordingFont*>(button.font)->calls;
    ASSERT_EQ(calls->size(), 1u);
    // The 39 worked out above plus the text offset of 3.
    EXPECT_EQ((*calls)[0].x, 42);
    EXPECT_EQ((*calls)[0].y, 18);
    button.isDown = true;
    button.isOver = true;
    // Across, the pressed label moves by this amount, from 42 to 44. The downward shift keeps its
    // default and takes 18 to 19.
    button.translateX = 2;
    button.Draw(&g);
    EXPECT_EQ((*calls)[1].x, 44);
    EXPECT_EQ((*calls)[1].y, 19);
    // The context is given back as it came.
    EXPECT_EQ(g.mTransX, 0.0f);
    EXPECT_EQ(g.mTransY, 0.0f);
}

} // namespace

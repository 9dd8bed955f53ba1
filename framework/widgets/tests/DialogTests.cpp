// The message dialog: its buttons by mode, beside it in the manager and above it, their layout,
// the preferred height and where the text goes, what its listener hears and the result,
// dragging within the screen, and waiting for a result.
#include "framework/app/VeskAppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/tests/support/RecordingWidget.h"
#include "framework/widgets/tests/support/StockWidgetSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Testing::RecordingFont;
using Vesk::Dialog;

// Writes both kinds of call into one list, as the kind, the dialog id and the button id, so that a
// test can check their order too.
class DialogLog : public Vesk::DialogListener
{
public:
    void DialogButtonPress(int dialog, int button) override
    {
        events.push_back("press " + std::to_string(dialog) + " " + std::to_string(button));
    }
    void DialogButtonDepress(int dialog, int button) override
    {
        events.push_back("depress " + std::to_string(dialog) + " " + std::to_string(button));
    }
    std::vector<std::string> events;
};

class DialogTest : public Testing::WidgetTreeTest
{
protected:
    // Dialogs local to a test are destroyed before this runs and take themselves out of the
    // manager. This clears what is left, such as the plain widget of the stacking test.
    ~DialogTest() override { manager.RemoveAllWidgets(); }
};

TEST_F(DialogTest, ButtonsByMode)
{
    // A null label means that the mode must not make that button. Mode 9 is none of the known ones
    // and gets no buttons, like mode 0.
    struct Case
    {
        int mode;
        const char16_t* yes;
        const char16_t* no;
    };
    const Case cases[] = {{Vesk::kDialogButtonsYesNo, u"YES", u"NO"},
                          {Vesk::kDialogButtonsOkCancel, u"OK", u"CANCEL"},
                          {Vesk::kDialogButtonsFooter, u"Carry on", nullptr},
                          {Vesk::kDialogButtonsNone, nullptr, nullptr},
                          {9, nullptr, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The footer text is passed in every mode, but it becomes a button label in the footer
        // mode alone, on the yes button.
        Dialog dialog(3, true, u"Header", u"Lines", u"Carry on", c.mode);
        // Asserted rather than expected, since the label checks below go through these pointers.
        ASSERT_EQ(dialog.yesButton != nullptr, c.yes != nullptr);
        ASSERT_EQ(dialog.noButton != nullptr, c.no != nullptr);
        if (c.yes != nullptr)
        {
            EXPECT_EQ(dialog.yesButton->label, c.yes);
            EXPECT_EQ(dialog.yesButton->id, Vesk::kDialogYes);
        }
        if (c.no != nullptr)
        {
            EXPECT_EQ(dialog.noButton->label, c.no);
            EXPECT_EQ(dialog.noButton->id, Vesk::kDialogNo);
        }
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(dialog.result, Vesk::kDialogNoResult);
        EXPECT_TRUE(dialog.hasAlpha);
        EXPECT_TRUE(dialog.hasTransparencies);
        // With no listener set, the dialog reports to the application.
        EXPECT_EQ(dialog.dialogListener, static_cast<Vesk::DialogListener*>(&app));
    }
}

TEST_F(DialogTest, ButtonsLieAlongTheBottomInTheManagersCoordinates)
{
    // The dialog is 400 wide from 200, and insets of 24 leave 352. Yes and no share it: (352 - 8)
    // / 2 = 172, the second from 224 + 172 + 8 = 404. A side margin of 10 and a spacing of 20 give
    // (352 - 40) / 2 = 156, from 234 and 410. The single footer button ignores both values and
    // takes all 352. The top is 324 - 24 - 24 = 276.
    struct Case
    {
        int mode;
        int sideMargin;
        int spacing;
        Vesk::Rect<int> yes;
        Vesk::Rect<int> no;
    };
    const Case cases[] = {
        {Vesk::kDialogButtonsYesNo, 0, 8, {224, 276, 172, 24}, {404, 276, 172, 24}},
        {Vesk::kDialogButtonsOkCancel, 10, 20, {234, 276, 156, 24}, {410, 276, 156, 24}},
        {Vesk::kDialogButtonsFooter, 10, 20, {224, 276, 352, 24}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Dialog dialog(3, false, u"", u"", u"", c.mode);
        // Plain fields: assigning them moves nothing, so they must be set before the Resize that
        // lays out the buttons.
        dialog.buttonSideMargin = c.sideMargin;
        dialog.buttonHorizontalSpacing = c.spacing;
        dialog.Resize(200, 100, 400, 224);
        EXPECT_EQ(dialog.yesButton->GetRect(), c.yes);
        // The footer mode has no second button, and its empty rectangle in the table is not
        // compared.
        if (dialog.noButton != nullptr)
        {
            EXPECT_EQ(dialog.noButton->GetRect(), c.no);
        }
    }
    // Insets move them in; the buttons follow a move.
    Dialog dialog(3, false, u"", u"", u"", Vesk::kDialogButtonsYesNo);
    dialog.backgroundInsets = {5, 5, 7, 9};
    dialog.buttonHeight = 30;
    dialog.Resize(0, 0, 400, 200);
    // (400 - 5 - 24 - 7 - 24 - 8) / 2 wide, from 5 + 24 across and 9 + 24 + 30 up from the bottom.
    EXPECT_EQ(dialog.yesButton->GetRect(), Vesk::Rect<int>(29, 200 - 9 - 24 - 30, 166, 30));
    EXPECT_EQ(dialog.noButton->GetRect(), Vesk::Rect<int>(29 + 166 + 8, 137, 166, 30));
    // The dialog is in no manager here, so the buttons must follow through the dialog's own
    // pointers. The move adds 10 and 20 to 29 and 137 and keeps the size.
    dialog.Move(10, 20);
    EXPECT_EQ(dialog.yesButton->GetRect(), Vesk::Rect<int>(39, 157, 166, 30));
}

TEST_F(DialogTest, TheButtonsJoinTheManagerBesideTheDialogAndStayAboveIt)
{
    auto dialog = std::make_unique<Dialog>(3, true, u"", u"", u"", Vesk::kDialogButtonsYesNo);
    Vesk::DialogButton* yes = dialog->yesButton;
    Vesk::DialogButton* no = dialog->noButton;
    Testing::RecordingWidget* other = Add(manager, "other", 0, 0, 10, 10);
    manager.AddWidget(dialog.get());
    EXPECT_EQ(yes->parent, &manager);
    EXPECT_EQ(no->widgetManager, &manager);
    // The buttons are the dialog's siblings, not its children, so their positions are in the
    // manager's coordinates and the dialog has to add, raise and remove them itself.
    EXPECT_TRUE(dialog->widgets.empty());

    // Puts the other widget above all three first, so that raising the dialog has to carry its
    // buttons along. The list runs from back to front: had the buttons stayed behind, they would
    // be listed before the dialog.
    manager.BringToFront(other);
    manager.BringToFront(dialog.get());
    std::vector<Vesk::Widget*> order(manager.widgets.begin(), manager.widgets.end());
    EXPECT_EQ(order, (std::vector<Vesk::Widget*>{other, dialog.get(), no, yes}));

    // Takes the buttons out as well but does not delete them; the dialog still owns them and
    // brings them back when it is added again below.
    manager.RemoveWidget(dialog.get());
    EXPECT_EQ(manager.widgets.size(), 1u);
    EXPECT_EQ(yes->widgetManager, nullptr);

    // Deleted while in the tree, it takes its buttons out first.
    manager.AddWidget(dialog.get());
    EXPECT_EQ(manager.widgets.size(), 4u);
    // From here on the two button pointers taken above dangle.
    dialog.reset();
    EXPECT_EQ(manager.widgets.size(), 1u);
}

TEST_F(DialogTest, TheListenerHearsPressesAndTheReleaseIsTheResult)
{
    DialogLog log;
    Dialog dialog(12, true, u"", u"", u"", Vesk::kDialogButtonsYesNo);
    dialog.dialogListener = &log;
    // The same place and size as in the layout test, so NO covers 404 to 575 across and 276 to 299
    // down, and the point 500,290 lies on it.
    dialog.Resize(200, 100, 400, 224);
    manager.AddWidget(&dialog);

    // NO pressed and released elsewhere: only the press.
    manager.MouseMove(500, 290);
    manager.MouseDown(500, 290, 1);
    // Dragging off the button clears its hover, so the release sends no depress, and without a
    // depress the dialog has no result.
    manager.MouseMove(10, 10);
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"press 12 1001"}));
    EXPECT_EQ(dialog.result, Vesk::kDialogNoResult);

    manager.MouseMove(500, 290);
    manager.MouseDown(500, 290, 1);
    manager.MouseUp(500, 290, 1);
    // The depress sets the result; the press before it did not.
    EXPECT_EQ(dialog.result, Vesk::kDialogNo);
    EXPECT_EQ(log.events.back(), "depress 12 1001");

    // Other ids are not the dialog's.
    log.events.clear();
    // Called directly, as a button with a foreign id would do. The listener hears nothing, and the
    // result of the earlier NO must survive.
    dialog.ButtonPress(7);
    dialog.ButtonDepress(7);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(dialog.result, Vesk::kDialogNo);
}

TEST_F(DialogTest, ButtonColoursComeFromTheDialog)
{
    Dialog dialog(1, true, u"", u"", u"", Vesk::kDialogButtonsOkCancel);
    // A dialog button on its own has a white label; the dialog gives its buttons its own text
    // colour, black by default.
    EXPECT_EQ(dialog.yesButton->GetColor(Vesk::kButtonColorLabel), Vesk::Color(0, 0, 0));
    dialog.SetColor(Vesk::kDialogColorButtonText, Vesk::Color(1, 2, 3));
    dialog.SetColor(Vesk::kDialogColorButtonTextHilite, Vesk::Color(4, 5, 6));
    dialog.SetColor(Vesk::kDialogColorLines, Vesk::Color(7, 8, 9));
    // One colour is checked on each button, so a colour passed on to just one of them would be
    // noticed.
    EXPECT_EQ(dialog.noButton->GetColor(Vesk::kButtonColorLabel), Vesk::Color(1, 2, 3));
    EXPECT_EQ(dialog.yesButton->GetColor(Vesk::kButtonColorLabelHilite), Vesk::Color(4, 5, 6));
    // The lines colour belongs to the dialog alone and must not turn up in a colour of the button.
    EXPECT_EQ(dialog.yesButton->GetColor(Vesk::kButtonColorDarkOutline), Vesk::Color(0, 0, 0));
    EXPECT_EQ(dialog.GetColor(Vesk::kDialogColorLines), Vesk::Color(7, 8, 9));
}

// Fonts of known metrics: the header 20 high with an ascent of 15 and a padding of 2, the lines
// 16 high (line spacing 18) with an ascent of 12.
class DialogTextTest : public DialogTest
{
protected:
    DialogTextTest() : header(10, 15, 20), lines(10, 12, 16)
    {
        header.mAscentPadding = 2;
        lines.mLineSpacingOffset = 2;
    }
    Dialog Make(const char16_t* head, const char16_t* text, const char16_t* foot, int mode)
    {
        // The result is built straight into the caller's variable, with no copy or move, so the
        // dialog keeps the address it had in its constructor.
        return Dialog(1, true, head, text, foot, mode);
    }
    // The dialog takes copies, but these write into the records of the two members, which the
    // tests can clear between dialogs.
    void Fonts(Dialog& dialog)
    {
        dialog.SetHeaderFont(&header);
        dialog.SetLinesFont(&lines);
    }

    RecordingFont header;
    RecordingFont lines;
};

TEST_F(DialogTextTest, PreferredHeight)
{
    // The insets take 24 above and 24 below, 48 in all. A header adds 20 - 2 = 18, and lines below
    // it a gap of 10. A footer line adds 20, with a gap of 8 when there is text above it. A row of
    // buttons adds 8 + 24, and 8 more below any text. In the footer mode the footer is the button
    // and adds no line of its own.
    struct Case
    {
        const char16_t* head;
        const char16_t* text;
        const char16_t* foot;
        int mode;
        int height;
    };
    // 400 wide: 348 pixels for the lines; "aaaa bbbb" fits one line, forty words do not.
    const Case cases[] = {
        {u"", u"", u"", Vesk::kDialogButtonsNone, 48},
        {u"Head", u"", u"", Vesk::kDialogButtonsNone, 48 + 18},
        {u"Head", u"aaaa bbbb", u"", Vesk::kDialogButtonsNone, 48 + 18 + 10 + 16},
        {u"", u"aaaa bbbb", u"", Vesk::kDialogButtonsNone, 48 + 16},
        {u"Head", u"aaaa bbbb", u"Foot", Vesk::kDialogButtonsNone, 48 + 18 + 10 + 16 + 8 + 20},
        {u"Head", u"aaaa bbbb", u"Foot", Vesk::kDialogButtonsFooter, 48 + 18 + 10 + 16 + 8 + 8 + 24},
        {u"", u"", u"", Vesk::kDialogButtonsYesNo, 48 + 8 + 24},
        {u"", u"", u"Foot", Vesk::kDialogButtonsYesNo, 48 + 20 + 8 + 8 + 24},
    };
    for (const Case& c : cases)
    {
        // The heights differ from case to case, while several share a mode, so the height names
        // the case.
        SCOPED_TRACE(testing::Message() << c.height);
        Dialog dialog = Make(c.head, c.text, c.foot, c.mode);
        Fonts(dialog);
        EXPECT_EQ(dialog.GetPreferredHeight(400), c.height);
    }
    Vesk::WString words;
    // Seven words take 7 * 50 - 10 = 340 of the 348 pixels, and an eighth would need 390. Sixteen
    // words therefore break into 7, 7 and 2.
    for (int i = 0; i < 16; ++i)
        words += i == 0 ? u"aaaa" : u" aaaa";
    Dialog wrapped(1, true, u"", words, u"", Vesk::kDialogButtonsNone);
    Fonts(wrapped);
    // Comes on top of the font's own line spacing of 18. It counts between lines and not after the
    // last, which adds just its height of 16.
    wrapped.lineSpacingOffset = 3;
    // Seven words of 50 pixels with their spaces fit in 348: three lines, 18 + 3 apart.
    EXPECT_EQ(wrapped.GetPreferredHeight(400), 48 + 16 + 2 * 21);
}

TEST_F(DialogTextTest, TextSitsBelowTheContentTop)
{
    Dialog dialog = Make(u"Head", u"Lines", u"Foot", Vesk::kDialogButtonsNone);
    Fonts(dialog);
    dialog.Resize(0, 0, 400, 200);
    auto image = Testing::MakeFilled(400, 200, 0xFF000000);
    Vesk::Graphics g(image.get());
    dialog.Draw(&g);
    // A copy of the record, so the clearing further down does not change what is checked here.
    auto headerCalls = *static_cast<RecordingFont*>(dialog.headerFont)->calls;
    auto lineCalls = *static_cast<RecordingFont*>(dialog.linesFont)->calls;
    // The footer is drawn in the header font, so the header is call 0 and the footer call 1.
    ASSERT_EQ(headerCalls.size(), 2u);
    ASSERT_EQ(lineCalls.size(), 1u);
    // The header's baseline: 24 + 15 - 2; centred on the dialog.
    EXPECT_EQ(headerCalls[0].y, 37);
    // Four characters of 10 pixels are 40 wide, which puts the start at 180.
    EXPECT_EQ(headerCalls[0].x, (400 - 40) / 2);
    EXPECT_EQ(headerCalls[0].color, dialog.GetColor(Vesk::kDialogColorHeader));
    // The lines from 37 + 20 - 15 + 10 = 52, their first baseline an ascent lower.
    EXPECT_EQ(lineCalls[0].y, 52 + 12);
    EXPECT_EQ(lineCalls[0].color, dialog.GetColor(Vesk::kDialogColorLines));
    // The footer a header line and 8 below the lines' bottom.
    EXPECT_GT(headerCalls[1].y, lineCalls[0].y);
    EXPECT_EQ(headerCalls[1].color, dialog.GetColor(Vesk::kDialogColorFooter));

    // Without a header the lines start at the content top. (The fonts' copies share one record.)
    header.calls->clear();
    lines.calls->clear();
    Dialog bare = Make(u"", u"Lines", u"", Vesk::kDialogButtonsNone);
    Fonts(bare);
    // The two top insets add up: 6 + 30 = 36 is the content top, and the first baseline lies an
    // ascent of 12 below it, at 48.
    bare.contentInsets.top = 30;
    bare.backgroundInsets.top = 6;
    bare.Resize(0, 0, 400, 200);
    bare.Draw(&g);
    auto bareCalls = *static_cast<RecordingFont*>(bare.linesFont)->calls;
    ASSERT_EQ(bareCalls.size(), 1u);
    EXPECT_EQ(bareCalls[0].y, 36 + 12);
    EXPECT_TRUE(static_cast<RecordingFont*>(bare.headerFont)->calls->empty());

    // Mode 3 carries the footer on its button and draws no footer line.
    header.calls->clear();
    Dialog footer = Make(u"", u"", u"Foot", Vesk::kDialogButtonsFooter);
    Fonts(footer);
    // Draws the dialog alone. Its button is a separate widget and is not drawn by this call, so a
    // footer line would be the one thing to reach the header font.
    footer.Draw(&g);
    EXPECT_TRUE(static_cast<RecordingFont*>(footer.headerFont)->calls->empty());
}

TEST_F(DialogTest, DraggingKeepsTheDialogOnTheScreen)
{
    // Without buttons, every press on the dialog lands on the dialog itself.
    Dialog dialog(1, false, u"", u"", u"", Vesk::kDialogButtonsNone);
    dialog.Resize(200, 150, 400, 200);
    manager.AddWidget(&dialog);
    manager.MouseMove(300, 170);
    // Grips the dialog at 100,20 in its own coordinates. The move to 250,120 keeps that point
    // under the pointer: 250 - 100 = 150 and 120 - 20 = 100.
    manager.MouseDown(300, 170, 1);
    EXPECT_TRUE(dialog.dragging);
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorDragging);
    manager.MouseMove(250, 120);
    EXPECT_EQ(dialog.GetRect(), Vesk::Rect<int>(150, 100, 400, 200));

    // Far to the left: it stops at -8, and the grip point stays inside.
    manager.MouseMove(-500, 120);
    // Unbounded it would be at -600. The dialog may hang over an edge by 8 pixels, and the grip is
    // moved to 8, which is column 0 of the screen.
    EXPECT_EQ(dialog.x, -8);
    EXPECT_EQ(dialog.dragMouseX, 8);
    manager.MouseMove(5000, 5000);
    EXPECT_EQ(dialog.x, 800 - 400 + 8);
    EXPECT_EQ(dialog.y, 600 - 200 + 8);
    // The grip again lies on the last pixel of the screen: 408 + 391 = 799 across and 408 + 191 =
    // 599 down.
    EXPECT_EQ(dialog.dragMouseX, 400 - 9);
    EXPECT_EQ(dialog.dragMouseY, 200 - 9);
    manager.MouseUp(5000, 5000, 1);
    EXPECT_FALSE(dialog.dragging);
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorPointer);

    // A double click does not grip it.
    manager.MouseMove(500, 500);
    // The dialog now starts at 408,408, so this point is on it, and a missing grip comes from the
    // click code and not from a miss.
    manager.MouseDown(500, 500, 2);
    EXPECT_FALSE(dialog.dragging);
    manager.MouseUp(500, 500, 2);
}

// An application whose loop steps run what the test scripts instead of the real loop.
class ScriptedApp : public Vesk::VeskAppBase
{
public:
    // Counts the step before it runs the script, so scripts see numbers from 1. The false answer
    // at the limit stands for the loop unwinding; the default of 1000 keeps a wait that fails to
    // end from hanging the test.
    bool UpdateStep(bool* updated) override
    {
        *updated = true;
        ++steps;
        if (onStep)
            onStep(steps);
        return steps < stepLimit;
    }
    // Records the id and answers true without removing the dialog, so a test has to take it out of
    // the manager itself. The using below keeps the base's other overloads visible beside this
    // one.
    bool KillDialog(int id) override
    {
        killed.push_back(id);
        return true;
    }
    using Vesk::VeskAppBase::KillDialog;

    int steps = 0;
    int stepLimit = 1000;
    std::function<void(int)> onStep;
    std::vector<int> killed;
};

TEST(DialogWait, EndsWithAReleaseARemovalOrTheApplication)
{
    ScriptedApp app;
    Vesk::WidgetManager& manager = *app.widgetManager;
    // Equal rectangles map window points onto application points one to one.
    manager.Resize({0, 0, 800, 600}, {0, 0, 800, 600});

    Dialog answered(4, true, u"", u"", u"", Vesk::kDialogButtonsYesNo);
    // A dialog without a listener must still record its result.
    answered.dialogListener = nullptr;
    manager.AddWidget(&answered);
    app.onStep = [&](int step) {
        if (step == 5)
            answered.ButtonDepress(Vesk::kDialogYes);
    };
    // True asks for the dialog to be killed once it is answered, which the recorded id 4 shows.
    // The later waits pass false and must leave that list at one entry.
    EXPECT_EQ(answered.WaitForResult(true), Vesk::kDialogYes);
    EXPECT_EQ(app.steps, 5);
    EXPECT_EQ(app.killed, (std::vector<int>{4}));
    manager.RemoveWidget(&answered);

    // Mode 0 has no buttons: only its removal ends the wait.
    Dialog removed(5, true, u"", u"", u"", Vesk::kDialogButtonsNone);
    manager.AddWidget(&removed);
    app.steps = 0;
    app.onStep = [&](int step) {
        if (step == 3)
            manager.RemoveWidget(&removed);
    };
    // The removal happens inside a step, so the wait has to check that the dialog is still in a
    // manager after each one. It ends without a result.
    EXPECT_EQ(removed.WaitForResult(false), Vesk::kDialogNoResult);
    EXPECT_EQ(app.steps, 3);
    EXPECT_EQ(app.killed.size(), 1u);

    // The loop unwinding, or the application shutting down, ends it too.
    manager.AddWidget(&removed);
    // The limit is compared with the running count, so the count has to start again for each wait.
    app.steps = 0;
    app.stepLimit = 7;
    app.onStep = nullptr;
    EXPECT_EQ(removed.WaitForResult(false), Vesk::kDialogNoResult);
    EXPECT_EQ(app.steps, 7);
    app.stepLimit = 1000;
    app.steps = 0;
    // The step itself still answers true here, as 2 is far below the limit, so it must be the
    // shutdown flag that ends the wait.
    app.onStep = [&](int step) {
        if (step == 2)
            app.shutdown = true;
    };
    EXPECT_EQ(removed.WaitForResult(false), Vesk::kDialogNoResult);
    EXPECT_EQ(app.steps, 2);
    // Cleared so that the last wait can end at once for no other reason than the missing manager.
    app.shutdown = false;
    manager.RemoveWidget(&removed);
    // Not in a manager: no wait at all.
    app.steps = 0;
    EXPECT_EQ(removed.WaitForResult(false), Vesk::kDialogNoResult);
    EXPECT_EQ(app.steps, 0);
}

} // namespace

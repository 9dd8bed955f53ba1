// The dialog's buttons beside it in the manager, their layout, its preferred height, drawing,
// dragging and the wait for a result.
#include "framework/widgets/Dialog.h"

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/StockFont.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"

#include <algorithm>

namespace Vesk
{

namespace
{

// Runs a dialog whose buttons sit beside it in the manager rather than inside it, so adding,
// removing, reordering, resizing and button colours are passed on to them by hand. The buttons
// report back to the dialog: a release stores the button's id in result and then tells the
// dialog's listener. WaitForResult keeps the application stepping until that result appears.
// GetPreferredHeight and Draw go through header, lines and footer in the same order with the same
// spacings, so a change to one usually needs the other.
constexpr int kDialogColors[][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {80, 80, 80}, {255, 255, 255},
};

constexpr int kHeaderPoints = 14;
constexpr int kLinesPoints = 12;
// Between the blocks of the layout, and above the buttons.
constexpr int kBlockGap = 8;
// The lines are kept this far inside the content on either side.
constexpr int kLinesInset = 2;
// The built-in box: its outline this far in from the dialog's edge, and the shadow beside it.
constexpr int kBoxMargin = 12;
constexpr int kShadowOffset = 24;
constexpr int kShadowAlpha = 128;
// How far a dragged dialog may leave the screen, and how far inside it the grip stays.
constexpr int kDragSlack = 8;

// The value kept between the bounds; the lower bound wins when they cross.
int Keep(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

Dialog::Dialog(int dialogId, bool modal, const WString& header, const WString& lines, const WString& footer,
               int mode)
    : dialogListener(gVeskApp), dialogHeader(header), dialogFooter(footer), dialogLines(lines),
      buttonMode(mode), id(dialogId), isModal(modal)
{
    // The footer mode has only yesButton, labelled with the footer text, and an unlisted mode has
    // no button at all. That is why the code below checks both pointers; noButton never exists
    // without yesButton. The buttons reach the manager only when the dialog does.
    switch (buttonMode)
    {
    case kDialogButtonsYesNo:
        yesButton = new DialogButton(kDialogYes, this);
        yesButton->label = u"YES";
        noButton = new DialogButton(kDialogNo, this);
        noButton->label = u"NO";
        break;
    case kDialogButtonsOkCancel:
        yesButton = new DialogButton(kDialogYes, this);
        yesButton->label = u"OK";
        noButton = new DialogButton(kDialogNo, this);
        noButton->label = u"CANCEL";
        break;
    case kDialogButtonsFooter:
        yesButton = new DialogButton(kDialogYes, this);
        yesButton->label = dialogFooter;
        break;
    default:
        break;
    }
    hasTransparencies = true;
    hasAlpha = true;
    SetColors(kDialogColors, static_cast<int>(std::size(kDialogColors)));
}

Dialog::~Dialog()
{
    // Leaving the tree takes the buttons out of the manager before they go.
    if (parent != nullptr)
        parent->RemoveWidget(this);
    // Either button may be null, depending on the mode, and deleting null does nothing.
    delete yesButton;
    delete noButton;
    delete headerFont;
    delete linesFont;
}

// Fonts are made on first need, so one set beforehand is kept. GetPreferredHeight and Draw call
// this first, because they and LinesSpacing use both fonts without a null check.
void Dialog::EnsureFonts()
{
    if (headerFont == nullptr)
        headerFont = MakeStockFont(this, kHeaderPoints);
    if (linesFont == nullptr)
        linesFont = MakeStockFont(this, kLinesPoints);
}

int Dialog::LinesSpacing()
{
    return linesFont->GetLineSpacing() + lineSpacingOffset;
}

// Takes the width as an argument so that a height can be worked out for a width the dialog does
// not have yet. With background insets of 20 and content insets of 10 on either side, 400 gives
// 340.
int Dialog::InnerWidth(int forWidth) const
{
    return forWidth - backgroundInsets.left - backgroundInsets.right - contentInsets.left -
           contentInsets.right;
}

void Dialog::SetButtonFont(Font* font)
{
    if (yesButton != nullptr)
        yesButton->SetFont(font);
    if (noButton != nullptr)
        noButton->SetFont(font);
}

void Dialog::SetHeaderFont(Font* font)
{
    delete headerFont;
    // Null drops the present font, and EnsureFonts puts the stock one in its place at the next
    // measuring or drawing.
    headerFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    delete linesFont;
    linesFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool Dialog::IsModal()
{
    return isModal;
}

// ---- Beside it in the manager ----

void Dialog::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    if (yesButton != nullptr)
        manager->AddWidget(yesButton);
    if (noButton != nullptr)
        manager->AddWidget(noButton);
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    // The buttons only leave the manager here; the dialog still owns them and can bring them back
    // when it is added again.
    Widget::RemovedFromManager(manager);
    if (yesButton != nullptr)
        manager->RemoveWidget(yesButton);
    if (noButton != nullptr)
        manager->RemoveWidget(noButton);
}

void Dialog::OrderInManagerChanged()
{
    if (widgetManager == nullptr)
        return;
    // After the dialog has changed its place in the order, its buttons have to be put in front of
    // it again, or it could cover them.
    if (yesButton != nullptr)
        widgetManager->PutInfront(yesButton, this);
    if (noButton != nullptr)
        widgetManager->PutInfront(noButton, this);
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    // Only the two button text colours have a counterpart in the buttons; for any other index -1
    // ends the work once the dialog's own colour is set.
    const int buttonIndex = index == kDialogColorButtonText         ? kButtonColorLabel
                            : index == kDialogColorButtonTextHilite ? kButtonColorLabelHilite
                                                                    : -1;
    if (buttonIndex < 0)
        return;
    if (yesButton != nullptr)
        yesButton->SetColor(buttonIndex, color);
    if (noButton != nullptr)
        noButton->SetColor(buttonIndex, color);
}

void Dialog::Update()
{
    Widget::Update();
}

// ---- Layout ----

void Dialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    // The dialog's own x and y are added because the buttons are placed in the manager's
    // coordinates. At y 100 with height 200, bottom insets of 10 and 20 and buttons 30 high, they
    // start at 240.
    const int buttonY = y + height - contentInsets.bottom - backgroundInsets.bottom - buttonHeight;
    const int left = x + backgroundInsets.left + contentInsets.left;
    if (yesButton != nullptr && noButton != nullptr)
    {
        // An inner width of 340 with side margins of 10 and a spacing of 20 gives (340 - 20 - 20)
        // / 2 = 150 for each button, the second starting 180 from the left. An odd pixel stays
        // free on the right.
        const int buttonWidth = (InnerWidth(width) - 2 * buttonSideMargin - buttonHorizontalSpacing) / 2;
        const int firstX = left + buttonSideMargin;
        yesButton->Resize(firstX, buttonY, buttonWidth, buttonHeight);
        noButton->Resize(firstX + buttonWidth + buttonHorizontalSpacing, buttonY, buttonWidth, buttonHeight);
    }
    else if (yesButton != nullptr)
    {
        // A single button takes the whole inner width, without the side margins.
        yesButton->Resize(left, buttonY, InnerWidth(width), buttonHeight);
    }
}

int Dialog::GetPreferredHeight(int forWidth)
{
    EnsureFonts();
    int preferred = backgroundInsets.top + backgroundInsets.bottom + contentInsets.top + contentInsets.bottom;
    // Tells whether a block already stands above, so that a dialog with nothing but buttons gets
    // no separating gap.
    bool anything = false;
    if (!dialogHeader.empty())
    {
        // The font's empty space above the letters is left out, as Draw does when it places the
        // header.
        preferred += headerFont->GetHeight() - headerFont->GetAscentPadding();
        anything = true;
    }
    if (!dialogLines.empty())
    {
        if (!dialogHeader.empty())
            preferred += spaceAfterHeader;
        // Used only for measuring. The width passed below has to match the one in Draw, or the
        // text would wrap into a different number of lines than the height allows for.
        Graphics scratch;
        scratch.SetFont(linesFont);
        preferred += GetWordWrappedHeight(&scratch, InnerWidth(forWidth) - 2 * kLinesInset, dialogLines,
                                          LinesSpacing());
        anything = true;
    }
    if (!dialogFooter.empty() && buttonMode != kDialogButtonsFooter)
    {
        if (anything)
            preferred += kBlockGap;
        preferred += headerFont->GetLineSpacing();
        anything = true;
    }
    if (yesButton != nullptr)
    {
        if (anything)
            preferred += kBlockGap;
        // This gap comes on top of the separating one: below text, buttons 30 high add 8 + 8 + 30
        // = 46.
        preferred += kBlockGap + buttonHeight;
    }
    return preferred;
}

// ---- Drawing ----

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    if (componentImage != nullptr)
    {
        g->DrawImageBox(Rect<int>(backgroundInsets.left, backgroundInsets.top,
                                  width - backgroundInsets.left - backgroundInsets.right,
                                  height - backgroundInsets.top - backgroundInsets.bottom),
                        componentImage);
    }
    else
    {
        g->SetColor(GetColor(kDialogColorOutline));
        g->DrawRect(kBoxMargin, kBoxMargin, width - 2 * kBoxMargin - 1, height - 2 * kBoxMargin - 1);
        g->SetColor(GetColor(kDialogColorBackground));
        // Starts one pixel inside the outline: with a width of 200 the fill covers x 13 to 186.
        g->FillRect(kBoxMargin + 1, kBoxMargin + 1, width - 2 * kBoxMargin - 2, height - 2 * kBoxMargin - 2);
        g->SetColor(Color(0, 0, 0, kShadowAlpha));
        // The side strip ends at the row where the bottom strip starts. If they overlapped, the
        // half-transparent black would be laid on twice and the corner would come out darker.
        g->FillRect(width - kBoxMargin, kShadowOffset, kBoxMargin, height - kShadowOffset - kBoxMargin);
        g->FillRect(kShadowOffset, height - kBoxMargin, width - kShadowOffset, kBoxMargin);
    }

    int lineY = contentInsets.top + backgroundInsets.top;
    if (!dialogHeader.empty())
    {
        lineY += headerFont->GetAscent() - headerFont->GetAscentPadding();
        g->SetFont(headerFont);
        g->SetColor(GetColor(kDialogColorHeader));
        WriteCenteredLine(g, lineY, dialogHeader);
        // Together with the step before the header, lineY has now moved by the font's height less
        // its padding plus spaceAfterHeader, the same amount GetPreferredHeight counts.
        lineY += headerFont->GetHeight() - headerFont->GetAscent() + spaceAfterHeader;
    }

    g->SetFont(linesFont);
    g->SetColor(GetColor(kDialogColorLines));
    lineY += WriteWordWrapped(g,
                              Rect<int>(backgroundInsets.left + contentInsets.left + kLinesInset, lineY,
                                        InnerWidth(width) - 2 * kLinesInset, 0),
                              dialogLines, LinesSpacing(), textAlign);

    // In the footer mode the text is already the button's label, so it is not written a second
    // time.
    if (!dialogFooter.empty() && buttonMode != kDialogButtonsFooter)
    {
        lineY += headerFont->GetLineSpacing() + kBlockGap;
        g->SetFont(headerFont);
        g->SetColor(GetColor(kDialogColorFooter));
        WriteCenteredLine(g, lineY, dialogFooter);
    }
}

// ---- Dragging ----

void Dialog::MouseDown(int localX, int localY, int /*button*/, int clickCount)
{
    if (clickCount != 1)
        return;
    if (VeskAppBase* app = Application())
        app->SetCursor(kCursorDragging);
    dragging = true;
    // The grip is kept in the dialog's own coordinates, and MouseDrag tries to keep that point
    // under the pointer.
    dragMouseX = localX;
    dragMouseY = localY;
}

void Dialog::MouseDrag(int localX, int localY)
{
    if (!dragging)
        return;
    // Local positions are relative to where the dialog is now, so x is added and the grip taken
    // off: at x 100 with the grip at 30, a pointer at 45 gives 115.
    int newX = localX + x - dragMouseX;
    int newY = localY + y - dragMouseY;
    if (widgetManager != nullptr)
    {
        // In a manager 640 wide, a dialog 200 wide stays between -8 and 448. For one 700 wide the
        // upper bound would be -52, so the lower one wins and x is -8.
        newX = Keep(newX, -kDragSlack, widgetManager->width - width + kDragSlack);
        newY = Keep(newY, -kDragSlack, widgetManager->height - height + kDragSlack);
    }
    // Worked out before Move changes x and y. In the example the grip stays 100 - 115 + 45 = 30;
    // if the bounds had stopped the dialog at 110 it would become 35, the point now under the
    // pointer.
    dragMouseX = Keep(x - newX + localX, kDragSlack, width - kDragSlack - 1);
    dragMouseY = Keep(y - newY + localY, kDragSlack, height - kDragSlack - 1);
    Move(newX, newY);
}

void Dialog::MouseUp(int /*localX*/, int /*localY*/, int /*button*/, int /*clickCount*/)
{
    // A release that ends no drag leaves the cursor alone.
    if (!dragging)
        return;
    if (VeskAppBase* app = Application())
        app->SetCursor(kCursorPointer);
    dragging = false;
}

// ---- Buttons and the result ----

void Dialog::ButtonPress(int buttonId)
{
    // A press is only passed on; the result is not set until the release.
    if ((buttonId == kDialogYes || buttonId == kDialogNo) && dialogListener != nullptr)
        dialogListener->DialogButtonPress(id, buttonId);
}

void Dialog::ButtonDepress(int buttonId)
{
    if (buttonId != kDialogYes && buttonId != kDialogNo)
        return;
    // Stored before the listener is told, so that a listener asking for the result finds it.
    // Nothing of the dialog is touched after that call, since a handler may kill the dialog.
    result = buttonId;
    if (dialogListener != nullptr)
        dialogListener->DialogButtonDepress(id, buttonId);
}

int Dialog::WaitForResult(bool autoKill)
{
    VeskAppBase* app = Application();
    // Without an application there is no update step to run, so the result so far is returned at
    // once.
    if (app == nullptr)
        return result;
    // A handler inside the steps below may kill this dialog (its own button's, say): the hold
    // keeps it until the wait's own step ends, since the wait reads it after every step.
    app->HoldWidget(this);
    bool updated = false;
    // The wait also ends when the application shuts down or the dialog leaves the manager, and the
    // answer may then still be kDialogNoResult. A result that is already set is returned without a
    // single step.
    while (!app->shutdown && widgetManager != nullptr && result == kDialogNoResult)
    {
        if (!app->UpdateStep(&updated))
            break;
    }
    // Copied while the hold still keeps the dialog, because the value is returned after the
    // release.
    const int answer = result;
    app->ReleaseWidget(this);
    if (autoKill)
        app->KillDialog(id);
    return answer;
}

} // namespace Vesk

// The message dialog: a box with a centred header line, word-wrapped lines, an optional centred
// footer line and up to two dialog buttons along its bottom. It can be dragged with the mouse. A
// button press and release reach its dialog listener (the application by default) with the
// dialog's id; the release also becomes the dialog's result, which WaitForResult waits for.
//
// The buttons are the dialog's own but not its children: they join the widget manager beside the
// dialog when it is added, stay directly above it, leave with it and are deleted with it.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Vesk
{

class DialogButton;
class DialogListener;
class Font;
class Image;

// The button ids: yes, OK or the single footer button, and no or cancel.
inline constexpr int kDialogYes = 1000;
inline constexpr int kDialogNo = 1001;
// The result while no button was released.
inline constexpr int kDialogNoResult = 0x7FFFFFFF;

enum DialogButtonMode
{
    kDialogButtonsNone = 0,
    kDialogButtonsYesNo = 1,    // "YES" and "NO"
    kDialogButtonsOkCancel = 2, // "OK" and "CANCEL"
    kDialogButtonsFooter = 3,   // one button carrying the footer, which is then not drawn as a line
};

// The colour table of a dialog.
enum DialogColor
{
    kDialogColorHeader = 0,
    kDialogColorLines = 1,
    kDialogColorFooter = 2,
    kDialogColorButtonText = 3,       // given to the buttons as their label colour
    kDialogColorButtonTextHilite = 4, // given to the buttons as their hovered label colour
    kDialogColorBackground = 5,
    kDialogColorOutline = 6,
};

class Dialog : public Widget, public ButtonListener
{
public:
    Dialog(int id, bool isModal, const WString& header, const WString& lines, const WString& footer,
           int buttonMode);
    // Leaves the tree first, then deletes its buttons and fonts.
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    using ButtonListener::ButtonPress;
    using Widget::MouseDown;
    using Widget::MouseUp;
    using Widget::Resize;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    // Indexes 3 and 4 colour the buttons' labels too.
    void SetColor(int index, const Color& color) override;
    // Lays the buttons out along the bottom, in the manager's coordinates.
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    // A single click grips the dialog.
    void MouseDown(int localX, int localY, int button, int clickCount) override;
    void MouseUp(int localX, int localY, int button, int clickCount) override;
    void MouseDrag(int localX, int localY) override;

    // Each keeps copies.
    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    // The height that shows everything at the width.
    virtual int GetPreferredHeight(int forWidth);
    virtual bool IsModal();
    // Runs the application's loop until a button is released, the dialog leaves the manager or
    // the application stops; with autoKill the application then kills the dialog. The result,
    // kDialogNoResult when no button was released. The dialog must stay alive while this runs
    // (the application deletes killed dialogs only once the loop is back).
    virtual int WaitForResult(bool autoKill);

    // From its own buttons.
    void ButtonPress(int buttonId) override;
    void ButtonDepress(int buttonId) override;

    DialogListener* dialogListener;    // the application by default
    Image* componentImage = nullptr;   // not owned
    DialogButton* yesButton = nullptr; // owned
    DialogButton* noButton = nullptr;  // owned
    WString dialogHeader;
    WString dialogFooter;
    WString dialogLines;
    int buttonMode;
    Font* headerFont = nullptr; // owned
    Font* linesFont = nullptr;  // owned
    int textAlign = 0;          // of the lines: -1 left, 0 centred, 1 right
    int lineSpacingOffset = 0;  // added to the lines font's line spacing
    int buttonHeight = 24;
    Insets backgroundInsets;              // the box inside the dialog's rectangle
    Insets contentInsets{24, 24, 24, 24}; // the text and buttons inside the box
    int spaceAfterHeader = 10;
    bool dragging = false;
    int dragMouseX = 0; // the grip point inside the dialog
    int dragMouseY = 0;
    int id;
    bool isModal;
    int result = kDialogNoResult;
    int buttonHorizontalSpacing = 8;
    int buttonSideMargin = 0;

private:
    void EnsureFonts();
    int LinesSpacing();
    // The width of the text between both insets' sides.
    int InnerWidth(int forWidth) const;
};

} // namespace Vesk

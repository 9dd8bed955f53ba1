// A one-line text field: a blinking caret, a selection made with Shift, the mouse or a double
// click, the clipboard (copy, cut and paste, as UTF-8 text), one level of undo, limits in
// characters and in pixels, an optional password character, and a listener that may refuse
// keys, characters and whole texts and is told when Enter is pressed.
//
// A run of typing (or of deleting) is one undo step; Ctrl+Z exchanges the text with the state
// before the last step, so pressing it twice gives the text back. In the password form every
// character shows as the password character, and only that shown text ever reaches the
// clipboard.
#pragma once

#include "framework/widgets/Widget.h"

#include <utility>
#include <vector>

namespace Vesk
{

class EditListener;
class Font;

// The colour table of an edit field.
enum EditColor
{
    kEditColorBackground = 0,
    kEditColorOutline = 1,
    kEditColorText = 2,
    kEditColorSelect = 3, // the selection's background and the caret
    kEditColorSelectText = 4,
};

class EditWidget : public Widget
{
public:
    EditWidget(int id, EditListener* listener);
    // Deletes its font and the width-check fonts.
    ~EditWidget() override;
    EditWidget(const EditWidget&) = delete;
    EditWidget& operator=(const EditWidget&) = delete;

    using Widget::MarkDirty;
    using Widget::MouseDown;
    using Widget::MouseUp;
    using Widget::Resize;

    // What lies below shows through a background that is not opaque.
    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char16_t c) override;
    // Letters arrive as characters, so their key-downs are not handled here.
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int localX, int localY, int button, int clickCount) override;
    void MouseUp(int localX, int localY, int button, int clickCount) override;
    void MouseUp(int localX, int localY) override;
    void MouseDrag(int localX, int localY) override;

    // One key (a virtual-key code) or one character (with key 0).
    virtual void ProcessKey(int key, char16_t c);
    // Selects the word at the caret.
    virtual void HiliteWord();
    // Keeps copies: the field's font, and a font the text must also fit in (may be null).
    virtual void SetFont(Font* newFont, Font* widthCheckFont = nullptr);
    // Selects the whole new text; the view starts at its beginning with leftPosToZero, else it
    // shows the caret.
    virtual void SetText(const WString& newText, bool leftPosToZero = true);
    virtual bool IsPartOfWord(char16_t c);
    // The caret position nearest a point of the field.
    virtual int GetCharAt(int localX, int localY);
    // Scrolls the text so that the caret shows, by ten characters a step with bigJump.
    virtual void FocusCursor(bool bigJump);

    // The text as shown: the password character in place of each character of the password form.
    WString GetDisplayString();
    // Another font the text must fit in: within maxPixels of its own, -1 for the field's limit.
    void AddWidthCheckFont(Font* checkFont, int maxPixels = -1);
    void EnforceMaxPixels();
    // The system caret, for the system's input helpers, at the field's place in the window.
    void PositionSystemCaret();

    bool HasSelection() const { return hilitePos != -1 && hilitePos != cursorPos; }

    int id;
    WString text;
    WString passwordText;                              // the shown text of the password form
    Font* font = nullptr;                              // owned; made on first use when missing
    std::vector<std::pair<Font*, int>> widthCheckList; // fonts owned
    EditListener* editListener;
    bool showingCursor = false;   // the caret's blink phase
    bool drawSelOverride = false; // draw selection and caret without the focus
    bool hadDoubleClick = false;  // a double click is selecting a word
    int cursorPos = 0;
    int hilitePos = -1; // the other end of the selection, -1 none
    int blinkAcc = 0;
    int blinkDelay = 40; // updates per blink phase
    int leftPos = 0;     // the first character shown
    int maxChars = -1;
    int maxPixels = -1;
    char16_t passwordChar = 0;
    WString undoText;
    int undoCursor = 0;
    int undoHilitePos = 0;
    // Where the last typed or deleted character was: a run of them is one undo step.
    int lastModifyIdx = 0;

private:
    Font* EnsureFont();
    // The width of the shown text from one index to another.
    int ShownWidth(const WString& shown, int from, int to);
    // Takes the selection out of the text; the caret goes to its start.
    void DeleteSelection();
    void CopySelection();
    // The clipboard's first line in place of the selection; false for an empty clipboard.
    bool Paste();
};

} // namespace Vesk

// A text field of several lines: the text wraps at the field's width (after the last blank
// that fits, else where it must), Enter starts a new line, and the view scrolls by lines to keep
// the caret in sight. Typing, Backspace, Delete, the arrows, Home and End (of the shown line),
// Ctrl+V (the clipboard's text, its line breaks kept) and a limit in characters. Line breaks are
// kept in the text as line feeds.
#pragma once

#include "framework/widgets/Widget.h"

#include <vector>

namespace Vesk
{

class Font;

// The colour table of a multi-line field.
enum MultiLineEditColor
{
    kMultiLineColorBackground = 0,
    kMultiLineColorOutline = 1,
    kMultiLineColorText = 2,
    kMultiLineColorCaret = 3,
};

class MultiLineEditWidget : public Widget
{
public:
    // The field draws with the font, which the caller keeps.
    MultiLineEditWidget(int id, Font* font);

    using Widget::MouseDown;

    void Update() override;
    void Draw(Graphics* g) override;
    bool WantsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char16_t c) override;
    void KeyDown(int key) override;
    void MouseDown(int localX, int localY, int button, int clickCount) override;

    // One key (a virtual-key code) or one character (with key 0).
    void ProcessKey(int key, char16_t c);
    void SetText(const WString& newText);
    // The shown lines: each the start of a line of the text and its length, wrapped to width.
    struct ShownLine
    {
        int start = 0;
        int length = 0;
    };
    std::vector<ShownLine> ShownLines() const;
    // The shown line that holds the caret.
    int CaretLine() const;

    int id;
    WString text;
    Font* font;
    int cursorPos = 0;
    // The first shown line in view.
    int topLine = 0;
    int maxChars = -1;
    bool showingCursor = false;
    int blinkAcc = 0;
    int blinkDelay = 40;

private:
    void Insert(const WString& piece);
    void KeepCaretInView();
    int LineHeight() const;
    int WrapWidth() const;
};

} // namespace Vesk

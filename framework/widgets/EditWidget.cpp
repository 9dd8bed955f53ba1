// The edit field's keys, clipboard, undo, limits, mouse selection, scrolling, caret and drawing.
#include "framework/widgets/EditWidget.h"

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/StockFont.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"
#include "platform/system/Unicode.h"
#include "platform/window/Caret.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Vesk
{

namespace
{

constexpr int kEditColors[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};

constexpr int kEditFontPoints = 10;
// The text sits this far inside the field's left and right edges.
constexpr int kTextMargin = 4;
constexpr int kCaretWidth = 2;
constexpr int kBigJump = 10;
// The system caret is kept this far inside the window.
constexpr int kSystemCaretMargin = 10;
constexpr int kOpaqueAlpha = 255;

// These arrive as characters through KeyChar and are compared with c in ProcessKey, while the key
// codes below are compared with key.
constexpr char16_t kCharCopy = 0x03;
constexpr char16_t kCharPaste = 0x16;
constexpr char16_t kCharCut = 0x18;
constexpr char16_t kCharUndo = 0x1A;
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastNarrowChar = 0x7F;
constexpr char16_t kLastWideChar = 0xFF00;
constexpr char16_t kCyrillicFirst = 0x0410;
constexpr char16_t kCyrillicLast = 0x044F;

constexpr int kKeyBackspace = static_cast<int>(Platform::VK_BACK);
constexpr int kKeyEnter = static_cast<int>(Platform::VK_RETURN);
constexpr int kKeyEnd = static_cast<int>(Platform::VK_END);
constexpr int kKeyHome = static_cast<int>(Platform::VK_HOME);
constexpr int kKeyLeft = static_cast<int>(Platform::VK_LEFT);
constexpr int kKeyRight = static_cast<int>(Platform::VK_RIGHT);
constexpr int kKeyDelete = static_cast<int>(Platform::VK_DELETE);

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

// Takes the last character off, both halves of a surrogate pair together.
void DropLastCharacter(WString& s)
{
    // Leaving half a pair behind would make the text invalid UTF-16. The string must not be empty,
    // which the caller's loop checks.
    if (s.size() >= 2 && IsLowSurrogate(s.back()) && IsHighSurrogate(s[s.size() - 2]))
        s.pop_back();
    s.pop_back();
}

} // namespace

EditWidget::EditWidget(int editId, EditListener* listener) : id(editId), editListener(listener)
{
    SetColors(kEditColors, static_cast<int>(std::size(kEditColors)));
}

EditWidget::~EditWidget()
{
    // The field's font and those in widthCheckList are duplicates made for this field, so they are
    // deleted here.
    delete font;
    for (auto& check : widthCheckList)
        delete check.first;
}

Font* EditWidget::EnsureFont()
{
    if (font == nullptr)
        font = MakeStockFont(this, kEditFontPoints);
    return font;
}

// Over a background that is not opaque the old pixels would show through the new drawing, so that
// case asks for the full form of marking.
void EditWidget::MarkDirty()
{
    if (GetColor(kEditColorBackground).mAlpha != kOpaqueAlpha)
        MarkDirtyFull();
    else
        Widget::MarkDirty();
}

// Replaces the width check list as well as the font. A null newFont leaves the font unset until
// EnsureFont makes the stock one; a widthCheckFont is entered with limit -1, which stands for
// maxPixels.
void EditWidget::SetFont(Font* newFont, Font* widthCheckFont)
{
    delete font;
    font = newFont != nullptr ? newFont->Duplicate() : nullptr;
    for (auto& check : widthCheckList)
        delete check.first;
    widthCheckList.clear();
    if (widthCheckFont != nullptr)
        AddWidthCheckFont(widthCheckFont, -1);
}

void EditWidget::AddWidthCheckFont(Font* checkFont, int limit)
{
    if (checkFont != nullptr)
        widthCheckList.emplace_back(checkFont->Duplicate(), limit);
}

// Puts the caret at the end and the selection anchor at 0, so the new text is selected as a whole.
// With leftPosToZero the view stays at the start instead of following the caret. The length and
// pixel limits are not applied here, only in ProcessKey.
void EditWidget::SetText(const WString& newText, bool leftPosToZero)
{
    text = newText;
    cursorPos = static_cast<int>(text.size());
    hilitePos = 0;
    if (leftPosToZero)
        leftPos = 0;
    else
        FocusCursor(true);
    MarkDirty();
}

// The password form has one character for each code unit of the text, so cursorPos, hilitePos and
// leftPos index both strings alike. It is rebuilt only when the length or the password character
// has changed.
WString EditWidget::GetDisplayString()
{
    if (passwordChar == 0)
        return text;
    if (passwordText.size() != text.size() || (!passwordText.empty() && passwordText[0] != passwordChar))
        passwordText.assign(text.size(), passwordChar);
    return passwordText;
}

bool EditWidget::IsPartOfWord(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           (c >= kCyrillicFirst && c <= kCyrillicLast) || c == u'_';
}

// Measures the characters from `from` up to but not including `to`. Both ends are clamped into the
// string, and an empty range or a missing font gives 0.
int EditWidget::ShownWidth(const WString& shown, int from, int to)
{
    if (font == nullptr || to <= from)
        return 0;
    from = std::clamp(from, 0, static_cast<int>(shown.size()));
    to = std::clamp(to, from, static_cast<int>(shown.size()));
    return font->StringWidth(shown.substr(from, to - from));
}

// ---- Keys ----

void EditWidget::KeyDown(int key)
{
    // Letter keys are left out here because their text comes through KeyChar; other keys must
    // first pass the listener's AllowKey. The base class hears of the key in either case.
    const bool letter = key >= 'A' && key <= 'Z';
    if (!letter && (editListener == nullptr || editListener->AllowKey(id, key)))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::KeyChar(char16_t c)
{
    ProcessKey(0, c);
}

// Works whichever end the caret is at: with cursorPos 2 and hilitePos 5 it erases three characters
// and leaves the caret at 2. Callers check HasSelection first, since a hilitePos of -1 is no valid
// index.
void EditWidget::DeleteSelection()
{
    const int low = std::min(cursorPos, hilitePos);
    const int high = std::max(cursorPos, hilitePos);
    text.erase(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
    cursorPos = low;
    hilitePos = -1;
}

void EditWidget::CopySelection()
{
    VeskAppBase* app = Application();
    if (app == nullptr)
        return;
    // What is shown goes to the clipboard: in the password form the password characters, never
    // the text they hide.
    const WString shown = GetDisplayString();
    const int low = std::clamp(std::min(cursorPos, hilitePos), 0, static_cast<int>(shown.size()));
    const int high = std::clamp(std::max(cursorPos, hilitePos), low, static_cast<int>(shown.size()));
    app->CopyToClipboard(Platform::Utf16ToUtf8(shown.substr(low, high - low)));
}

// Inserts the clipboard up to its first line break, leaving out characters of zero width and those
// the listener refuses. Returns false when there was nothing to paste, so that ProcessKey records
// no undo step. It relies on ProcessKey having made the font, and on its limits being applied
// afterwards.
bool EditWidget::Paste()
{
    VeskAppBase* app = Application();
    if (app == nullptr)
        return false;
    const WString clip = Platform::Utf8ToUtf16(app->GetClipboard());
    if (clip.empty())
        return false;
    WString kept;
    for (char16_t c : clip)
    {
        if (c == u'\r' || c == u'\n')
            break;
        if (font->CharWidth(c) != 0 && (editListener == nullptr || editListener->AllowChar(id, c)))
            kept.push_back(c);
    }
    if (HasSelection())
        DeleteSelection();
    text.insert(static_cast<std::size_t>(std::clamp(cursorPos, 0, static_cast<int>(text.size()))), kept);
    cursorPos += static_cast<int>(kept.size());
    return true;
}

// The single path for keys and characters: KeyDown passes a key with c 0, KeyChar a character with
// key 0. One branch edits the text or moves the caret; then the limits, the clamping, the
// scrolling, the listener's veto and the undo record follow in that order.
void EditWidget::ProcessKey(int key, char16_t c)
{
    if (key == kKeyShift || key == kKeyControl)
        return;
    EnsureFont();
    const bool shift = widgetManager != nullptr && widgetManager->keyDown[kKeyShift];
    const bool ctrl = widgetManager != nullptr && widgetManager->keyDown[kKeyControl];

    bool clearSelection = !shift;
    bool changed = false;
    bool entered = false;
    // Shift starts a selection by anchoring it at the caret before the caret moves. If nothing
    // moves, the collapsed selection is dropped near the end.
    if (shift && !HasSelection())
        hilitePos = cursorPos;
    // Taken before any edit: these values restore a text the listener refuses, and become the undo
    // state of a new step.
    const WString oldText = text;
    const int oldCursor = cursorPos;
    const int oldHilite = hilitePos;
    // Word moves look at what is shown, so the password form tells nothing of its words.
    const WString shown = GetDisplayString();
    const int length = static_cast<int>(text.size());

    // Without a selection these characters fall through to the last branch, where they are refused
    // as unprintable.
    if ((c == kCharCopy || c == kCharCut) && HasSelection())
    {
        CopySelection();
        if (c == kCharCopy)
        {
            clearSelection = false;
        }
        else
        {
            DeleteSelection();
            changed = true;
        }
    }
    else if (c == kCharPaste)
    {
        changed = Paste();
    }
    else if (c == kCharUndo)
    {
        // Swapping rather than copying makes a second undo bring the undone text back. Because
        // changed stays false, the swapped state is not overwritten below.
        std::swap(text, undoText);
        std::swap(cursorPos, undoCursor);
        std::swap(hilitePos, undoHilitePos);
        lastModifyIdx = -1;
        clearSelection = false;
    }
    else if (key == kKeyLeft)
    {
        if (ctrl)
        {
            // Skips what separates the words, then the word itself: in "one two" the caret goes
            // from 7 to 4, and from there to 0.
            while (cursorPos > 0 && !IsPartOfWord(shown[cursorPos - 1]))
                --cursorPos;
            while (cursorPos > 0 && IsPartOfWord(shown[cursorPos - 1]))
                --cursorPos;
        }
        else if (!shift && HasSelection())
        {
            cursorPos = std::min(cursorPos, hilitePos);
        }
        else
        {
            // May reach -1 here, just as a move to the right may pass the end; the clamp after the
            // branches corrects both.
            --cursorPos;
        }
    }
    else if (key == kKeyRight)
    {
        if (ctrl)
        {
            // Looks one character ahead, because the step below adds the last move. In "one two"
            // from 0 the first loop stops at 2, the second at 3, and the final step lands on 4,
            // the start of the next word.
            while (cursorPos < length - 1 && IsPartOfWord(shown[cursorPos + 1]))
                ++cursorPos;
            while (cursorPos < length - 1 && !IsPartOfWord(shown[cursorPos + 1]))
                ++cursorPos;
        }
        if (!shift && HasSelection())
            cursorPos = std::max(cursorPos, hilitePos);
        else
            ++cursorPos;
    }
    else if (key == kKeyBackspace && !text.empty())
    {
        if (HasSelection())
        {
            DeleteSelection();
            changed = true;
        }
        else
        {
            if (cursorPos > 0)
                text.erase(static_cast<std::size_t>(cursorPos - 1), 1);
            --cursorPos;
            hilitePos = -1;
            // A run of backspaces is one undo step. From caret 5 the first moves it to 4 and
            // stores 3; the next moves it to 3, which matches, so the undo state from before the
            // run is kept.
            changed = cursorPos != lastModifyIdx;
            lastModifyIdx = cursorPos - 1;
        }
    }
    else if (key == kKeyDelete && !text.empty())
    {
        if (HasSelection())
        {
            DeleteSelection();
            changed = true;
        }
        else if (cursorPos < length)
        {
            text.erase(static_cast<std::size_t>(cursorPos), 1);
            // The caret stays put while deleting forwards, so repeated deletes at one place find
            // their own index and share an undo step.
            changed = cursorPos != lastModifyIdx;
            lastModifyIdx = cursorPos;
        }
    }
    else if (key == kKeyHome)
    {
        cursorPos = 0;
    }
    else if (key == kKeyEnd)
    {
        cursorPos = length;
    }
    else if (key == kKeyEnter)
    {
        entered = true;
    }
    else
    {
        VeskAppBase* app = Application();
        // Without an application the wide range is allowed, as it is when the application accepts
        // wide characters.
        const char16_t last = app == nullptr || app->acceptWideChars ? kLastWideChar : kLastNarrowChar;
        const bool accepted = c >= kFirstPrintable && c <= last && font->CharWidth(c) >= 1 &&
                              (editListener == nullptr || editListener->AllowChar(id, c));
        // Keys that match no branch also end here, with c 0, and must not disturb the selection.
        if (!accepted)
        {
            clearSelection = false;
        }
        else
        {
            if (HasSelection())
            {
                DeleteSelection();
                changed = true;
            }
            else
            {
                // Consecutive typing shares one undo step: a character typed at 4 stores 4, and
                // the next one at 5 equals 4 + 1. Typing anywhere else starts a new step.
                changed = cursorPos != lastModifyIdx + 1;
                lastModifyIdx = cursorPos;
            }
            text.insert(static_cast<std::size_t>(std::clamp(cursorPos, 0, static_cast<int>(text.size()))), 1,
                        c);
            ++cursorPos;
            hilitePos = -1;
            // Scrolls by single characters while typing. Without it the call with the big jump
            // below would move the view ten characters at a time.
            FocusCursor(false);
        }
    }

    // Cuts from the end and covers typed and pasted text alike. A negative maxChars means no
    // limit.
    if (maxChars >= 0 && static_cast<int>(text.size()) > maxChars)
        text.resize(static_cast<std::size_t>(maxChars));
    EnforceMaxPixels();

    const int newLength = static_cast<int>(text.size());
    // Must follow both limits, which may have shortened the text, and come before FocusCursor,
    // whose first loop would not end with a negative caret.
    cursorPos = std::clamp(cursorPos, 0, newLength);
    if (hilitePos > newLength)
        hilitePos = newLength;
    if (cursorPos != oldCursor)
    {
        blinkAcc = 0;
        showingCursor = true;
    }
    FocusCursor(true);
    if (clearSelection || hilitePos == cursorPos)
        hilitePos = -1;

    // The listener judges the text as it stands after the limits. A refusal restores text, caret
    // and anchor together, so the indexes still fit the text.
    if (editListener != nullptr && !editListener->AllowText(id, text))
    {
        text = oldText;
        cursorPos = oldCursor;
        hilitePos = oldHilite;
        FocusCursor(true);
    }
    else if (changed)
    {
        // Only the start of a new step is stored, so undo goes back to before a whole run of
        // typing or deleting.
        undoText = oldText;
        undoCursor = oldCursor;
        undoHilitePos = oldHilite;
    }
    MarkDirty();
    // Last: whoever hears of Enter may take the field away.
    if (entered && editListener != nullptr)
        editListener->TextEntered(id, text);
}

// Shortens the text from its end until it fits. With a check list it must fit each font that has a
// positive limit, and the field's own font is not consulted; an empty list measures that font
// against maxPixels.
void EditWidget::EnforceMaxPixels()
{
    // Measures what is displayed, so a password is limited by the width of its password
    // characters.
    auto fit = [this](Font* measure, int limit) {
        while (!text.empty() && measure->StringWidth(GetDisplayString()) > limit)
            DropLastCharacter(text);
    };
    if (widthCheckList.empty())
    {
        if (maxPixels > 0 && font != nullptr)
            fit(font, maxPixels);
        return;
    }
    for (auto& [checkFont, limit] : widthCheckList)
    {
        // With maxPixels 100, an entry of limit -1 allows 100 pixels and one of limit 60 allows
        // 60; zero sets no limit.
        const int pixels = limit == -1 ? maxPixels : limit;
        if (pixels > 0)
            fit(checkFont, pixels);
    }
}

// ---- Caret position and scrolling ----

int EditWidget::GetCharAt(int localX, int /*localY*/)
{
    EnsureFont();
    const WString shown = GetDisplayString();
    // From the first character shown: a point left of it is the start of what is shown.
    int result = std::min(leftPos, static_cast<int>(shown.size()));
    for (int i = leftPos; i < static_cast<int>(shown.size()); ++i)
    {
        const int before = ShownWidth(shown, leftPos, i);
        const int after = ShownWidth(shown, leftPos, i + 1);
        // The caret goes to the nearer side of a character. With the first shown character 10
        // pixels wide the border is (0 + 10) / 2 + 4 + 1 = 10: a click at 9 lands before it, one
        // at 10 after it.
        if ((before + after) / 2 + kTextMargin + 1 <= localX)
            result = i + 1;
    }
    return result;
}

// Scrolls leftPos until the caret is in view, by ten characters a step or by one. cursorPos must
// not be negative: leftPos stops at 0, so the first loop would never end.
void EditWidget::FocusCursor(bool bigJump)
{
    const int step = bigJump ? kBigJump : 1;
    while (cursorPos < leftPos)
    {
        // With leftPos 15 and the caret at 3, big jumps go to 5 and then to 0, not to -5.
        leftPos = std::max(0, leftPos - step);
        MarkDirty();
    }
    // The font is made here if need be: a text set before the first draw is scrolled too.
    if (EnsureFont() == nullptr || width <= 2 * kTextMargin)
        return;
    const WString shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    while (ShownWidth(shown, leftPos, cursorPos) >= width - 2 * kTextMargin)
    {
        // Never past the caret, and stop when the view cannot move on (a character wider than
        // the field).
        const int next = std::min({leftPos + step, length - 1, cursorPos});
        if (next <= leftPos)
            break;
        leftPos = next;
        MarkDirty();
    }
}

void EditWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    // A narrower field may have pushed the caret out of view.
    FocusCursor(false);
}

// ---- Mouse ----

void EditWidget::HiliteWord()
{
    // Puts the anchor at the word's start and the caret behind its last character: in "one two"
    // with the caret at 5, hilitePos becomes 4 and cursorPos 7. At the end of the text nothing is
    // selected.
    const WString shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    if (cursorPos >= length)
        return;
    hilitePos = cursorPos;
    while (hilitePos > 0 && IsPartOfWord(shown[hilitePos - 1]))
        --hilitePos;
    while (cursorPos < length - 1 && IsPartOfWord(shown[cursorPos + 1]))
        ++cursorPos;
    if (cursorPos < length)
        ++cursorPos;
}

void EditWidget::MouseDown(int localX, int localY, int /*button*/, int clickCount)
{
    hilitePos = -1;
    cursorPos = GetCharAt(localX, localY);
    if (clickCount > 1)
    {
        // Tells MouseUp to select the word again, since a drag before the release moves the caret.
        hadDoubleClick = true;
        HiliteWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseDrag(int localX, int localY)
{
    // The first drag after a press anchors the selection where the press put the caret; later ones
    // move only the caret.
    if (hilitePos == -1)
        hilitePos = cursorPos;
    cursorPos = GetCharAt(localX, localY);
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseUp(int localX, int localY, int /*button*/, int /*clickCount*/)
{
    // A drag that came back to its starting point leaves no selection.
    if (hilitePos == cursorPos)
        hilitePos = -1;
    if (hadDoubleClick)
    {
        hilitePos = -1;
        cursorPos = GetCharAt(localX, localY);
        hadDoubleClick = false;
        HiliteWord();
    }
    MarkDirty();
}

// Does nothing, because the release is handled in the overload that takes the button and click
// count.
void EditWidget::MouseUp(int /*localX*/, int /*localY*/) {}

void EditWidget::MouseEnter()
{
    if (VeskAppBase* app = Application())
        app->SetCursor(kCursorText);
}

void EditWidget::MouseLeave()
{
    if (VeskAppBase* app = Application())
        app->SetCursor(kCursorPointer);
}

// ---- Focus, caret, blinking ----

bool EditWidget::WantsFocus()
{
    return true;
}

void EditWidget::PositionSystemCaret()
{
    VeskAppBase* app = Application();
    if (app == nullptr)
        return;
    const Point at = GetAbsPos();
    // For a limit of 800 the result lies between 10 and 790. The outer max wins in a window too
    // small for both margins, giving 10.
    auto keep = [](int value, int limit) {
        return std::max(kSystemCaretMargin, std::min(value, limit - kSystemCaretMargin));
    };
    Platform::SetCaretPos(keep(at.x, app->width), keep(at.y, app->height));
}

// On a tablet PC a system caret exists while the field has the focus: it is placed before it is
// shown, and LostFocus destroys it. The drawn caret starts visible with a fresh blink period.
void EditWidget::GotFocus()
{
    Widget::GotFocus();
    VeskAppBase* app = Application();
    if (widgetManager != nullptr && app != nullptr && app->isTabletPC)
    {
        Platform::CreateCaret(app->mainWindow, nullptr, 0, 0);
        PositionSystemCaret();
        Platform::ShowCaret(app->mainWindow);
    }
    showingCursor = true;
    blinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    VeskAppBase* app = Application();
    if (app != nullptr && app->isTabletPC)
    {
        Platform::HideCaret(app->mainWindow);
        Platform::DestroyCaret();
    }
    showingCursor = false;
    MarkDirty();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!hasFocus)
        return;
    VeskAppBase* app = Application();
    if (app != nullptr && app->isTabletPC)
        PositionSystemCaret();
    // The caret toggles once the count exceeds blinkDelay, so a delay of 40 means every 41st
    // update.
    if (++blinkAcc > blinkDelay)
    {
        MarkDirty();
        blinkAcc = 0;
        showingCursor = !showingCursor;
    }
}

// ---- Drawing ----

void EditWidget::Draw(Graphics* g)
{
    // Draws the same text twice. The first pass paints it in the text colour; the second repeats
    // it clipped to the selection, or to the caret's strip when nothing is selected, in the
    // selection colours while these apply.
    EnsureFont();
    g->SetColor(GetColor(kEditColorBackground));
    g->FillRect(0, 0, width, height);

    const WString shown = GetDisplayString();
    const int fontHeight = font->GetHeight();
    // The baseline for a vertically centred line: height 20, font height 16 and ascent 12 give 12
    // + 2 = 14.
    const int textY = font->GetAscent() + (height - fontHeight) / 2;
    const WString visible = shown.substr(static_cast<std::size_t>(std::min<int>(leftPos, shown.size())));
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass clips its own copy, so the first clip does not narrow the second and g stays
        // unclipped for the outline.
        std::unique_ptr<Graphics> copy(g->CreateCopy());
        copy->SetFont(font);
        bool selected = false;
        if (pass == 0)
        {
            copy->IntersectClipRect(kTextMargin, 0, width - 2 * kTextMargin, height);
        }
        else
        {
            // Pixel positions relative to the first character in view. An end scrolled off to the
            // left comes out negative and is clamped below.
            const int caret = ShownWidth(shown, 0, cursorPos) - ShownWidth(shown, 0, leftPos);
            int x1 = caret;
            int x2 = caret + kCaretWidth;
            if (HasSelection())
                x2 = ShownWidth(shown, 0, hilitePos) - ShownWidth(shown, 0, leftPos);
            // In the hidden blink phase the strip starts behind the caret; with no selection both
            // ends then meet and nothing is painted.
            if (!showingCursor)
                x1 = caret + kCaretWidth;
            const int limit = std::max(0, width - 2 * kTextMargin);
            x1 = std::clamp(x1, 0, limit);
            x2 = std::clamp(x2, 0, limit);
            // The anchor may lie on either side of the caret, hence the minimum and the absolute
            // width.
            copy->IntersectClipRect(std::min(x1, x2) + kTextMargin, (height - fontHeight) / 2,
                                    std::abs(x2 - x1), fontHeight);
            selected = hasFocus || drawSelOverride;
        }
        if (selected)
        {
            copy->SetColor(GetColor(kEditColorSelect));
            // Covers the whole field, but the clip keeps it to the selection or the caret.
            copy->FillRect(0, 0, width, height);
            copy->SetColor(GetColor(kEditColorSelectText));
        }
        else
        {
            copy->SetColor(GetColor(kEditColorText));
        }
        copy->DrawString(visible, kTextMargin, textY);
    }
    g->SetColor(GetColor(kEditColorOutline));
    g->DrawRect(0, 0, width - 1, height - 1);
}

} // namespace Vesk

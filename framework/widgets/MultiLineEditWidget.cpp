// The multi-line field: wrapping, the caret's moves, and the view that follows it.
#include "framework/widgets/MultiLineEditWidget.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"
#include "platform/system/Unicode.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <memory>

namespace Vesk
{

namespace
{

constexpr int kTextMargin = 4;
constexpr int kCaretWidth = 1;
// Characters below this are control codes; of these ProcessKey acts only on Enter, newline and
// paste.
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kCharPaste = 0x16; // Ctrl+V
constexpr char16_t kCharEnter = u'\r';

const int kKeyBackspace = static_cast<int>(Platform::VK_BACK);
const int kKeyDelete = static_cast<int>(Platform::VK_DELETE);
const int kKeyLeft = static_cast<int>(Platform::VK_LEFT);
const int kKeyRight = static_cast<int>(Platform::VK_RIGHT);
const int kKeyUp = static_cast<int>(Platform::VK_UP);
const int kKeyDown = static_cast<int>(Platform::VK_DOWN);
const int kKeyHome = static_cast<int>(Platform::VK_HOME);
const int kKeyEnd = static_cast<int>(Platform::VK_END);

} // namespace

// The font may be null: the field then accepts only newlines from typing and pasting, and draws
// neither text nor caret.
MultiLineEditWidget::MultiLineEditWidget(int fieldId, Font* fieldFont) : id(fieldId), font(fieldFont)
{
    SetColor(kMultiLineColorBackground, Color(255, 255, 255));
    SetColor(kMultiLineColorOutline, Color(0, 0, 0));
    SetColor(kMultiLineColorText, Color(0, 0, 0));
    SetColor(kMultiLineColorCaret, Color(0, 0, 0));
}

// Never less than 1, because KeepCaretInView and MouseDown divide by it.
int MultiLineEditWidget::LineHeight() const
{
    return font != nullptr ? std::max(1, font->GetHeight()) : 1;
}

int MultiLineEditWidget::WrapWidth() const
{
    return std::max(1, width - 2 * kTextMargin);
}

// Each entry is a start and a length in text, and a newline belongs to no entry: "ab\ncd" gives
// {0, 2} and {3, 2}. There is at least one entry, {0, 0} for an empty text, and callers count on
// that. Nothing is cached, so the entries hold only until the text changes.
std::vector<MultiLineEditWidget::ShownLine> MultiLineEditWidget::ShownLines() const
{
    std::vector<ShownLine> lines;
    const int length = static_cast<int>(text.size());
    int start = 0;
    for (;;)
    {
        int end = start;
        while (end < length && text[static_cast<std::size_t>(end)] != u'\n')
            ++end;
        // The text line [start, end) is cut into shown lines that fit.
        int from = start;
        // A single character is not cut further even when it is wider than the field; this keeps
        // the loop moving forward.
        while (font != nullptr && end - from > 1 &&
               font->StringWidth(text.substr(static_cast<std::size_t>(from),
                                             static_cast<std::size_t>(end - from))) > WrapWidth())
        {
            // The longest beginning that fits, at least one character.
            int fits = 1;
            while (from + fits < end &&
                   font->StringWidth(text.substr(static_cast<std::size_t>(from),
                                                 static_cast<std::size_t>(fits + 1))) <= WrapWidth())
                ++fits;
            int cut = fits;
            // Prefers to cut after the last space that fits, and the space stays on the upper
            // line. With room for six equally wide characters, "aaa bbb ccc" has 6 that fit, finds
            // the space at index 3 and cuts 4, giving {0, 4}, {4, 4} and {8, 3}. A word without a
            // space is cut where it stops fitting.
            for (int i = fits; i > 0; --i)
            {
                if (text[static_cast<std::size_t>(from + i - 1)] == u' ')
                {
                    cut = i;
                    break;
                }
            }
            lines.push_back({from, cut});
            from += cut;
        }
        // The rest of the text line, or an empty entry for an empty one. A text that ends in a
        // newline gets a last empty line this way, where the caret can stand.
        lines.push_back({from, end - from});
        if (end >= length)
            break;
        start = end + 1;
    }
    return lines;
}

int MultiLineEditWidget::CaretLine() const
{
    const std::vector<ShownLine> lines = ShownLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const bool last = i + 1 == lines.size();
        // A caret at the very end of a wrapped line belongs to the next line.
        if (cursorPos >= lines[i].start &&
            (cursorPos < lines[i].start + lines[i].length ||
             (cursorPos == lines[i].start + lines[i].length && (last || lines[i + 1].start != cursorPos))))
            return static_cast<int>(i);
    }
    // Reached when cursorPos lies outside the text; the last line stands in for it.
    return static_cast<int>(lines.size()) - 1;
}

void MultiLineEditWidget::KeepCaretInView()
{
    const int visibleLines = std::max(1, (height - 2 * kTextMargin) / LineHeight());
    const int caret = CaretLine();
    if (caret < topLine)
        topLine = caret;
    if (caret >= topLine + visibleLines)
        topLine = caret - visibleLines + 1;
    topLine = std::max(0, topLine);
}

// Cuts the end of a piece that does not fit: with maxChars 10 and 8 characters present, a piece of
// 5 adds its first 2. A negative maxChars means no limit, and newlines count as characters.
// cursorPos must lie within the text, or the string's insert throws.
void MultiLineEditWidget::Insert(const WString& piece)
{
    WString kept = piece;
    if (maxChars >= 0)
    {
        const int room = std::max(0, maxChars - static_cast<int>(text.size()));
        if (static_cast<int>(kept.size()) > room)
            kept.resize(static_cast<std::size_t>(room));
    }
    text.insert(static_cast<std::size_t>(cursorPos), kept);
    cursorPos += static_cast<int>(kept.size());
}

void MultiLineEditWidget::SetText(const WString& newText)
{
    // Text and caret are reset before Insert, which measures the room left by the old text and
    // writes at the caret. The caret ends after the new text, and the view follows it there.
    text.clear();
    cursorPos = 0;
    topLine = 0;
    Insert(newText);
    KeepCaretInView();
    MarkDirty();
}

void MultiLineEditWidget::ProcessKey(int key, char16_t c)
{
    const int length = static_cast<int>(text.size());
    // The erases, inserts and line lookups below need an index inside the text, so a caret left
    // beyond it is pulled back first.
    cursorPos = std::clamp(cursorPos, 0, length);
    // Taken before any edit. Only the branches that move the caret use these, and they leave the
    // text alone.
    const std::vector<ShownLine> lines = ShownLines();
    const int line = CaretLine();
    if (key == kKeyLeft)
        cursorPos = std::max(0, cursorPos - 1);
    else if (key == kKeyRight)
        cursorPos = std::min(length, cursorPos + 1);
    else if (key == kKeyHome)
        cursorPos = lines[static_cast<std::size_t>(line)].start;
    else if (key == kKeyEnd)
        cursorPos =
            lines[static_cast<std::size_t>(line)].start + lines[static_cast<std::size_t>(line)].length;
    else if (key == kKeyUp || key == kKeyDown)
    {
        // On the first or last line the target does not exist and the caret stays put.
        const int target = line + (key == kKeyUp ? -1 : 1);
        if (target >= 0 && target < static_cast<int>(lines.size()))
        {
            const ShownLine& from = lines[static_cast<std::size_t>(line)];
            const ShownLine& to = lines[static_cast<std::size_t>(target)];
            // The column is counted in characters, not pixels, and is not remembered: from column
            // 8 onto a line of 3 the caret goes to column 3, and the next move starts from there.
            cursorPos = to.start + std::min(cursorPos - from.start, to.length);
        }
    }
    else if (key == kKeyBackspace)
    {
        if (cursorPos > 0)
        {
            text.erase(static_cast<std::size_t>(cursorPos - 1), 1);
            --cursorPos;
        }
    }
    else if (key == kKeyDelete)
    {
        if (cursorPos < length)
            text.erase(static_cast<std::size_t>(cursorPos), 1);
    }
    else if (key == 0 && (c == kCharEnter || c == u'\n'))
        Insert(WString(1, u'\n'));
    else if (key == 0 && c == kCharPaste)
    {
        if (VeskAppBase* app = Application())
        {
            WString pasted;
            for (char16_t ch : Platform::Utf8ToUtf16(app->GetClipboard()))
            {
                // Carriage returns and tabs are dropped, so "a\r\nb" is pasted as "a\nb". So are
                // characters to which the font gives no width, as when typing.
                if (ch == u'\n' || (ch >= kFirstPrintable && font != nullptr && font->CharWidth(ch) >= 1))
                    pasted.push_back(ch);
            }
            Insert(pasted);
        }
    }
    else if (key == 0 && c >= kFirstPrintable && font != nullptr && font->CharWidth(c) >= 1)
        Insert(WString(1, c));
    else
        return;
    // Restarts the blink with the caret visible, so it can be followed while it moves. Keys not
    // handled above have already returned and neither scroll nor redraw the field.
    blinkAcc = 0;
    showingCursor = true;
    KeepCaretInView();
    MarkDirty();
}

void MultiLineEditWidget::KeyChar(char16_t c)
{
    // Key 0 marks a character, which keeps character codes apart from virtual-key codes.
    ProcessKey(0, c);
}

void MultiLineEditWidget::KeyDown(int key)
{
    // Letters and Enter come as characters.
    if (key != static_cast<int>(Platform::VK_RETURN) && !(key >= 'A' && key <= 'Z'))
        ProcessKey(key, 0);
    // The base class gets every key, including those held back above.
    Widget::KeyDown(key);
}

void MultiLineEditWidget::MouseDown(int localX, int localY, int button, int clickCount)
{
    Widget::MouseDown(localX, localY, button, clickCount);
    const std::vector<ShownLine> lines = ShownLines();
    // A click below the text goes to the last line. The upper bound is at least 0, because
    // ShownLines has at least one entry.
    const int row =
        std::clamp(topLine + (localY - kTextMargin) / LineHeight(), 0, static_cast<int>(lines.size()) - 1);
    const ShownLine& line = lines[static_cast<std::size_t>(row)];
    int at = 0;
    // Counts the characters that lie wholly left of the click: at 10 pixels each, a localX of 27
    // is 23 into the text and gives 2, so the caret lands before the character clicked on. Without
    // a font it goes to the line's start.
    while (at < line.length && font != nullptr &&
           font->StringWidth(text.substr(static_cast<std::size_t>(line.start),
                                         static_cast<std::size_t>(at + 1))) <= localX - kTextMargin)
        ++at;
    cursorPos = line.start + at;
    showingCursor = true;
    blinkAcc = 0;
    MarkDirty();
}

void MultiLineEditWidget::GotFocus()
{
    Widget::GotFocus();
    showingCursor = true;
    MarkDirty();
}

void MultiLineEditWidget::LostFocus()
{
    Widget::LostFocus();
    showingCursor = false;
    MarkDirty();
}

void MultiLineEditWidget::Update()
{
    Widget::Update();
    // Counts only with the focus, so a field without it asks for no blink redraws. Each phase
    // lasts blinkDelay updates.
    if (hasFocus && ++blinkAcc >= blinkDelay)
    {
        blinkAcc = 0;
        showingCursor = !showingCursor;
        MarkDirty();
    }
}

void MultiLineEditWidget::Draw(Graphics* g)
{
    g->SetColor(GetColor(kMultiLineColorBackground));
    g->FillRect(0, 0, width, height);
    if (font != nullptr)
    {
        // The clip and font are set on a copy, so the outline below can still be drawn at the
        // field's edges through g.
        std::unique_ptr<Graphics> copy(g->CreateCopy());
        copy->IntersectClipRect(kTextMargin, kTextMargin, width - 2 * kTextMargin, height - 2 * kTextMargin);
        copy->SetFont(font);
        const std::vector<ShownLine> lines = ShownLines();
        const int caretLine = CaretLine();
        for (int i = topLine; i < static_cast<int>(lines.size()); ++i)
        {
            const int top = kTextMargin + (i - topLine) * LineHeight();
            // Lines from here on would start below the field; one partly visible at the bottom is
            // still drawn and clipped.
            if (top >= height)
                break;
            const ShownLine& line = lines[static_cast<std::size_t>(i)];
            const WString shown =
                text.substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.length));
            copy->SetColor(GetColor(kMultiLineColorText));
            copy->DrawString(shown, kTextMargin, top + font->GetAscent());
            if (i == caretLine && hasFocus && showingCursor)
            {
                // The caret stands after the measured text before it, which is empty at the line's
                // start. CaretLine chose this line, so for a caret within the text the difference
                // is between 0 and the line's length.
                const int caretX =
                    kTextMargin +
                    font->StringWidth(shown.substr(0, static_cast<std::size_t>(cursorPos - line.start)));
                copy->SetColor(GetColor(kMultiLineColorCaret));
                copy->FillRect(caretX, top, kCaretWidth, LineHeight());
            }
        }
    }
    g->SetColor(GetColor(kMultiLineColorOutline));
    g->DrawRect(0, 0, width - 1, height - 1);
}

} // namespace Vesk

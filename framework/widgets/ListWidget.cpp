// The list widget's lines across the chain of columns, sorting, hover and clicks, scrolling and
// drawing.
#include "framework/widgets/ListWidget.h"

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/ListListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"

#include <algorithm>
#include <numeric>

namespace Vesk
{

namespace
{

// The rows stand in the order of the ListColor enum, so a new colour must be added at the same
// place in both. By default the outline is as white as the background and hovered text turns
// green.
constexpr int kListColors[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255},
};

// The lines are drawn inside this margin.
constexpr int kMargin = 4;
// Twice kMargin takes 8 of these pixels, so the widest line keeps 8 more to spare.
constexpr int kOptimalWidthExtra = 16;
// Exactly the top and bottom margins: three lines of 20 pixels ask for 68, and Resize with 68 then
// gets a page of (68 - 8) / 20 = 3 lines.
constexpr int kOptimalHeightExtra = 8;
// In lines, for one wheel event; MouseWheel looks at the sign of the delta, not at its size.
constexpr double kWheelStep = 5.0;
// Padding makes numbers sort by value: as plain text "12" comes before "7", but padded to three
// places "007" comes before "012".
constexpr char16_t kSortPad = u'0';

// The two texts compared as zero-terminated strings of 16-bit units.
int CompareTerminated(const WString& a, const WString& b)
{
    // Units are compared by value, so "Z" (90) sorts before "a" (97), and anything after an
    // embedded zero is ignored. Testing only p for the end is enough, because the loop also stops
    // as soon as the units differ.
    const char16_t* p = a.c_str();
    const char16_t* q = b.c_str();
    while (*p != 0 && *p == *q)
    {
        ++p;
        ++q;
    }
    return static_cast<int>(*p) - static_cast<int>(*q);
}

} // namespace

// The item height is read from the font once. Giving the list another font later keeps the old
// line height unless itemHeight is changed too; with a null font it stays -1, and LineHeight asks
// whatever font is set later.
ListWidget::ListWidget(int listId, Font* listFont, ListListener* listener)
    : id(listId), font(listFont), listListener(listener),
      itemHeight(listFont != nullptr ? listFont->GetHeight() : -1)
{
    SetColors(kListColors, static_cast<int>(std::size(kListColors)));
}

// The walk goes left through parentList and then right through childList, so both links must
// agree: a list whose parent does not name it as its child would be absent from its own chain. The
// operations on whole rows go through here, so they may be called on any column.
std::vector<ListWidget*> ListWidget::Chain()
{
    // The head: the first column, found by going left (each column once, should the owner
    // have linked a loop).
    std::vector<ListWidget*> seen{this};
    ListWidget* head = this;
    while (head->parentList != nullptr && std::find(seen.begin(), seen.end(), head->parentList) == seen.end())
    {
        head = head->parentList;
        seen.push_back(head);
    }
    std::vector<ListWidget*> chain;
    for (ListWidget* list = head;
         list != nullptr && std::find(chain.begin(), chain.end(), list) == chain.end();
         list = list->childList)
        chain.push_back(list);
    return chain;
}

// Gives 0 when there is neither an item height nor a font, so callers must test the result before
// dividing by it.
int ListWidget::LineHeight()
{
    if (itemHeight > 0)
        return itemHeight;
    return font != nullptr ? font->GetHeight() : 0;
}

// The key is built recursively to the right. With maxNumericPlaces 3, the line "7" and the next
// column's key "ab" give "007ab", or "ab007" with sortFromChild. Columns to the left add nothing.
WString ListWidget::GetSortKey(int index)
{
    WString key = GetStringAt(index);
    // Longer lines are left whole, and a pad width of 0 pads nothing. The signed comparison keeps
    // the subtraction below from wrapping around.
    if (static_cast<int>(key.size()) < maxNumericPlaces)
        key.insert(0, static_cast<std::size_t>(maxNumericPlaces) - key.size(), kSortPad);
    if (childList == nullptr || mInSortKey)
        return key;
    // When the chain loops back here during the call below, this column returns just its own key,
    // which ends the recursion.
    mInSortKey = true;
    const WString next = childList->GetSortKey(index);
    mInSortKey = false;
    return sortFromChild ? next + key : key + next;
}

// The column it is called on decides the order, through its own keys; the resulting permutation is
// then applied to every column so that the rows stay together.
void ListWidget::Sort(bool ascending)
{
    const int count = static_cast<int>(lines.size());
    std::vector<WString> keys;
    keys.reserve(lines.size());
    // All keys are made before any line moves, since they read the lines of this column and of
    // those to its right. It also means one GetSortKey call a line instead of one for each
    // comparison.
    for (int i = 0; i < count; ++i)
        keys.push_back(GetSortKey(i));
    std::vector<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable: equal keys keep their order, as a bubble sort leaves them.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    // Where each old index went.
    std::vector<int> movedTo(lines.size());
    for (int i = 0; i < count; ++i)
        movedTo[order[i]] = i;
    // An index of -1 or one past the lines passes through unchanged, so "none" stays "none".
    auto follow = [&](int index) { return index >= 0 && index < count ? movedTo[index] : index; };

    for (ListWidget* list : Chain())
    {
        // A column with too few lines or colours is filled up with empty lines and its own text
        // colour, so each column ends with as many entries as the sorted one.
        std::vector<WString> sortedLines;
        std::vector<Color> sortedColors;
        for (int from : order)
        {
            sortedLines.push_back(from < static_cast<int>(list->lines.size()) ? list->lines[from]
                                                                              : WString());
            sortedColors.push_back(from < static_cast<int>(list->lineColors.size())
                                       ? list->lineColors[from]
                                       : list->GetColor(kListColorText));
        }
        list->lines = std::move(sortedLines);
        list->lineColors = std::move(sortedColors);
        list->selectIdx = follow(list->selectIdx);
        // A listener hears of the moved hilite at this point, while the columns further along the
        // chain still have their old order.
        list->SetHilite(follow(list->hilite));
        list->MarkDirty();
    }
}

WString ListWidget::GetStringAt(int index)
{
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return WString();
    return lines[index];
}

// The sorted place is found by the raw text of this column, not by GetSortKey, so "10" goes before
// "9" whatever the pad width. It expects lines already in ascending order, and a new line goes
// after its equals: "b" added to "a", "b", "c" gets index 2.
int ListWidget::AddLine(const WString& line, bool sorted)
{
    int index = static_cast<int>(lines.size());
    if (sorted)
    {
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        {
            if (CompareTerminated(lines[i], line) > 0)
            {
                index = i;
                break;
            }
        }
    }
    // This column's text colour is given to the new row in every column, even where another column
    // has its own colour table.
    const Color color = GetColor(kListColorText);
    for (ListWidget* list : Chain())
    {
        // Clamped for each column, since inserting past the end of a shorter vector would be
        // undefined; the colours get the same care below.
        const auto at = static_cast<std::size_t>(std::min<int>(index, static_cast<int>(list->lines.size())));
        list->lines.insert(list->lines.begin() + static_cast<std::ptrdiff_t>(at),
                           list == this ? line : WString());
        const auto colorAt = std::min(at, list->lineColors.size());
        list->lineColors.insert(list->lineColors.begin() + static_cast<std::ptrdiff_t>(colorAt), color);
        list->MarkDirty();
    }
    if (scrollbar != nullptr)
        scrollbar->SetMaxValue(static_cast<double>(lines.size()));
    return index;
}

void ListWidget::SetLine(int index, const WString& line)
{
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return;
    lines[index] = line;
    MarkDirty();
}

int ListWidget::GetLineCount()
{
    return static_cast<int>(lines.size());
}

// Compares whole strings, embedded zeros included, unlike the comparison used for sorted adding.
int ListWidget::GetLineIdx(const WString& line)
{
    auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

// A text that is not in the list gives -1, which SetLineColor ignores.
void ListWidget::SetColor(const WString& line, const Color& color)
{
    SetLineColor(GetLineIdx(line), color);
}

void ListWidget::SetLineColor(int index, const Color& color)
{
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return;
    for (ListWidget* list : Chain())
    {
        if (index < static_cast<int>(list->lineColors.size()))
            list->lineColors[index] = color;
        list->MarkDirty();
    }
}

void ListWidget::RemoveLine(int index)
{
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return;
    // The hilite and the selection stay on their lines; on the removed line they end.
    auto follow = [index](int current) {
        if (current == index)
            return -1;
        return current > index ? current - 1 : current;
    };
    for (ListWidget* list : Chain())
    {
        if (index < static_cast<int>(list->lines.size()))
            list->lines.erase(list->lines.begin() + index);
        if (index < static_cast<int>(list->lineColors.size()))
            list->lineColors.erase(list->lineColors.begin() + index);
        list->selectIdx = follow(list->selectIdx);
        list->SetHilite(follow(list->hilite));
        list->MarkDirty();
    }
    if (scrollbar != nullptr)
        scrollbar->SetMaxValue(static_cast<double>(lines.size()));
}

void ListWidget::RemoveAll()
{
    for (ListWidget* list : Chain())
    {
        list->lines.clear();
        list->lineColors.clear();
        // Set directly and not through SetHilite, so the listeners are not told that the hilite
        // ended, as they are when RemoveLine ends it.
        list->hilite = -1;
        list->selectIdx = -1;
        list->MarkDirty();
    }
    if (scrollbar != nullptr)
        scrollbar->SetMaxValue(0);
}

int ListWidget::GetOptimalWidth()
{
    int widest = 0;
    if (font != nullptr)
    {
        for (const WString& line : lines)
            widest = std::max(widest, font->StringWidth(line));
    }
    return widest + kOptimalWidthExtra;
}

int ListWidget::GetOptimalHeight()
{
    return static_cast<int>(lines.size()) * LineHeight() + kOptimalHeightExtra;
}

// The index is not checked: -1 or one out of range matches no line in Draw and so shows no
// selection.
void ListWidget::SetSelect(int index)
{
    for (ListWidget* list : Chain())
    {
        list->selectIdx = index;
        list->MarkDirty();
    }
}

// Columns to the left are not told, so a scrollbar that should move the whole table has to report
// to the head. The flag ends the forwarding when the chain loops.
void ListWidget::ScrollPosition(int scrollId, double newPosition)
{
    if (childList != nullptr && !mForwarding)
    {
        mForwarding = true;
        childList->ScrollPosition(scrollId, newPosition);
        mForwarding = false;
    }
    position = newPosition;
    MarkDirty();
}

void ListWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    // Comes first because the page size below is worked out from the new height.
    Widget::Resize(newX, newY, newWidth, newHeight);
    const int lineHeight = LineHeight();
    // The page may be a fraction: a height of 100 with lines of 20 gives (100 - 8) / 20 = 4.6. A
    // list too low for a line, or without a line height, counts as a page of 1.
    if (lineHeight > 0 && lineHeight + 2 * kMargin < height)
        pageSize = static_cast<double>(height - 2 * kMargin) / lineHeight;
    else
        pageSize = 1;
    if (scrollbar != nullptr)
        scrollbar->SetPageSize(pageSize);
}

// Changes this column alone and leaves the redraw to the caller. The field is set before the
// callback, so a listener that reads hilite sees the new value.
void ListWidget::SetHilite(int index)
{
    if (hilite == index)
        return;
    const int old = hilite;
    hilite = index;
    if (listListener != nullptr)
        listListener->ListHiliteChanged(id, old, index);
}

void ListWidget::MouseMove(int /*localX*/, int localY)
{
    const int lineHeight = LineHeight();
    int index = -1;
    if (lineHeight > 0)
    {
        index = static_cast<int>(static_cast<double>(localY - kMargin) / lineHeight + position);
        if (index < 0 || index >= static_cast<int>(lines.size()))
            index = -1;
    }
    // Moves within one line end here, without callbacks or a redraw.
    if (index == hilite)
        return;
    for (ListWidget* list : Chain())
    {
        list->SetHilite(index);
        list->MarkDirty();
    }
    if (VeskAppBase* app = Application())
        app->SetCursor(hilite != -1 && doFingerWhenHilited ? kCursorHand : kCursorPointer);
}

void ListWidget::MouseLeave()
{
    for (ListWidget* list : Chain())
    {
        list->SetHilite(-1);
        list->MarkDirty();
    }
    if (VeskAppBase* app = Application())
        app->SetCursor(kCursorPointer);
}

// Relies on the hilite left by the last MouseMove and not on the click's coordinates; a click
// where no line is hovered is not reported.
void ListWidget::MouseDown(int /*localX*/, int /*localY*/, int /*button*/, int clickCount)
{
    if (hilite != -1 && listListener != nullptr)
        listListener->ListClicked(id, hilite, clickCount);
}

void ListWidget::MouseWheel(int delta)
{
    if (scrollbar == nullptr)
        return;
    // A positive delta scrolls towards the first line. Only the scrollbar's value is set here; the
    // list's own position changes in ScrollPosition.
    if (delta > 0)
        scrollbar->SetValue(scrollbar->value - kWheelStep);
    else if (delta < 0)
        scrollbar->SetValue(scrollbar->value + kWheelStep);
}

void ListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (listListener != nullptr)
        listListener->ListClosed(id);
}

void ListWidget::OrderInManagerChanged()
{
    if (widgetManager == nullptr)
        return;
    // Each column asks for its right neighbour and its scrollbar to be put in front of itself.
    if (childList != nullptr)
        widgetManager->PutInfront(childList, this);
    if (scrollbar != nullptr)
        widgetManager->PutInfront(scrollbar, this);
}

void ListWidget::Draw(Graphics* g)
{
    g->SetColor(GetColor(kListColorBackground));
    g->FillRect(0, 0, width, height);

    // Two clipped copies: text keeps clear of the margin on all four sides, while the band is
    // clipped only at top and bottom so that a selection reaches both side edges.
    Graphics text(*g);
    text.IntersectClipRect(kMargin, kMargin, width - 2 * kMargin, height - 2 * kMargin);
    text.SetFont(font);
    Graphics band(*g);
    band.IntersectClipRect(0, kMargin, width, height - 2 * kMargin);

    const int lineCount = static_cast<int>(lines.size());
    const int first = static_cast<int>(position);
    // The extra line covers partly shown ones: position 2.5 and a page of 4.6 give 2 + 4 + 1 = 7,
    // and the view does end at 7.1. The two dropped fractions add up to less than 2, so one extra
    // line is enough.
    const int last = std::min(first + static_cast<int>(pageSize) + 1, lineCount - 1);
    int lineHeight = itemHeight;
    int textOffset = 0;
    const int fontHeight = font != nullptr ? font->GetHeight() : 0;
    // Text is centred in a taller item: an item height of 24 with a font of 16 moves it down by 4.
    if (lineHeight > 0)
        textOffset = (lineHeight - fontHeight) / 2;
    else
        lineHeight = fontHeight;

    for (int i = std::max(first, 0); i <= last; ++i)
    {
        const int lineY = static_cast<int>((i - position) * lineHeight) + kMargin;
        if (i == selectIdx || (i == hilite && drawSelectWhenHilited))
        {
            band.SetColor(GetColor(kListColorSelect));
            band.FillRect(0, lineY, width, lineHeight);
        }
        if (font == nullptr)
            continue;
        // The hover colour wins over the selection's, and that over the line's own. The size test
        // lets a shorter colour table without a select text colour fall back to the line's colour.
        if (i == hilite)
            text.SetColor(GetColor(kListColorTextHilite));
        else if (i == selectIdx && colors.size() > kListColorSelectText)
            text.SetColor(GetColor(kListColorSelectText));
        else
            text.SetColor(i < static_cast<int>(lineColors.size()) ? lineColors[i] : GetColor(kListColorText));
        // Left-aligned lines do not need their width, so they are not measured.
        const int lineWidth = justify == kListJustifyLeft ? 0 : font->StringWidth(lines[i]);
        int lineX = kMargin;
        if (justify == kListJustifyCenter)
            lineX = (width - lineWidth) / 2;
        else if (justify != kListJustifyLeft)
            lineX = width - lineWidth - kMargin;
        text.DrawString(lines[i], lineX, lineY + font->GetAscent() + textOffset);
    }

    // Drawn last, as the selection band would otherwise cover its sides.
    if (drawOutline)
    {
        g->SetColor(GetColor(kListColorOutline));
        g->DrawRect(0, 0, width - 1, height - 1);
    }
}

} // namespace Vesk

// A vertical list of text lines in one font, with a hovered line (the hilite), a selected line,
// a colour per line, scrolling through an optional scrollbar and sorting. Lists can be chained
// side by side as the columns of one table: lines are added, removed, coloured, hilited,
// selected and sorted in every column together, and all columns hold the same number of lines.
//
// The list never selects by itself: its listener hears of clicks and calls SetSelect. The font,
// the scrollbar and the chained lists are the owner's; the owner must keep them alive while the
// list uses them.
#pragma once

#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

#include <vector>

namespace Vesk
{

class Font;
class ListListener;
class ScrollbarWidget;

// The justifications of the lines; any other value right-aligns.
inline constexpr int kListJustifyLeft = 0;
inline constexpr int kListJustifyCenter = 1;

// The colour table of a list.
enum ListColor
{
    kListColorBackground = 0,
    kListColorOutline = 1,
    kListColorText = 2, // given to new lines
    kListColorTextHilite = 3,
    kListColorSelect = 4,
    kListColorSelectText = 5,
};

class ListWidget : public Widget, public ScrollListener
{
public:
    ListWidget(int id, Font* font, ListListener* listener);

    using Widget::MouseDown;
    using Widget::Resize;
    using Widget::SetColor;

    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void MouseLeave() override;
    void MouseMove(int localX, int localY) override;
    void MouseDown(int localX, int localY, int button, int clickCount) override;
    void MouseWheel(int delta) override;

    // The line padded on the left with "0" to the sort pad width, with the next column's key
    // after it (or before it, with sortFromChild).
    virtual WString GetSortKey(int index);
    // Reorders every column by the keys; equal keys keep their order, and the hilite and the
    // selection move with their lines.
    virtual void Sort(bool ascending);
    // Empty for an index out of range.
    virtual WString GetStringAt(int index);
    // With sorted, before the first line that compares greater; the index it went to. The other
    // columns get an empty line there.
    virtual int AddLine(const WString& line, bool sorted);
    // This column only.
    virtual void SetLine(int index, const WString& line);
    virtual int GetLineCount();
    // The first line equal to the text, -1 when none.
    virtual int GetLineIdx(const WString& line);
    virtual void SetColor(const WString& line, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    // In every column; nothing for an index out of range.
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    virtual void SetSelect(int index);

    // The scrollbar's position, passed along the columns to the right.
    void ScrollPosition(int scrollId, double newPosition) override;

    // The columns of the chain from its head, each once.
    std::vector<ListWidget*> Chain();
    // The height of a line: the item height, or the font's.
    int LineHeight();

    int id;
    Font* font;                           // not owned
    ScrollbarWidget* scrollbar = nullptr; // not owned
    int justify = kListJustifyLeft;
    std::vector<WString> lines;
    std::vector<Color> lineColors;
    double position = 0.0; // in lines
    double pageSize = 0.0; // lines that fit
    int hilite = -1;
    int selectIdx = -1;
    ListListener* listListener;       // may be null
    ListWidget* parentList = nullptr; // the column to the left
    ListWidget* childList = nullptr;  // the column to the right
    bool sortFromChild = false;
    bool drawOutline = true;
    int maxNumericPlaces = 0; // the sort pad width
    int itemHeight;           // -1: the font's height
    bool drawSelectWhenHilited = false;
    bool doFingerWhenHilited = true;

private:
    void SetHilite(int index);
    bool mInSortKey = false; // guards a chain that loops back on itself
    bool mForwarding = false;
};

} // namespace Vesk

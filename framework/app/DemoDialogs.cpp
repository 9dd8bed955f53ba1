// The marker list and the jump prompt of demo playback.
#include "framework/app/DemoDialogs.h"

#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/StockFont.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/fonts/Font.h"

#include <algorithm>

namespace Vesk
{

namespace
{

// The child controls keep the ids they have always had.
constexpr int kListId = 100;
constexpr int kEditId = 100;
constexpr int kListPoints = 12;
constexpr int kVisibleMarkers = 10;
constexpr int kScrollbarWidth = 16;
constexpr int kEditHeight = 24;
// Between the header, the control and the buttons.
constexpr int kGap = 8;
constexpr long long kSecondsPerMinute = 60;
constexpr long long kSecondsPerHour = 3600;
// No jump reaches further back than this; it keeps the sums of a long text in range.
constexpr long long kMaxJumpSeconds = 1000LL * 24 * kSecondsPerHour;

// Where a box's one control starts: below its header line.
int ControlTop(const Dialog& dialog)
{
    // Dereferences headerFont, so both Resize methods call GetPreferredHeight before they come
    // here.
    return dialog.backgroundInsets.top + dialog.contentInsets.top + dialog.headerFont->GetHeight() -
           dialog.headerFont->GetAscentPadding() + dialog.spaceAfterHeader;
}

} // namespace

WString DemoMarkerLabel(const std::string& name, long long secondsLeft)
{
    secondsLeft = std::max(secondsLeft, 0LL);
    // 3725 seconds give 3725 / 3600 = 1 hour, 3725 / 60 = 62 and 62 % 60 = 2 minutes, and 5
    // seconds: " (01:02:05)". The hours are not reduced to days, so 360000 seconds read 100:00:00.
    return StringToWString(name + StrFormat(" (%02lld:%02lld:%02lld)", secondsLeft / kSecondsPerHour,
                                            (secondsLeft / kSecondsPerMinute) % kSecondsPerMinute,
                                            secondsLeft % kSecondsPerMinute));
}

long long DemoJumpSeconds(const WString& text)
{
    long long seconds = 0;
    std::size_t start = 0;
    // Each pass reads one field and moves the earlier ones up a unit: "1:02:03" goes 1, then 1 *
    // 60 + 2 = 62, then 62 * 60 + 3 = 3723. An empty text takes one pass and gives 0.
    for (;;)
    {
        // Without a further colon find gives npos, the largest value, and the minimum turns it
        // into the end of the text.
        const std::size_t end = std::min(text.find(u':', start), text.size());
        // A field reads as the C library's atoi reads it: blanks, a sign, then digits.
        std::size_t i = start;
        while (i < end && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        bool negative = false;
        if (i < end && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        long long field = 0;
        // The cap is applied at each digit, so even an endless row of digits cannot overflow the
        // product. The first character that is no digit ends the number, and the rest of the field
        // is ignored.
        for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
            field = std::min(field * 10 + (text[i] - u'0'), kMaxJumpSeconds);
        seconds = std::clamp(seconds * kSecondsPerMinute + (negative ? -field : field), -kMaxJumpSeconds,
                             kMaxJumpSeconds);
        if (end >= text.size())
            break;
        // After a closing colon start equals the text's size, and one more empty field is read as
        // 0: "5:" gives 300.
        start = end + 1;
    }
    return seconds;
}

// ---- The marker list ----

MarkerListDialog::MarkerListDialog(const std::vector<Entry>& markers)
    : Dialog(0, true, u"Marker List", u"", u"", kDialogButtonsOkCancel), entries(markers)
{
    listFont = MakeStockFont(this, kListPoints);
    list = new ListWidget(kListId, listFont, this);
    // The two are tied both ways: the scrollbar is made with the list, and the list is given the
    // scrollbar below.
    scrollbar = new ScrollbarWidget(kListId, list);
    scrollbar->SetInvisIfNoScroll(true);
    list->scrollbar = scrollbar;
    // ListClicked and ButtonDepress use a line's index directly as an index into entries, so the
    // lines must keep the order of entries.
    for (const Entry& entry : entries)
        list->AddLine(entry.label, false);
    AddWidget(list);
    AddWidget(scrollbar);
}

MarkerListDialog::~MarkerListDialog()
{
    // Both children leave the dialog before they are deleted, so it holds no pointer to a dead
    // widget; the font goes after the list that was made with it.
    RemoveWidget(list);
    RemoveWidget(scrollbar);
    delete list;
    delete scrollbar;
    delete listFont;
}

int MarkerListDialog::GetPreferredHeight(int forWidth)
{
    return Dialog::GetPreferredHeight(forWidth) + spaceAfterHeader + kGap +
           kVisibleMarkers * list->LineHeight();
}

void MarkerListDialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Dialog::Resize(newX, newY, newWidth, newHeight);
    GetPreferredHeight(newWidth); // makes the fonts that the layout measures
    // The children are placed relative to the box: newX and newY do not enter into their
    // positions.
    const int left = backgroundInsets.left + contentInsets.left;
    const int inner = newWidth - left - backgroundInsets.right - contentInsets.right;
    const int top = ControlTop(*this);
    const int bottom = newHeight - backgroundInsets.bottom - contentInsets.bottom - buttonHeight - 2 * kGap;
    // A box too low for its contents still gets a list one line high, rather than a zero or
    // negative height.
    const int listHeight = std::max(bottom - top, list->LineHeight());
    list->Resize(left, top, std::max(inner - kScrollbarWidth, 0), listHeight);
    scrollbar->ResizeScrollbar(left + std::max(inner - kScrollbarWidth, 0), top, kScrollbarWidth, listHeight);
}

void MarkerListDialog::ListClicked(int /*id*/, int lineIndex, int clickCount)
{
    // A click that hits no entry leaves the selection and the result as they are.
    if (lineIndex < 0 || lineIndex >= static_cast<int>(entries.size()))
        return;
    list->SetSelect(lineIndex);
    if (clickCount == 2)
    {
        // The choice is stored before the result, so whoever sees kDialogYes finds the update
        // count in place.
        chosenUpdateCount = entries[lineIndex].updateCount;
        result = kDialogYes;
    }
}

void MarkerListDialog::ButtonDepress(int buttonId)
{
    if (buttonId == kDialogYes)
    {
        const int selected = list->selectIdx;
        // Returning here keeps the press from the base class, so the box stays as it was. Other
        // buttons skip this block and leave chosenUpdateCount unchanged.
        if (selected < 0 || selected >= static_cast<int>(entries.size()))
            return;
        chosenUpdateCount = entries[selected].updateCount;
    }
    Dialog::ButtonDepress(buttonId);
}

// ---- The jump prompt ----

JumpToTimeDialog::JumpToTimeDialog(const WString& lastText)
    : Dialog(0, true, u"Jump To Time", u"", u"", kDialogButtonsOkCancel)
{
    edit = new EditWidget(kEditId, this);
    edit->SetText(lastText);
    // The selection runs from hilitePos to cursorPos. The end is taken from the text the widget
    // holds, so SetText has to come first.
    edit->hilitePos = 0;
    edit->cursorPos = static_cast<int>(edit->text.size());
    AddWidget(edit);
}

JumpToTimeDialog::~JumpToTimeDialog()
{
    RemoveWidget(edit);
    delete edit;
}

int JumpToTimeDialog::GetPreferredHeight(int forWidth)
{
    return Dialog::GetPreferredHeight(forWidth) + spaceAfterHeader + kGap + kEditHeight;
}

void JumpToTimeDialog::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Dialog::Resize(newX, newY, newWidth, newHeight);
    // Called for its effect on the header font, which ControlTop measures; the height itself is
    // not used.
    GetPreferredHeight(newWidth);
    const int left = backgroundInsets.left + contentInsets.left;
    const int inner = newWidth - left - backgroundInsets.right - contentInsets.right;
    edit->Resize(left, ControlTop(*this), std::max(inner, 0), kEditHeight);
}

void JumpToTimeDialog::AddedToManager(WidgetManager* manager)
{
    Dialog::AddedToManager(manager);
    // The focus is set through the manager, which the constructor does not have yet.
    manager->SetFocus(edit);
}

void JumpToTimeDialog::TextEntered(int /*id*/, const WString& /*text*/)
{
    // The text is not copied here; it stays in the edit widget.
    result = kDialogYes;
}

} // namespace Vesk

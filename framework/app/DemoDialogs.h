// The two boxes of demo playback, made of the stock widgets: the list of the recorded markers
// still ahead (a double click, or OK on the selected one, chooses a marker to jump to), and the
// prompt for a time before the demo's end to jump to. They only take the user's choice; the
// application computes and sets the jump (VeskAppBase::ShowMarkerListDialog and
// ShowJumpToTimeDialog), and runs them as modal boxes of their own (RunDemoDialog).
#pragma once

#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/ListListener.h"

#include <vector>

namespace Vesk
{

class EditWidget;
class Font;
class ListWidget;
class ScrollbarWidget;

// "name (hh:mm:ss)": a marker with the time left in the demo from it; a negative time reads 0.
WString DemoMarkerLabel(const std::string& name, long long secondsLeft);
// The seconds of a jump prompt's text: fields separated by ':', each read as a decimal number
// from its start (what is no number reads 0), each field the next smaller unit ("1:30" and
// "90" are 90). Clamped to a day's worth of hours a thousand times over.
long long DemoJumpSeconds(const WString& text);

class MarkerListDialog : public Dialog, public ListListener
{
public:
    struct Entry
    {
        WString label;
        int updateCount = 0;
    };

    explicit MarkerListDialog(const std::vector<Entry>& markers);
    ~MarkerListDialog() override;

    using Dialog::Resize;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    int GetPreferredHeight(int forWidth) override;
    void ListClicked(int id, int lineIndex, int clickCount) override;
    // OK chooses the selected marker; without a selection it does nothing.
    void ButtonDepress(int buttonId) override;

    std::vector<Entry> entries;
    ListWidget* list = nullptr;           // owned, a child
    ScrollbarWidget* scrollbar = nullptr; // owned, a child
    Font* listFont = nullptr;             // owned
    // The update count of the chosen marker, -1 while none is chosen.
    int chosenUpdateCount = -1;
};

class JumpToTimeDialog : public Dialog, public EditListener
{
public:
    // The prompt starts with the text, all of it selected.
    explicit JumpToTimeDialog(const WString& lastText);
    ~JumpToTimeDialog() override;

    using Dialog::Resize;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    int GetPreferredHeight(int forWidth) override;
    void AddedToManager(WidgetManager* manager) override;
    // Enter in the field is OK.
    void TextEntered(int id, const WString& text) override;

    EditWidget* edit = nullptr; // owned, a child
};

} // namespace Vesk

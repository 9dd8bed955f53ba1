// Profile: the screen on which the player picks another profile, makes a new one or deletes
// one. The main menu opens a new one over itself each time. It shows a panel with the names of
// every player (sorted), a name field, "DELETE", "OK" ("CREATE" while the field names nobody)
// and "CANCEL"; deleting asks "DELETE CONFIRM" first. Choosing or creating a player makes it the
// game's current player, applies its settings and closes the screen.
//
// Every action finds its player by name among the players as last loaded, never by the line's
// place in the sorted list, and the players are loaded again after every deletion, when the
// data layer renumbers the later files: the rows always lead to the players they show. Deleting
// the game's current player makes another player current (the first remaining one; none left, a
// fresh player without a file until one is made), so no save of the deleted record can write
// over a renumbered file.
//
// A name that is blank or taken, a player file that cannot be written and a deletion that fails
// keep the screen open and say so on the panel; a failed deletion changes the current
// player only when its record lost its file.
//
// While no player exists, CANCEL is hidden and Escape does nothing: a player must be made.
// Main thread only.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/ListListener.h"
#include "framework/widgets/ListWidget.h"
#include "game/ui/GameWidget.h"
#include "profiles/newplayer/OwnedEditWidget.h"

#include <memory>
#include <utility>
#include <vector>

class Button;
class GUIObject;
class Message;
class Player;

namespace Vesk
{
class Font;
class ImageFont;
class ScrollbarWidget;
} // namespace Vesk

// The list of names, with the panel's overlay drawn over its lines.
class ProfileList : public Vesk::ListWidget
{
public:
    ProfileList(Vesk::Font* font, Vesk::ListListener* listener);
    ~ProfileList() override;
    void Draw(Vesk::Graphics* g) override;
};

class Profile : public GameWidget
{
public:
    // Tells the screen of every text the field is about to take.
    class EditListener : public Vesk::EditListener
    {
    public:
        using Handler = void (Profile::*)(String text);
        bool AllowText(int id, const Vesk::WString& text) override;
        std::vector<std::pair<Profile*, Handler>> handlers;
    };

    // Tells the screen of clicks on the list's lines.
    class ListListener : public Vesk::ListListener
    {
    public:
        using Handler = void (Profile::*)(int index, int clickCount);
        void ListClicked(int id, int lineIndex, int clickCount) override;
        std::vector<std::pair<Profile*, Handler>> handlers;
    };

    explicit Profile(Game* game);
    ~Profile() override;

    // The field, the list and the scrollbar are widgets of their own while the screen is in the
    // manager.
    void AddedToManager(Vesk::WidgetManager* manager) override;
    void RemovedFromManager(Vesk::WidgetManager* manager) override;
    void Update() override;
    // Escape closes the screen while CANCEL shows; nothing else.
    void KeyDown(int key) override;
    void DrawContent(Graphics& g) override;
    // The panel's picture, which holds the field, the list and the buttons.
    FRect PanelRect() const override;

    // Loads the players again and rebuilds the list, keeping the scroll position where it can.
    void RefreshList();
    // Selects the line whose name is the text in any letter case, or none.
    void OnTextChanged(String text);
    void OnListClicked(int index, int clickCount);
    void OnDeleteButton(GUIObject* sender);
    // Chooses the selected player, or creates one of the typed name. Also Enter in the field.
    void OnOkButton(GUIObject* sender);
    void OnCancelButton(GUIObject* sender);
    // 0 ("YES") deletes the player named in the question.
    void OnDeleteAnswer(int answer);

    // The first of the players as last loaded with exactly that name, or none.
    gc<Player*> FindPlayer(const String& name) const;

    gc<OwnedEditWidget<Profile>*> editBox;
    std::unique_ptr<Vesk::Font> editFont;
    gc<ProfileList*> list;
    gc<Vesk::ScrollbarWidget*> scrollbar;
    gc<Message*> messageBox;
    gc<Button*> deleteButton;
    gc<Button*> okButton;
    gc<Button*> cancelButton;
    EditListener editListener;
    ListListener listListener;
    List<gc<Player*>> players;
    String selectedName;
    gc<Player*> playerToDelete;
    // What went wrong with the last OK or deletion, a string-table key, shown on the panel
    // until its time is over or the name is edited; null for nothing.
    const char16_t* problem = nullptr;
    float problemTime = 0.0f;

private:
    // The field's text without telling the listener, the caret at its end.
    void SetFieldText(const String& text);
    // Makes the player current and applies its settings.
    void MakeCurrent(const gc<Player*>& player);
    void ShowProblem(const char16_t* key);

    String problemText;
};

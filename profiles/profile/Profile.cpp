// The profile screen: the list of players, choosing, creating and deleting them.
#include "profiles/profile/Profile.h"

#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/ImageDrawing.h"
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/ImageFont.h"
#include "platform/window/VirtualKeys.h"
#include "profiles/newplayer/PlayerNameRules.h"
#include "screens/map/Map.h"
#include "screens/message/Message.h"

#include <algorithm>

namespace
{

// The field and the list show the names at this share of the game font's size, so that nine of
// its widest letters fit their width: the content set's font is made at 71 pixels for the large
// captions, a size at which half of it left room for seven letters.
constexpr double kEditFontScale = 0.31;
constexpr int kFieldX = 302;
constexpr int kFieldY = 178;
constexpr int kFieldWidth = 200;
constexpr int kFieldHeight = 26;
constexpr int kListX = 302;
constexpr int kListY = 220;
constexpr int kListWidth = 193;
constexpr int kListHeight = 150;
constexpr int kListLineHeight = 30;
constexpr int kScrollbarGap = 2;
constexpr int kScrollbarWidth = 25;
constexpr float kButtonY = 379.0f;
constexpr float kScreenCentreX = 400.0f;
constexpr float kPanelX = 149.0f;
constexpr float kPanelY = 129.0f;
constexpr int kOverlayX = 300;
constexpr int kOverlayY = 220;
constexpr Color kQuestionTint{1.0f, 0.85f, 0.85f, 1.0f};
// What went wrong: on the panel above the name field, for four seconds, its last half second
// fading.
constexpr float kProblemSize = 26.0f;
constexpr double kProblemY = 154.0;
constexpr double kScreenWidth = 800.0;
constexpr float kProblemSeconds = 4.0f;
constexpr float kProblemFadeSeconds = 0.5f;
constexpr float kUpdateSeconds = 0.01f;
constexpr Color kProblemColour{0.75f, 0.15f, 0.05f, 1.0f};
constexpr float kQuestionImageScale = 0.75f;

const Vesk::Color kInvisible(255, 255, 255, 0);
const Vesk::Color kOrange(255, 127, 0, 255);
const Vesk::Color kYellow(255, 255, 0, 255);
const Vesk::Color kSelectionFill(51, 102, 153, 255);

} // namespace

// ---- The list ----

ProfileList::ProfileList(Vesk::Font* font, Vesk::ListListener* listener) : Vesk::ListWidget(0, font, listener)
{
}

ProfileList::~ProfileList() = default;

void ProfileList::Draw(Vesk::Graphics* g)
{
    Vesk::ListWidget::Draw(g);
    // The panel's frame lies over the lines, at its place on the screen.
    g->PushState();
    g->mTransX = 0.0f;
    g->mTransY = 0.0f;
    g->mClipRect = Vesk::Rect<int>(0, 0, kScreenLayoutWidth, kScreenLayoutHeight);
    if (IMAGE_PROFILE_OVER != nullptr)
        g->DrawImage(IMAGE_PROFILE_OVER, kOverlayX, kOverlayY);
    g->PopState();
}

// ---- The listeners ----

bool Profile::EditListener::AllowText(int, const Vesk::WString& text)
{
    // A handler may change the list it is called from; the ones there at the start are called.
    const auto called = handlers;
    for (const auto& [screen, handler] : called)
        (screen->*handler)(text);
    return true;
}

void Profile::ListListener::ListClicked(int, int lineIndex, int clickCount)
{
    const auto called = handlers;
    for (const auto& [screen, handler] : called)
        (screen->*handler)(lineIndex, clickCount);
}

// ---- The screen ----

Profile::Profile(Game* game) : GameWidget(game)
{
    editBox = gc<OwnedEditWidget<Profile>*>(new OwnedEditWidget<Profile>(&editListener, this));

    // The field and the list write in a half-size copy of the game's text font; a face of another
    // kind leaves them the framework's default font.
    if (FONT_GAMEFONT != nullptr)
    {
        editFont.reset(FONT_GAMEFONT->Duplicate());
        if (auto* imageFont = dynamic_cast<Vesk::ImageFont*>(editFont.get()))
        {
            imageFont->SetScale(kEditFontScale);
            imageFont->PrepareLayers();
        }
        else
        {
            editFont.reset();
        }
    }
    if (editFont)
        editBox->SetFont(editFont.get());
    editBox->SetColor(Vesk::kEditColorBackground, kInvisible);
    editBox->SetColor(Vesk::kEditColorOutline, kInvisible);
    editBox->SetColor(Vesk::kEditColorText, kOrange);
    editBox->SetColor(Vesk::kEditColorSelectText, kOrange);
    editBox->maxChars = kPlayerNameMaxLength;
    editListener.handlers.emplace_back(this, &Profile::OnTextChanged);
    editBox->Resize(kFieldX, kFieldY, kFieldWidth, kFieldHeight);

    list = gc<ProfileList*>(new ProfileList(editFont.get(), &listListener));
    list->SetColor(Vesk::kListColorBackground, kInvisible);
    list->SetColor(Vesk::kListColorText, kYellow);
    list->SetColor(Vesk::kListColorTextHilite, kYellow);
    list->SetColor(Vesk::kListColorSelectText, kYellow);
    list->SetColor(Vesk::kListColorSelect, kSelectionFill);
    list->itemHeight = kListLineHeight;
    list->drawOutline = false;
    listListener.handlers.emplace_back(this, &Profile::OnListClicked);

    scrollbar = gc<Vesk::ScrollbarWidget*>(new Vesk::ScrollbarWidget(0, list.Get()));
    list->scrollbar = scrollbar.Get();
    list->Resize(kListX, kListY, kListWidth, kListHeight);
    scrollbar->Resize(kListX + kListWidth + kScrollbarGap, kListY, kScrollbarWidth, kListHeight);
    scrollbar->SetInvisIfNoScroll(true);

    // Three buttons side by side, centred on the screen.
    auto makeButton = [&](const char16_t* label, float offset, void (Profile::*handler)(GUIObject*)) {
        gc<Button*> button(new Button(this, 0.0f, kButtonY, IMAGE_GUI_MAIN_MENU_BUTTON_NORMAL,
                                      IMAGE_GUI_MAIN_MENU_BUTTON_OVER, IMAGE_GUI_MAIN_MENU_BUTTON_PUSH,
                                      nullptr));
        button->rect.x = kScreenCentreX + offset * static_cast<float>(button->rect.width);
        button->label = game->strings.Get(label);
        button->handlers.Add(this, handler);
        controls.Add(button);
        return button;
    };
    deleteButton = makeButton(u"DELETE", -1.5f, &Profile::OnDeleteButton);
    okButton = makeButton(u"OK", -0.5f, &Profile::OnOkButton);
    cancelButton = makeButton(u"CANCEL", 0.5f, &Profile::OnCancelButton);

    RefreshList();

    if (game->player && !game->player->name.empty())
    {
        SetFieldText(game->player->name);
        OnTextChanged(game->player->name);
    }
}

Profile::~Profile()
{
    // The widgets may still be in a manager when the screen goes with the game.
    for (Vesk::Widget* widget :
         {static_cast<Vesk::Widget*>(editBox.Get()), static_cast<Vesk::Widget*>(list.Get()),
          static_cast<Vesk::Widget*>(scrollbar.Get())})
    {
        if (widget != nullptr && widget->widgetManager != nullptr)
            widget->widgetManager->RemoveWidget(widget);
    }
}

void Profile::AddedToManager(Vesk::WidgetManager* manager)
{
    GameWidget::AddedToManager(manager);
    manager->AddWidget(editBox.Get());
    manager->AddWidget(list.Get());
    manager->AddWidget(scrollbar.Get());
}

void Profile::RemovedFromManager(Vesk::WidgetManager* manager)
{
    GameWidget::RemovedFromManager(manager);
    manager->RemoveWidget(editBox.Get());
    manager->RemoveWidget(list.Get());
    manager->RemoveWidget(scrollbar.Get());
}

void Profile::Update()
{
    GameWidget::Update();
    // Typing always goes into the field, unless a question is open over the screen.
    if (children.Count() == 0 && game->widgetManager != nullptr &&
        game->widgetManager->focusWidget != editBox.Get())
        game->widgetManager->SetFocus(editBox.Get());
    const bool selected = list->selectIdx >= 0;
    deleteButton->visible = selected;
    okButton->label = game->strings.Get(selected ? u"OK" : u"CREATE");
    okButton->visible = !editBox->text.empty();
    cancelButton->visible = list->GetLineCount() > 0;
    if (problemTime > 0.0f)
        problemTime = std::max(0.0f, problemTime - kUpdateSeconds);
    // The message goes when its time is over or the name is edited.
    if (problem != nullptr && (problemTime <= 0.0f || editBox->text != problemText))
        problem = nullptr;
    MarkDirty();
}

void Profile::KeyDown(int key)
{
    if (key == static_cast<int>(Platform::VK_ESCAPE) && cancelButton->visible)
        closeRequested = true;
}

FRect Profile::PanelRect() const
{
    const Vesk::Image* panel = IMAGE_PROFILE;
    return FRect(kPanelX, kPanelY, panel != nullptr ? panel->mWidth : 0, panel != nullptr ? panel->mHeight : 0);
}

void Profile::DrawContent(Graphics& g)
{
    DrawImageAtOffset(g, IMAGE_PROFILE, kPanelX, kPanelY, kWholeImage);
    for (const gc<GUIObject*>& control : controls)
        control->Draw(g);
    if (problem != nullptr && game->fontGame)
    {
        Color colour = kProblemColour;
        colour.a *= std::min(1.0f, problemTime / kProblemFadeSeconds);
        game->strings.Get(problem).DrawInRect(g, kTextCentreX | kTextCentreY, Matrix::Identity,
                                              FRect(0.0, kProblemY, kScreenWidth, 0.0),
                                              game->fontGame->CloneWithColor(kProblemSize, colour));
    }
}

void Profile::ShowProblem(const char16_t* key)
{
    problem = key;
    problemTime = kProblemSeconds;
    problemText = editBox->text;
}

void Profile::RefreshList()
{
    const double scroll = scrollbar->value;
    list->RemoveAll();
    players.Clear();
    game->LoadPlayers(players);
    for (const gc<Player*>& player : players)
        list->AddLine(player->name, true);
    scrollbar->SetValue(std::min(scroll, scrollbar->maxValue));
    OnTextChanged(editBox->text);
}

void Profile::OnTextChanged(String text)
{
    selectedName = ToUpper(text);
    list->SetSelect(-1);
    for (int i = 0; i < list->GetLineCount(); ++i)
    {
        if (ToUpper(list->GetStringAt(i)) == selectedName)
        {
            list->SetSelect(i);
            break;
        }
    }
}

void Profile::OnListClicked(int index, int)
{
    if (index < 0 || index >= list->GetLineCount())
        return;
    list->SetSelect(index);
    selectedName = list->GetStringAt(index);
    SetFieldText(selectedName);
}

gc<Player*> Profile::FindPlayer(const String& name) const
{
    for (const gc<Player*>& player : players)
    {
        if (player->name == name)
            return player;
    }
    return gc<Player*>();
}

void Profile::MakeCurrent(const gc<Player*>& player)
{
    game->player = player;
    player->Apply();
    // The map shows the new player's newest open level.
    if (game->map)
        game->map->SelectLatestLevel();
}

void Profile::OnOkButton(GUIObject*)
{
    if (list->selectIdx >= 0)
    {
        // Typed in another letter case, the selected name is the line's as the list shows it.
        const gc<Player*> chosen = FindPlayer(list->GetStringAt(list->selectIdx));
        if (chosen)
        {
            MakeCurrent(chosen);
            closeRequested = true;
        }
        return;
    }
    const String name = CleanPlayerName(selectedName);
    if (const PlayerNameProblem refused = CheckNewPlayerName(name, players);
        refused != PlayerNameProblem::kNone)
    {
        ShowProblem(refused == PlayerNameProblem::kTaken ? u"NAME TAKEN" : u"NAME EMPTY");
        return;
    }
    bool saved = false;
    gc<Player*> created = game->CreatePlayer(name, &saved);
    // A player without a file would lose everything it plays: the screen stays as it was.
    if (!created || !saved)
    {
        ShowProblem(u"PLAYER NOT SAVED");
        return;
    }
    MakeCurrent(created);
    closeRequested = true;
}

void Profile::OnCancelButton(GUIObject*)
{
    closeRequested = true;
}

void Profile::OnDeleteButton(GUIObject*)
{
    if (list->selectIdx < 0 || players.Count() == 0)
        return;
    const gc<Player*> player = FindPlayer(list->GetStringAt(list->selectIdx));
    if (!player)
        return;
    playerToDelete = player;
    messageBox = gc<Message*>(new Message(game, game->strings.Get(u"DELETE CONFIRM")));
    messageBox->backgroundImage = IMAGE_STAT_WINDOW;
    messageBox->tint = kQuestionTint;
    messageBox->imageScale = kQuestionImageScale;
    messageBox->AddAnswerHandler(this, &Profile::OnDeleteAnswer);
    AddChild(messageBox);
}

void Profile::OnDeleteAnswer(int answer)
{
    if (answer != 0 || !playerToDelete)
        return;
    const gc<Player*> deleted = playerToDelete;
    playerToDelete = gc<Player*>();
    // The record's number before the data layer unbinds it: the game's current player is the
    // same file when it carries the same number.
    const int number = deleted->fileNumber;
    const bool wasCurrent = game->player && number > 0 && game->player->fileNumber == number;
    const bool done = game->DeletePlayer(deleted);
    SetFieldText(u"");
    RefreshList();
    if (!done)
        ShowProblem(u"PLAYER NOT DELETED");
    // A deletion that failed before the file went leaves the current player as it was; once
    // its file is gone, its record is bound to none and another player takes its place.
    if (wasCurrent && game->player->fileNumber <= 0)
    {
        // The deleted record has lost its file; another player takes its place, so nothing is
        // ever saved for a profile that no longer exists.
        if (players.Count() > 0)
            MakeCurrent(players.At(0));
        else
            game->player = gc<Player*>(new Player(game));
    }
}

void Profile::SetFieldText(const String& text)
{
    // Straight into the field: the listener hears nothing of it.
    editBox->text = text;
    editBox->cursorPos = static_cast<int>(text.size());
    editBox->hilitePos = -1;
    editBox->leftPos = 0;
}

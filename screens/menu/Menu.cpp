// The in-game menu: its buttons, their handlers and its drawing.
#include "screens/menu/Menu.h"

#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/GUIObject.h"
#include "engine/render/Graphics.h"
#include "gameplay/ResourcePicture.h"
#include "gameplay/Level.h"
#include "profiles/options/Options.h"
#include "screens/help/Help.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/message/Message.h"
#include "screens/minigame/MiniGame.h"

namespace
{

constexpr int kKeyEscape = 27;
constexpr float kScreenCentreX = 400.0f;
constexpr float kScreenCentreY = 300.0f;

} // namespace

Menu::Menu(Game* game) : GameMenu(game)
{
    struct Entry
    {
        const char16_t* key;
        void (Menu::*handler)(GUIObject*);
    };
    const Entry entries[kButtonCount] = {
        {u"RESUME GAME", &Menu::OnResume},    {u"MAIN MENU", &Menu::OnMainMenu},
        {u"RESTART LEVEL", &Menu::OnRestart}, {u"OPTIONS INGAME", &Menu::OnOptions},
        {u"INGAME HELP", &Menu::OnHelp},
    };
    List<gc<Button*>> column;
    for (const Entry& entry : entries)
    {
        gc<Button*> button(new Button(this, 0.0f, 0.0f, IMAGE_GUI_INGAME_MENU_BUTTON_NORMAL,
                                      IMAGE_GUI_INGAME_MENU_BUTTON_OVER, IMAGE_GUI_INGAME_MENU_BUTTON_PUSH,
                                      nullptr));
        button->label = game->strings.Get(entry.key);
        button->handlers.Add(this, entry.handler);
        column.Add(button);
    }

    // A column centred on the screen, each button overlapping the one above by one unit.
    const float step = static_cast<float>(column.At(0)->rect.height) - 1.0f;
    const float top = kScreenCentreY - kButtonCount * step * 0.5f;
    for (int i = 0; i < column.Count(); ++i)
    {
        gc<Button*>& button = column.At(i);
        button->rect.x = kScreenCentreX - button->rect.width * 0.5;
        button->rect.y = top + static_cast<float>(i) * step;
        controls.Add(button);
    }
}

Menu::~Menu() = default;

gc<GameMenu*> Menu::Make(Game* game)
{
    return gc<GameMenu*>(new Menu(game));
}

void Menu::OnResume(GUIObject* /*sender*/)
{
    shown = false;
}

void Menu::OnMainMenu(GUIObject* /*sender*/)
{
    abortBox = gc<Message*>(new Message(game, game->strings.Get(u"ABORT CONFIRM")));
    abortBox->backgroundImage = IMAGE_STAT_WINDOW;
    abortBox->AddAnswerHandler(this, &Menu::OnAbortAnswer);
    // Over the play screen below the menu, which stays shown behind the box.
    if (gc<GameWidget*> screen = game->GetCurrentScreen())
        screen->AddChild(abortBox);
}

void Menu::OnAbortAnswer(int answer)
{
    if (answer != Message::kAnswerYes)
        return;
    shown = false;
    if (game->mainMenu)
        game->SetScreen(game->mainMenu);
}

void Menu::OnRestart(GUIObject* /*sender*/)
{
    shown = false;
    // Only the play screen under this menu starts again: a level rebuilds every object of its
    // day on the same screen, with the silent pre-roll a new level gets; a bonus game reads its
    // file again and starts from the beginning.
    gc<GameWidget*> screen = game->GetCurrentScreen();
    if (screen && game->level && screen.Get() == static_cast<GameWidget*>(game->level.Get()))
        game->level->Setup(true);
    else if (screen && game->miniGame && screen.Get() == static_cast<GameWidget*>(game->miniGame.Get()))
        game->miniGame->Load();
}

void Menu::OpenOptions(Game* game)
{
    if (!game->options)
        return;
    if (gc<GameWidget*> screen = game->GetCurrentScreen())
        screen->AddChild(game->options);
}

void Menu::OpenHelp(Game* game)
{
    if (!game->help)
        return;
    // Closing the help comes back here: to the level under this menu, or to the main menu.
    game->help->returnScreen = game->GetCurrentScreen();
    game->SetScreen(gc<GameWidget*>(game->help));
}

void Menu::OnOptions(GUIObject* /*sender*/)
{
    OpenOptions(game);
}

void Menu::OnHelp(GUIObject* /*sender*/)
{
    OpenHelp(game);
}

void Menu::KeyDown(int key)
{
    if (key == kKeyEscape)
        shown = false;
}

void Menu::Update()
{
    GameWidget::Update();
    MarkDirty();
}

FRect Menu::PanelRect() const
{
    const Vesk::Image* panel = IMAGE_GUI_INGAME_MENU_PANEL;
    if (panel == nullptr)
        return GameWidget::PanelRect();
    return FRect(kScreenCentreX - panel->mWidth / 2, kScreenCentreY - panel->mHeight / 2, panel->mWidth,
                 panel->mHeight);
}

void Menu::DrawContent(Graphics& g)
{
    // The column stands on a board of its own: without one, what lies under the menu (a hint's
    // text, the homestead) showed between its buttons.
    if (auto* panel = dynamic_cast<Vesk::MemoryImage*>(IMAGE_GUI_INGAME_MENU_PANEL))
    {
        const FRect at = PanelRect();
        DrawImageAt(g, panel, static_cast<float>(at.x), static_cast<float>(at.y));
    }
    for (int i = 0; i < controls.Count(); ++i)
        controls.At(i)->Draw(g);
}

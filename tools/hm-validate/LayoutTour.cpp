#include "tools/hm-validate/LayoutTour.h"

#include "engine/core/String.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/text/TextProbe.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/ui/Button.h"
#include "game/ui/GUIObject.h"
#include "game/ui/GameMenu.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/fonts/Font.h"
#include "graphics/imagefiles/ImageLib.h"
#include "platform/system/Random.h"
#include "profiles/newplayer/NewPlayer.h"
#include "profiles/profile/Profile.h"
#include "profiles/scores/Scores.h"
#include "profiles/shop/Shop.h"
#include "screens/help/Help.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/map/Map.h"
#include "screens/message/Message.h"
#include "screens/minigame/MiniGame.h"
#include "testing/game/HeadlessGame.h"
#include "tools/contentlib/LayoutRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>

namespace Checks
{
namespace
{

using Fault = std::function<void(const std::string&)>;

// The widest name a player may have (names are upper case, nine letters at most), and the
// largest score and money the tables show.
constexpr const char16_t* kWidestName = u"WWWWWWWWW";
constexpr int kLargestScore = 9999999;
// The main menu's buttons once its panel has settled, and the exit question's NO.
constexpr int kPanelButtonX = 680;
constexpr int kNoX = 400 + 86;
constexpr int kNoY = 373;
// A screen switch runs its cross-fade in this many updates.
constexpr int kSwitchUpdates = 110;
constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;

int PanelButtonY(int i)
{
    return 193 + 54 * i;
}

std::string Narrow(const String& text)
{
    return NarrowString(text);
}

void SaveFrame(const Platform::PresentedFrame& frame, const std::filesystem::path& file)
{
    ImageLib::Image picture;
    if (frame.pixels.empty() || !picture.Create(frame.width, frame.height))
        return;
    std::copy(frame.pixels.begin(), frame.pixels.end(), picture.GetBits());
    ImageLib::SavePng(file.string(), picture);
}

// Every text the engine font draws while a frame is drawn.
class Recorder : public TextProbe::Watcher
{
public:
    void TextDrawn(const TextProbe::DrawnText& text) override { texts.push_back(text); }
    std::vector<TextProbe::DrawnText> texts;
};

class Tour
{
public:
    Tour(Testing::HeadlessGame& run, const Fault& fault) : run(run), game(run.game()), fault(fault)
    {
        TextProbe::SetWatcher(&recorder);
    }
    ~Tour() { TextProbe::SetWatcher(nullptr); }

    void Walk();
    std::vector<std::string> Summary() const;

private:
    // Draws a frame and holds what it shows to the rules; `where` names it in the faults.
    void Look(const std::string& where);
    // A framework field or list: its text whole.
    void CheckField(const std::string& where, Vesk::EditWidget& field);
    void CheckList(const std::string& where, Vesk::ListWidget& list);
    void Report(const std::string& where, const std::string& what);

    // Each update followed by a frame's update of a whole step, as the main loop runs them at
    // its pace (the briefing's bar and the walkers move there).
    void Update(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            run.Update(1);
            game.UpdateF(1.0f);
        }
    }
    void ClickPanelButton(int i) { run.Click(kPanelButtonX, PanelButtonY(i)); }
    void ToMainMenu()
    {
        game.SetScreen(gc<GameWidget*>(game.mainMenu));
        Update(kSwitchUpdates);
    }

    void TitleScreens();
    void Records();
    void Profiles();
    void MapAndShop();
    // A map made anew for the progress as it is, shown.
    void ShowNewMap();
    // The levels open up to this count, and PLAY on the newest: whether that opened its shop.
    bool ShopOfNewestLevel(int levels);
    void PlayScreen();
    void BonusGame();

    Testing::HeadlessGame& run;
    Game& game;
    Fault fault;
    Recorder recorder;
    std::set<std::string> reported;
    std::set<std::string> shot;
    int frames = 0;
    int texts = 0;
    int faults = 0;
};

void Tour::Report(const std::string& where, const std::string& what)
{
    // A fault that holds over several frames (a screen behind its dialogs) is told once.
    if (!reported.insert(what).second)
        return;
    ++faults;
    fault("layout: " + where + ": " + what);
}

// The framework widgets a dialog adds to the widget manager beside its own controls.
std::vector<const Vesk::Widget*> FrameworkWidgets(const GameWidget& screen)
{
    if (const auto* profile = dynamic_cast<const Profile*>(&screen))
        return {profile->editBox.Get(), profile->list.Get(), profile->scrollbar.Get()};
    if (const auto* entry = dynamic_cast<const NewPlayer*>(&screen))
        return {entry->editBox.Get()};
    return {};
}

void Tour::Look(const std::string& where)
{
    recorder.texts.clear();
    const Platform::PresentedFrame frame = run.Draw();
    ++frames;
    texts += static_cast<int>(recorder.texts.size());
    // HM_LAYOUT_SHOTS names a folder that gets the first frame of every screen looked at;
    // HM_LAYOUT_TRACE lists every text of every frame.
    if (const char* shots = std::getenv("HM_LAYOUT_SHOTS"); shots != nullptr && shot.insert(where).second)
        SaveFrame(frame, std::filesystem::path(shots) / (std::to_string(shot.size()) + " " + where + ".png"));
    if (std::getenv("HM_LAYOUT_TRACE") != nullptr)
        for (const TextProbe::DrawnText& text : recorder.texts)
            std::fprintf(stderr, "trace: %s: \"%s\" ink %s box %s alpha %.2f%s\n", where.c_str(),
                         Narrow(text.text).c_str(), Content::DescribeRect(text.ink).c_str(),
                         Content::DescribeRect(text.box).c_str(), text.alpha, text.moving ? " moving" : "");

    // The screens drawn in this frame: the current one, its in-game menu, its open children;
    // those that lay their content on a panel of their own are dialogs.
    std::vector<Content::LayoutDialog> dialogs;
    if (gc<GameWidget*> current = game.GetCurrentScreen())
    {
        std::vector<GameWidget*> open{current.Get()};
        for (std::size_t i = 0; i < open.size(); ++i)
        {
            GameWidget& screen = *open[i];
            if (screen.IsMenuShown())
                open.push_back(screen.menu.Get());
            for (const gc<GameWidget*>& child : screen.children)
                open.push_back(child.Get());
            const FRect panel = screen.PanelRect();
            if (panel.x == screen.x && panel.y == screen.y && panel.width == screen.width &&
                panel.height == screen.height)
                continue;
            Content::LayoutDialog dialog{static_cast<const void*>(&screen), panel, {}};
            for (const gc<GUIObject*>& control : screen.controls)
            {
                const auto* button = dynamic_cast<const Button*>(control.Get());
                if (button == nullptr || button->visible)
                    dialog.controls.push_back(control->rect);
            }
            for (const Vesk::Widget* widget : FrameworkWidgets(screen))
                if (widget != nullptr && widget->visible)
                    dialog.controls.emplace_back(widget->x, widget->y, widget->width, widget->height);
            dialogs.push_back(dialog);
        }
    }
    for (const std::string& broken : Content::CheckLayoutFrame(recorder.texts, dialogs))
        Report(where, broken);
}

void Tour::CheckField(const std::string& where, Vesk::EditWidget& field)
{
    if (field.font == nullptr)
        return;
    const int needed = field.font->StringWidth(field.text);
    if (needed > field.width)
        Report(where, "the field shows \"" + Narrow(field.text) + "\" in " + std::to_string(needed) +
                          " pixels, wider than the field's " + std::to_string(field.width));
}

void Tour::CheckList(const std::string& where, Vesk::ListWidget& list)
{
    if (list.font == nullptr)
        return;
    for (const Vesk::WString& line : list.lines)
    {
        const int needed = list.font->StringWidth(line);
        if (needed > list.width)
            Report(where, "the list shows \"" + Narrow(line) + "\" in " + std::to_string(needed) +
                              " pixels, wider than its " + std::to_string(list.width));
    }
}

std::vector<std::string> Tour::Summary() const
{
    return {"layout: " + std::to_string(texts) + " texts in " + std::to_string(frames) + " frames, " +
            std::to_string(faults) + " out of place"};
}

void Tour::Walk()
{
    TitleScreens();
    Records();
    Profiles();
    MapAndShop();
    PlayScreen();
    BonusGame();
}

// The loading screen, the name entry with the widest name typed, the main menu that greets
// it, the options, every help page and the exit question.
void Tour::TitleScreens()
{
    Update(100);
    Look("the loading screen's logo");
    Update(200);
    Look("the loading screen");
    run.FinishLoading();
    Update(1);
    // The main menu asks a first player's name two seconds into its intro.
    Update(201);
    run.Type(kWidestName);
    Update(60);
    Look("the name entry");
    if (game.newPlayer && game.newPlayer->editBox)
        CheckField("the name entry", *game.newPlayer->editBox);
    Update(1);
    run.Key(kKeyEnter);
    Update(300);
    Look("the main menu");
    // The two modes tell what they are while the pointer is on their buttons.
    for (int mode = 0; mode < 2; ++mode)
    {
        run.MoveTo(kPanelButtonX, PanelButtonY(mode));
        Update(30);
        Look(mode == 0 ? "the main menu, ARCADE pointed at" : "the main menu, CASUAL pointed at");
    }
    run.MoveTo(400, 300);
    Update(10);

    ClickPanelButton(2);
    Update(60);
    Look("the options");
    run.Key(kKeyEscape);
    Update(30);

    ClickPanelButton(3);
    Update(kSwitchUpdates);
    if (game.help)
    {
        for (int page = 1; page <= game.help->pages.Count(); ++page)
        {
            Look("help page " + std::to_string(page));
            game.help->NextPage(nullptr);
            Update(40);
        }
    }
    ToMainMenu();

    ClickPanelButton(5);
    Update(40);
    Look("the exit question");
    run.Click(kNoX, kNoY);
    Update(30);
}

// Both tables full of the widest names and the largest scores.
void Tour::Records()
{
    if (!game.scores)
        return;
    for (int mode = 0; mode < Scores::kPageCount; ++mode)
        for (int i = 0; i < HighScoreTable::kMaxEntries; ++i)
            game.scores->AddScore(mode, kWidestName, kLargestScore - i);
    ClickPanelButton(4);
    Update(kSwitchUpdates);
    for (int page = 0; page < Scores::kPageCount; ++page)
    {
        Look(page == 0 ? "the records of the arcade" : "the records of the casual game");
        game.scores->NextPage(nullptr);
        Update(10);
    }
    ToMainMenu();
}

// The profile screen over a list of players with wide names, one of them chosen.
void Tour::Profiles()
{
    for (const char16_t* name : {u"MMMMMMMMM", u"QQQQQQQQQ", u"OOOOOOOOO", u"DDDDDDDDD"})
        game.CreatePlayer(name);
    gc<Profile*> profile(new Profile(&game));
    game.mainMenu->AddChild(gc<GameWidget*>(profile));
    Update(40);
    Look("the profile screen");
    CheckList("the profile screen", *profile->list);
    CheckField("the profile screen", *profile->editBox);
    profile->OnListClicked(1, 1);
    Update(10);
    Look("the profile screen with a player chosen");
    profile->OnDeleteButton(nullptr);
    Update(40);
    Look("the profile screen asking before it deletes");
    if (profile->messageBox && profile->messageBox->buttons.Count() > Message::kAnswerNo)
        profile->messageBox->OnButtonClick(profile->messageBox->buttons.At(Message::kAnswerNo).Get());
    Update(10);
    profile->OnCancelButton(nullptr);
    Update(10);
}

// ARCADE through the first comic pages to the map; then the shop of the goslings' level (the
// first whose needs it sells), on its buy page and its sell page.
void Tour::MapAndShop()
{
    ClickPanelButton(0);
    Update(kSwitchUpdates);
    for (int page = 1; page <= 2; ++page)
    {
        Look("comic page " + std::to_string(page));
        run.Key(kKeyEscape);
        Update(kSwitchUpdates);
    }
    Look("the map");
    PlayerProgress& progress = *game.player->current;
    const int open = progress.levels;
    if (ShopOfNewestLevel(3))
    {
        Update(200);
        Look("the shop");
        game.shop->OnSellButton(nullptr);
        Update(60);
        Look("the shop's sell page");
    }
    else
    {
        Report("the shop", "PLAY on the goslings' level opened no shop");
    }
    // The levels open up to the last homestead level that needs nothing (a level that needs
    // animals locks the rest of the shop), so that the items are for sale: one chosen, its gains
    // stand beside the totals of the parameters.
    int needless = 0;
    for (int i = game.map->levels.Count() - 1; i > 0 && needless == 0; --i)
        if (game.map->levels.At(i)->NeedItems.Count() == 0 && game.map->levels.At(i)->MiniGameName.empty())
            needless = i + 1;
    if (ShopOfNewestLevel(needless))
    {
        // The locks of the items the open levels bring fall off first.
        Update(300);
        Shop::Cell* chosen = nullptr;
        for (const List<gc<Shop::Cell*>>* list : {&game.shop->leftList, &game.shop->rightList})
            for (const gc<Shop::Cell*>& cell : *list)
                if (chosen == nullptr && cell && !cell->cannotBuy && !cell->unavailable && !cell->lockShown &&
                    cell->item.speed + cell->item.mood + cell->item.equipment != 0)
                    chosen = cell.Get();
        if (chosen != nullptr)
            game.shop->SelectCell(chosen);
        else
            Report("the shop", "no item with gains to choose");
        Update(30);
        Look("the shop with an item chosen");
        game.shop->SelectCell(nullptr);
    }
    else
    {
        Report("the shop", "PLAY on the last homestead level opened no shop");
    }
    progress.levels = open;
    ShowNewMap();
}

void Tour::ShowNewMap()
{
    game.map = gc<Map*>(new Map(&game));
    game.SetScreen(gc<GameWidget*>(game.map));
    Update(kSwitchUpdates);
}

bool Tour::ShopOfNewestLevel(int levels)
{
    game.player->current->levels = levels;
    ShowNewMap();
    game.map->OnPlay(nullptr);
    Update(kSwitchUpdates);
    return Game::IsSameScreen(game.GetCurrentScreen().Get(), game.shop);
}

// PLAY on the first level: its briefing, the play screen with its start captions, the in-game
// menu, the day won with its caption, and the statistics as they roll and once they wait for a
// key.
void Tour::PlayScreen()
{
    game.map->OnPlay(nullptr);
    Update(kSwitchUpdates);
    Update(450);
    Look("the first level's briefing");
    run.Key(kKeySpace);
    Update(kSwitchUpdates);
    gc<Level*> level = game.level;
    if (!level || !Game::IsSameScreen(game.GetCurrentScreen().Get(), game.level))
    {
        Report("the play screen", "the briefing led to no play screen");
        return;
    }
    // "READY" and "GO" drop in, one after the other.
    for (int t = 0; t < 500 && level->StartStep < 2; t += 15)
    {
        Look("the play screen's start captions");
        Update(15);
    }
    Update(100);
    Look("the play screen");
    // The first level's welcome hint waits for its click; the day cannot end while it shows.
    if (HintManager* hints = level->Hints(); hints != nullptr && hints->CurrentId >= 0)
    {
        Look("the play screen's first hint");
        hints->CloseHint(hints->CurrentId);
        Update(60);
    }
    level->OpenMenu();
    Update(60);
    Look("the in-game menu");
    run.Key(kKeyEscape);
    Update(60);
    // The day won at once: its captions drop in, then the statistics open.
    level->ForceDayOver = true;
    level->GoalsMet = true;
    for (int t = 0; t < 3000 && !level->StatisticsOpened; t += 20)
    {
        Update(20);
        Look("the day's end");
    }
    if (!level->StatisticsOpened)
        Report("the day's end", "the statistics did not open");
    Update(100);
    Look("the statistics");
    run.Key(kKeySpace);
    Update(100);
    Look("the statistics waiting for a key");
}

// The first bonus game, as its map point starts it.
void Tour::BonusGame()
{
    game.miniGame = gc<MiniGame*>(new MiniGame(&game, u"mini01_meadow"));
    game.SetScreen(gc<GameWidget*>(game.miniGame));
    run.MoveTo(400, 300);
    Update(kSwitchUpdates + 200);
    Look("the bonus game");
}

} // namespace

std::vector<std::string> RunLayoutTour(const std::string& gameFolder, const std::string& userFolder,
                                       const Fault& fault)
{
    Platform::srand(7);
    Ruv::SetParticleRandomSeed(7);
    try
    {
        Testing::HeadlessGame run(gameFolder, userFolder);
        Tour tour(run, fault);
        tour.Walk();
        return tour.Summary();
    }
    catch (const std::exception& e)
    {
        fault(std::string("layout: the game did not run: ") + e.what());
    }
    return {};
}

} // namespace Checks

// The statistics panel's rows, events and the panel itself, and the level's side: which rows and
// which money a won level shows, the animals written back, the payments, the save and the next
// screen.
#include "gameplay/LevelStatistics.h"

#include "gameplay/AnimalSearch.h"
#include "homestead/CowCorral.h"
#include "homestead/GooseCorral.h"
#include "homestead/SheepCorral.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/String.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/JumpingLetters.h"
#include "gameplay/Level.h"
#include "graphics/images/MemoryImage.h"
#include "profiles/scores/Scores.h"
#include "screens/comic/Comix.h"
#include "screens/map/Map.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{

constexpr float kLabelSize = 35.0f;
// Added to the font size to give a label row's height, so rows at size 35 sit 35 - 5 = 30 apart.
constexpr float kLabelSpacing = -5.0f;
constexpr float kGoodsFontSize = 27.0f;
// A goods row is 30 high whatever its font.
constexpr float kGoodsRowHeight = 30.0f;
const Color kGoodsColour(108.0f / 255.0f, 44.0f / 255.0f, 8.0f / 255.0f);
constexpr float kCaptionSize = 60.0f;
constexpr float kCaptionY = 210.0f;
constexpr float kCaptionLandingY = 300.0f;
constexpr float kLabelLeft = 190.0f;
constexpr float kNumberRight = 610.0f;
constexpr float kGoodsLeft = 200.0f;
constexpr float kGoodsTextGap = 13.0f;
constexpr float kGoodsStep = 63.0f;
constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;
// Under the last row: at 415 the prompt lay over the total money row and its coins.
constexpr float kPromptY = 442.0f;
constexpr float kPromptSize = 36.0f;
// Both a row's fade per update, about 100 updates from 0 to 1, and the clock of the events.
// Changing it alters the length of the money rolls as well as the reveal.
constexpr float kStep = 0.01f;
constexpr float kPanelFadeStep = 0.02f;
constexpr float kPulseStep = 0.1f;
constexpr float kItemFadeStep = 0.03f;
constexpr int kTicksPerUnit = 10;
// A row below this fade has not started counting yet.
constexpr float kCountingStarts = 0.1f;
// While its goods count, the row holds the rows below it back at this fade.
constexpr float kHoldBack = 0.5f;
constexpr int kSpaceKey = 32;
constexpr float kHalfPi = 1.57079632679f;
// A key finishes the panel by running its updates; an event that never ends must not hang it.
constexpr int kMaxFinishingUpdates = 100000;

// Gives null for a null image and for an image of another type, so callers test the result and
// skip the drawing.
Vesk::MemoryImage* Picture(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

// A null game gives a null font, so a non-null result also proves to the caller that the game
// exists.
gc<::Font*> GameFont(Game* game)
{
    return game != nullptr ? game->fontGame : gc<::Font*>();
}

float Clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

} // namespace

StatItem::StatItem(Game* game, const TextRecord& label, int value)
    : game(game), Value(value), Shown(value), Label(label), Spacing(kLabelSpacing)
{
    if (gc<::Font*> base = GameFont(game))
        Font = base->CloneWithColor(kLabelSize, Color::White);
}

// Spacing stays 0, so the height comes from the cloned font alone. Alpha starts at 1 because the
// panel would otherwise count the spacer as a row that still has to fade in.
StatItem::StatItem(Game* game, int height) : game(game), Spacer(true), Alpha(1.0f)
{
    if (gc<::Font*> base = GameFont(game))
        Font = base->CloneWithScale(static_cast<float>(height));
}

float StatItem::Height() const
{
    return (Font ? Font->size : 0.0f) + Spacing;
}

void StatItem::Draw(Graphics& g)
{
    if (Spacer)
        return;
    // The one fade is split in two. At Alpha 0.3 the label has a = 0.6 and the number b = 0; at
    // 0.75 the label is full and the number is at 0.5.
    const float a = std::min(1.0f, 2.0f * Alpha);
    const float b = std::max(0.0f, 2.0f * Alpha - 1.0f);
    if (Font)
    {
        Font->color = Color(1.0f, 1.0f, 1.0f, SmoothStep(0.0f, 1.0f, a));
        Label.DrawInRect(g, kTextCentreY, Matrix::Identity, FRect(kLabelLeft + X, Y, 0.0f, 0.0f), Font);
    }
    for (const StatSprite& sprite : Sprites)
    {
        if (Vesk::MemoryImage* image = Picture(sprite.Image))
        {
            const float w = static_cast<float>(image->mWidth);
            const float h = static_cast<float>(image->mHeight);
            DrawImageRect(g, image, FRect(sprite.X - w / 2.0f, Y - h / 2.0f, w, h), Matrix::Identity,
                          Color(1.0f, 1.0f, 1.0f, a));
        }
    }
    if (Shown >= 0 && Font)
    {
        // The number is a copy of the label's record with only the text replaced, so it keeps the
        // label's other text settings.
        TextRecord number = Label;
        number.text = IntToString(Shown);
        Font->color = Color(1.0f, 1.0f, 1.0f, SmoothStep(0.0f, 1.0f, b));
        number.DrawInRect(g, kTextAlignRight | kTextCentreY, Matrix::Identity,
                          FRect(kNumberRight, Y, 0.0f, 0.0f), Font);
    }
}

MultiStatItem::MultiStatItem(Game* game) : StatItem(game, static_cast<int>(kLabelSize))
{
    // The spacer constructor was used only for its set-up, so its two special values are undone
    // here and below. Left as a spacer, the row would not hold back the rows below; left at Alpha
    // 1, it would start counting before the rows above had appeared.
    Spacer = false;
    if (game != nullptr && game->fontText)
        Font = game->fontText->CloneWithColor(kGoodsFontSize, kGoodsColour);
    Spacing = kGoodsRowHeight - (Font ? Font->size : kGoodsFontSize);
    Alpha = 0.0f;
}

void MultiStatItem::Update()
{
    // The panel raises Alpha from 0 only once the row above is full, so this test is what makes
    // the counting wait its turn.
    if (Alpha < kCountingStarts)
        return;
    ++Tick;
    if (Tick % kTicksPerUnit == 0)
    {
        // The first item short of its total takes the unit and ends the loop. With totals 2 and 3,
        // ticks 10 and 20 go to the first item and 30, 40 and 50 to the second.
        for (Item& item : Items)
        {
            if (item.Shown < item.Total)
            {
                ++item.Shown;
                break;
            }
        }
    }
    // Alpha is decided anew on each update: full unless something is still counting. A row with no
    // items therefore becomes full as soon as it passes the starting threshold and does not block
    // the panel.
    Alpha = 1.0f;
    bool counting = false;
    for (Item& item : Items)
    {
        // An item stays invisible until its first unit arrives. The fade goes on after the
        // counting ends, because the panel keeps updating full rows, so the last icon still
        // reaches full opacity.
        if (item.Shown > 0)
            item.Fade = std::min(1.0f, item.Fade + kItemFadeStep);
        if (item.Shown < item.Total)
            counting = true;
    }
    if (counting)
        Alpha = kHoldBack;
}

void MultiStatItem::Draw(Graphics& g)
{
    float x = kGoodsLeft + X;
    for (const Item& item : Items)
    {
        if (Vesk::MemoryImage* icon = Picture(item.Icon))
        {
            const float w = static_cast<float>(icon->mWidth);
            const float h = static_cast<float>(icon->mHeight);
            DrawImageRect(g, icon, FRect(x - w / 2.0f, Y - h / 2.0f, w, h), Matrix::Identity,
                          Color(1.0f, 1.0f, 1.0f, item.Fade));
        }
        if (Font)
        {
            // Only the alpha is changed, which keeps the goods colour set in the constructor. The
            // font is this row's own copy, so other text is not affected.
            Font->color.a = item.Fade;
            Font->DrawWrappedText(g, u"x" + IntToString(item.Shown), kTextCentreY,
                                  FRect(x + kGoodsTextGap, Y, 0.0f, 0.0f), Matrix::Identity);
        }
        x += kGoodsStep;
    }
}

void StatEvent::Fire()
{
    // A copy: a callback may not touch the list, but the event may be moved meanwhile.
    const std::vector<std::function<void(StatEvent*)>> callbacks = Callbacks;
    for (const auto& callback : callbacks)
        callback(this);
}

LevelStat::LevelStat(Game* game) : GameWidget(game)
{
    TextRecord text;
    if (game != nullptr)
        text = game->strings.Get(u"STATISTICS");
    else
        text.text = u"STATISTICS";
    gc<::Font*> font;
    if (gc<::Font*> base = GameFont(game))
        font = base->CloneWithColor(kCaptionSize, Color::Yellow);
    Caption = gc<JumpingLetters*>(new JumpingLetters(game, text, false, Color::Yellow, font));
    // Made centred on the screen, then raised onto the panel's top.
    const float raise = kCaptionLandingY - kCaptionY;
    // The base line and the boxes of the letters already laid out are raised by the same 300 - 210
    // = 90, so that both agree on where the caption rests.
    Caption->BaseY -= raise;
    for (int i = 0; i < Caption->Letters.Count(); ++i)
        Caption->Letters[i].Box.y -= raise;
}

LevelStat::~LevelStat() = default;

void LevelStat::Update()
{
    UpdatePanel();
}

void LevelStat::UpdatePanel()
{
    // Focus is taken again on every update, so that keys go to the panel while it is open.
    if (widgetManager != nullptr)
        widgetManager->SetFocus(this);
    GameWidget::Update();
    MarkDirty();

    Fade = std::min(1.0f, Fade + kPanelFadeStep);
    if (Caption)
        Caption->Update();

    // Rows appear strictly one after another; a spacer never holds back the rows below it.
    float y = Top;
    float gate = 1.0f;
    bool allShown = true;
    for (const gc<StatItem*>& item : Items)
    {
        if (!item->Visible)
            continue;
        // The exact comparison of the gate with 1 works because every fade is capped with min,
        // which yields exactly 1. A row that becomes full here still clears allShown, so the
        // events start on the next update at the earliest.
        if (item->Alpha < 1.0f)
        {
            if (gate == 1.0f)
                item->Alpha = std::min(1.0f, item->Alpha + kStep);
            allShown = false;
        }
        // The gate is read before the row's own Update, which may change Alpha. A counting goods
        // row shows about 0.51 here and is set back to 0.5 below, so the gate stays closed until
        // its last unit is in.
        if (!item->Spacer)
            gate = item->Alpha;
        item->Y = y;
        item->Update();
        y += item->Height();
    }

    if (allShown)
    {
        if (Events.Count() > 0)
        {
            // This refers to the list's own element, so Done is tested last and the event is not
            // used after its removal. Time grows after the call, which means the first call sees
            // 0.
            StatEvent& event = Events[0];
            event.Sender = this;
            event.Fire();
            event.Time += kStep;
            if (event.Done)
                Events.RemoveAt(0);
        }
        for (const gc<StatItem*>& item : Items)
        {
            if (item->Visible)
                item->Alpha = std::min(1.0f, item->Alpha + kStep);
        }
    }
    if (Events.Count() == 0)
        Pulse += kPulseStep;
}

void LevelStat::KeyDown(int /*key*/)
{
    if (Events.Count() > 0)
    {
        // Update is virtual, so a derived panel's own steps run as well and the final amounts are
        // the same as when the player waits. If the cap is reached with events left, the next key
        // continues from there.
        for (int i = 0; i < kMaxFinishingUpdates && (Events.Count() > 0); ++i)
            Update();
        return;
    }
    LeaveForNextScreen();
}

void LevelStat::MouseDown(int /*x*/, int /*y*/, int /*clickCode*/)
{
    KeyDown(kSpaceKey);
}

FRect LevelStat::PanelRect() const
{
    const Vesk::Image* window = IMAGE_STAT_WINDOW;
    if (window == nullptr)
        return GameWidget::PanelRect();
    return FRect(kCentreX - window->mWidth / 2.0f, kCentreY - window->mHeight / 2.0f, window->mWidth,
                 window->mHeight);
}

void LevelStat::DrawContent(Graphics& g)
{
    if (Fade <= 0.0f)
        return;
    const Color saved = g.currentColor;
    // The panel's fade multiplies the current colour's alpha, and the saved colour is put back
    // before the prompt, which has its own fade.
    g.currentColor.a *= SmoothStep(0.0f, 1.0f, Fade);
    if (Vesk::MemoryImage* window = Picture(IMAGE_STAT_WINDOW))
        DrawImageAt(g, window, kCentreX - window->mWidth / 2.0f, kCentreY - window->mHeight / 2.0f);
    if (Caption)
        Caption->Draw(&g);
    const bool snapX = g.snapX;
    const bool snapY = g.snapY;
    g.snapX = g.snapY = true;
    for (const gc<StatItem*>& item : Items)
        item->Draw(g);
    g.snapX = snapX;
    g.snapY = snapY;
    g.currentColor = saved;

    if (Events.Count() == 0)
    {
        // The quarter-turn shift makes p equal 0 at Pulse 0, so the prompt grows out of nothing
        // instead of popping up half visible. At 0.1 per update, one full pulse takes about 63
        // updates.
        const float p = (SinF(Pulse - kHalfPi) + 1.0f) / 2.0f;
        if (gc<::Font*> base = GameFont(game))
        {
            gc<::Font*> font = base->CloneWithColor(kPromptSize, Color::Yellow);
            font->color.a = Clamp01(p);
            game->strings.Get(u"ANY KEY")
                .DrawInRect(g, kTextCentreX | kTextCentreY, Matrix::Identity,
                            FRect(kCentreX, kPromptY, 0.0f, 0.0f), font);
        }
    }
}

LevelStatistics::LevelStatistics(Game* game, int levelMoney) : LevelStat(game), LevelMoney(levelMoney) {}

void LevelStatistics::Update()
{
    // The code below addresses rows by position, so with fewer than six rows this behaves as a
    // plain panel.
    if (Items.Count() < kRowCount)
    {
        UpdatePanel();
        return;
    }
    StatItem& extra = *Items[kRowExtraMoney];
    StatItem& level = *Items[kRowLevelMoney];
    LevelMoneyFade = std::min(1.0f, LevelMoneyFade + kItemFadeStep);
    // Set before UpdatePanel, which bypasses the one-after-another reveal for this row: it is full
    // after about 34 updates, while the goods are still waiting or counting.
    level.Alpha = LevelMoneyFade;

    int shownSum = 0;
    int totalSum = 0;
    for (int row : {kRowGoodsFirst, kRowGoodsSecond})
    {
        if (auto* goods = dynamic_cast<MultiStatItem*>(Items[row].Get()))
        {
            for (const MultiStatItem::Item& item : goods->Items)
            {
                shownSum += item.Shown;
                totalSum += item.Total;
            }
        }
    }
    // Stops once the extra money row is full, because the events then change this row's Value and
    // a recount would overwrite their result. With no goods, the row keeps the amount it was
    // created with.
    if (extra.Alpha < 1.0f && totalSum > 0)
    {
        // The share of the day's money that matches the goods counted so far: for 500 money and 3
        // of 8 goods, 187.5 rounds to 188. When all are counted the quotient is 1 and the full
        // amount shows. Working in double avoids integer division and overflow of the product.
        const int v = static_cast<int>(
            RoundHalfUp(static_cast<double>(LevelMoney) * shownSum / static_cast<double>(totalSum)));
        if (v != level.Value && game != nullptr)
            game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
        level.Shown = level.Value = v;
    }
    UpdatePanel();
    // Must follow UpdatePanel. The level money row is already full there and would open the gate
    // for the game money row below it, so that fade is taken back until the extra money row is
    // full.
    if (extra.Alpha < 1.0f)
        Items[kRowGameMoney]->Alpha = 0.0f;
}

// ---- The level's side ----

namespace
{

// Goal kinds that are live animals kept in the enclosures: the panel shows only goods.
constexpr int kAnimalGoalKinds[] = {8, 10, 12, 14, 19, 20, 35, 36, 37};
// Seven icons 63 apart put the last one at 200 + 6 * 63 = 578; an eighth at 641 would lie beyond
// the numbers' right edge at 610.
constexpr int kGoodsPerRow = 7;
constexpr float kGoodsRowSpacing = 5.0f;
constexpr float kLevelMoneySize = 45.0f;
constexpr float kCoinX = 484.0f;
constexpr float kGameCoinsX[] = {484.0f, 468.0f, 452.0f};
constexpr float kRollSpeed = 0.3f;
// The level money waits this much of the roll's time before it rolls into the game money.
constexpr float kLevelRollPause = 0.5f;
constexpr int kLastComicPart = 5;

bool IsAnimalGoal(int kind)
{
    for (int animal : kAnimalGoalKinds)
    {
        if (animal == kind)
            return true;
    }
    return false;
}

} // namespace

// Without a game there is no string table, and the key itself becomes the label.
gc<StatItem*> StatLabelRow(Game* game, const char* key, int value)
{
    TextRecord label;
    if (game != nullptr)
        label = game->strings.Get(WidenString(key));
    else
        label.text = WidenString(key);
    return gc<StatItem*>(new StatItem(game, label, value));
}

void AddStatCoins(StatItem& row, std::initializer_list<float> xs)
{
    for (float x : xs)
        row.Sprites.Add(StatSprite{IMAGE_COIN, x});
}

void StoreAnimalsAsAdults(PlayerProgress& progress, const EnclosureAnimals& animals)
{
    progress.goslings = 0;
    progress.gooses = animals.gooses;
    progress.lambs = 0;
    progress.sheeps = animals.sheeps;
    progress.calfs = 0;
    progress.cows = animals.cows;
    progress.goatKids = 0;
    progress.goats = animals.goats;
    progress.chickens = 0;
    progress.hens = animals.hens;
    progress.turkeyKids = 0;
    progress.turkeys = animals.turkeys;
    progress.brownLambs = 0;
    progress.brownSheeps = animals.brownSheeps;
    progress.brownCalfs = 0;
    progress.brownCows = animals.brownCows;
    progress.whiteGoatKids = 0;
    progress.whiteGoats = animals.whiteGoats;
}

void AddGameScore(Game* game)
{
    if (game == nullptr || !game->player || game->player->current == nullptr || !game->scores)
        return;
    Player& player = *game->player;
    // The mode is told by address: current points either at the player's arcade progress or at
    // another one, which counts as casual.
    const int mode = player.current == &player.arcade ? HighScoreTable::kArcade : HighScoreTable::kCasual;
    game->scores->AddScore(mode, player.name, player.current->gameMoney);
}

void LevelStat::LeaveForNextScreen()
{
    if (game == nullptr)
        return;
    PlayerProgress* progress = game->player ? game->player->current : nullptr;
    int part = -1;
    // Only the win of the newest open level (the map has moved its selection on) leads to a
    // comic part; a replayed older level goes back to the map.
    if (progress != nullptr && game->map && progress->levels == game->map->selectedLevel + 1)
    {
        part = ComicPartAfter(progress->levels, progress->completed);
        // The last part ends the game, so the score is entered here. It reads gameMoney, which the
        // level money event has already updated, since a key leads here only when no events
        // remain.
        if (part == kLastComicPart)
            AddGameScore(game);
    }
    if (part >= 0)
        game->SetScreen(gc<GameWidget*>(new Comix(game, part)));
    else if (game->map)
        game->SetScreen(gc<GameWidget*>(game->map));
}

int ComicPartAfter(int openLevels, bool completed)
{
    // The listed counts are tested before the completion flag, so 5 gives part 2 even with
    // completed set, while 7 gives part 5 if completed and -1 if not.
    switch (openLevels)
    {
    case 5:
        return 2;
    case 19:
        return 3;
    case 12:
        return 4;
    default:
        return completed ? kLastComicPart : -1;
    }
}

void Level::ShowStatistics()
{
    // May be called repeatedly: it does nothing until the end delay has run out, and both outcomes
    // below set the flag, so the day is closed only once.
    if (StatisticsOpened || EndDelay > 0.0f)
        return;
    PlayerProgress* progress = CurrentProgress();

    if (DayFailed)
    {
        AddGameScore(game);
        StatisticsOpened = true;
        if (game != nullptr && game->map)
            game->SetScreen(gc<GameWidget*>(game->map));
        if (game != nullptr && game->player)
            game->player->Save();
        return;
    }

    // Young animals come back as adults in the next level.
    EnclosureAnimals animals;
    // The stored counts are overwritten, not added to. A level without any enclosure reports false
    // and must leave them alone, or the animals would be wiped.
    if (progress != nullptr && CountEnclosureAnimals(animals))
        StoreAnimalsAsAdults(*progress, animals);

    const int levelMoney = DayEndCash - (Data ? Data->Money : 0);
    gc<LevelStatistics*> panel(new LevelStatistics(game, levelMoney));

    gc<MultiStatItem*> first(new MultiStatItem(game));
    gc<MultiStatItem*> second(new MultiStatItem(game));
    // These replace the spacing from the constructor. With fonts at their nominal sizes the row
    // heights are 30, 27, 32, 35 and 40, which puts the six rows at 225, 255, 282, 314, 349 and
    // 389, above the prompt at 442.
    first->Spacing = 0.0f;
    second->Spacing = kGoodsRowSpacing;
    // The loop leaves out the last goal kind. Goods fill the first row, then the second; beyond 14
    // kinds the rest are not shown and do not count towards the level money's rise.
    for (int kind = 0; kind < kGoalKinds - 1; ++kind)
    {
        if (IsAnimalGoal(kind) || GoalTrackers[kind].Count <= 0)
            continue;
        const MultiStatItem::Item item{GoalTrackers[kind].Icon, GoalTrackers[kind].Count, 0, 0.0f};
        if (first->Items.Count() < kGoodsPerRow)
            first->Items.Add(item);
        else if (second->Items.Count() < kGoodsPerRow)
            second->Items.Add(item);
    }

    // Extra money is what the progress holds beyond the cash at the day's end: 740 against 700
    // gives 40. Without a progress it is 0, which makes the first roll end on its first call.
    const int cashNow = progress != nullptr ? progress->GetExtraMoney() : DayEndCash;
    gc<StatItem*> extra = StatLabelRow(game, "EXTRA MONEY", cashNow - DayEndCash);
    extra->Spacing = 0.0f;
    AddStatCoins(*extra, {kCoinX});
    gc<StatItem*> level = StatLabelRow(game, "LEVEL MONEY", levelMoney);
    if (level->Font)
        level->Font->size = kLevelMoneySize;
    AddStatCoins(*level, {kCoinX});
    gc<StatItem*> total = StatLabelRow(game, "GAME MONEY", progress != nullptr ? progress->gameMoney : 0);
    AddStatCoins(*total, {kGameCoinsX[0], kGameCoinsX[1], kGameCoinsX[2]});

    // The order must match LevelStatistics::Row, because the panel's Update and both money events
    // pick rows by those positions.
    panel->Items.Add(StatLabelRow(game, "ITEMS SOLD", -1));
    panel->Items.Add(gc<StatItem*>(first));
    panel->Items.Add(gc<StatItem*>(second));
    panel->Items.Add(extra);
    panel->Items.Add(level);
    panel->Items.Add(total);

    // The extra money has to roll first, since it raises the level money that the second event
    // then moves. Both callbacks hold a plain pointer to this level, which must stay alive as long
    // as the panel can update.
    panel->Events.Add(StatEvent(this, &Level::CountExtraMoney));
    panel->Events.Add(StatEvent(this, &Level::CountLevelMoney));

    // Done before the panel can be left, because LeaveForNextScreen compares the open-level count
    // with the map's selection to choose between comic and map.
    if (game != nullptr && game->map)
        game->map->CompleteLevel();
    StatisticsOpened = true;
    AddChild(gc<GameWidget*>(panel));
    if (game != nullptr)
        game->PlaySharedSound(SOUND_MONEY_STAT, false, nullptr);
}

bool Level::CountEnclosureAnimals(EnclosureAnimals& out) const
{
    // Young and grown of a kind together, at home and lost, by colour.
    if (!GooseCorral && !SheepCorral && !CowCorral)
        return false;
    Corral* geese = GooseCorral.Get();
    Corral* sheep = SheepCorral.Get();
    Corral* cows = CowCorral.Get();
    const auto both = [](Corral* pen, AnimalKind young, AnimalKind adult, bool brown) {
        return CountAnimalsOfKind(pen, young, brown) + CountAnimalsOfKind(pen, adult, brown);
    };
    out.gooses = both(geese, AnimalKind::Gosling, AnimalKind::Goose, false);
    out.hens = both(geese, AnimalKind::Chicken, AnimalKind::Hen, false);
    out.turkeys = both(geese, AnimalKind::TurkeyKid, AnimalKind::Turkey, false);
    out.sheeps = both(sheep, AnimalKind::Lamb, AnimalKind::Sheep, false);
    out.brownSheeps = both(sheep, AnimalKind::Lamb, AnimalKind::Sheep, true);
    // The brown flag means the opposite default here: the plain goat counts are the brown ones and
    // the others are counted apart as white, whereas plain sheep and cows are those that are not
    // brown.
    out.goats = both(sheep, AnimalKind::GoatKid, AnimalKind::Goat, true);
    out.whiteGoats = both(sheep, AnimalKind::GoatKid, AnimalKind::Goat, false);
    out.cows = both(cows, AnimalKind::Calf, AnimalKind::Cow, false);
    out.brownCows = both(cows, AnimalKind::Calf, AnimalKind::Cow, true);
    return true;
}

void Level::CountExtraMoney(StatEvent* event)
{
    auto& rows = event->Sender->Items;
    StatItem& extra = *rows[LevelStatistics::kRowExtraMoney];
    StatItem& level = *rows[LevelStatistics::kRowLevelMoney];
    // Time grows by 0.01 per call, so k reaches 1 after about 335 calls. An amount of 0 ends at
    // once instead of holding up the panel.
    float k = event->Time * kRollSpeed;
    if (extra.Value == 0)
        k = 1.0f;
    if (k >= 1.0f)
    {
        k = 1.0f;
        event->Done = true;
    }
    extra.Shown = static_cast<int>(InterpolateSine(static_cast<float>(extra.Value), 0.0f, k));
    // Derived from the fixed Values and not from the last shown number, so the two rows always add
    // up to the same sum and rounding cannot build up. With extra 30 and level 200, an extra row
    // showing 12 gives 30 - 12 + 200 = 218.
    level.Shown = extra.Value - extra.Shown + level.Value;
    if (!event->Done)
    {
        if (game != nullptr)
            game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
        return;
    }
    // Reached once, on the call that sets Done, as the panel then drops the event. The amount
    // passed on is the day's money and the extra money together.
    if (PlayerProgress* progress = CurrentProgress())
        progress->AddMoney(level.Shown);
    // Makes the combined amount the starting value for CountLevelMoney.
    level.Value = level.Shown;
}

void Level::CountLevelMoney(StatEvent* event)
{
    auto& rows = event->Sender->Items;
    StatItem& level = *rows[LevelStatistics::kRowLevelMoney];
    StatItem& total = *rows[LevelStatistics::kRowGameMoney];
    // This event has its own clock from 0, so k stays 0 for about 167 calls, giving the player
    // time to read the sum, and reaches 1 at Time 5, after about 500.
    float k = std::max(0.0f, event->Time * kRollSpeed - kLevelRollPause);
    if (level.Value == 0)
        k = 1.0f;
    if (k >= 1.0f)
    {
        k = 1.0f;
        event->Done = true;
    }
    level.Shown = static_cast<int>(InterpolateSine(static_cast<float>(level.Value), 0.0f, k));
    // The game money gains exactly what the level row loses: with level 230 and game money 1000, a
    // level row showing 90 gives 230 - 90 + 1000 = 1140.
    total.Shown = level.Value - level.Shown + total.Value;
    if (!event->Done)
    {
        // Silent during the pause, while no number moves.
        if (k > 0.0f && game != nullptr)
            game->PlaySharedSound(SOUND_MONEY_COUNT, true, nullptr);
        return;
    }
    if (PlayerProgress* progress = CurrentProgress())
        progress->gameMoney = total.Shown;
    total.Value = total.Shown;
    if (game != nullptr && game->player)
        game->player->Save();
}

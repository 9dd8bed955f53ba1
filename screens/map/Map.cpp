/*
 * Runs the level map: it places the road's points, lets the player pick an open one and leads on
 * to the shop or to the briefing. A selection flows through BuildCells, which ties item cells to
 * the level's needs, into Update, which checks them against the player's progress and leaves the
 * flags that MissingItems and the drawing read. Refresh runs that path twice, first for the newest
 * playable level and then for the selected one. LoadLevelPoints has to succeed before a Map is
 * built, because the constructor takes its number of points and levels from the shared list.
 */
#include "screens/map/Map.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/NaturalCubicSpline.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/Game.h"
#include "game/app/GameData.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/AnimalId.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/PartsCoin.h"
#include "platform/window/VirtualKeys.h"
#include "profiles/shop/Shop.h"
#include "screens/briefing/Briefing.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/minigame/MiniGame.h"

#include <cmath>
#include <numbers>

namespace
{

// One row of the item table. The id must be upper case, because BuildCells compares it with the
// upper-cased name of a need; a place of -1, -1 marks a cell that is checked but not drawn.
struct CellPlace
{
    const char16_t* id;
    float x;
    float y;
};

// The item vocabulary in cell order; only the first kMapPlacedCells stand in the row.
constexpr CellPlace kCells[kMapCellCount] = {
    {u"CABBAGE", 31, 85},        {u"GOOSE", 107, 47},
    {u"WATERMELON", 191, 47},    {u"SHEEP", 266, 85},
    {u"BAKERY", 392, 85},        {u"GOAT", 466, 48},
    {u"BEEHIVE1", 554, 40},      {u"COW", 635, 47},
    {u"CHEESE", 707, 86},        {u"TURKEY", 610, 329},
    {u"BROWNSHEEP", 529, 277},   {u"THREADS", 429, 256},
    {u"BROWNCOW", 327, 254},     {u"PLUMPIEBAKERY", 228, 277},
    {u"WOOLMITTENS", 144, 328},  {u"PUMPKIN", -1, -1},
    {u"MELON", -1, -1},          {u"HEN", -1, -1},
    {u"WINDMILL", -1, -1},       {u"BEEHIVE2", -1, -1},
    {u"HONEYPIEBAKERY", -1, -1}, {u"SOURCREAM", -1, -1},
    {u"MELONPIEBAKERY", -1, -1}, {u"APPLE", -1, -1},
    {u"PEACH", -1, -1},          {u"PLUM", -1, -1},
    {u"PEAR", -1, -1},           {u"WHITEGOAT", -1, -1},
    {u"APPLEPIEBAKERY", -1, -1}, {u"PUMPKINPIEBAKERY", -1, -1},
    {u"PEACHCURD", -1, -1},      {u"PEARYOUGHURT", -1, -1},
    {u"SCARF", -1, -1},
};

// The young and the grown name of each NeedCounts kind, in the kinds' order.
constexpr const char16_t* kKindNames[NeedCounts::kKinds][2] = {
    {u"gosling", u"goose"},        {u"lamb", u"sheep"},         {u"calf", u"cow"},
    {u"goatkid", u"goat"},         {u"chicken", u"hen"},        {u"turkeykid", u"turkey"},
    {u"brownlamb", u"brownsheep"}, {u"browncalf", u"browncow"}, {u"whitegoatkid", u"whitegoat"},
};

constexpr float kMenuButtonX = 9.0f;
constexpr float kMenuButtonY = 533.0f;
constexpr float kPlayButtonX = 660.0f;
constexpr float kPlayButtonY = 532.0f;
const Color kButtonLabelColour(112.0f / 255.0f, 253.0f / 255.0f, 145.0f / 255.0f, 1.0f);
// How far the light reaches past the cell's frame on each side.
constexpr float kCellLightMargin = 12.0f;
// Added to a missing cell's flash phase on each update, so one flash from 0 to 1 lasts about 200
// updates.
constexpr float kFlashStep = 0.005f;
constexpr float kCoinParticleStep = 0.005f;

// Gives null for a null image and also for an image of another kind, so a result whose size is
// read must be checked first.
Vesk::MemoryImage* Memory(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

gc<Animation*> MakeAnimation(Game* game, const char16_t* name)
{
    return gc<Animation*>(new Animation(0.0f, 0.0f, GetAnimation(game->animationRegistry, name)));
}

// Counts of the kind the progress owns, young and grown summed.
int OwnedOfKind(const PlayerProgress& p, int kind)
{
    // The case numbers are the row numbers of kKindNames, which NeedKindOf returns; a new or moved
    // kind has to be changed in both places and in kKinds.
    switch (kind)
    {
    case 0:
        return p.goslings + p.gooses;
    case 1:
        return p.lambs + p.sheeps;
    case 2:
        return p.calfs + p.cows;
    case 3:
        return p.goatKids + p.goats;
    case 4:
        return p.chickens + p.hens;
    case 5:
        return p.turkeyKids + p.turkeys;
    case 6:
        return p.brownLambs + p.brownSheeps;
    case 7:
        return p.brownCalfs + p.brownCows;
    case 8:
        return p.whiteGoatKids + p.whiteGoats;
    default:
        return 0;
    }
}

// Takes the centre of the picture, while the frame draws from its top left corner, hence the half
// width and half height taken off.
void DrawCentred(Graphics& g, SpriteFrame& frame, const FPoint& at)
{
    frame.Draw(g, static_cast<float>(at.x) - frame.width * 0.5f,
               static_cast<float>(at.y) - frame.height * 0.5f);
}

void DrawCentred(Graphics& g, Animation& animation, const FPoint& at)
{
    animation.Draw(g, static_cast<float>(at.x) - animation.GetFrameWidth() * 0.5f,
                   static_cast<float>(at.y) - animation.GetFrameHeight() * 0.5f, false);
}

} // namespace

// The result is the row of kKindNames that holds the name, so "Calf" and "COW" both give 2. Whole
// names are compared: "browncow" is 7 and is not taken for a cow.
int NeedKindOf(const String& name)
{
    const String lower = ToLower(name);
    for (int k = 0; k < NeedCounts::kKinds; ++k)
        if (lower == kKindNames[k][0] || lower == kKindNames[k][1])
            return k;
    return -1;
}

// ---- Cell ----

Map::Cell::Cell(Game* owner, const String& itemId) : game(owner), id(itemId)
{
    if (game == nullptr || game->resourceManager == nullptr)
        return;
    // The order of the prefixes is the order of preference: GOOSE tries IMAGE_MAP_ITEM_GOOSE, then
    // IMAGE_SHOP_ITEM_GOOSE. When both fail, image stays null.
    for (const char* prefix : {"IMAGE_MAP_ITEM_", "IMAGE_SHOP_ITEM_"})
    {
        image = game->resourceManager->GetImage(prefix + NarrowString(id)).GetImage();
        if (image != nullptr)
            return;
    }
}

void Map::Cell::Draw(Graphics& g)
{
    if (x < 0.0f || y < 0.0f)
        return;
    Vesk::MemoryImage* item = Memory(image);
    Vesk::MemoryImage* frame = Memory(IMAGE_MAP_CELL_ENABLE);
    float itemX = 0.0f;
    float itemY = 0.0f;
    // The item is centred in the frame, and rounding the result keeps it from landing between
    // pixels. Both sizes are needed for this.
    if (item != nullptr && frame != nullptr)
    {
        itemX = RoundHalfDown(x + frame->GetWidth() * 0.5f - item->GetWidth() * 0.5f);
        itemY = RoundHalfDown(y + frame->GetHeight() * 0.5f - item->GetHeight() * 0.5f);
    }
    // A cell that is not lit shows its item as a black shape at half opacity on the disabled
    // frame, and ends here without light or flash.
    if (!shown)
    {
        DrawImageAt(g, Memory(IMAGE_MAP_CELL_DISABLE), x, y);
        if (item != nullptr)
            DrawImageRect(g, item,
                          FRect(itemX, itemY, static_cast<float>(item->GetWidth()),
                                static_cast<float>(item->GetHeight())),
                          Matrix(), Color(0.0f, 0.0f, 0.0f, 0.5f));
        return;
    }

    // The draw mode is switched for the light alone and set back before the frame and item are
    // drawn.
    g.SetDrawMode(true);
    DrawImageAt(g, Memory(IMAGE_MAP_CELL_LIGHT), x - kCellLightMargin, y - kCellLightMargin);
    g.SetDrawMode(false);

    // Strength of the flash: a sine wave moved and scaled to run from 0 up to 0.75 and back. Phase
    // 0 gives 0, phase 0.25 gives 0.375, phase 0.5 gives 0.75. From phase 1 on it stays 0, so the
    // flash plays once and the cell is then drawn plainly.
    float v = 0.0f;
    if (flashPhase < 1.0f)
        v = (std::sin(flashPhase * 2.0f * std::numbers::pi_v<float> - std::numbers::pi_v<float> / 2.0f) +
             1.0f) *
            0.5f * 0.75f;
    if (v != 0.0f)
    {
        // The flash scales the colour by v but keeps its alpha. The additive setting and the
        // colour belong to the shared drawing context, so both are put back before returning, or
        // the cells and buttons drawn next would inherit them.
        g.SetAdditiveColor(true);
        const Color saved = g.currentColor;
        g.currentColor = Color(saved.r * v, saved.g * v, saved.b * v, saved.a);
        DrawImageAt(g, frame, x, y);
        if (item != nullptr)
            DrawImageAt(g, item, itemX, itemY);
        g.SetAdditiveColor(false);
        g.currentColor = saved;
        return;
    }
    DrawImageAt(g, frame, x, y);
    if (item != nullptr)
        DrawImageAt(g, item, itemX, itemY);
}

// ---- Map ----

std::string Map::LoadLevelPoints()
{
    NaturalCubicSpline spline;
    if (!spline.LoadFile(kLevelPointsFile))
        return std::string("The level map's road ") + kLevelPointsFile + " is missing or damaged.";
    // Written as a negated comparison so that a length that is not a number is refused as well as
    // zero or a negative one.
    if (!(spline.GetLength() > 0.0f))
        return std::string("The level map's road ") + kLevelPointsFile + " has no length.";
    // The curve is cut into sixty steps, not fifty-nine, so the last point stands one step before
    // the end: a length of 1200 gives steps of 20 and a last point at 1180. The points are
    // appended to the list, so this is meant to run once.
    const auto step = static_cast<float>(static_cast<double>(spline.GetLength()) / kMapLevelCount);
    for (int i = 0; i < kMapLevelCount; ++i)
        LevelPoints.Add(spline.GetPointAt(static_cast<float>(i) * step));
    return std::string();
}

Map::Map(Game* owner) : GameWidget(owner)
{
    for (int i = 0; i < kMapCoinSparkles; ++i)
    {
        gc<PartsCoin*> sparkle(new PartsCoin());
        sparkle->Fire();
        coinParticles.Add(sparkle);
    }
    goldPoint = MakeAnimation(game, u"Map\\GoldPoint");
    bluePoint = MakeAnimation(game, u"Map\\BluPoint");
    magentaBonusPoint = MakeAnimation(game, u"Map\\MagentaBonusPoint");
    redPoint = MakeAnimation(game, u"Map\\RedPoint");
    redBonusPoint = MakeAnimation(game, u"Map\\RedBonusPoint");

    // Fixes the number of points for the life of the map; the loop below loads one level
    // definition for each, so levels and points share their index.
    pointCount = LevelPoints.Count();

    menuButton = gc<Button*>(new Button(this, kMenuButtonX, kMenuButtonY, IMAGE_GUI_MENU_BUTTON_NORMAL,
                                        IMAGE_GUI_MENU_BUTTON_OVER, IMAGE_GUI_MENU_BUTTON_PUSH, nullptr));
    menuButton->label = game->strings.Get(u"MENU MAP");
    // The button gets a recoloured clone of its font instead of a change to the font it was
    // created with.
    if (menuButton->font)
        menuButton->font = menuButton->font->CloneWithColor(menuButton->font->size, kButtonLabelColour);
    menuButton->handlers.Add(this, &Map::OnMenu);
    controls.Add(menuButton);

    playButton = gc<Button*>(new Button(this, kPlayButtonX, kPlayButtonY, IMAGE_GUI_PLAY_BUTTON_NORMAL,
                                        IMAGE_GUI_PLAY_BUTTON_OVER, IMAGE_GUI_PLAY_BUTTON_PUSH, nullptr));
    playButton->label = game->strings.Get(u"PLAY MAP");
    if (playButton->font)
        playButton->font = playButton->font->CloneWithColor(playButton->font->size, kButtonLabelColour);
    playButton->handlers.Add(this, &Map::OnPlay);
    controls.Add(playButton);

    for (int i = 0; i < pointCount; ++i)
        levels.Add(gc<LevelData*>(LevelData::LoadMapPoint(i, &levelFileProblem)));

    // The count of open levels starts at 1 and the selection at 0. A stored count of 75 becomes 60
    // and selects index 59; a count of 0 becomes 1 and selects index 0.
    selectedLevel = ClampOpenLevels(kMapLevelCount) - 1;
    if (PlayerProgress* progress = Progress())
        progress->SelectLevel(selectedLevel);
    // Refresh ends in Update, which may set needsMet; it is cleared afterwards, so it reads false
    // until the needs are next worked out.
    Refresh();
    needsMet = false;
}

Map::~Map()
{
    // The cells hold plain pointers into the level definitions, so once the levels are released
    // nothing may read a cell's need before the cells are cleared too.
    levels.Clear();
    playButton = gc<Button*>();
    menuButton = gc<Button*>();
    coinParticles.Clear();
    cells.Clear();
}

// Null without a game or a player, and possibly when the player has no current progress, so
// callers check it and mostly treat null as one open level.
PlayerProgress* Map::Progress() const
{
    if (game == nullptr || !game->player)
        return nullptr;
    return game->player->current;
}

// Writes the corrected count back into the progress, not just into the result. The lower limit is
// applied last, so even a bound of 0 gives 1. Without progress nothing is written and the result
// is 1.
int Map::ClampOpenLevels(int bound)
{
    PlayerProgress* progress = Progress();
    if (progress == nullptr)
        return 1;
    if (progress->levels > bound)
        progress->levels = bound;
    if (progress->levels < 1)
        progress->levels = 1;
    return progress->levels;
}

// The progress may have changed while another screen was shown, for example in the shop. Refresh
// makes new cells, so a flash also starts again from phase 0.
void Map::AddedToManager(Vesk::WidgetManager* manager)
{
    GameWidget::AddedToManager(manager);
    Refresh();
}

void Map::BuildCells()
{
    // A bonus point shows the needs of the level before it: index 4 shows those of index 3.
    // selectedLevel itself does not change.
    int shownLevel = IsBonusPoint(selectedLevel) ? selectedLevel - 1 : selectedLevel;
    // New cells are made each time instead of resetting the old ones; this is what clears missing,
    // noFlash and flashPhase from the previous selection.
    cells.Clear();
    LevelData* level = nullptr;
    if (shownLevel >= 0 && shownLevel < levels.Count())
        level = levels.At(shownLevel).Get();
    for (int k = 0; k < kMapCellCount; ++k)
    {
        gc<Cell*> cell(new Cell(game, kCells[k].id));
        if (level != nullptr)
            for (int n = 0; n < level->NeedItems.Count(); ++n)
            {
                const NeedItem& need = level->NeedItems.At(n);
                // The first need with this name wins. The cell keeps a pointer to it, so the
                // level's NeedItems must not change while the cells exist.
                if (ToUpper(need.name) == cell->id)
                {
                    cell->shown = true;
                    cell->need = &need;
                    break;
                }
            }
        if (k < kMapPlacedCells)
        {
            cell->x = kCells[k].x;
            cell->y = kCells[k].y;
        }
        cells.Add(cell);
    }
    // Lights every placed cell before the last one the level uses, so the row has no gaps. If
    // BAKERY at index 4 is the last, cells 0 to 3 are lit too; those without a need keep a null
    // pointer and Update skips them.
    for (int k = kMapPlacedCells - 1; k >= 0; --k)
        if (cells.At(k)->shown)
        {
            for (int j = 0; j < k; ++j)
                cells.At(j)->shown = true;
            break;
        }
    // Sets the flags of the new cells at once, so MissingItems and the first drawing don't work
    // with empty ones. It also moves the animations on by one step.
    Update();
}

void Map::Refresh()
{
    const int remembered = selectedLevel;
    const PlayerProgress* progress = Progress();
    const int open = progress != nullptr ? progress->levels : 1;
    // The newest open level, or the one before it when that is a bonus point: 7 open levels give
    // index 6, 10 open levels give index 8.
    selectedLevel = open % 5 == 0 ? open - 2 : open - 1;
    BuildCells();
    // BuildCells has just left this level's totals in selectedNeeds. They must be copied before
    // the second BuildCells, which replaces them with those of the remembered selection.
    newestNeeds = selectedNeeds;
    selectedLevel = remembered;
    BuildCells();
}

void Map::Update()
{
    GameWidget::Update();
    for (Animation* animation :
         {goldPoint.Get(), bluePoint.Get(), magentaBonusPoint.Get(), redPoint.Get(), redBonusPoint.Get()})
        if (animation != nullptr)
            animation->Update(1.0f);
    for (int i = 0; i < coinParticles.Count(); ++i)
        coinParticles.At(i)->Update(kCoinParticleStep, false);

    // The totals and needsMet are worked out from nothing on every update; needsMet starts true
    // and a single unmet unit turns it off.
    selectedNeeds = NeedCounts();
    needsMet = true;
    const PlayerProgress* progress = Progress();
    for (int i = 0; i < cells.Count(); ++i)
    {
        // Uses the missing flag left by the previous update, so a flash starts to move one update
        // after the lack is found.
        Cell& cell = *cells.At(i);
        if (cell.missing && !cell.noFlash)
            cell.flashPhase += kFlashStep;
        if (!cell.shown || cell.need == nullptr)
            continue;
        // A copy, because its count is changed below while the level's own definition must stay as
        // it is.
        NeedItem ask = *cell.need;
        const int kind = NeedKindOf(ask.name);
        // Asks unit by unit. For animals the count is the running total of the kind, so a need of
        // two cows asks for one cow and then for two. Other items keep their full count on each
        // turn. The last unit decides the missing flag, and a need with count 0 is not checked at
        // all.
        for (int n = 0; n < cell.need->count; ++n)
        {
            if (kind >= 0)
                ask.count = ++selectedNeeds.counts[kind];
            if (progress != nullptr && progress->MeetsNeed(ask))
            {
                cell.missing = false;
                continue;
            }
            cell.missing = true;
            // A flash is kept for the last lit cell when its first unit is lacking: a request
            // above one, or a lit cell after this one, rules it out. Update doesn't clear noFlash
            // again; that takes new cells from BuildCells.
            if (ask.count > 1)
                cell.noFlash = true;
            if (i + 1 < cells.Count() && cells.At(i + 1)->shown)
                cell.noFlash = true;
            needsMet = false;
        }
    }
    MarkDirty();
}

void Map::KeyDown(int key)
{
    if (key == static_cast<int>(Platform::VK_ESCAPE))
        OnMenu(nullptr);
}

void Map::MouseDown(int x, int y, int clickCode)
{
    GameWidget::MouseDown(x, y, clickCode);
    const PlayerProgress* progress = Progress();
    // Limited to pointCount as well, because the progress may hold a larger number than there are
    // points in the list.
    const int open = std::min(progress != nullptr ? progress->levels : 1, pointCount);
    int taken = -1;
    for (int i = 0; i < open; ++i)
    {
        const FPoint& p = LevelPoints.At(i);
        const float dx = pointerX - static_cast<float>(p.x);
        const float dy = pointerY - static_cast<float>(p.y);
        // The distance must be below 12: an offset of 6 and 8 is 10 away and picks the point, an
        // offset of 12 and 0 does not. If two points are in reach, the lower index wins.
        if (std::sqrt(dx * dx + dy * dy) < kMapPickRadius)
        {
            taken = i;
            break;
        }
    }
    if (taken < 0)
        return;
    // A click on the point already selected skips this, so its animation and any running flash go
    // on undisturbed. For a new point the selection must be set before BuildCells, which reads it.
    if (taken != selectedLevel)
    {
        if (PlayerProgress* current = Progress())
            current->SelectLevel(taken);
        for (Animation* animation :
             {goldPoint.Get(), bluePoint.Get(), magentaBonusPoint.Get(), redPoint.Get(), redBonusPoint.Get()})
            if (animation != nullptr)
                animation->Reset();
        selectedLevel = taken;
        BuildCells();
    }
    // Reached only with an open point under the pointer, so a double click elsewhere starts
    // nothing.
    if (clickCode == 2)
        OnPlay(nullptr);
}

// Draws from back to front: picture, points, cells, buttons. A point is drawn in one of three
// ways: animated when selected, as a still when open, and as a plain picture when not yet open.
void Map::DrawContent(Graphics& g)
{
    g.SetFilter(0);
    DrawImageAt(g, Memory(IMAGE_MAP_BACK), 0.0f, 0.0f);

    const PlayerProgress* progress = Progress();
    const int open = progress != nullptr ? progress->levels : 1;
    for (int i = 0; i < pointCount; ++i)
    {
        const FPoint& at = LevelPoints.At(i);
        const bool bonus = IsBonusPoint(i);
        if (i < open && i == selectedLevel)
        {
            if (Animation* red = (bonus ? redBonusPoint : redPoint).Get())
                DrawCentred(g, *red, at);
        }
        else if (i < open)
        {
            // A bonus point is not shown as gold, even if its index is in goldLevels.
            const bool gold = !bonus && progress != nullptr && progress->goldLevels.Contains(i);
            Animation* still = bonus ? magentaBonusPoint.Get() : gold ? goldPoint.Get() : bluePoint.Get();
            if (still != nullptr && still->data)
            {
                // Always frame 0: Update keeps all the point animations running, but only the
                // selected point is meant to move.
                SpriteFrame frame(*still->data, 0);
                DrawCentred(g, frame, at);
            }
            // A won-as-expert level glitters: the sparkle of its turn is drawn at the point with
            // its live particles, so one system serves every fifth gold point. The system itself
            // stays where it is: a draw changes nothing that the updates go on from, so a demo
            // played back with fewer frames shows the same sparkles.
            if (gold && coinParticles.Count() > 0)
            {
                // Points 1 and 6 both use sparkle 1. Taking off the system's own location makes
                // the offset passed to Render carry its particles to this point.
                PartsCoin& sparkle = *coinParticles.At(i % coinParticles.Count());
                sparkle.Render(g, static_cast<float>(at.x) - sparkle.locationX,
                               static_cast<float>(at.y) - sparkle.locationY);
            }
        }
        else if (Vesk::MemoryImage* image = Memory(bonus ? IMAGE_MAP_BONUS_POINT : IMAGE_MAP_POINT))
        {
            // Whole-number halves keep the picture on whole pixels if the point is on one: a width
            // of 25 moves it left by 12.
            DrawImageAt(g, image, static_cast<float>(at.x) - static_cast<float>(image->GetWidth() / 2),
                        static_cast<float>(at.y) - static_cast<float>(image->GetHeight() / 2));
        }
    }
    for (int i = 0; i < cells.Count(); ++i)
        cells.At(i)->Draw(g);
    for (int i = 0; i < controls.Count(); ++i)
        controls.At(i)->Draw(g);
}

// ---- Starting and completing levels ----

void Map::OnMenu(GUIObject* /*sender*/)
{
    // The sender is not used, which is why Escape can call this with null.
    if (game->mainMenu)
        game->SetScreen(gc<GameWidget*>(game->mainMenu));
}

void Map::OnPlay(GUIObject* /*sender*/)
{
    if (selectedLevel < 0 || selectedLevel >= levels.Count())
        return;
    const PlayerProgress* progress = Progress();
    const int open = progress != nullptr ? progress->levels : 1;
    if (!levels.At(selectedLevel)->MiniGameName.empty())
    {
        // A bonus game needs nothing from the shop and keeps no inventory of its start.
        StartSelectedLevel();
        return;
    }
    // The newest open level goes through the shop first, except the very first level. With 7 open
    // levels, index 6 opens the shop, while index 5 is a replay and starts directly.
    if (selectedLevel != 0 && selectedLevel + 1 >= open)
    {
        OpenShop();
        return;
    }
    // Stored before StartSelectedLevel makes the level, so that it records the progress as it is
    // before play.
    if (PlayerProgress* current = Progress())
        current->StoreLevelStart(selectedLevel);
    StartSelectedLevel();
}

List<String> Map::MissingItems() const
{
    // Relies on the missing flags from the last Update. For animals, young and grown ones already
    // owned are taken off: a need of 3 geese with one gosling and one goose owned gives a single
    // entry. Other items are listed with their full count, and a result of zero or less adds
    // nothing.
    List<String> out;
    const PlayerProgress* progress = Progress();
    for (int i = 0; i < cells.Count(); ++i)
    {
        const Cell& cell = *cells.At(i);
        if (!cell.missing || cell.need == nullptr)
            continue;
        const String name = ToLower(GetYoungAnimalId(cell.id));
        int n = cell.need->count;
        const int kind = NeedKindOf(name);
        if (kind >= 0 && progress != nullptr)
            n -= OwnedOfKind(*progress, kind);
        for (int k = 0; k < n; ++k)
            out.Add(name);
    }
    return out;
}

void Map::OpenShop()
{
    // The list is made from the cells as they stand now, before the screen changes.
    game->shop = gc<Shop*>(new Shop(game, MissingItems()));
    game->SetScreen(gc<GameWidget*>(game->shop));
}

void Map::StartSelectedLevel()
{
    if (selectedLevel < 0 || selectedLevel >= levels.Count())
        return;
    // Set first, because the lines below read the definition through the game. The play screen is
    // made next and handed to the briefing, from which EnterPlayScreen later takes it.
    game->levelData = levels.At(selectedLevel);
    if (!game->levelData->MiniGameName.empty())
    {
        game->miniGame = gc<MiniGame*>(new MiniGame(game, game->levelData->MiniGameName));
        game->briefing = gc<Briefing*>(new Briefing(game, game->levelData, gc<GameWidget*>(game->miniGame)));
    }
    else
    {
        game->level = gc<Level*>(new Level(game, false, 1, game->levelData));
        game->briefing = gc<Briefing*>(new Briefing(game, game->levelData, gc<GameWidget*>(game->level)));
    }
    game->SetScreen(gc<GameWidget*>(game->briefing));
}

void Map::EnterPlayScreen()
{
    // Does nothing when there is no briefing or it has no play screen.
    if (game->briefing && game->briefing->playScreen)
        game->SetScreen(game->briefing->playScreen);
}

void Map::CompleteLevel()
{
    PlayerProgress* progress = Progress();
    // A replay of an older level leaves the progress alone. With 7 open levels, winning index 6
    // opens the eighth and selects index 7.
    if (progress != nullptr && selectedLevel == progress->levels - 1)
    {
        ++progress->levels;
        progress->completed = false;
        // Winning the last level raises the count to 61; it is put back to 60, completed is set
        // and index 59 stays selected.
        if (progress->levels > kMapLevelCount)
        {
            progress->levels = kMapLevelCount;
            progress->completed = true;
        }
        selectedLevel = progress->levels - 1;
        progress->SelectLevel(selectedLevel);
    }
    // Also runs after a replay, so the cells are checked against the progress as the level left
    // it.
    Refresh();
}

void Map::SelectLatestLevel()
{
    // Bounded by the points actually loaded, so the index fits the list unless that is empty.
    selectedLevel = ClampOpenLevels(pointCount) - 1;
    if (PlayerProgress* progress = Progress())
        progress->SelectLevel(selectedLevel);
    Refresh();
}

bool Map::IsItemLocked(const String& id) const
{
    const String lower = ToLower(id);
    bool needed = false;
    // First pass: an item that no level asks for does not count as locked.
    for (int i = levels.Count() - 1; i >= 0 && !needed; --i)
        needed = levels.At(i)->Find(lower);
    if (!needed)
        return false;
    const PlayerProgress* progress = Progress();
    // Second pass, over the open levels from the newest back: one that needs the item is enough to
    // unlock it. The limit keeps the index inside the list if the progress holds a larger count.
    const int open = std::min(progress != nullptr ? progress->levels : 1, levels.Count());
    for (int i = open - 1; i >= 0; --i)
        if (levels.At(i)->Find(lower))
            return false;
    return true;
}

/*
 * Gathers what a briefing needs once, in the constructor, then turns it into a picture on every
 * draw. UpdateF moves one phase from 0 to 1; the loading bar, the prompt under it and the gate on
 * key and mouse input are all read from that phase. The static LayOut functions work out positions
 * from plain values and touch no graphics, while the Draw methods fetch the images, call them and
 * paint the result. The play screen's actual type decides which goal panel appears, so it must be
 * set before anything is drawn.
 */
#include "screens/briefing/Briefing.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GUIObject.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "screens/briefing/BriefingFile.h"
#include "screens/help/HelpItem.h"
#include "screens/map/Map.h"
#include "screens/minigame/MiniGame.h"

#include <cmath>
#include <numbers>
#include <string>

namespace
{

constexpr int kEscape = 27;

// Text layouts: centred on both axes, and centred on the line from the rectangle's left.
constexpr int kCentred = kTextCentreX | kTextCentreY;
constexpr int kFromLeft = kTextCentreY;

// Goal kinds listed here go to the animal row; the other kinds below kMoneyGoalKind count as
// products. A kind added here therefore moves from one row to the other.
constexpr int kAnimalGoals[] = {8, 10, 12, 14, 19, 20, 35, 36, 37};

// The goal panel's rows.
constexpr float kPanelIconX = 336.0f;
constexpr float kPanelIconStep = 66.0f;
// Measured from the icon's centre, not from its right edge, so captions line up whatever the
// icons' widths.
constexpr float kPanelCountOffset = 16.0f;
constexpr float kAnimalRowY = 190.0f;
constexpr float kProductRowY = 236.0f;
constexpr float kProductRowStep = 38.0f;
constexpr int kAnimalIcons = 5;
constexpr int kProductIconsPerRow = 5;
constexpr int kProductIcons = 10;
// The bonus game's panel: its coin, its group rows (the two lowest groups) and its sum.
constexpr float kBonusCoinX = 379.0f;
constexpr float kBonusGroupX = 393.0f;
constexpr std::size_t kBonusGroups = 2;
constexpr int kBonusPayPerItem = 150;
constexpr float kBonusSumX = 414.0f;

// The loading bar: its left end, top, full length and height, and its end cap in pixels.
constexpr float kBarX = 220.0f;
constexpr float kBarY = 530.0f;
constexpr float kBarLength = 361.0f;
constexpr float kBarHeight = 30.0f;
// Used both as pixels of the bar's picture and as the width drawn on screen.
constexpr float kBarCap = 7.0f;
// The light rides the bar's end; it fades in over the first 5 % and out over the last 5 %.
constexpr float kLightX = 205.0f;
// With the light's width of 34 its centre starts at 205 + 17 = 222, just right of the bar's left
// end at 220.
constexpr float kLightY = 518.0f;
constexpr float kLightWidth = 34.0f;
constexpr float kLightHeight = 54.0f;
constexpr float kLightAlpha = 0.45f;
constexpr float kLightFade = 0.05f;

const Color kYellow(255, 255, 0);
const Color kTitleBlue(18, 117, 213);
const Color kNumberBlue(36, 85, 147);
const Color kPageInk(41, 65, 81);

// Gives null for a null image as well as for one of another kind, so callers need a single test
// before drawing.
Vesk::MemoryImage* Memory(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

// Screens share the game's fonts, so colour, size and spacing are changed on a clone. A font that
// is not there stays null.
gc<Font*> Copy(const gc<Font*>& shared, float size, const Color& colour)
{
    if (!shared)
        return gc<Font*>();
    return shared->CloneWithColor(size, colour);
}

String Count(int n)
{
    return u"x" + WidenString(std::to_string(n));
}

// An icon's top-left corner for its centre, halves rounded up.
void Centre(Briefing::PanelIcon& placed, float x, float y)
{
    // A missing icon counts as 0 by 0, which puts the corner on the centre itself. For a 33-pixel
    // icon centred on 336 the corner is 319.5, rounded to 320, and the caption starts at 352.
    const float w = placed.icon != nullptr ? static_cast<float>(placed.icon->GetWidth()) : 0.0f;
    const float h = placed.icon != nullptr ? static_cast<float>(placed.icon->GetHeight()) : 0.0f;
    placed.x = RoundHalfUp(x - w / 2.0f);
    placed.y = RoundHalfUp(y - h / 2.0f);
    placed.textX = x + kPanelCountOffset;
    placed.textY = y;
}

// The caption is drawn even when there is no icon, as can happen for a bonus group.
void DrawIcon(Graphics& g, const Briefing::PanelIcon& placed, const gc<Font*>& font)
{
    if (Vesk::MemoryImage* icon = Memory(placed.icon))
        DrawImageAt(g, icon, placed.x, placed.y);
    g.DrawText(placed.text, FRect(placed.textX, placed.textY, 0.0, 0.0), kFromLeft, Matrix::Identity, font);
}

} // namespace

Briefing::Briefing(Game* owner, gc<LevelData*> level, gc<GameWidget*> screen)
    : GameWidget(owner), levelData(level), playScreen(screen)
{
    // LevelIndex counts from 0 while the briefing file, its text and the day shown count from 1:
    // index 4 gives 5. Without level data the number is 0.
    const int number = levelData ? levelData->LevelIndex + 1 : 0;
    for (const BriefingFileEntry& entry : ReadBriefingFile(BriefingFileName(number)))
    {
        BriefImage image;
        image.arrowAfter = entry.arrowAfter;
        // An entry without a file is still added, with a null picture, so the row keeps one
        // element for each entry.
        if (!entry.file.empty())
            image.picture = GetImage(WidenString(kHelpPictureFolder) + entry.file);
        pictures.Add(image);
    }
    pageText = game->strings.GetBriefing(number);

    // For any other play screen the goals are left alone and goalState stays empty. The function
    // stored below holds a plain pointer to the level, so it may be called only while playScreen
    // still refers to that level.
    if (Level* playLevel = dynamic_cast<Level*>(playScreen.Get()))
    {
        // The level and its panel both start from the goals as they were loaded, whatever an
        // earlier play of this definition changed.
        if (levelData)
            for (int k = 0; k < kGoalKinds; ++k)
                levelData->GoalTargets[k] = levelData->InitialGoalTargets[k];
        // The panel shows the level's own icons and what its homestead holds now.
        goalState = [playLevel](int kind, int* count) { return playLevel->GetGoalState(kind, count); };
    }

    // The first two fonts look alike but must be separate copies: drawing changes the alpha of
    // anyKeyFont on each frame, and the loading text must not fade with it.
    stateFont = Copy(game->fontGame, 36.0f, kYellow);
    anyKeyFont = Copy(game->fontGame, 36.0f, kYellow);
    dayFont = Copy(game->fontGame, 50.0f, kYellow);
    titleFont = Copy(game->fontGameThin, 50.0f, kTitleBlue);
    headingFont = Copy(game->fontGameThin, 40.0f, kTitleBlue);
    if (headingFont)
        headingFont->letterSpacing *= 1.5f;
    numberFont = Copy(game->fontText, 24.0f, kNumberBlue);
    pageFont = Copy(game->fontText, 20.0f, kPageInk);
    // The nested font draws the characters above U+2000; the text's copy of it is its own.
    if (pageFont && pageFont->alternativeFont)
    {
        pageFont->alternativeFont = pageFont->alternativeFont->Clone();
        pageFont->alternativeFont->letterSpacing *= 0.5f;
    }
}

Briefing::~Briefing()
{
    playScreen = gc<GameWidget*>();
    // The row holds plain pointers to images in the cache, so it is emptied before the cache is.
    pictures.Clear();
    imageCache.clear();
    pageText = TextRecord();
    levelData = gc<LevelData*>();
}

Vesk::Image* Briefing::GetImage(const String& path)
{
    // Lower case makes two spellings of one path share a single cache entry.
    const String key = ToLower(path);
    auto found = imageCache.find(key);
    if (found != imageCache.end())
        return found->second.Get();
    Vesk::Image* loaded = game->GetImage(NarrowString(key), true);
    if (loaded == nullptr)
        return nullptr;
    // The cache entry is the reference kept to the image; callers get a plain pointer.
    imageCache[key] = gc<Vesk::Image*>(loaded);
    return loaded;
}

void Briefing::Update()
{
    GameWidget::Update();
    // The bar and the pulse change with time rather than input, so a redraw is asked for on every
    // update.
    MarkDirty();
}

void Briefing::UpdateF(float fraction)
{
    // Cheat mode skips the wait: the bar is full from the first step.
    if (game->cheatMode)
        introPhase = 1.0f;
    introPhase += fraction * kIntroStep;
    if (introPhase >= 1.0f)
    {
        // The phase passes 1 again on each later step and is cut back here, which also keeps the
        // pulse moving. One pulse takes 2π / 0.1, about 63 update periods.
        introPhase = 1.0f;
        pulseAngle += fraction * kPulseStep;
    }
}

void Briefing::KeyDown(int key)
{
    if (key == kEscape)
    {
        if (game->map)
            game->SetScreen(gc<GameWidget*>(game->map));
        // Leaving here lets Escape work before the bar is full and keeps it from also entering the
        // play screen.
        return;
    }
    if (Ready() && game->map)
        game->map->EnterPlayScreen();
}

void Briefing::MouseDown(int x, int y, int clickCode)
{
    // The base class gets the click first, whether or not the bar is full. The position is not
    // tested afterwards, so a click anywhere will do.
    GameWidget::MouseDown(x, y, clickCode);
    if (Ready() && game->map)
        game->map->EnterPlayScreen();
}

float Briefing::Progress() const
{
    // Only the drawing uses the eased value; Ready tests the raw phase. Both reach 1 together, so
    // the bar looks full exactly when input is accepted.
    return SmoothStep(0.0f, 1.0f, introPhase);
}

bool Briefing::IsAnimalGoal(int kind)
{
    for (int k : kAnimalGoals)
        if (k == kind)
            return true;
    return false;
}

std::vector<Briefing::RowPlace> Briefing::LayOutRow(const std::vector<RowPiece>& pieces, float arrowWidth,
                                                    float arrowHeight)
{
    // One place for each piece, in the same order; DrawRow relies on this to index both lists
    // alike. Pieces without a picture keep a zeroed place.
    std::vector<RowPlace> places(pieces.size());
    float width = 0.0f;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        if (!pieces[i].picture)
            continue;
        width += pieces[i].width;
        // Both gaps are added even without an arrow, so neighbours stand 10 pixels apart. This sum
        // must match the steps of x in the second pass, or the row is no longer centred.
        if (i + 1 < pieces.size())
            width += kRowGap + (pieces[i].arrowAfter ? arrowWidth : 0.0f) + kRowGap;
    }
    // Two pictures 100 wide with an arrow of 40 take 100 + 5 + 40 + 5 + 100 = 250, so x starts at
    // 275. The arrow lands at 380 and the second picture at 425, ending at 525, as far from 400 as
    // the start.
    float x = kRowCentreX - width / 2.0f;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        if (!pieces[i].picture)
            continue;
        RowPlace& place = places[i];
        // Only the drawn position is rounded; x keeps its fraction, so rounding errors do not add
        // up along the row.
        place.x = RoundHalfUp(x);
        place.y = RoundHalfUp(kRowMiddleY - pieces[i].height / 2.0f);
        x += pieces[i].width;
        if (i + 1 == pieces.size())
            continue;
        x += kRowGap;
        if (pieces[i].arrowAfter)
        {
            place.arrow = true;
            place.arrowX = RoundHalfUp(x);
            place.arrowY = RoundHalfUp(kRowMiddleY - arrowHeight / 2.0f);
            x += arrowWidth;
        }
        x += kRowGap;
    }
    return places;
}

Briefing::LevelPanel Briefing::LayOutLevelPanel(const int* goals, const GoalState& state)
{
    LevelPanel panel;
    // The money goal sits in the same array, at kMoneyGoalKind; both loops stop before it so that
    // it never becomes an icon.
    panel.money = goals[kMoneyGoalKind];
    float x = kPanelIconX;
    for (int k = 0; k < kMoneyGoalKind; ++k)
    {
        if (!IsAnimalGoal(k))
            continue;
        // Starts at 0 so that without a state function the whole goal counts as missing.
        int have = 0;
        Vesk::Image* icon = state ? state(k, &have) : nullptr;
        // A goal of 5 with 2 held shows "x3"; a goal already met shows nothing.
        const int missing = goals[k] - have;
        if (missing <= 0)
            continue;
        // Set before the icon is checked, so the heading appears for a missing animal even if its
        // icon is absent or the row is full.
        panel.grow = true;
        if (icon == nullptr || static_cast<int>(panel.animals.size()) >= kAnimalIcons)
            continue;
        PanelIcon placed;
        placed.icon = icon;
        placed.text = Count(missing);
        Centre(placed, x, kAnimalRowY);
        panel.animals.push_back(placed);
        // Moves on only after an icon is placed, so skipped kinds leave no hole. The five centres
        // are 336, 402, 468, 534 and 600.
        x += kPanelIconStep;
    }

    x = kPanelIconX;
    float y = kProductRowY;
    for (int k = 0; k < kMoneyGoalKind && static_cast<int>(panel.products.size()) < kProductIcons; ++k)
    {
        if (IsAnimalGoal(k) || goals[k] <= 0)
            continue;
        Vesk::Image* icon = state ? state(k, nullptr) : nullptr;
        if (icon == nullptr)
            continue;
        PanelIcon placed;
        placed.icon = icon;
        // The goal itself, not what the homestead already holds of it.
        placed.text = Count(goals[k]);
        Centre(placed, x, y);
        panel.products.push_back(placed);
        x += kPanelIconStep;
        // The sixth product starts a second row, at 236 + 38 = 274.
        if (panel.products.size() % kProductIconsPerRow == 0)
        {
            y += kProductRowStep;
            x = kPanelIconX;
        }
    }
    return panel;
}

Briefing::BonusPanel Briefing::LayOutBonusPanel(const std::map<int, int>& groupCounts, const GroupIcon& icon)
{
    BonusPanel panel;
    int items = 0;
    // The map holds the groups in ascending number.
    for (const auto& [group, count] : groupCounts)
    {
        // Groups past the limit are left out of the sum too, not just out of the picture.
        if (panel.groups.size() >= kBonusGroups)
            break;
        PanelIcon placed;
        placed.icon = icon ? icon(group) : nullptr;
        placed.text = Count(count);
        // The number of groups placed so far picks the row: 236 for the first, 274 for the second.
        Centre(placed, kBonusGroupX,
               kProductRowY + kProductRowStep * static_cast<float>(panel.groups.size()));
        panel.groups.push_back(placed);
        items += count;
    }
    // Groups of 4 and 3 items give 150 * 7 = 1050.
    panel.maxSum = kBonusPayPerItem * items;
    return panel;
}

void Briefing::DrawContent(Graphics& g)
{
    if (playScreen)
        playScreen->DrawContent(g);
    // Painted over the play screen but before the briefing's own images, so only the former is
    // dimmed.
    g.FillRect(FRect(0.0, 0.0, kScreenLayoutWidth, kScreenLayoutHeight), Color(0.0f, 0.0f, 0.0f, 0.5f));
    if (Vesk::MemoryImage* back = Memory(IMAGE_BRIEF_BACK))
        DrawImageAt(g, back, 0.0f, 0.0f);

    DrawBar(g);

    const FRect stateRect(400.0, 486.0, 0.0, 19.0);
    if (!Ready())
    {
        game->strings.Get(u"LOADING").DrawInRect(g, kCentred, Matrix::Identity, stateRect, stateFont);
    }
    else if (anyKeyFont)
    {
        // The shift by a quarter turn makes the prompt start invisible: angle 0 gives alpha 0, and
        // angle π gives 1.
        anyKeyFont->color.a = (std::sin(pulseAngle - std::numbers::pi_v<float> / 2.0f) + 1.0f) / 2.0f;
        game->strings.Get(u"ANY KEY").DrawInRect(g, kCentred, Matrix::Identity, stateRect, anyKeyFont);
    }

    // A local copy, so adding the number does not change the stored string.
    TextRecord day = game->strings.Get(u"DAY");
    day.text += u" " + WidenString(std::to_string(levelData ? levelData->LevelIndex + 1 : 0));
    day.DrawInRect(g, kCentred, Matrix::Identity, FRect(399.0, 53.0, 0.0, 0.0), dayFont);

    // The level panel reads its goals through levelData, hence the second test; the bonus panel
    // takes its numbers from the play screen and needs none.
    if (dynamic_cast<Level*>(playScreen.Get()) != nullptr && levelData)
        DrawLevelPanel(g);
    else if (dynamic_cast<MiniGame*>(playScreen.Get()) != nullptr)
        DrawBonusPanel(g);

    DrawRow(g);

    pageText.DrawInRect(g, kTextWrap, Matrix::Identity, FRect(160.0, 407.0, 476.0, 52.0), pageFont);

    for (gc<GUIObject*>& control : controls)
        control->Draw(g);
}

void Briefing::DrawBar(Graphics& g)
{
    Vesk::MemoryImage* bar = Memory(IMAGE_BRIEF_LOAD);
    const float p = Progress();
    // The width is a divisor below, so a picture of zero width is skipped.
    if (bar != nullptr && bar->GetWidth() > 0)
    {
        // The cap as a share of the picture's width: 7 pixels of a 350-pixel picture are 0.02.
        const float cap = kBarCap / static_cast<float>(bar->GetWidth());
        // Stops the body short of the picture's last part, which is left for the cap.
        const float b = std::min(p, 1.0f - cap);
        // The same share is taken of the screen length and of the picture, so the bar is uncovered
        // as it grows instead of being stretched.
        DrawImagePart(g, bar, FRect(kBarX, kBarY, kBarLength * b, kBarHeight), FRect(0.0, 0.0, b, 1.0),
                      Color::White);
        // The end cap is cut from the picture's right edge and follows the body, so the bar has a
        // finished end at any length.
        DrawImagePart(g, bar, FRect(kBarX + kBarLength * b, kBarY, kBarCap, kBarHeight),
                      FRect(1.0f - cap, 0.0, cap, 1.0), Color::White);

        float a = 1.0f;
        if (b < kLightFade)
            a = b / kLightFade;
        // At a progress of 0.975 the third argument is 0.5, which halves the light; at 1 it is
        // gone.
        if (p > 1.0f - kLightFade)
            a *= SmoothStep(1.0f, 0.0f, 1.0f - (1.0f - p) / kLightFade);
        if (Vesk::MemoryImage* light = Memory(IMAGE_BRIEF_LOAD_LIGHT))
        {
            g.SetDrawMode(true);
            DrawImageRect(g, light, FRect(kLightX + kBarLength * b, kLightY, kLightWidth, kLightHeight),
                          Matrix::Identity, Color(1.0f, 1.0f, 1.0f, kLightAlpha * a));
            // The mode is switched on for the light alone and must be put back, or what is drawn
            // next would use it too.
            g.SetDrawMode(false);
        }
    }
}

void Briefing::DrawLevelPanel(Graphics& g)
{
    if (Vesk::MemoryImage* coin = Memory(IMAGE_GUI_COIN))
        DrawImageAt(g, coin, 322.0f, 131.0f);
    game->strings.Get(u"LEVEL GOAL")
        .DrawInRect(g, kCentred, Matrix::Identity, FRect(404.0, 100.0, 0.0, 0.0), titleFont);

    // Laid out anew on each draw, so nothing has to be refreshed when the goals or the level's
    // state change.
    const LevelPanel panel = LayOutLevelPanel(levelData->GoalTargets, goalState);
    game->strings.Get(u"EARN").DrawInRect(g, kFromLeft, Matrix::Identity, FRect(171.0, 147.0, 0.0, 0.0),
                                          headingFont);
    if (panel.grow)
        game->strings.Get(u"GROW").DrawInRect(g, kFromLeft, Matrix::Identity, FRect(171.0, 191.0, 0.0, 0.0),
                                              headingFont);
    game->strings.Get(u"COLLECT")
        .DrawInRect(g, kFromLeft, Matrix::Identity, FRect(171.0, 234.0, 0.0, 0.0), headingFont);
    g.DrawText(WidenString(std::to_string(panel.money)), FRect(355.0, 147.0, 0.0, 0.0), kFromLeft,
               Matrix::Identity, numberFont);
    for (const PanelIcon& placed : panel.animals)
        DrawIcon(g, placed, numberFont);
    for (const PanelIcon& placed : panel.products)
        DrawIcon(g, placed, numberFont);
}

void Briefing::DrawBonusPanel(Graphics& g)
{
    // This unchecked cast relies on DrawContent having just tested the type; call this method only
    // after such a test.
    auto* bonus = static_cast<MiniGame*>(playScreen.Get());
    if (Vesk::MemoryImage* coin = Memory(IMAGE_GUI_COIN))
        DrawImageAt(g, coin, kBonusCoinX, 131.0f);
    game->strings.Get(u"BONUS LEVEL")
        .DrawInRect(g, kCentred, Matrix::Identity, FRect(404.0, 100.0, 0.0, 0.0), titleFont);
    game->strings.Get(u"MAX SUMM")
        .DrawInRect(g, kFromLeft, Matrix::Identity, FRect(171.0, 147.0, 0.0, 0.0), headingFont);
    game->strings.Get(u"FIND").DrawInRect(g, kFromLeft, Matrix::Identity, FRect(171.0, 234.0, 0.0, 0.0),
                                          headingFont);
    // A group number outside the icon slots gives null instead of reading past them; its count is
    // still shown and paid for.
    const BonusPanel panel = LayOutBonusPanel(bonus->groupCounts, [bonus](int group) -> Vesk::Image* {
        return group >= 0 && group < MiniGame::kIconSlots
                   ? bonus->animalIcons[static_cast<std::size_t>(group)]
                   : nullptr;
    });
    for (const PanelIcon& placed : panel.groups)
        DrawIcon(g, placed, numberFont);
    g.DrawText(WidenString(std::to_string(panel.maxSum)), FRect(kBonusSumX, 147.0, 0.0, 0.0), kFromLeft,
               Matrix::Identity, numberFont);
}

void Briefing::DrawRow(Graphics& g)
{
    Vesk::MemoryImage* arrow = Memory(IMAGE_BRIEF_ARROW);
    // Without an arrow picture the arrows take no width, but the gaps around them remain.
    const float arrowWidth = arrow != nullptr ? static_cast<float>(arrow->GetWidth()) : 0.0f;
    const float arrowHeight = arrow != nullptr ? static_cast<float>(arrow->GetHeight()) : 0.0f;
    std::vector<RowPiece> pieces;
    for (const BriefImage& image : pictures)
    {
        RowPiece piece;
        piece.picture = image.picture != nullptr;
        piece.arrowAfter = image.arrowAfter;
        if (image.picture != nullptr)
        {
            piece.width = static_cast<float>(image.picture->GetWidth());
            piece.height = static_cast<float>(image.picture->GetHeight());
        }
        pieces.push_back(piece);
    }
    const std::vector<RowPlace> places = LayOutRow(pieces, arrowWidth, arrowHeight);
    for (int i = 0; i < pictures.Count(); ++i)
    {
        // An image that is not a MemoryImage keeps its room in the row but is not drawn.
        if (Vesk::MemoryImage* picture = Memory(pictures.At(i).picture))
            DrawImageAt(g, picture, places[static_cast<std::size_t>(i)].x,
                        places[static_cast<std::size_t>(i)].y);
        if (places[static_cast<std::size_t>(i)].arrow && arrow != nullptr)
            DrawImageAt(g, arrow, places[static_cast<std::size_t>(i)].arrowX,
                        places[static_cast<std::size_t>(i)].arrowY);
    }
}

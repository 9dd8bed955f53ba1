// The hint window: its layout and hit test, the clicks on "SHOW HINTS" and "CONTINUE", and the
// drawing with the spotlight and the pointing hand.
#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GameWidget.h"
#include "gameplay/HintManager.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>

namespace
{

constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 600.0f;

// The window's layout, from its top-left corner.
constexpr float kSmallLineY = 97.0f;
constexpr float kLargeCheckLineY = 165.0f;
constexpr float kLargeButtonLineY = 166.0f;
constexpr float kCheckLeft = 9.0f;
// The left edge of the button's own picture, counted from the window: HitTest adds one cell to get
// the right edge, and the label grows leftwards from here.
constexpr float kButtonRight = 247.0f;
constexpr float kButtonLabelGap = 2.0f;
constexpr float kTextLeft = 16.0f;
constexpr float kTextTop = 13.0f;
constexpr float kTextRight = 260.0f;
constexpr float kSmallTextBottom = 108.0f;
constexpr float kLargeTextBottom = 176.0f;
constexpr float kTextSize = 20.0f;

// Cells side by side in the check box's and the button's pictures.
constexpr int kCheckCells = 4;
constexpr int kButtonCells = 3;
constexpr int kCellNormal = 0;
constexpr int kCellHover = 1;
constexpr int kCellPressed = 2;
// The fourth cell exists in the check box's picture alone; cells 0 to 2 mean the same in both
// pictures.
constexpr int kCellHintsOff = 3;

// The light's picture and the rectangles around it share this tint, so the darkness matches where
// they meet.
constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.5f};

Vesk::MemoryImage* Picture(Vesk::Image* image)
{
    // The cast gives null for a null image as well as for one of another type, so callers test the
    // result before drawing.
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

float WidthOf(Vesk::Image* image)
{
    // A null picture counts as zero wide, so the layout still works and a control shrinks to its
    // label.
    return image != nullptr ? static_cast<float>(image->mWidth) : 0.0f;
}

float HeightOf(Vesk::Image* image)
{
    return image != nullptr ? static_cast<float>(image->mHeight) : 0.0f;
}

Vesk::Image* WindowImage(bool small)
{
    return small ? IMAGE_HINT_SMALL : IMAGE_HINT_LARGE;
}

// One cell of a picture of equal cells side by side, at (x, y) in the cell's own size.
void DrawCell(Graphics& g, Vesk::Image* image, int cells, int cell, float x, float y)
{
    Vesk::MemoryImage* picture = Picture(image);
    if (picture == nullptr)
        return;
    // The source rectangle is in shares of the whole picture: cell 2 of 4 starts at 0.5 and is
    // 0.25 wide.
    const double share = 1.0 / cells;
    DrawImagePart(g, picture, FRect(x, y, WidthOf(image) / static_cast<float>(cells), HeightOf(image)),
                  FRect(share * cell, 0.0, share, 1.0), Color::White);
}

bool MouseHeld(const Game* game)
{
    return game != nullptr && game->GetCurrentScreen() && game->GetCurrentScreen()->mouseDown;
}

const TextRecord& ShowHintsLabel(const Game& game)
{
    return game.strings.Get(u"SHOW HINTS");
}

} // namespace

// Besides answering, this stores the label, rectangles and hover flags that OnClick and Draw use
// later, so it must run before either can rely on them.
bool HintManager::Hint::HitTest(HintManager& manager, float x, float y)
{
    Game* game = manager.game;
    if (game != nullptr)
        ContinueLabel = game->strings.Get(u"CONTINUE");
    Vesk::Image* button = IMAGE_HINT_CONTINUE_BUTTON;
    Vesk::Image* check = IMAGE_HINT_CHECK_BUTTON;
    Vesk::Image* window = WindowImage(Small);

    const float checkLine = WindowY + (Small ? kSmallLineY : kLargeCheckLineY);
    const float buttonLine = WindowY + (Small ? kSmallLineY : kLargeButtonLineY);
    const float checkLabelWidth =
        game != nullptr ? static_cast<float>(ShowHintsLabel(*game).Measure(manager.CheckFont).width) : 0.0f;
    // The label belongs to the clickable area: the width is one picture cell plus the measured
    // text.
    CheckRect = FRect(WindowX + kCheckLeft, checkLine, WidthOf(check) / kCheckCells + checkLabelWidth,
                      HeightOf(check));

    const float buttonCell = WidthOf(button) / kButtonCells;
    const float buttonWidth =
        static_cast<float>(ContinueLabel.Measure(manager.ContinueFont).width) + buttonCell + kButtonLabelGap;
    // With WindowX 250 the button's picture starts at 497. The right edge stays fixed whatever the
    // label's length, and a longer translation moves the left edge further left.
    const float buttonRight = WindowX + kButtonRight + buttonCell;
    ContinueRect = FRect(buttonRight - buttonWidth, buttonLine, buttonWidth, HeightOf(button));

    // The old flags are kept so that the sound plays on the step onto a control and does not
    // repeat while the pointer rests there.
    const bool wasOnCheck = CheckHover;
    const bool wasOnButton = ContinueHover;
    CheckHover = CheckRect.Contains(x, y);
    ContinueHover = ContinueRect.Contains(x, y);
    if (game != nullptr && ((CheckHover && !wasOnCheck) || (ContinueHover && !wasOnButton)))
        game->PlaySound(SOUND_MENU_TOGLE);

    return FRect(WindowX, WindowY, WidthOf(window), HeightOf(window)).Contains(x, y);
}

bool HintManager::HitTest(float x, float y)
{
    Hint* current = Current();
    return current != nullptr && current->HitTest(*this, x, y);
}

// Takes no coordinates: it acts on the hover flags of the last hit test, so that test has to use
// the pointer's position at the click.
void HintManager::OnClick()
{
    ClosedByClick = false;
    if (Hint* current = Current())
    {
        if (current->CheckHover)
        {
            if (game != nullptr)
                game->PlaySound(SOUND_MENU_CLICK);
            // The current hint stays open after the switch; HintsAllowed reads the new value when
            // the next hint is asked for. The player's record gets the same value.
            HintsOn = !HintsOn;
            if (game != nullptr && game->player)
                game->player->showHints = HintsOn;
        }
        if (current->ContinueHover)
        {
            if (game != nullptr)
                game->PlaySound(SOUND_MENU_CLICK);
            // Closing marks the hint shown and clears CurrentId but leaves its map entry, so it
            // can still fade out.
            CloseHint(current->Id);
        }
    }
    // Also true when no hint was current before the click.
    if (Current() == nullptr)
        ClosedByClick = true;
}

void HintManager::Draw(Graphics& g)
{
    for (const auto& [id, hint] : Hints)
    {
        // Fade decides here, not CurrentId: a replaced or closed hint is drawn while it fades, so
        // two can overlap for a moment.
        if (hint.Fade > 0.0f)
            hint.Draw(*this, g);
    }
}

void HintManager::Hint::Draw(HintManager& manager, Graphics& g) const
{
    Game* game = manager.game;
    const Color saved = g.currentColor;
    // Scaling the current alpha fades everything drawn below together. Update adds 0.03 a step, so
    // full visibility takes 34 updates.
    g.currentColor.a *= SmoothStep(0.0f, 1.0f, Fade);
    // One coordinate at 0 or above is enough; the default of -1 for both means no hand and no
    // spotlight.
    const bool pointing = PointerX >= 0.0f || PointerY >= 0.0f;

    if (pointing)
    {
        // The whole screen darkens but for the light around what the hand points at: the
        // light's picture and the eight rectangles around it, up to the screen's edges.
        Vesk::Image* light = IMAGE_HINT_LIGHT;
        const float w = WidthOf(light) * CircleScale;
        const float h = HeightOf(light) * CircleScale;
        const float left = PointerX + CircleX - w / 2.0f;
        const float top = PointerY + CircleY - h / 2.0f;
        if (Vesk::MemoryImage* picture = Picture(light))
            DrawImageRect(g, picture, FRect(left, top, w, h), Matrix::Identity, kShade);
        // The cuts form a 3 by 3 grid. A light from 300 to 500 gives 0, 300, 500, 800; one
        // starting at -50 has its first cut clamped to 0, leaving an empty first column that the
        // size test skips.
        const float xs[4] = {0.0f, std::clamp(left, 0.0f, kScreenWidth),
                             std::clamp(left + w, 0.0f, kScreenWidth), kScreenWidth};
        const float ys[4] = {0.0f, std::clamp(top, 0.0f, kScreenHeight),
                             std::clamp(top + h, 0.0f, kScreenHeight), kScreenHeight};
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // The middle cell is the light's own picture, drawn above; filling it would cover
                // the spotlight.
                if (row == 1 && column == 1)
                    continue;
                const float cw = xs[column + 1] - xs[column];
                const float ch = ys[row + 1] - ys[row];
                if (cw > 0.0f && ch > 0.0f)
                    g.FillRect(FRect(xs[column], ys[row], cw, ch), kShade);
            }
        }
    }

    if (Vesk::MemoryImage* window = Picture(WindowImage(Small)))
        DrawImageAt(g, window, WindowX, WindowY);
    if (game != nullptr && game->fontText)
    {
        // The main font is shared: its size and colour are given back after the text.
        Font& font = *game->fontText;
        font.PushSize(kTextSize);
        font.PushColor(Color::Black);
        const float bottom = Small ? kSmallTextBottom : kLargeTextBottom;
        // The text wraps in a box 244 wide and 95 high in the small window, 163 high in the large
        // one.
        HintText.DrawInRect(
            g, kTextWrap, Matrix::Identity,
            FRect(WindowX + kTextLeft, WindowY + kTextTop, kTextRight - kTextLeft, bottom - kTextTop),
            game->fontText);
        font.PopColor();
        font.PopSize();
    }

    const bool held = MouseHeld(game);
    Vesk::Image* check = IMAGE_HINT_CHECK_BUTTON;
    const float checkCell = WidthOf(check) / kCheckCells;
    int checkState = CheckHover ? (held ? kCellPressed : kCellHover) : kCellNormal;
    // This comes after the hover choice on purpose: with hints off, the box shows its off cell
    // even under the pointer.
    if (!manager.HintsOn)
        checkState = kCellHintsOff;
    const float checkX = static_cast<float>(CheckRect.x);
    const float checkY = static_cast<float>(CheckRect.y);
    DrawCell(g, check, kCheckCells, checkState, checkX, checkY);
    // The label takes what the picture leaves of CheckRect; the clamp keeps the width from going
    // negative when the rectangle is narrower than a cell.
    if (game != nullptr)
        ShowHintsLabel(*game).DrawInRect(g, kTextCentreY, Matrix::Identity,
                                         FRect(checkX + checkCell, CheckRect.y,
                                               std::max(0.0, CheckRect.width - checkCell), CheckRect.height),
                                         manager.CheckFont);

    Vesk::Image* button = IMAGE_HINT_CONTINUE_BUTTON;
    const float buttonCell = WidthOf(button) / kButtonCells;
    const int buttonState = ContinueHover ? (held ? kCellPressed : kCellHover) : kCellNormal;
    // Undoes the sum in HitTest: the right edge less one cell is where the picture starts.
    const float buttonX = static_cast<float>(ContinueRect.x + ContinueRect.width) - buttonCell;
    DrawCell(g, button, kButtonCells, buttonState, buttonX, checkY);
    const float labelRight = buttonX - kButtonLabelGap;
    ContinueLabel.DrawInRect(
        g, kTextAlignRight | kTextCentreY, Matrix::Identity,
        FRect(ContinueRect.x, CheckRect.y, std::max(0.0, labelRight - ContinueRect.x), CheckRect.height),
        manager.ContinueFont);

    if (pointing && Pointer)
    {
        // Each mirror plane passes through the pointed-at spot, which therefore stays put while
        // the hand changes sides: with PointerX 400, x 367 lands at 433.
        Matrix mirror = Matrix::Identity;
        if (FlipX)
            mirror = mirror * Matrix::Reflection(Vector3(PointerX, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
        if (FlipY)
            mirror = mirror * Matrix::Reflection(Vector3(0.0f, PointerY, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
        g.PushTransform(mirror * g.GetWorldTransform());
        Pointer->Draw(g, PointerX, PointerY, false);
        g.PopTransform();
    }

    // Without this, the next hint in the manager's loop would inherit this one's fade.
    g.currentColor = saved;
}

// The shop's drawing: the preview homestead shrunk into the frame's opening or the sell table,
// the two buy lists cut to their band, the parameter panel with the gain of the selected item,
// the money, the buttons, the falling locks, the selection markers and the sell hint.
#include "profiles/shop/Shop.h"

#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/ImageDrawing.h"
#include "gameplay/Level.h"
#include "graphics/images/MemoryImage.h"

#include <cmath>
#include <numbers>
#include <string>

namespace
{

const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const Color kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color kOrange(1.0f, 0.5f, 0.0f, 1.0f);
// Channels run from 0 to 1, so eight-bit values are written as fractions of 255: the green of 60
// becomes about 0.235.
const Color kWarningRed(255.0f / 255.0f, 60.0f / 255.0f, 26.0f / 255.0f, 1.0f);
const Color kPriceBlue(49.0f / 255.0f, 79.0f / 255.0f, 137.0f / 255.0f, 1.0f);
const Color kStampRed(209.0f / 255.0f, 21.0f / 255.0f, 23.0f / 255.0f, 1.0f);
const Color kDescriptionBrown(96.0f / 255.0f, 28.0f / 255.0f, 15.0f / 255.0f, 1.0f);
// Tints the overlay of locked cells. Cell::Draw also takes a copy with its own alpha for the
// fading highlight.
const Color kLockTint(1.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f);
const Color kHalfWhite(1.0f, 1.0f, 1.0f, 0.5f);
const Color kGrey(0.5f, 0.5f, 0.5f, 0.5f);
const Color kBoard(0.36f, 0.25f, 0.16f, 1.0f);

// The preview homestead shrunk into the frame's opening.
constexpr float kPreviewScale = 0.655f;
// With the scale of 0.655 the 800 by 600 homestead fills 524 by 393 pixels from here, so its box
// ends at x 666 and y 465. Moving the opening means changing the scale and both offsets together.
constexpr float kPreviewX = 142.0f;
constexpr float kPreviewY = 72.0f;
// A sell row's top inside the table.
constexpr float kSellTop = 102.0f;
// The money stands in the top right of the preview; on the sell page that place is the first
// row's SELL, so there it moves onto the lower tab of the table, below the last row.
const FRect kMoneyBox{530.0, 116.0, 138.0, 30.0};
const FRect kSellPageMoneyBox{530.0, 437.0, 138.0, 30.0};
// The money plate stands this far right of the money box's right edge.
constexpr double kPlateRight = 8.0;
// The parameter panel's column of totals and gains.
constexpr float kValuesLeft = 430.0f;
constexpr float kValuesRight = 515.0f;
// The buy hint's note reaches this far past its text.
constexpr double kNoteMargin = 8.0;

// The cast gives null for a null picture as well as for one of another image type, so callers test
// the result and draw nothing in either case.
Vesk::MemoryImage* Memory(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

// A negative width or height in the source rectangle mirrors the picture; DrawSelection relies on
// this for its corners.
void DrawPicture(Graphics& g, Vesk::Image* image, const FRect& dest, const FRect& source, const Color& color)
{
    if (Vesk::MemoryImage* memory = Memory(image))
        DrawImagePart(g, memory, dest, source, color);
}

FRect PictureRect(Vesk::Image* image, float x, float y)
{
    return FRect{x, y, Shop::ImageWidth(image), Shop::ImageHeight(image)};
}

String Decimal(int value)
{
    return WidenString(std::to_string(value));
}

// The red stamp over a cell whose item went, its caption turned a little about its centre.
void DrawSoldStamp(Graphics& g, Game* game, float x, float y)
{
    // The stamp is drawn before the font is tested, so without a font it still marks the cell,
    // only without its caption.
    DrawImageAtOffset(g, IMAGE_SHOP_SOLD, x + 11.0f, y, kWholeImage);
    if (!game->fontText)
        return;
    // The shadow settings below go on a clone, because the shared text font is used by the rest of
    // the screen.
    gc<Font> font = game->fontText->CloneWithColor(24.0f, kStampRed);
    font->shadow = true;
    font->shadowAlphaFactor = 0.75f;
    font->shadowColor = kWhite;
    font->shadowOffsetX = 1.0f;
    font->shadowOffsetY = 1.0f;
    const float cx = x + 46.5f;
    const float cy = y + 18.0f;
    // The turn of -0.1 radians, a little under 6 degrees, is made about the caption's centre. The
    // rectangle below has no size, so the centring flags spread the text evenly around that same
    // point.
    const Matrix turn = Matrix::Transform2D(Vector3(cx, cy, 0.0f), Matrix::RotationZ(-0.1f));
    game->strings.Get(u"SOLD").DrawInRect(g, kTextCentreX | kTextCentreY, turn, FRect{cx, cy, 0.0, 0.0},
                                          font);
}

} // namespace

namespace
{

// The cell's place on the screen and the part of it inside the lists' band with its texture
// rectangle; false when none of it is inside.
bool VisiblePart(const Shop::Cell& cell, float& x, float& y, float& w, float& h, FRect& dest, FRect& texture)
{
    // x, y, w and h keep the whole uncut row and are filled in even when the answer is false; only
    // dest and texture are cut.
    const FRect at = cell.ScreenRect();
    x = static_cast<float>(at.x);
    y = static_cast<float>(at.y);
    w = static_cast<float>(at.width);
    h = static_cast<float>(at.height);
    dest = FRect{x, y, w, h};
    texture = kWholeImage;
    Shop::ClipToListBand(dest, texture);
    return dest.height > 0.0;
}

} // namespace

// A row at y 34 with height 100 loses 20 pixels at the top: it becomes y 54, height 80, and the
// texture starts at 0.2 with height 0.8. A row at y 500 is 110 pixels too long for the band and
// ends with height -10, which VisiblePart takes as hidden.
void Shop::ClipToListBand(FRect& dest, FRect& texture)
{
    // Both cuts are divided by this uncut height, so it must be kept before height changes. The
    // fractions are applied as they stand, which fits a texture rectangle of height 1.
    const float h0 = static_cast<float>(dest.height);
    float y = static_cast<float>(dest.y);
    float height = h0;
    float ty = static_cast<float>(texture.y);
    float th = static_cast<float>(texture.height);
    if (y < kBandTop)
    {
        const float cut = kBandTop - y;
        y = kBandTop;
        height -= cut;
        ty += cut / h0;
        th -= cut / h0;
    }
    // This test uses the y and height left by the top cut, so a row that sticks out at both ends
    // is trimmed at both.
    if (y + height > kBandBottom)
    {
        const float over = y + height - kBandBottom;
        height -= over;
        th -= over / h0;
    }
    dest.y = y;
    dest.height = height;
    texture.y = ty;
    texture.height = th;
}

int Shop::EquipmentGainOf(const Cell& cell) const
{
    const PlayerProgress* progress = Progress();
    // An item the player already holds adds nothing, so it is turned away before the trial.
    if (progress == nullptr || game->player == nullptr || cell.item.equipment == 0 ||
        HasItem(progress, cell.id))
        return 0;
    PlayerProgress tried(*progress);
    // The id goes in as lower case, whatever the case of the cell's id.
    tried.items.Add(ToLower(cell.id));
    // The gain is the difference of two whole totals and not the item's own number, so whatever
    // VehicleEquipmentOf makes of the items together is already in it. Totals of 10 before and 14
    // after give 4.
    return game->player->VehicleEquipmentOf(tried) - game->player->VehicleEquipmentOf(*progress);
}

void Shop::Cell::Draw(Graphics& g)
{
    Game* game = shop->game;
    float x, y, w, h;
    FRect dest, texture;
    // Only the plain cell picture uses the cut rectangles. Overlays, item pictures, stamps and
    // texts are drawn whole from x and y and rely on the band viewport that DrawContent sets
    // around the lists.
    if (!VisiblePart(*this, x, y, w, h, dest, texture))
        return;
    const PlayerProgress* progress = shop->Progress();
    // Without progress the money counts as 0, so an item with a price above 0 shows as too dear.
    const int money = progress != nullptr ? progress->money.to : 0;
    const FRect overlay = PictureRect(IMAGE_SHOP_CELL_LOCKED, x, y);
    const float iw = ImageWidth(image);
    const float ih = ImageHeight(image);
    // Half the picture's size is taken in whole pixels, so a width of 61 gives 30. The picture is
    // then raised 10 pixels from the middle, away from the price line at y + 68.
    const float ix = x + w * 0.5f - static_cast<float>(static_cast<int>(iw) / 2);
    const float iy = y + h * 0.5f - static_cast<float>(static_cast<int>(ih) / 2) - 10.0f;
    // cannotBuy wins over every other state. A sold cell skips the locked look even if its lock
    // still shows, and gets its stamp in the next branch; a blank cell normally takes neither
    // branch and is drawn at the end.
    if (((lockShown || unavailable) && !blank && !sold) || cannotBuy)
    {
        DrawPicture(g, IMAGE_SHOP_CELL, overlay, kWholeImage, kWhite);
        DrawPicture(g, IMAGE_SHOP_CELL_LOCKED, overlay, kWholeImage, cannotBuy ? kWhite : kLockTint);
        if (image != nullptr)
            DrawPicture(g, image, FRect{ix, iy, iw, ih}, kWholeImage, kHalfWhite);
        if (cannotBuy)
            DrawSoldStamp(g, game, x, y + 66.0f);
        else
        {
            // unavailable decides the picture even when lockShown is set too. Both pictures are
            // placed by the width of the first one, with 6 pixels left to the cell's right edge.
            Vesk::Image* lock = unavailable ? IMAGE_SHOP_CELL_LOCK : IMAGE_SHOP_CELL_LOCK_UNLOCK;
            DrawImageAtOffset(g, lock, RoundHalfDown(x + w - ImageWidth(IMAGE_SHOP_CELL_LOCK) - 6.0f),
                              RoundHalfDown(y + 9.0f), kWholeImage);
        }
    }
    else if (!blank)
    {
        DrawPicture(g, this == shop->selectedCell ? IMAGE_SHOP_CELL_HIGH : IMAGE_SHOP_CELL_NORMAL, dest,
                    texture, kWhite);
        if (highlight > 0.0f)
        {
            Color fade = kLockTint;
            // The alpha is cut down to a whole step of 1/255: a highlight of 0.5 gives 127/255,
            // about 0.498.
            fade.a = std::trunc(highlight * 255.0f) / 255.0f;
            DrawPicture(g, IMAGE_SHOP_CELL_LOCKED, overlay, kWholeImage, fade);
        }
        // A selected cell keeps the description to itself; hovering shows one only while nothing
        // is selected, so the pointer can't put a second text over the selected item's.
        if (!shop->sellPage && (this == shop->selectedCell || (shop->selectedCell == nullptr && hovered)))
            DrawDescription(g);
        // A needed item glows, pulsing one and a half times a second.
        float glow = (std::sin(2.0f * std::numbers::pi_v<float> * 1.5f * shop->shopClock -
                               std::numbers::pi_v<float> / 2.0f) +
                      1.0f) *
                     0.5f * 0.5f;
        // The pulse runs between 0 and 0.5. The quarter-turn shift makes it start at 0 when the
        // clock is 0, and it peaks at 0.5 a third of a second later.
        if (cannotBuy || !needed || shop->sellPage)
            glow = 0.0f;
        // The glow scales the colour in force, so a tint set by the caller is kept. Both the
        // colour and the additive mode are put back before the stamp and the hint are drawn.
        const Color saved = g.currentColor;
        if (glow > 0.0f)
        {
            g.SetAdditiveColor(true);
            g.currentColor = Color(saved.r * glow, saved.g * glow, saved.b * glow, saved.a);
        }
        // Money equal to the price is enough: with 100 in hand an item for 100 is drawn in full
        // and one for 101 in half-transparent grey.
        if (image != nullptr)
            DrawPicture(g, image, FRect{RoundHalfDown(ix), RoundHalfDown(iy), iw, ih}, kWholeImage,
                        money < item.price ? kGrey : kWhite);
        if (glow > 0.0f)
        {
            g.SetAdditiveColor(false);
            g.currentColor = saved;
        }
        if (sold)
            DrawSoldStamp(g, game, x, y + 36.0f);
    }
    // Tested apart from the branches above, so a needed cell that is still locked shows its hint
    // too.
    if (!cannotBuy && needed && !shop->sellPage && game->fontText)
    {
        DrawImageAtOffset(g, IMAGE_SHOP_HINT, x + w - 19.0f, y, kWholeImage);
        game->fontText->PushColor(kWarningRed);
        game->fontText->size = 16.0f;
        const TextRecord& hint = game->strings.Get(u"BUY HINT");
        const FRect box{x + w + 10.0f, y + 20.0f, 143.0, 100.0};
        // On a note of its own: over the preview the small red letters were lost among the trees.
        if (auto* note = dynamic_cast<Vesk::MemoryImage*>(IMAGE_HINT_SMALL))
        {
            // The text is measured first because the note has to lie under it and fit it: a text
            // of 100 by 40 gets a note of 116 by 56.
            const FRect text = hint.MeasureInRect(kTextWrap, box, game->fontText);
            DrawImageRect(g, note,
                          FRect{text.x - kNoteMargin, text.y - kNoteMargin, text.width + 2.0 * kNoteMargin,
                                text.height + 2.0 * kNoteMargin},
                          Matrix(), kWhite);
        }
        hint.DrawInRect(g, kTextWrap, Matrix(), box, game->fontText);
        game->fontText->PopColor();
    }
    // A blank cell shows the empty locked look and no price. Other cells show their price, locked
    // ones included, unless cannotBuy is set.
    if (blank)
    {
        DrawPicture(g, IMAGE_SHOP_CELL, overlay, kWholeImage, kWhite);
        DrawPicture(g, IMAGE_SHOP_CELL_LOCKED, overlay, kWholeImage, kWhite);
    }
    else if (!cannotBuy && game->fontGameThin)
    {
        // The price turns red at the same limit at which the picture turns grey. The clone matters
        // for the spacing below: multiplied on the shared font, it would grow with every draw.
        gc<Font> price =
            game->fontGameThin->CloneWithColor(35.0f, money >= item.price ? kPriceBlue : kWarningRed);
        price->letterSpacing *= 1.5f;
        g.DrawText(u"$" + Decimal(item.price), FRect{x + 8.0f, y + 68.0f, 69.0, 21.0}, kTextCentreX, Matrix(),
                   price);
    }
}

void Shop::Cell::DrawDescription(Graphics& g)
{
    Game* game = shop->game;
    // The panel has a fixed place on the screen, whichever cell it describes.
    DrawPicture(g, IMAGE_SHOP_DESCRIPTION, PictureRect(IMAGE_SHOP_DESCRIPTION, 166.0f, 414.0f), kWholeImage,
                kWhite);
    if (!game->fontText)
        return;
    // This is the shared font and not a clone, so its shadow flag and colour must be put back on
    // every way out after this point.
    Font& font = *game->fontText;
    font.PushColor(kWarningRed);
    font.size = 16.0f;
    const bool shadow = font.shadow;
    font.shadow = false;
    // The name is drawn unfiltered; the override the preview homestead may have left goes back.
    const int filter = g.filterOverride;
    g.filterOverride = 0;
    item.name.DrawInRect(g, kTextCentreX, Matrix(),
                         FRect{166.0, 422.0, ImageWidth(IMAGE_SHOP_DESCRIPTION), 100.0}, game->fontText);
    // The override returns before the description is drawn, so only the name goes without
    // filtering.
    g.filterOverride = filter;
    font.color = kDescriptionBrown;
    item.description.DrawInRect(g, kTextWrap, Matrix(), FRect{182.0, 444.0, 435.0, 35.0}, game->fontText);
    font.shadow = shadow;
    font.PopColor();
}

void Shop::Cell::DrawFallingLock(Graphics& g)
{
    // A lockY of 0 or less, such as the initial -1, means that no lock is falling.
    if (lockY <= 0.0f)
        return;
    if (Vesk::MemoryImage* lock = Memory(IMAGE_SHOP_CELL_LOCK_UNLOCK))
        DrawImageRect(g, lock, PictureRect(IMAGE_SHOP_CELL_LOCK_UNLOCK, lockX, lockY),
                      Matrix::RotationZ(lockAngle), kWhite);
}

void Shop::Cell::DrawSelection(Graphics& g)
{
    float x, y, w, h;
    FRect dest, texture;
    // The cut rectangles only decide whether the markers show. The markers themselves stand whole
    // at the corners of the uncut row.
    if (!VisiblePart(*this, x, y, w, h, dest, texture))
        return;
    // Whole pixels: the markers stand outside the lists' pixel snapping.
    const float d = RoundHalfDown(4.0f * std::sin(5.0f * phase) - 2.0f);
    // The offset swings between -6 and 2 pixels, where positive values move all four markers
    // inward and negative ones outward.
    const float mw = ImageWidth(IMAGE_SHOP_MARKER);
    const float mh = ImageHeight(IMAGE_SHOP_MARKER);
    DrawPicture(g, IMAGE_SHOP_MARKER, FRect{x + d, y + d, mw, mh}, FRect{0, 0, 1, 1}, kWhite);
    // One picture serves all four corners: a source that starts at 1 with size -1 runs backwards,
    // here from right to left, and below also from bottom to top.
    DrawPicture(g, IMAGE_SHOP_MARKER, FRect{x + w - d - mw, y + d, mw, mh}, FRect{1, 0, -1, 1}, kWhite);
    DrawPicture(g, IMAGE_SHOP_MARKER, FRect{x + w - d - mw, y + h - d - mh, mw, mh}, FRect{1, 1, -1, -1},
                kWhite);
    DrawPicture(g, IMAGE_SHOP_MARKER, FRect{x + d, y + h - d - mh, mw, mh}, FRect{0, 1, 1, -1}, kWhite);
}

void Shop::SellCell::Draw(Graphics& g)
{
    Game* game = shop->game;
    // y is the row's place in the list before scrolling. A row at y 84 with the list scrolled by
    // 84 lands at 102, the top of the table.
    const float y0 = y + kSellTop - scroll->current;
    DrawImageAtOffset(g, IMAGE_SHOP_SELL_CELL, 147.0f, y0, kWholeImage);
    if (blank)
        return;
    if (image != nullptr)
        DrawImageAtOffset(g, image, RoundHalfDown(190.0f - ImageWidth(image) * 0.5f),
                          RoundHalfDown(y0 + 40.5f - ImageHeight(image) * 0.5f), kWholeImage);
    if (!game->fontGame)
        return;
    gc<Font> font = game->fontGame->CloneWithColor(50.0f, kOrange);
    // The count is read through the pointer on each draw, so a sale shows at once; a row without a
    // counter shows 0.
    const int owned = count != nullptr ? *count : 0;
    const int centred = kTextCentreX | kTextCentreY;
    g.DrawText(u"X " + Decimal(owned), FRect{304.0f, y0 + 40.5f, 0.0, 0.0}, centred, Matrix(), font);
    g.DrawText(Decimal(item.price), FRect{443.5f, y0 + 40.5f, 0.0, 0.0}, centred, Matrix(), font);
    // Grey is tested before the hover, so a row that can't sell never lights up under the pointer.
    // The colour may be changed on this font because both numbers are already drawn.
    if (count == nullptr || *count <= 0 || !sellable)
        font->color = kGrey;
    else if (hovered)
        font->color = shop->mouseDown ? kOrange : kGreen;
    else
        font->color = kYellow;
    game->strings.Get(u"SELL").DrawInRect(g, centred, Matrix(), FRect{583.0f, y0 + 40.5f, 0.0, 0.0}, font);
}

void Shop::DrawParameterPanel(Graphics& g)
{
    if (game->fontGame)
    {
        game->fontGame->PushSize(40.0f);
        game->fontGame->PushColor(kYellow);
        game->strings.Get(u"PARAMS").DrawInRect(g, kTextCentreX | kTextCentreY, Matrix(),
                                                FRect{291.0, 490.0, 219.0, 24.0}, game->fontGame);
        game->fontGame->PopColor();
        game->fontGame->PopSize();
    }
    if (!game->fontGameThin || game->player == nullptr)
        return;
    // The names use size 25 and the numbers size 30 on the same clone; the numbers start 3 pixels
    // higher, which offsets their larger size.
    gc<Font> font = game->fontGameThin->CloneWithColor(25.0f, kWarningRed);
    const float rows[3] = {515.0f, 540.0f, 565.0f};
    const char16_t* names[3] = {u"SPEED", u"MOOD", u"EQUIPMENT"};
    // The index ties the arrays together: names, rows, totals, gains and number heights must all
    // keep the order speed, mood, equipment.
    for (int k = 0; k < 3; ++k)
        game->strings.Get(names[k]).DrawAtPoint(g, 281.0f, rows[k], Matrix(), font);
    font->size = 30.0f;
    const int totals[3] = {game->player->speedBonus, game->player->moodBonus, game->player->equipmentBonus};
    const float at[3] = {512.0f, 537.0f, 562.0f};
    String shown[3];
    const bool selected = selectedCell != nullptr && !selectedCell->cannotBuy;
    const int gains[3] = {selected ? selectedCell->item.speed : 0, selected ? selectedCell->item.mood : 0,
                          selected ? EquipmentGainOf(*selectedCell) : 0};
    // Kept apart from the gains because equipment can show a gain of 0: an item that has equipment
    // but would not raise the total reads " + 0", while one already held shows nothing.
    const bool gained[3] = {selected && gains[0] != 0, selected && gains[1] != 0,
                            selected && selectedCell->item.equipment != 0 && !HasItem(Progress(), selectedCell->id)};
    // Each total with the selected item's gain after it, ending at the panel's right edge: a
    // gain drawn on past the total's place lay over the Buy button.
    for (int k = 0; k < 3; ++k)
    {
        const String gain = gained[k] ? u" + " + Decimal(gains[k]) : String();
        // The text is laid out here only for its width. With a gain 30 pixels wide the total ends
        // at x 485 and the gain fills 485 to 515.
        const float gainWidth = gain.empty() ? 0.0f : static_cast<float>(font->DrawAt(gain, 0.0f, 0.0f).width);
        const FRect column{kValuesLeft, at[k], kValuesRight - kValuesLeft - gainWidth, 0.0};
        g.DrawText(Decimal(totals[k]), column, kTextAlignRight, Matrix(), font);
        if (gain.empty())
            continue;
        font->PushColor(kBlue);
        g.DrawText(gain, FRect{kValuesRight - gainWidth, at[k], gainWidth, 0.0}, kTextAlignRight, Matrix(), font);
        font->PopColor();
    }
}

void Shop::DrawSellHint(Graphics& g)
{
    if (hintPointer)
    {
        // The mirror plane stands at x 97, where the pointer is drawn, so the pointer flips left
        // to right without leaving its place. As the first factor, the mirror acts before the
        // world transform.
        const Matrix mirror = Matrix::Reflection(Vector3(97.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
        g.PushTransform(mirror * g.GetWorldTransform());
        hintPointer->Draw(g, 97.0f, 557.0f, false);
        g.PopTransform();
    }
    DrawImageAtOffset(g, IMAGE_HINT_SMALL, 134.0f, 370.0f, kWholeImage);
    if (game->fontText)
        sellHint.DrawInRect(g, kTextWrap, Matrix(), FRect{150.0, 383.0, 244.0, 163.0},
                            game->fontText->CloneWithColor(20.0f, kBlack));
}

void Shop::DrawContent(Graphics& g)
{
    g.SetFilter(kFilterLinear);
    if (!sellPage)
    {
        // A plain board under the preview and the preview kept to its box, so that nothing of
        // an earlier frame shows at its edges.
        g.FillRect(FRect(0.0, 0.0, 800.0, 600.0), kBoard);
        if (previewHomestead)
        {
            // The viewport and the view transform are changed as a pair and must both be undone,
            // or the frame and lists that follow would be shrunk or cut to the preview's box.
            const FRect viewport = g.GetViewport();
            g.SetViewport(FRect{kPreviewX, kPreviewY, 800.0f * kPreviewScale, 600.0f * kPreviewScale});
            // Scaling comes first and the shift second: the homestead point 400, 300 lands at 404,
            // 268.5 on the screen.
            g.PushViewTransform(Matrix::Scaling(kPreviewScale) *
                                Matrix::Translation(kPreviewX, kPreviewY, 0.0f) * g.GetViewTransform());
            previewHomestead->DrawContent(g);
            g.PopViewTransform();
            g.SetViewport(viewport);
        }
    }
    else
    {
        // A plain board behind the table, so nothing of an earlier frame shows through.
        g.FillRect(FRect(0.0, 0.0, 800.0, 600.0), kBoard);
        // Rows whose own y is -100 or less are left out. Scrolled rows are not tested against the
        // table's edges here.
        for (int i = 0; i < sellList.Count(); ++i)
            if (sellList.At(i)->y > -100.0f)
                sellList.At(i)->Draw(g);
        // The arrows are drawn here, under the table's end pieces and the frame, which is why the
        // loop over the controls skips them.
        sellDownArrow->Draw(g);
        sellUpArrow->Draw(g);
        // The end pieces go over the rows, so a row scrolled past the table's top or bottom slides
        // under them.
        DrawImageAtOffset(g, IMAGE_SHOP_SELL_UP, 235.0f, 73.0f, kWholeImage);
        DrawImageAtOffset(g, IMAGE_SHOP_SELL_DOWN, 235.0f, 438.0f, kWholeImage);
        if (game->fontGame)
        {
            gc<Font> headers = game->fontGame->CloneWithColor(30.0f, kOrange);
            // Each heading is centred in 135 pixels from its x, which puts the centres at 304.5,
            // 443.5 and 583.5, over the quantity, price and SELL columns of SellCell::Draw. Move
            // both together.
            const std::pair<const char16_t*, float> columns[] = {
                {u"QUANTITY", 237.0f}, {u"SELL PRICE", 376.0f}, {u"ACTION", 516.0f}};
            for (const auto& [key, x] : columns)
                game->strings.Get(key).DrawInRect(g, kTextCentreX | kTextCentreY, Matrix(),
                                                  FRect{x, 76.0, 135.0, 23.0}, headers);
        }
    }
    // The frame comes after the page's content, so it covers whatever reaches past its opening.
    DrawImageAtOffset(g, IMAGE_SHOP_BACK, 0.0f, 0.0f, kWholeImage);
    if (game->fontButton)
        game->strings.Get(u"GAME TITLE")
            .DrawInRect(g, kTextCentreX, Matrix(), FRect{400.0, 40.0, 0.0, 0.0},
                        game->fontButton->CloneWithColor(40.0f, kWhite));

    // Nothing of the lists shows outside their band.
    const FRect viewport = g.GetViewport();
    g.SetViewport(FRect{0.0, kBandTop, viewport.x + viewport.width, kBandBottom - kBandTop});
    const bool snap = g.snapX;
    g.snapX = true;
    for (List<gc<Cell*>>* list : {&leftList, &rightList})
        for (int i = 0; i < list->Count(); ++i)
            list->At(i)->Draw(g);
    g.snapX = snap;
    // The full viewport has to be back before the panel is drawn, since the panel begins at y 490,
    // where the band ends.
    g.SetViewport(viewport);

    DrawParameterPanel(g);
    // The buy page's money lies over the preview: on the money plate of the play screen, not on
    // the homestead's fence.
    if (!sellPage)
        if (auto* plate = dynamic_cast<Vesk::MemoryImage*>(IMAGE_GUI_MONEY))
            DrawImageAt(g, plate, static_cast<float>(kMoneyBox.x + kMoneyBox.width - plate->mWidth + kPlateRight),
                        static_cast<float>(kMoneyBox.y + (kMoneyBox.height - plate->mHeight) / 2.0));
    if (game->fontText)
    {
        game->fontText->PushColor(kWarningRed);
        game->fontText->size = 24.0f;
        const PlayerProgress* progress = Progress();
        g.DrawText(u"$" + Decimal(progress != nullptr ? progress->money.GetValue() : 0),
                   sellPage ? kSellPageMoneyBox : kMoneyBox, kTextCentreX | kTextCentreY, Matrix(),
                   game->fontText);
        game->fontText->PopColor();
    }
    for (int i = 0; i < controls.Count(); ++i)
    {
        GUIObject* control = controls.At(i).Get();
        if (control != sellDownArrow.Get() && control != sellUpArrow.Get())
            control->Draw(g);
    }
    // The locks wait until the viewport is whole again and the buttons are drawn, so they can fall
    // out of the band and pass in front of the buttons.
    for (List<gc<Cell*>>* list : {&leftList, &rightList})
        for (int i = 0; i < list->Count(); ++i)
            list->At(i)->DrawFallingLock(g);
    if (selectedCell != nullptr)
        selectedCell->DrawSelection(g);
    if (sellPage)
    {
        // The sparks belong to the sell page alone, just as the sell hint below appears only on
        // the buy page.
        if (sparks)
            sparks->Render(g, 0.0f, 0.0f);
    }
    else if (sellHintShown)
        DrawSellHint(g);
}

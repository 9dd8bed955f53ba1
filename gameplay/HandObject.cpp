/*
 * Draws a good and its status ring, works out where that ring sits, and turns the sell price into
 * a coin trail. SetHands and SetPrice fill the data, and Setup then builds the hand animations
 * from the sprites and offsets stored by that time. Draw paints the icon and passes on to
 * DrawImage, which relies on ClickRing both to decide whether the ring shows and to move it into
 * place. GetIconPosition is the shared source of the ring's position.
 */
#include "gameplay/HandObject.h"

#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"

namespace
{

// The in-arrow strip has seven cells; the status ring of a good shows this one.
constexpr int kInArrowCells = 7;
// Counted from zero, so this is the sixth cell.
constexpr int kInArrowCell = 5;
// How far below the ring's centre the vegetable mark sits, as a part of the ring's height; the
// marks were laid out with the single-precision value.
constexpr float kVegMarkDrop = 0.42f;
// The gap between a good's bounds and its ring.
constexpr float kRingGap = 10.0f;
// A coordinate below this asks PayOut for the good's own position, shifted onto its middle.
constexpr float kOwnPositionBelow = -100.0f;
constexpr float kPayOutShift = 17.0f;

// Which sprite each hand animation shows, in HandAnimation order.
constexpr int kAnimationSprite[kHandAnimations] = {
    kHandSpriteBack,
    kHandSpriteBackLeft,
    kHandSpriteFront,
    kHandSpriteFront,
    kHandSpriteFrontLeft,
    kHandSpriteLeft,
    kHandSpritesPerHand + kHandSpriteBack,
    kHandSpritesPerHand + kHandSpriteBackLeft,
    kHandSpritesPerHand + kHandSpriteFront,
    kHandSpritesPerHand + kHandSpriteFront,
    kHandSpritesPerHand + kHandSpriteFrontLeft,
    kHandSpritesPerHand + kHandSpriteLeft,
};

} // namespace

void DrawProductRingMarks(Graphics& g, float x, float y, float ringWidth, float ringHeight)
{
    float cx = x + ringWidth * 0.5f;
    float cy = y + ringHeight * 0.5f;
    if (Vesk::MemoryImage* arrow = AsPicture(IMAGE_ICON_IN))
    {
        // Whole-pixel division: a strip 150 wide gives cells of 21.
        int cellWidth = arrow->GetWidth() / kInArrowCells;
        float height = static_cast<float>(arrow->GetHeight());
        FRect dest(RoundHalfUp(cx - static_cast<float>(cellWidth) * 0.5f), RoundHalfUp(cy - height * 0.5f),
                   cellWidth, height);
        // The source rectangle is in fractions of the strip: cell 5 starts at 5/7 of its width and
        // is 1/7 wide.
        double share = 1.0 / kInArrowCells;
        DrawImagePart(g, arrow, dest, FRect(share * kInArrowCell, 0.0, share, 1.0), Color::White);
    }
    // For a ring 50 high at y = 100, cy is 125 and the mark is drawn at 125 + 21 = 146.
    if (Vesk::MemoryImage* veg = AsPicture(IMAGE_ICON_VEG))
        DrawImageAt(g, veg, cx - static_cast<float>(veg->GetWidth() / 2), cy + ringHeight * kVegMarkDrop);
}

HandObject::HandObject(Level* owner, float x, float y)
    : LiveObject(owner, x, y),
      StatusRing(new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f))
{
    StatusRing->SetDuration(kGoodRingUpdates, owner != nullptr ? owner->ProductTime : 0);
}

HandObject::~HandObject()
{
    for (int i = kHandAnimations - 1; i >= 0; --i)
        HandAnimations[i] = gc<Animation>();
    StatusRing = gc<ProgressRing>();
}

void HandObject::Update() {}

void HandObject::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    Vesk::MemoryImage* icon = AsPicture(ItemImage);
    if (icon != nullptr)
    {
        // One flag guards both the push and the pop, so the filter stack stays balanced.
        bool scaled = ScaleX != 1.0f || ScaleY != 1.0f;
        if (scaled)
            g->PushFilter(kFilterLinear);
        FRect dest(Position.x, Position.y, static_cast<float>(icon->GetWidth()) * ScaleX,
                   static_cast<float>(icon->GetHeight()) * ScaleY);
        DrawImageRect(*g, icon, dest, Matrix::Identity, Color::White);
        if (scaled)
            g->PopFilter();
    }
    DrawImage(g);
}

void HandObject::GetIconPosition(FPoint* out)
{
    if (out == nullptr)
        return;
    // Without a ring the size counts as 0. With Bounds at (100, 200), 40 wide, and a 30 by 30
    // ring, the result is (105, 160).
    float ringWidth = StatusRing ? static_cast<float>(StatusRing->rect.width) : 0.0f;
    float ringHeight = StatusRing ? static_cast<float>(StatusRing->rect.height) : 0.0f;
    out->x = static_cast<float>(Bounds.x) + static_cast<float>(Bounds.width) * 0.5f - ringWidth * 0.5f;
    out->y = static_cast<float>(Bounds.y) - ringHeight - kRingGap;
}

FPoint HandObject::PayOutOrigin(float x, float y) const
{
    // Each coordinate is tested on its own, so a caller can give one and leave the other to the
    // good. Exactly -100 is kept as given.
    if (x < kOwnPositionBelow)
        x = Position.x + kPayOutShift;
    if (y < kOwnPositionBelow)
        y = Position.y + kPayOutShift;
    return FPoint(x, y);
}

void HandObject::PayOut(float x, float y)
{
    FPoint from = PayOutOrigin(x, y);
    if (Price.sell == 0 || Owner == nullptr)
        return;
    // Goods are paid out at the day's end: the trail takes the day's-end track to the counter.
    Owner->AddCoinTrail(Price.sell, static_cast<float>(from.x), static_cast<float>(from.y), true);
}

void HandObject::SetHands(Vesk::Image** const left[kHandSpritesPerHand],
                          Vesk::Image** const right[kHandSpritesPerHand],
                          const FPoint offsets[kHandAnimations])
{
    for (int i = 0; i < kHandSpritesPerHand; ++i)
    {
        // The images are read through the pointers now, so they must be loaded before this call; a
        // null entry leaves a null sprite.
        Vesk::Image** const* set = right != nullptr ? right : left;
        HandSprites[i] = left[i] != nullptr ? *left[i] : nullptr;
        HandSprites[kHandSpritesPerHand + i] = set[i] != nullptr ? *set[i] : nullptr;
    }
    for (int i = 0; i < kHandAnimations; ++i)
        HandOffsets[i] = offsets[i];
}

void HandObject::SetPrice(const char* priceId)
{
    // Cleared first, so a good without an owner or game doesn't keep an earlier price. The :: is
    // needed because the member hides the type's name.
    Price = ::Price();
    if (Owner != nullptr && Owner->game != nullptr)
        Price = Owner->game->prices.GetPrice(WidenString(priceId));
}

void HandObject::Setup()
{
    // Animations 2 and 3 share sprite 2 but take their own offsets; animation 8 takes sprite 5 + 2
    // = 7.
    for (int i = 0; i < kHandAnimations; ++i)
        HandAnimations[i] = gc<Animation>(new Animation(HandSprites[kAnimationSprite[i]], HandOffsets[i]));
}

ProgressRing* HandObject::ClickRing()
{
    if (!OnField || !StatusRing)
        return nullptr;
    FPoint at;
    GetIconPosition(&at);
    // Set again on every call, so the ring follows the good when its bounds move.
    StatusRing->rect.x = RoundHalfUp(static_cast<float>(at.x));
    StatusRing->rect.y = RoundHalfUp(static_cast<float>(at.y));
    return StatusRing.Get();
}

void HandObject::DrawImage(Graphics* g)
{
    // This call also positions the ring, so it must come before the ring is drawn.
    if (g == nullptr || ClickRing() == nullptr)
        return;
    FPoint at;
    GetIconPosition(&at);
    float fx = static_cast<float>(at.x);
    float fy = static_cast<float>(at.y);

    // Drawn before the ring, so the outline lies beneath it.
    if (Hovered)
    {
        if (Vesk::MemoryImage* stroke = AsPicture(IMAGE_ICON_STROKE))
            DrawImageAt(*g, stroke, fx - 2.0f, fy - 2.0f);
    }
    StatusRing->Draw(*g, false);

    DrawProductRingMarks(*g, fx, fy, static_cast<float>(StatusRing->rect.width),
                         static_cast<float>(StatusRing->rect.height));
    DrawQueuedMarker(g, StatusRing->rect);
}

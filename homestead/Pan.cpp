/*
 * Takes a pen's pan from empty to full and back, and draws what the player sees of it. A click
 * queues a visit in OnClick; DoAction then takes the good from the girl's hand and either fills
 * the pan at once or leaves refilling set until her pouring ends. SetFillLevel moves only
 * targetLevel, Update lets shownLevel follow it, and UpdateInUse turns a shown level of exactly 0
 * or 1 into state, which steers clicks, visits and the waiting ring. The occupant's waiting and
 * leaving flags are shared with the animal. While its pen is empty, a pan neither updates, draws
 * nor takes clicks.
 */
#include "homestead/Pan.h"

#include "animals/Animal.h"
#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/CowCorral.h"
#include "homestead/Field.h"
#include "homestead/GooseCorral.h"
#include "homestead/SheepCorral.h"

#include <algorithm>
#include <cmath>

namespace
{

// The shown level drains by this much per update, and snaps to the target when this near.
constexpr float kDrainStep = 0.01f;
constexpr float kSnapDistance = 0.02f;
// IMAGE_ICON_IN holds seven icons side by side.
constexpr int kIconCells = 7;
// A freshly bought pan upgrade glows for four seconds.
constexpr float kNewPanFlash = 4.0f;
// Before the first update a pan is drawn in the order of this line.
constexpr float kFirstDepthLine = 360.0f;
// The water sinks by up to this many pixels as the pan empties; the feed shows in five steps.
constexpr float kWaterSink = 8.0f;
constexpr float kFeedSteps = 5.0f;
// The ripple plays one frame per ten updates.
constexpr float kRippleStep = 0.1f;
// The marker hides while the girl's bounds cover this much of it in both directions.
constexpr double kMarkerCover = 5.0;

// An image that yields no picture is skipped, so callers may pass theirs unchecked.
void DrawPicture(Graphics& g, Vesk::Image* image, const FPoint& at)
{
    if (Vesk::MemoryImage* picture = AsPicture(image))
        DrawImageAt(g, picture, static_cast<float>(at.x), static_cast<float>(at.y));
}

bool CorralHoldsPan(Corral* corral, const Pan* pan)
{
    return corral != nullptr && (corral->waterPan.Get() == pan || corral->foodPan.Get() == pan) &&
           !corral->IsEmpty();
}

// The waiting animal's icon: its picture and where it stands beside a feeding and a drinking pan.
struct WaitIcon
{
    Vesk::Image* image;
    FPoint feeding;
    FPoint drinking;
};

// Writes out only when it answers true; for no animal, or a kind without an icon, DrawStatus falls
// back to the pen's sign. The points are fixed places on the field, not offsets from the ring, so
// moving a pan means changing them here too.
bool WaitIconOf(const Animal* animal, WaitIcon* out)
{
    if (animal == nullptr)
        return false;
    switch (animal->Kind())
    {
    case AnimalKind::Cow:
        *out = {IMAGE_ICON_BIG_COWS, {200, 220}, {196, 255}};
        return true;
    case AnimalKind::Calf:
        *out = {IMAGE_ICON_SMALL_COWS, {200, 231}, {196, 271}};
        return true;
    case AnimalKind::Goat:
    case AnimalKind::Sheep:
        *out = {IMAGE_ICON_BIG_SHEEPS, {211, 312}, {243, 343}};
        return true;
    case AnimalKind::GoatKid:
    case AnimalKind::Lamb:
        *out = {IMAGE_ICON_SMALL_SHEEPS, {214, 319}, {249, 351}};
        return true;
    case AnimalKind::Goose:
    case AnimalKind::Hen:
    case AnimalKind::Turkey:
        *out = {IMAGE_ICON_BIG_BIRDS, {304, 377}, {354, 391}};
        return true;
    case AnimalKind::Gosling:
    case AnimalKind::Chicken:
    case AnimalKind::TurkeyKid:
        *out = {IMAGE_ICON_SMALL_BIRDS, {302, 381}, {353, 395}};
        return true;
    default:
        return false;
    }
}

bool NewlyBought(const Level* level, const char16_t* item)
{
    const PlayerProgress* progress = level != nullptr ? level->CurrentProgress() : nullptr;
    return progress != nullptr && progress->newItems.Contains(String(item));
}

} // namespace

// The ring gets its duration later, in BasePan::Update, each time an animal waits. The first depth
// depends on y alone: a pan at y 412 starts with 360 - 412 = -52.
Pan::Pan(Level* level, float x, float y)
    : LiveObject(level, x, y),
      patienceRing(new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f))
{
    DepthOffset = kFirstDepthLine - y;
}

Pan::~Pan() = default;

// The cell width is a whole number of pixels: a strip 210 wide gives cells of 30, and k = 3 starts
// at 90. k must stay within 0..6.
void Pan::SetIconCell(int k)
{
    const int cell = PictureWidth(IMAGE_ICON_IN) / kIconCells;
    iconCell = FRect(static_cast<double>(k * cell), 0.0, static_cast<double>(cell),
                     static_cast<double>(PictureHeight(IMAGE_ICON_IN)));
}

// The level's three pens are asked first, and the first one that names this pan decides alone. The
// pan's own pen counts only when none of them does, or when there is no level.
bool Pan::IsInUse() const
{
    if (Owner == nullptr)
        return pen != nullptr && CorralHoldsPan(pen, this);
    Corral* pens[3] = {Owner->GooseCorral.Get(), Owner->SheepCorral.Get(), Owner->CowCorral.Get()};
    for (Corral* corral : pens)
        if (corral != nullptr && (corral->waterPan.Get() == this || corral->foodPan.Get() == this))
            return !corral->IsEmpty();
    // A pan of a pen the level does not keep in its members (a test's own pen).
    return pen != nullptr && CorralHoldsPan(pen, this);
}

bool Pan::IsRingEmpty() const
{
    if (patienceRing && patienceRing->angle > 0.0f)
        return false;
    return occupant == nullptr || (!occupant->waitingAtPan && !occupant->leaving) || refilling != 0;
}

bool Pan::HitTest(float x, float y)
{
    // A pan of a pen without animals is not there for the player.
    if (!IsInUse())
        return false;
    if (LiveObject::HitTest(x, y))
        return true;
    return occupant != nullptr && occupant->Bounds.Contains(x, y);
}

// The union is one rectangle around pan and animal, so it can take in ground between them that
// HitTest refuses.
void Pan::GetRect(FRect* out)
{
    *out = occupant != nullptr ? FRect::Union(Bounds, occupant->Bounds) : Bounds;
}

void Pan::GetAction(ObjectAction* record)
{
    record->x = static_cast<float>(workPoint.x);
    record->y = static_cast<float>(workPoint.y);
    record->target = this;
    // A full pan yields code 0, which DoAction answers with -1 before touching anything, so a
    // visit that comes too late costs her nothing.
    record->action = state == 0 ? 1 : 0;
}

void Pan::OnClick()
{
    if (!IsInUse() || Owner == nullptr || !Owner->Girl)
        return;
    ::Girl* girl = Owner->Girl.Get();
    // An upgraded pan can't be refilled between its two servings: after the first it still stands
    // half full with one serving left.
    if (girl->CountPendingActions(this) != 0 || state != 0 || servingsLeft != 0)
        return;
    ObjectAction record;
    GetAction(&record);
    girl->AddAction(this, record.action, record.x, record.y);
}

int Pan::DoAction(int code)
{
    if (code != 1)
        return -1;
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (girl == nullptr)
        return -1;
    if (refilling == 0)
    {
        // The left hand is tried first and one item at most is taken. When neither hand holds the
        // right good, she refuses and the pan stays as it was.
        if (AcceptsItem(girl->GetLeftHandItem()))
            girl->ReleaseLeftHandItem();
        else if (AcceptsItem(girl->GetRightHandItem()))
            girl->ReleaseRightHandItem();
        else
        {
            girl->PlayNono();
            return -1;
        }
        state = 1;
        // The cast relies on feeding pans deriving from BasePan. The level has to rise together
        // with state, or the next UpdateInUse would find it at 0 and mark the pan empty again.
        if (IsFeedingPan())
            static_cast<BasePan*>(this)->SetFillLevel(1.0f);
        BeginRefill();
        if (HintManager* hints = Owner->Hints(); hints != nullptr && filledHint > 0)
            hints->CloseHint(filledHint);
        // BeginRefill sets refilling in the drinking pans; feeding pans keep the empty base
        // version and fall through to the end of the visit. The answer 0 keeps the visit open, and
        // the next call with code 1 takes the branch below and closes it.
        if (refilling != 0)
        {
            // The water rises while she pours; the pan is full when she is done.
            state = 0;
            return 0;
        }
    }
    else
    {
        refilling = 0;
        state = 1;
        girl->FillingPan = nullptr;
        if (HintManager* hints = Owner->Hints(); hints != nullptr && pouredHint > 0)
            hints->ShowHint(pouredHint);
        // The range check keeps -1, the value for no gate, from indexing Enabled.
        if (pouredGate >= 0 && pouredGate < kLevelGates)
            Owner->Enabled[pouredGate] = true;
    }
    if (state == 1 && IsFeedingPan() && Owner->game != nullptr)
        Owner->game->PlaySound(SOUND_PAN_FULL);
    return -1;
}

ProgressRing* Pan::ClickRing()
{
    if (!IsInUse() || (Owner != nullptr && Owner->GoalsMet) || !patienceRing || patienceRing->angle <= 0.0f)
        return nullptr;
    // The ring is placed here on each call, so its rect is current for whoever receives it.
    patienceRing->rect =
        FRect(ringPoint.x, ringPoint.y, PictureWidth(IMAGE_ICON_BASE), PictureHeight(IMAGE_ICON_BASE));
    return patienceRing.Get();
}

void Pan::DrawStatus(Graphics* g)
{
    if (!IsInUse() || (Owner != nullptr && Owner->GoalsMet))
        return;
    // More than a test: this call also sets the ring's rect, which the inner icon and the queued
    // marker below are placed by.
    if (ClickRing() != nullptr)
    {
        WaitIcon icon{};
        if (WaitIconOf(occupant, &icon))
            DrawPicture(*g, icon.image, IsFeedingPan() ? icon.feeding : icon.drinking);
        else if (cowPen)
            DrawPicture(*g, IMAGE_ICON_COW_DOWN, FPoint(ringPoint.x - 23, ringPoint.y + 11));
        else
            DrawPicture(*g, IMAGE_ICON_SHEEP, FPoint(ringPoint.x - 18, ringPoint.y + 22));

        ProgressRing& ring = *patienceRing;
        if (Hovered)
            DrawPicture(*g, IMAGE_ICON_STROKE, FPoint(ringPoint.x - 2, ringPoint.y - 2));
        ring.Draw(*g, false);
        if (Vesk::MemoryImage* in = AsPicture(IMAGE_ICON_IN);
            in != nullptr && in->mWidth > 0 && in->mHeight > 0)
        {
            // Centres the cell in the ring, then shifts it 1 pixel left and 2 down. For a ring 60
            // wide at x 300 and a cell 30 wide, x is 300 + 30 - 15 - 1 = 314.
            const FRect dest(ring.rect.x + ring.rect.width / 2 - iconCell.width / 2 - 1,
                             ring.rect.y + 2 + ring.rect.height / 2 - iconCell.height / 2, iconCell.width,
                             iconCell.height);
            // The source is given in shares of the picture, 0 to 1, hence the divisions and the
            // size check before them.
            const FRect src(iconCell.x / in->mWidth, iconCell.y / in->mHeight, iconCell.width / in->mWidth,
                            iconCell.height / in->mHeight);
            DrawImagePart(*g, in, dest, src, Color::White);
        }
        DrawQueuedMarker(g, ring.rect);
    }
    DrawPendingMarker(g);
}

void Pan::DrawPendingMarker(Graphics* g)
{
    if (Owner == nullptr || !Owner->Girl || !Owner->Girl->HasUnmarkedAction(this))
        return;
    Vesk::MemoryImage* mark = AsPicture(IMAGE_MARK_GIRL);
    if (mark == nullptr)
        return;
    const FRect rect(markerPoint.x, markerPoint.y, mark->mWidth, mark->mHeight);
    const FRect cover = FRect::Intersect(rect, Owner->Girl->Bounds);
    const double coverW = std::max(cover.width, 0.0);
    const double coverH = std::max(cover.height, 0.0);
    // Reaching 5 pixels in one direction is enough to hide the marker: an overlap of 20 by 3 hides
    // it, one of 4 by 4 does not.
    if (coverW < kMarkerCover && coverH < kMarkerCover)
        DrawImageRect(*g, mark, rect, Matrix::Scaling(1.0f), Color::White);
}

BasePan::BasePan(Level* level, float x, float y) : Pan(level, x, y) {}

// With two servings, each one runs over its own half of the range. SetFillLevel(1) on a used-up
// pan sets servingsLeft to 2 and stores 1; 0.5 then stores 0.75, and 0 stores 0.5 and leaves one
// serving. From there 0.5 stores 0.25, and 0 stores 0 and uses up the last.
float BasePan::SetFillLevel(float level)
{
    float v = std::fmin(std::fmax(level, 0.0f), 1.0f);
    if (!singleServing)
    {
        if (v == 1.0f && servingsLeft <= 0)
            servingsLeft = 2;
        // Remembered before the mapping, which turns the 0 that ends the first serving into 0.5.
        // The count drops only after the mapping, so that last value still belongs to the serving
        // being finished.
        const bool emptied = v == 0.0f;
        if (servingsLeft == 2)
            v = 0.5f + v * 0.5f;
        else if (servingsLeft == 1)
            v = v * 0.5f;
        if (emptied && servingsLeft > 0)
            --servingsLeft;
    }
    // Any change of the stored level restarts the ripple, whether the water rises or sinks.
    if (v != targetLevel)
        rippleTime = 0.0f;
    targetLevel = v;
    return v;
}

void BasePan::Update()
{
    // A rise shows at once, while a fall of 0.5 takes about fifty updates. The snap also makes the
    // shown level land exactly on its target, which the comparisons with 0 and 1 in UpdateInUse
    // depend on.
    if (std::fabs(shownLevel - targetLevel) < kSnapDistance || targetLevel > shownLevel)
        shownLevel = targetLevel;
    else
        shownLevel -= kDrainStep;

    // A visit asked for while the pan was empty does nothing once the pan is full.
    if (Owner != nullptr && Owner->Girl)
        if (ObjectAction* pending = Owner->Girl->FindPendingAction(this))
            GetAction(pending);

    // An animal already ordered to leave still counts as blocking, so its ring stays until the pan
    // is filled or the animal lets go of it.
    const bool blocked = occupant != nullptr && (occupant->waitingAtPan || occupant->leaving);
    if (blocked && refilling == 0 && state == 0)
    {
        const int waitSeconds = Owner != nullptr ? Owner->AnimalWait : 0;
        const int bonus = Owner != nullptr ? Owner->ProductTime : 0;
        patienceRing->SetDuration(waitSeconds * kTicksPerSecond, bonus);
        HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
        // The animal's patience stands still while a hint is on screen, so reading costs the
        // player no time.
        if (hints == nullptr || hints->CurrentId <= 0)
        {
            patienceRing->Update(true);
            if (patienceRing->IsFull())
                occupant->leaving = true;
        }
    }
    else
    {
        // Filling the pan in time calls back an animal that was ordered to leave. During a pouring
        // the ring is already cleared, but the order stands until state becomes 1.
        if (occupant != nullptr && state == 1)
            occupant->leaving = false;
        patienceRing->angle = 0.0f;
    }
    Flash = std::fmax(Flash - 0.01f, 0.0f);
    // UpdateInUse sets Bounds after this step, so the offset uses the height from the update
    // before. A height of 40 with the factor 0.75 gives 30.
    DepthOffset = static_cast<float>(Bounds.height) * depthFactor;
}

bool BasePan::UpdateInUse()
{
    if (!IsInUse())
        return false;
    BasePan::Update();
    // Between the two ends state keeps its value: a draining pan counts as full until the last of
    // it is gone, and a filling one as empty until it reaches 1.
    if (shownLevel == 1.0f)
        state = 1;
    else if (shownLevel == 0.0f)
        state = 0;
    // The pan's place is that of its upgraded picture, whichever picture is drawn.
    if (boundsPicture != nullptr)
        Bounds =
            FRect(boundsPoint.x, boundsPoint.y, PictureWidth(boundsPicture), PictureHeight(boundsPicture));
    return true;
}

WaterPan::WaterPan(Level* level, float x, float y) : BasePan(level, x, y)
{
    MarkClass(ObjectClass::WaterPan);
    // No ripple before the level first changes.
    rippleTime = 100.0f;
    // The glow counts down only in Update, so it waits until the pen has animals.
    if (NewlyBought(level, u"waterpans"))
        Flash = kNewPanFlash;
}

WaterPan::~WaterPan() = default;

void WaterPan::SetPictures(Vesk::Image* backUp, Vesk::Image* backStd, FPoint back, Vesk::Image* frontUp,
                           Vesk::Image* frontStd, FPoint front, Vesk::Image* waterImage, FPoint waterAt,
                           Vesk::Image* strokeImage, FPoint strokeAt, const char16_t* rippleName,
                           FPoint rippleAt)
{
    backUpgraded = backUp;
    backStandard = backStd;
    backPoint = back;
    frontUpgraded = frontUp;
    frontStandard = frontStd;
    frontPoint = front;
    water = waterImage;
    waterPoint = waterAt;
    stroke = strokeImage;
    strokePoint = strokeAt;
    ripple = FieldAnimation(Owner, rippleName);
    ripplePoint = rippleAt;
    boundsPicture = backUpgraded;
    boundsPoint = backPoint;
}

void WaterPan::Update()
{
    if (UpdateInUse())
        rippleTime += kRippleStep;
}

void WaterPan::PourFillLevel(float level)
{
    // The pouring shows the rising water; the servings come with the final level.
    const bool single = singleServing;
    // As a single serving, even a poured level of 1 leaves servingsLeft alone. The flag must be
    // put back afterwards, since ShowsUpgrade chooses the pictures by it.
    singleServing = true;
    SetFillLevel(level);
    singleServing = single;
}

bool WaterPan::AcceptsItem(gc<HandObject> item)
{
    return item && item->IsA(ObjectClass::Bucket);
}

void WaterPan::Draw(Graphics* g)
{
    if (!IsInUse())
        return;
    const bool upgraded = ShowsUpgrade();
    DrawPicture(*g, upgraded ? backUpgraded : backStandard, backPoint);
    // At a shown level of 0.5 the water lies 4 pixels lower and is half transparent; the ripple
    // sinks and fades with it.
    const int sink = static_cast<int>(RoundHalfUp((1.0f - shownLevel) * kWaterSink));
    if (Vesk::MemoryImage* picture = AsPicture(water))
        DrawImageRect(*g, picture,
                      FRect(waterPoint.x, waterPoint.y + sink, picture->mWidth, picture->mHeight),
                      Matrix::Scaling(1.0f), Color(1.0f, 1.0f, 1.0f, shownLevel));
    // A ripple past its last frame is not drawn, so it plays once after each change of level.
    const int t = static_cast<int>(rippleTime);
    if (ripple && t < ripple->GetFrameCount())
    {
        const Color saved = g->currentColor;
        g->currentColor.a *= shownLevel;
        ripple->SetFrame(t);
        ripple->Draw(*g, static_cast<float>(ripplePoint.x), static_cast<float>(ripplePoint.y + sink), false);
        g->currentColor = saved;
    }
    DrawPicture(*g, upgraded ? frontUpgraded : frontStandard, frontPoint);
    if (Hovered && state == 0)
        DrawPicture(*g, stroke, strokePoint);
    // Drawn last, so that her stream falls in front of the pan.
    if (Owner != nullptr && Owner->Girl && Owner->Girl->CountActions(this) > 0)
        Owner->Girl->DrawWaterFlow(g);
}

EatPan::EatPan(Level* level, float x, float y) : BasePan(level, x, y)
{
    if (NewlyBought(level, u"foodpans"))
        Flash = kNewPanFlash;
}

EatPan::~EatPan() = default;

void EatPan::SetPictures(Vesk::Image* panUp, Vesk::Image* panStd, FPoint pan, const char16_t* feedName,
                         FPoint feedAt, Vesk::Image* strokeImage, FPoint strokeAt)
{
    panUpgraded = panUp;
    panStandard = panStd;
    panPoint = pan;
    feed = FieldAnimation(Owner, feedName);
    feedPoint = feedAt;
    stroke = strokeImage;
    strokePoint = strokeAt;
    boundsPicture = panUpgraded;
    boundsPoint = panPoint;
}

void EatPan::Update()
{
    UpdateInUse();
}

void EatPan::Draw(Graphics* g)
{
    if (!IsInUse())
        return;
    DrawPicture(*g, ShowsUpgrade() ? panUpgraded : panStandard, panPoint);
    if (feed)
    {
        // A level of 0.75 gives 3.75 and so frame 4; 0.05 rounds to frame 0, which stands for no
        // feed and is not drawn.
        const int frame = feed->SetFrame(static_cast<int>(RoundHalfUp(shownLevel * kFeedSteps)));
        if (frame != 0)
            feed->Draw(*g, static_cast<float>(feedPoint.x), static_cast<float>(feedPoint.y), false);
    }
    if (Hovered && state == 0)
        DrawPicture(*g, stroke, strokePoint);
}

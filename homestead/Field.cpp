// The fields' shared behaviour: the stages, the purchase, Grand's harvest portion by portion,
// and the drawing of the field with its tab.
#include "homestead/Field.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Grand.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/FieldTab.h"
#include "homestead/Place.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// At this step a pulse of 1.5 lasts about 150 updates.
constexpr float kRefusalStep = 0.01f;
// Grand's point beside a field that has no portion standing: right of its picture, this far up.
constexpr double kGrandRaise = 50.0;
// A refusal's tint: three dips (the pulse's 1.5 times 4 pi is three turns) down to a quarter.
constexpr float kRefusalTurns = 4.0f;
constexpr float kRefusalDepth = 0.75f;

// Hints the grain field shows while it waits to be bought, and closes when it is.
constexpr int kHintBuyGrain = 610;

Grand* KeeperOf(Level* level)
{
    return level != nullptr ? level->Grand.Get() : nullptr;
}

} // namespace

gc<Animation> FieldAnimation(Level* level, const char16_t* name)
{
    Game* game = level != nullptr ? level->game : nullptr;
    if (game == nullptr)
        return gc<Animation>();
    return gc<Animation>(new Animation(0.0f, 0.0f, GetAnimation(game->animationRegistry, name)));
}

Field::Field(Level* level, FieldKind kind, float x, float y) : LiveObject(level, x, y), Kind(kind)
{
    Anchor = PointF(0.0f, 1.0f);
}

Field::~Field() = default;

void Field::FinishSetup(const char16_t* priceKey, const char16_t* tabAnimation, const FPoint& tabPosition,
                        Vesk::Image* overlay, const FPoint& overlayAt, const char16_t* newItemKey)
{
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    if (game != nullptr)
        Price = game->prices.GetPrice(priceKey);
    tab = gc<FieldTab*>(new FieldTab(Owner, static_cast<float>(tabPosition.x),
                                     static_cast<float>(tabPosition.y), FieldAnimation(Owner, tabAnimation)));
    // The tab gets its figure here, so the price must be looked up before this line.
    tab->price = Price.buy;
    overlayImage = overlay;
    overlayPoint = overlayAt;
    PlayerProgress* progress = Owner != nullptr ? Owner->CurrentProgress() : nullptr;
    if (progress != nullptr && progress->newItems.Contains(newItemKey))
        Flash = kNewItemGlow;
    UpdateRect();
}

FPoint* Field::GetWorkPoint(FPoint* out, int)
{
    *out = FPoint(Position.x, Position.y);
    return out;
}

FPoint* Field::PortionPoint(FPoint* out, int n, const FPoint (&table)[kFieldPortions])
{
    // The base version is named outright: a virtual call would come back here without end from a
    // kind whose GetWorkPoint uses this method, when n is out of range.
    if (n < 0 || n >= kFieldPortions)
        return Field::GetWorkPoint(out, n);
    *out = table[n];
    return out;
}

FPoint* Field::GetAltPoint(FPoint* out, int n)
{
    return GetWorkPoint(out, n);
}

Vesk::Image* Field::GetStageImage(int)
{
    return nullptr;
}

FPoint* Field::GetStageImageOffset(FPoint* out, int)
{
    *out = FPoint(0.0, 0.0);
    return out;
}

// A stage stands for portion stage - 1: stage 6 is portion 5, which is odd, so he is mirrored;
// stage 5 is portion 4, so he is not.
bool Field::IsGrandMirrored() const
{
    return stage >= 1 && stage <= kFieldFull && (stage - 1) % 2 == 1 && Kind != FieldKind::Hay;
}

// Three points are set in rising order of rank, the later overwriting the earlier: the picture's
// right edge, the field's fixed point, and the stand point of the current portion while one is
// left. record must not be null.
ObjectAction* Field::GetGrandAction(ObjectAction* record)
{
    FPoint point(Position.x + (Current ? Current->GetFrameWidth() : 0.0f), Position.y - kGrandRaise);
    if (grandPoint.x >= 0.0)
        point = grandPoint;
    if (stage >= 1 && stage <= kFieldFull)
        GetAltPoint(&point, stage - 1);
    record->x = static_cast<float>(point.x);
    record->y = static_cast<float>(point.y);
    record->target = this;
    record->action = 1;
    // The keeper flag of his job mirrors him while he works it.
    record->keeper = IsGrandMirrored();
    return record;
}

ObjectAction* Field::PendingGrandAction() const
{
    Grand* grand = KeeperOf(Owner);
    return grand != nullptr ? grand->FindPendingAction(const_cast<Field*>(this)) : nullptr;
}

void Field::Update()
{
    LiveObject::Update();
    refusalPulse = std::max(0.0f, refusalPulse - kRefusalStep);
    // The waiting trip is rewritten on each update because the stage can change while it is
    // queued, and with it the stand point and the mirroring.
    if (ObjectAction* pending = PendingGrandAction())
        GetGrandAction(pending);
    if (stage == kFieldEmpty)
    {
        // From 100, the count drops below 0 on the 101st update, and the stage goes from 0 to 7.
        --emptyCountdown;
        if (emptyCountdown < 0)
            stage = kFieldForSale;
    }
    if (IsBuyable())
    {
        if (Kind == FieldKind::Grain)
        {
            if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
                hints->ShowHint(kHintBuyGrain);
        }
        if (tab)
        {
            // Both values are set again on each update, so the tab is held in this state for as
            // long as the field can be bought.
            tab->fade = 1.0f;
            tab->active = false;
        }
    }
    else if (tab && !tab->active)
    {
        // A field given its crop some other way than bought (the cheat words write the stage
        // alone) lets its price go as a bought one does; a full field showing a price would
        // offer what cannot be bought.
        tab->active = true;
    }
    if (tab)
        tab->Update();
    // The stage serves directly as the frame number, 0 to 7, which is why the outline sits outside
    // that range at 8.
    if (Current)
        Current->SetFrame(stage);
}

void Field::OnClick()
{
    if (!IsBuyable())
    {
        Grand* grand = KeeperOf(Owner);
        // A click is ignored while a trip to this field is already pending, so clicking repeatedly
        // does not queue him several times.
        if (grand == nullptr || grand->CountPendingActions(this) >= 1)
            return;
        ObjectAction action;
        GetGrandAction(&action);
        // The mirror flag reaches his queued job at the next update, which rewrites it.
        grand->AddAction(this, action.action, action.x, action.y);
        return;
    }
    PlayerProgress* progress = Owner != nullptr ? Owner->CurrentProgress() : nullptr;
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    // No progress counts as no money, so a price above 0 is then refused; money equal to the price
    // is enough.
    const int money = progress != nullptr ? progress->extraMoney.to : 0;
    if (money < Price.buy)
    {
        refusalPulse = kRefusalPulse;
        if (Owner != nullptr)
            Owner->MoneyWarning = kRefusalPulse;
        if (game != nullptr)
            game->PlaySound(SOUND_MONEY_OUT);
        return;
    }
    // Going full also halts the empty countdown, which runs only at stage 0, so a field bought
    // early is not put up for sale again by it.
    stage = kFieldFull;
    // The coins fly from the money counter to the field; the money goes at once.
    if (Owner != nullptr)
        Owner->AddCoinTrail(-Price.buy, static_cast<float>(markerPoint.x), static_cast<float>(markerPoint.y),
                            false);
    if (game != nullptr)
        game->PlaySharedSound(SOUND_MONEY_FIELD, false, nullptr);
    if (tab)
        tab->active = true;
    if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
        hints->CloseHint(kHintBuyGrain);
}

// A harvest takes two calls, told apart by workStep. At stage 6 the first call starts the work,
// gives Grand the picture of portion 5 and returns 0; the second makes the crop, lowers the stage
// to 5 and returns -1.
int Field::DoAction(int code)
{
    if (code != 1)
        return -1;
    Grand* grand = KeeperOf(Owner);
    // This comes before any use of stage - 1, which would be -1 or 6 here, outside the portions.
    if (IsBuyable())
    {
        if (grand != nullptr)
            grand->Refused = true;
        return -1;
    }
    // A field delivers only onto an empty place.
    if (IsPlaceOccupied())
    {
        workStep = 0;
        // A harvest cut short takes its picture with it, or it would stay over him.
        if (grand != nullptr)
        {
            grand->Refused = true;
            grand->WorkImage = nullptr;
        }
        return -1;
    }
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    if (workStep == 0)
    {
        switch (Kind)
        {
        case FieldKind::Hay:
            if (grand != nullptr)
                grand->StartHayFieldWork();
            if (hints != nullptr)
                hints->CloseHint(2740);
            break;
        case FieldKind::Clover:
            if (grand != nullptr)
                grand->StartCloverFieldWork();
            if (hints != nullptr)
                hints->CloseHint(740);
            break;
        case FieldKind::Grain:
            if (grand != nullptr)
                grand->StartGrainFieldWork();
            if (hints != nullptr)
            {
                for (int id : {340, 1310, 1720})
                    hints->CloseHint(id);
            }
            break;
        }
        workStep = 1;
        if (grand != nullptr)
        {
            // The stage is lowered only when the work ends, so stage - 1 is still the portion he
            // is harvesting.
            grand->WorkImage = GetStageImage(stage - 1);
            GetStageImageOffset(&grand->WorkImagePosition, stage - 1);
        }
        return 0;
    }

    if (grand != nullptr)
        grand->WorkImage = nullptr;
    gc<HandObject*> crop = CreateCrop();
    if (hints != nullptr)
    {
        switch (Kind)
        {
        case FieldKind::Grain:
            hints->CloseHint(340);
            for (int id : {350, 1320, 1730, 2240})
                hints->ShowHint(id);
            break;
        case FieldKind::Clover:
            hints->CloseHint(740);
            hints->ShowHint(750);
            break;
        case FieldKind::Hay:
            hints->CloseHint(2740);
            hints->ShowHint(2750);
            break;
        }
    }
    PutOnPlace(crop);
    // From 1 the stage reaches 0, and the countdown must be set afresh, because an earlier
    // emptying has already used some or all of it.
    --stage;
    if (stage <= 0)
    {
        stage = kFieldEmpty;
        emptyCountdown = kFieldEmptyUpdates;
    }
    workStep = 0;
    return -1;
}

// The quarter-turn shift makes a pulse of 0 give a sine of -1 and so a tint of 1. At 0.25 the sine
// is 1 and the tint 0.25; at 0.5 the tint is back at 1.
float Field::RefusalTint() const
{
    const float pi = std::numbers::pi_v<float>;
    return 1.0f - (std::sin(refusalPulse * kRefusalTurns * pi - pi / 2.0f) + 1.0f) * 0.5f * kRefusalDepth;
}

void Field::DrawTabAndMarker(Graphics* g)
{
    if (tab)
    {
        // Only green and blue are scaled, which turns the tab red. The saved colour is put back so
        // that the marker and later drawing are not tinted too.
        const Color saved = g->currentColor;
        const float tint = RefusalTint();
        g->currentColor.g *= tint;
        g->currentColor.b *= tint;
        tab->Draw(g);
        g->currentColor = saved;
    }
    if (PendingGrandAction() != nullptr)
    {
        if (Vesk::MemoryImage* mark = dynamic_cast<Vesk::MemoryImage*>(IMAGE_MARK_GRAND))
            DrawImageAt(*g, mark, static_cast<float>(markerPoint.x), static_cast<float>(markerPoint.y));
    }
}

void Field::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (Hovered && Current)
    {
        // The outline is drawn first and lies under the field. It borrows the same animation, so
        // the real frame must be restored before the second draw.
        const int frame = Current->frame;
        Current->SetFrame(kFieldStrokeFrame);
        LiveObject::Draw(g);
        Current->SetFrame(frame);
    }
    LiveObject::Draw(g);
    DrawTabAndMarker(g);
}

void Field::DrawOverlay(Graphics* g)
{
    if (g == nullptr || overlayImage == nullptr)
        return;
    if (Vesk::MemoryImage* picture = dynamic_cast<Vesk::MemoryImage*>(overlayImage))
        DrawImageAt(*g, picture, static_cast<float>(overlayPoint.x), static_cast<float>(overlayPoint.y));
}

// A field with no place counts as unoccupied; the harvest then runs as usual and PutOnPlace adds
// nothing.
bool Field::IsPlaceOccupied() const
{
    return cropPlace && cropPlace->Goods.Count() > 0;
}

void Field::PutOnPlace(const gc<HandObject*>& crop)
{
    if (cropPlace)
        cropPlace->AddGood(crop);
}

// The planting tabs: the kind's sign, the bed's glow and ripple, the click that sends the girl,
// and the planting that puts the new plant on the place.
#include "homestead/plants/VegetTab.h"

#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/plants/PlantAnimation.h"
#include "homestead/plants/Vegetables.h"

#include <algorithm>
#include <cmath>

namespace
{

// Carries a tab from offer to planted place. SetKind loads the sign of the kind on offer, OnClick
// notes that kind and queues an action for the girl, and she calls DoAction twice: the first call
// starts her planting, the second builds the plant and stores it in the level's FruitPlaces.
// Meanwhile Update moves three separate states, the hover glow with its ripple, the sign's frame
// and the fade, which Draw and DrawGlow read. FruitPlaces alone decides whether a place is taken;
// the tab keeps no flag of its own for it.
constexpr const char16_t* kRippleAnimation = u"Ripple";

// Added or taken per update: from 0 the phase reaches kHoverPhaseTop, about 4.4, in 22 updates.
constexpr float kHoverStep = 0.2f;
// The glow overshoots at pi and settles at 1.4 pi while the pointer stays.
constexpr float kHoverPhaseTop = 1.4f * kPiF;
constexpr float kGlowStrength = 0.3f;
constexpr float kFadeStep = 0.01f;
// The sign and the ripple sit this far above the place.
constexpr float kSignLift = 10.0f;
// Where the girl stands to plant, from the place.
constexpr float kPlantStandX = 18.0f;
constexpr float kPlantStandY = -7.0f;

// The hints closed when planting starts, and shown once a plant is in.
constexpr int kHintPlantChosen = 10;
constexpr int kHintPlantHere = 1740;
constexpr int kHintPlanted = 20;

// Holds the addresses of the image globals, not the images, so SetPlaceImage picks up whatever
// they point to when it runs, not when the table was built.
struct PlaceImageRow
{
    Vesk::Image* const* image;
    float x, y;
    Vesk::Image* const* orchardImage;
    float orchardX, orchardY;
};

const PlaceImageRow kPlaceImages[kTabPlaces] = {
    {&IMAGE_VEGET_BED1, 514, 397, &IMAGE_FRU_BED1, 520, 400},
    {&IMAGE_VEGET_BED2, 553, 377, &IMAGE_FRU_BED2, 563, 378},
    {&IMAGE_VEGET_BED3, 543, 438, &IMAGE_FRU_BED3, 551, 439},
    {&IMAGE_VEGET_BED4, 592, 411, &IMAGE_FRU_BED4, 601, 413},
    {&IMAGE_VEGET_BED5, 573, 479, &IMAGE_FRU_BED5, 584, 483},
    {&IMAGE_VEGET_BED6, 634, 445, &IMAGE_FRU_BED6, 645, 452},
    {&IMAGE_FLOWER_PLACE_UP, 391, 420, &IMAGE_FLOWER_PLACE_UP, 391, 420},
    {&IMAGE_FLOWER_PLACE_DOWN, 398, 485, &IMAGE_FLOWER_PLACE_DOWN, 398, 485},
};

const char16_t* SignName(int kind)
{
    switch (kind)
    {
    case kVegetPumpkin:
        return u"Vegetables\\PumpkinTab";
    case kVegetCabbage:
        return u"Vegetables\\CabbageTab";
    case kVegetWatermelon:
        return u"Vegetables\\WatermelonTab";
    case kVegetMelon:
        return u"Vegetables\\MelonTab";
    case kVegetApple:
        return u"Trees\\AppleTab";
    case kVegetPear:
        return u"Trees\\PearTab";
    case kVegetPlum:
        return u"Trees\\PlumTab";
    case kVegetPeach:
        return u"Trees\\PeachTab";
    case kVegetFlower:
        return u"Flowers\\FlowerTab";
    default:
        return nullptr;
    }
}

} // namespace

VegetTab::VegetTab(Level* owner, float x, float y) : LiveObject(owner, x, y)
{
    MarkClass(ObjectClass::VegetTab);
    rippleAnimation = LoadLevelAnimation(owner, kRippleAnimation);
    SetKind(kVegetNone);
}

VegetTab::~VegetTab()
{
    tabAnimation = gc<Animation>();
    rippleAnimation = gc<Animation>();
}

void VegetTab::SetKind(int newKind)
{
    kind = newKind;
    // With signs held back the kind is still stored, but the earlier animation stays; a later
    // SetKind with showTab set loads the sign.
    if (!showTab)
        return;
    tabAnimation = LoadLevelAnimation(Owner, SignName(newKind));
    SetLayer(0, tabAnimation);
    Current = tabAnimation;
    UpdateRect();
}

void VegetTab::SetPlaceImage(int index)
{
    // An index outside the table leaves the earlier image and position as they are.
    if (index < 0 || index >= kTabPlaces)
        return;
    const PlaceImageRow& row = kPlaceImages[index];
    const bool orchard = Owner != nullptr && Owner->IsOrchard();
    placeImage = orchard ? *row.orchardImage : *row.image;
    placeImagePos = orchard ? FPoint(row.orchardX, row.orchardY) : FPoint(row.x, row.y);
}

bool VegetTab::PlaceTaken() const
{
    // IsLevelPlace comes first because FruitPlaces is for places 0 to 5; a flower place therefore
    // never counts as taken.
    return IsLevelPlace() && Owner != nullptr && Owner->FruitPlaces[placeIndex];
}

Girl* VegetTab::TheGirl() const
{
    return Owner != nullptr ? Owner->Girl.Get() : nullptr;
}

int VegetTab::GirlActions() const
{
    const Girl* girl = TheGirl();
    return girl != nullptr ? girl->CountActions(const_cast<VegetTab*>(this)) : 0;
}

int VegetTab::GirlPendingActions() const
{
    const Girl* girl = TheGirl();
    return girl != nullptr ? girl->CountPendingActions(const_cast<VegetTab*>(this)) : 0;
}

bool VegetTab::HitTest(float x, float y)
{
    if (!tabAnimation)
        return false;
    return LiveObject::HitTest(x, y);
}

void VegetTab::OnClick()
{
    if (PlaceTaken() || GirlPendingActions() > 0 || !showTab)
        return;
    // Kept apart from kind, since SetKind may change the offer while she is on her way; DoAction
    // plants what was clicked.
    chosenKind = kind;
    // She plants standing beside the place on its own side of the bed; a flower bed sends her
    // itself.
    if (IsLevelPlace())
    {
        if (Girl* girl = TheGirl())
        {
            // Odd places have her to the right, even ones to the left: for an odd place at (600,
            // 400) she stands at (618, 393).
            const float side = (placeIndex & 1) != 0 ? kPlantStandX : -kPlantStandX;
            girl->AddAction(this, kTabPlant, Position.x + side, Position.y + kPlantStandY);
        }
    }
    if (Owner != nullptr)
    {
        // Every tab of the level rewinds its ripple and starts fading its sign.
        for (const gc<VegetTab*>& tab : Owner->Tabs)
        {
            if (!tab)
                continue;
            if (tab->rippleAnimation)
                tab->rippleAnimation->Reset();
            tab->clicked = true;
            // For a flower place this first step is what starts the fade, since UpdateFade goes on
            // only while fade is below 1. A level place for which the girl has no action returns
            // to 1 at its next UpdateFade.
            tab->fade -= kFadeStep;
        }
    }
    else
    {
        if (rippleAnimation)
            rippleAnimation->Reset();
        clicked = true;
        fade -= kFadeStep;
    }
}

// Works in two calls told apart by plantStep: at 0 it becomes 1 and the call returns 0, at 1 it
// becomes 0 and the plant is made. A place already taken gives -1 before either step.
int VegetTab::DoAction(int code)
{
    if (code != kTabPlant || PlaceTaken())
        return -1;
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    if (plantStep == 0)
    {
        if (hints != nullptr)
        {
            hints->CloseHint(kHintPlantChosen);
            hints->CloseHint(kHintPlantHere);
        }
        plantStep = 1;
        if (Girl* girl = TheGirl())
        {
            if ((placeIndex & 1) != 0)
                girl->StartPlantingLeft();
            else
                girl->StartPlantingRight();
        }
        return 0;
    }

    plantStep = 0;
    if (!IsPlantKind(chosenKind) || Owner == nullptr || !IsLevelPlace())
        return -1;
    gc<Veget> plant = MakePlant(chosenKind, Owner, Position.x, Position.y);
    if (!plant)
        return -1;
    plant->placeIndex = placeIndex;
    plant->UpdateRect();
    Owner->FruitPlaces[placeIndex] = plant;
    if (hints != nullptr)
        hints->ShowHint(kHintPlanted);
    // The first level keeps the well shut until something has been planted.
    Owner->Enabled[kGateWell] = true;
    // Set before SetKind, which loads no sign without it. The kind passed is the one on offer now,
    // not the one just planted.
    showTab = true;
    SetKind(kind);
    return -1;
}

void VegetTab::Update()
{
    if (tabAnimation)
        LiveObject::Update();
    UpdateGlow();
    UpdateSign();
    UpdateFade();
}

void VegetTab::UpdateGlow()
{
    if (Hovered)
    {
        // Armed again only by an update without hover, so the ripple plays once per visit of the
        // pointer.
        if (rippleArmed)
        {
            rippleOn = true;
            rippleArmed = false;
        }
        hoverPhase = std::min(hoverPhase + kHoverStep, kHoverPhaseTop);
    }
    else
    {
        // Past the peak the phase is mirrored to the rising side, where the glow is equally
        // strong: 1.4 pi becomes 0.6 pi. The glow then sinks at once and does not climb through
        // the peak again.
        if (hoverPhase > kPiF)
            hoverPhase = 2.0f * kPiF - hoverPhase;
        hoverPhase = std::max(0.0f, hoverPhase - kHoverStep);
        rippleArmed = true;
    }
    if (rippleOn && rippleAnimation)
    {
        rippleAnimation->Update(1.0f);
        if (rippleAnimation->loops > 0)
        {
            rippleOn = false;
            rippleAnimation->Reset();
        }
    }
    else if (rippleOn)
    {
        rippleOn = false;
    }
}

void VegetTab::UpdateSign()
{
    if (!tabAnimation)
        return;
    if (!clicked)
    {
        // Held at frame 0 with loops at 0, so the loop count seen after a click starts from that
        // click.
        tabAnimation->SetFrame(0);
        tabAnimation->loops = 0;
    }
    else if (tabAnimation->loops > 0)
    {
        tabAnimation->SetFrame(0);
    }
}

void VegetTab::UpdateFade()
{
    // A level place fades as long as the girl has an action for it, a flower place as long as fade
    // is below 1.
    const bool fading = IsLevelPlace() ? GirlActions() > 0 : fade < 1.0f;
    if (fading)
    {
        fade -= kFadeStep;
        if (fade < 0.0f)
        {
            fade = 0.0f;
            // An empty level place stays at 0 until the plant is in or the errand ends; a flower
            // place needs only showTab.
            if (IsLevelPlace() ? PlaceTaken() : showTab)
            {
                clicked = false;
                fade = 1.0f;
            }
        }
    }
    else if (IsLevelPlace())
    {
        // A cancelled errand restores the sign at once.
        clicked = false;
        fade = 1.0f;
    }
}

void VegetTab::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (Hovered || clicked || fade < 1.0f)
    {
        const Color saved = g->currentColor;
        const FRect bounds = Bounds;
        g->currentColor.a = saved.a * fade;
        // The lift is for this one draw; if Bounds were not put back, the sign would climb by 10
        // with each frame.
        Bounds.y -= kSignLift;
        LiveObject::Draw(g);
        Bounds = bounds;
        g->currentColor = saved;
    }
    Vesk::MemoryImage* mark = dynamic_cast<Vesk::MemoryImage*>(IMAGE_MARK_GIRL);
    if (mark != nullptr && GirlPendingActions() > 0)
        DrawImageAt(*g, mark, Position.x - static_cast<float>(mark->GetWidth()) / 2.0f,
                    Position.y - kSignLift - static_cast<float>(mark->GetHeight()) / 2.0f);
}

float VegetTab::GlowAmount(float phase)
{
    // The same as 0.3 * (1 - cos(phase)) / 2: 0 at phase 0, 0.3 at pi and about 0.2 at 1.4 pi.
    return kGlowStrength * (std::sin(phase - kPiF / 2.0f) + 1.0f) / 2.0f;
}

void VegetTab::DrawGlow(VegetTab* tab, Graphics* g)
{
    if (tab == nullptr || g == nullptr)
        return;
    const float p = GlowAmount(tab->hoverPhase);
    // At rest the glow adds nothing to the bed the scenery already shows: it is left out.
    Vesk::MemoryImage* bed = p > 0.0f ? dynamic_cast<Vesk::MemoryImage*>(tab->placeImage) : nullptr;
    if (bed != nullptr)
    {
        const bool savedMode = g->GetAdditiveColor();
        g->SetAdditiveColor(true);
        const Color saved = g->currentColor;
        // Blue is added at half strength, which makes the glow yellowish: with white at the peak
        // it adds 0.3, 0.3 and 0.15.
        g->currentColor = Color(saved.r * p, saved.g * p, saved.b * p / 2.0f, saved.a);
        DrawImageAt(*g, bed, static_cast<float>(tab->placeImagePos.x),
                    static_cast<float>(tab->placeImagePos.y));
        g->currentColor = saved;
        g->SetAdditiveColor(savedMode);
    }
    if (tab->rippleOn && tab->rippleAnimation)
    {
        Animation& ripple = *tab->rippleAnimation;
        g->PushAdditiveDrawMode();
        ripple.Draw(*g, tab->Position.x - ripple.GetFrameWidth() / 2.0f,
                    tab->Position.y - kSignLift - ripple.GetFrameHeight() / 2.0f, false);
        g->PopDrawMode();
    }
}

/*
 * Runs and draws a goal panel, and maps goal kinds to delivery counters. Update advances position,
 * fade and swing by fixed steps per call, so speed follows the update rate. Draw only reads that
 * state and turns it into a transform and an opacity. The owner sets TargetX and Done from
 * outside, and Gone reports that a finished panel has faded out.
 */
#include "gameplay/Goal.h"

#include "engine/core/Color.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "engine/text/TextProbe.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"

namespace
{

// A panel made away from the row (X below this) starts at its place.
constexpr float kNewPanelBelow = -99.0f;
// Must stay below kNewPanelBelow, or a new panel would slide in from the left instead of starting
// at its place.
constexpr float kUnplaced = -100.0f;
constexpr float kFadeStep = 0.02f;
constexpr float kSlidePull = 0.02f;
constexpr float kSlideDamping = 0.91f;
constexpr float kSwingPull = 0.05f;
constexpr float kSwingDamping = 0.9f;
constexpr float kSwingRest = 10.0f;
constexpr float kSwingTimerStep = 0.01f;

// The panel's place on the screen and what sits on it.
constexpr float kPanelTop = 552.0f;
constexpr float kSwingPivotX = 10.0f;
constexpr float kIconCentreX = 22.0f;
constexpr float kIconCentreY = 575.0f;
constexpr float kTextLeft = 40.0f;
constexpr float kMoneyTextLeft = 35.0f;
constexpr float kTextCentreYLine = 575.5f;
constexpr float kTextBox = 200.0f;

// Delivered-goods counter of each kind 0..37, -1 for the animal kinds.
constexpr int kKindCounters[kGoalLastGoodKind + 1] = {
    kCounterPumpkin,
    kCounterCabbage,
    kCounterWatermelon,
    kCounterMelon,
    kCounterApple,
    kCounterPear,
    kCounterPlum,
    kCounterPeach,
    -1,
    kCounterGooseEgg,
    -1,
    kCounterWool,
    -1,
    kCounterGoatMilk,
    -1,
    kCounterHenEgg,
    kCounterBread,
    kCounterHoney,
    kCounterHoneyPie,
    -1,
    -1,
    kCounterCowMilk,
    kCounterSourCream,
    kCounterCheese,
    kCounterMelonPie,
    kCounterApplePie,
    kCounterPlumPie,
    kCounterPumpkinPie,
    kCounterBrownWool,
    kCounterPeachCurd,
    kCounterScarf,
    kCounterThreads,
    kCounterWoolMittens,
    kCounterPearYoughurt,
    kCounterTurkeyEgg,
    -1,
    -1,
    -1,
};

Vesk::MemoryImage* Picture(Vesk::Image* image)
{
    // Gives null for a null image or one of another class, so callers test the result before
    // drawing.
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

} // namespace

int GoalKindCounter(int kind)
{
    // Money (99) lies past the table's end, so this range test must come before the lookup.
    if (kind < 0 || kind > kGoalLastGoodKind)
        return -1;
    return kKindCounters[kind];
}

bool IsLiveGoalKind(int kind)
{
    // These are exactly the kinds with -1 in kKindCounters; change both together.
    switch (kind)
    {
    case 8:
    case 10:
    case 12:
    case 14:
    case 19:
    case 20:
    case 35:
    case 36:
    case 37:
        return true;
    default:
        return false;
    }
}

Goal::Goal() = default;

Goal::Goal(int kind, Vesk::Image* icon, const String& text)
    : X(kUnplaced), Kind(kind), TargetX(kUnplaced), Icon(icon), Text(text)
{
    Vesk::Image* background = kind == kMoneyGoalKind ? IMAGE_GUI_GOAL_MONEY : IMAGE_GUI_GOAL;
    Width = background != nullptr ? static_cast<float>(background->mWidth) : 0.0f;
}

void Goal::Update()
{
    // TargetX also starts at -100, so the panel stays off the row until the owner sets a target.
    if (X < kNewPanelBelow)
        X = TargetX;
    // A full fade takes about 50 updates; clearing Done midway fades the panel back in from its
    // current Alpha.
    Alpha += Done ? -kFadeStep : kFadeStep;
    if (Alpha < 0.0f)
        Gone = true;
    else if (Alpha > 1.0f)
        Alpha = 1.0f;
    // A damped spring: 100 pixels from the target at rest, the first step is 100 * 0.02 * 0.91 =
    // 1.82 pixels.
    XSpeed = ((TargetX - X) * kSlidePull + XSpeed) * kSlideDamping;
    X += XSpeed;
    Swing += SwingSpeed;
    SwingSpeed = (SwingSpeed - Swing * kSwingPull) * kSwingDamping;
    // Counts from 0 to 10 in about 1000 updates, then holds.
    if (SwingTimer < kSwingRest)
        SwingTimer += kSwingTimerStep;
}

void Goal::Draw(Graphics& g, gc<Font*> font)
{
    Vesk::MemoryImage* background = Picture(Kind == kMoneyGoalKind ? IMAGE_GUI_GOAL_MONEY : IMAGE_GUI_GOAL);
    const float halfHeight = background != nullptr ? background->mHeight * 0.5f : 0.0f;

    g.PushFilter(1);
    const Color saved = g.currentColor;
    // Multiplying keeps the caller's own opacity in effect.
    g.currentColor.a *= Alpha;
    // Turned about its pivot first, then moved along the row.
    const Matrix swing =
        Matrix::Transform2D(Vector3(kSwingPivotX, kPanelTop + halfHeight, 0.0f), Matrix::RotationZ(Swing)) *
        Matrix::Translation(X, 0.0f, 0.0f);
    g.PushTransform(swing * g.GetWorldTransform());

    if (background != nullptr)
        DrawImageAt(g, background, 0.0f, kPanelTop);
    // Rounding keeps odd-sized icons on whole pixels: a height of 45 gives 575 - 22.5 = 552.5,
    // drawn at 553.
    if (Vesk::MemoryImage* icon = Picture(Icon))
        DrawImageAt(g, icon, RoundHalfUp(kIconCentreX - icon->mWidth / 2.0f),
                    RoundHalfUp(kIconCentreY - icon->mHeight / 2.0f));
    if (font)
    {
        // A tab that swings, slides along the row or falls away is in motion.
        TextProbe::Moving moving(Swing != 0.0f || X != TargetX || Done);
        const float left = Kind == kMoneyGoalKind ? kMoneyTextLeft : kTextLeft;
        font->DrawWrappedText(g, Text, kTextCentreY,
                              FRect(left, kTextCentreYLine - kTextBox * 0.5f, kTextBox, kTextBox),
                              Matrix::Identity);
    }

    // Undoes the pushes in reverse order, so the caller's drawing state comes back unchanged.
    g.PopTransform();
    g.currentColor = saved;
    g.PopFilter();
}

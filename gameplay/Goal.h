// Goal: one goal panel at the bottom of the play screen: the kind's icon and "x" with what is
// still missing, sliding to its place in the row, swinging when its count changes, fading in
// while undone and out once done. The level also keeps one per kind, never drawn, as the
// trackers of each kind's icon and count that the statistics read.
//
// The goal kinds: 0 to 7 the eight plants, 8 to 37 animals and products, 99 money.
#pragma once

#include "engine/core/String.h"
#include "engine/core/gc.h"

class Font;
class Graphics;

namespace Vesk
{
class Image;
}

// The counters of delivered goods (Level::Counters), one per product class that can be a goal,
// in the order the delivery vehicle tests the classes as it loads them.
enum ProductCounter
{
    kCounterHoneyPie,
    kCounterBread,
    kCounterGooseEgg,
    kCounterHenEgg,
    kCounterPumpkin,
    kCounterCabbage,
    kCounterWatermelon,
    kCounterMelon,
    kCounterCowMilk,
    kCounterGoatMilk,
    kCounterHoney,
    kCounterWool,
    kCounterBrownWool,
    kCounterSourCream,
    kCounterCheese,
    kCounterMelonPie,
    kCounterApple,
    kCounterPeach,
    kCounterPear,
    kCounterPlum,
    kCounterTurkeyEgg,
    kCounterApplePie,
    kCounterPlumPie,
    kCounterPumpkinPie,
    kCounterPearYoughurt,
    kCounterPeachCurd,
    kCounterThreads,
    kCounterScarf,
    kCounterWoolMittens,
};

// The highest kind of a good or an animal; money is kMoneyGoalKind.
inline constexpr int kGoalLastGoodKind = 37;

// The delivered-goods counter a goal kind counts, or -1 for a kind that is not a delivered good
// (an animal, money, no kind at all).
int GoalKindCounter(int kind);
// The kinds that count animals kept in the enclosures: their counts fall when animals leave.
bool IsLiveGoalKind(int kind);

class Goal
{
public:
    // A tracker: nothing to show, no swing, the swing timer at rest.
    Goal();
    // A panel of the kind with its icon (not owned) and text; the owner sets Count.
    Goal(int kind, Vesk::Image* icon, const String& text);

    // One update of the panel's slide, fade and swing.
    void Update();
    // The panel on the 800 x 600 screen, its text in the font.
    void Draw(Graphics& g, gc<Font*> font);

    float X = 0.0f;
    float XSpeed = 0.0f;
    // The swing angle in radians and its speed, and the time since the last kick.
    float Swing = 0.0f;
    float SwingSpeed = 0.0f;
    float SwingTimer = 10.0f;
    int Kind = 0;
    // Where the panel slides to.
    float TargetX = 0.0f;
    float Width = 0.0f;
    // Faded out: the owner removes it.
    bool Gone = false;
    float Alpha = 0.0f;
    Vesk::Image* Icon = nullptr;
    String Text;
    bool Done = false;
    int Count = 0;
};

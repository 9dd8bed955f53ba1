// The planting tabs on a level of the loaded game: the kinds the seed buttons hand out (and take
// back), the beds of the orchard variant, the glow of a hovered tab, the two-call planting that
// puts a plant of the chosen kind on the place, and the kind kept for the place's next plant.
#include "homestead/plants/tests/support/PlantLevel.h"

#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/Girl.h"
#include "gameplay/ObjectAction.h"
#include "homestead/plants/VegetTab.h"
#include "homestead/plants/Vegetables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using PlantTesting::PlantLevelTest;

// Drives the six tabs of a real level through its own entry points and reads their state after
// every step. A seed button hands its kind to the tabs, a click on a tab keeps that kind in
// chosenKind and queues the girl, and two DoAction calls then turn it into a plant in FruitPlaces.
// From there the plant stands in front of the tab until UpdatePlantPlaces drops it. Most tests
// call OnClick and DoAction themselves instead of walking the girl, so the order press, click,
// act, act matters.
class VegetTabTest : public PlantLevelTest
{
protected:
    void Press(Level& l, int element) { l.OnPlantButton(l.PlantButtons[element].Get()); }
    // Kind, sign animation and hit area have to change together: a tab without a kind has no
    // animation and lets the mouse through. The probe lies 5 pixels above the place, inside the
    // sign of a tab that has one.
    static void ExpectKinds(const Level& l, int kind)
    {
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            ASSERT_TRUE(l.Tabs[i]);
            EXPECT_EQ(l.Tabs[i]->kind, kind) << "tab " << i;
            EXPECT_EQ(static_cast<bool>(l.Tabs[i]->tabAnimation), kind != kVegetNone) << "tab " << i;
            const bool hit =
                l.Tabs[i]->HitTest(Level::kPlantPlaceTable[i][0], Level::kPlantPlaceTable[i][1] - 5.0f);
            EXPECT_EQ(hit, kind != kVegetNone) << "tab " << i;
        }
    }
};

TEST_F(VegetTabTest, SeedButtonsGiveEveryTabTheirKindAndTakeItBack)
{
    Level& l = MakeLevel();
    ExpectKinds(l, kVegetNone);
    // No choice is cleared between the presses, so each button also has to replace the kind of the
    // button before it.
    for (int element = 0; element < kPlantButtons; ++element)
    {
        SCOPED_TRACE(element);
        Press(l, element);
        ExpectKinds(l, l.PlantButtonKind(element));
    }
    const int last = kPlantButtons - 1;
    // The last button is still the chosen one, so pressing it a second time takes the kind back
    // instead of giving it again.
    Press(l, last);
    ExpectKinds(l, kVegetNone);

    Press(l, 0);
    ExpectKinds(l, kVegetPumpkin);
    // Clearing the choice has to empty the tabs just as the second press did, without a button
    // being involved.
    l.ClearPlantChoice();
    ExpectKinds(l, kVegetNone);
}

TEST_F(VegetTabTest, TheBedsFollowTheHomesteadsVariant)
{
    struct Bed
    {
        // The table holds the addresses of the image variables, so the images are read only in the
        // comparison, after the level has been made.
        Vesk::Image* const* image;
        float x, y;
        Vesk::Image* const* orchardImage;
        float orchardX, orchardY;
    } beds[kFruitPlaces] = {
        {&IMAGE_VEGET_BED1, 514, 397, &IMAGE_FRU_BED1, 520, 400},
        {&IMAGE_VEGET_BED2, 553, 377, &IMAGE_FRU_BED2, 563, 378},
        {&IMAGE_VEGET_BED3, 543, 438, &IMAGE_FRU_BED3, 551, 439},
        {&IMAGE_VEGET_BED4, 592, 411, &IMAGE_FRU_BED4, 601, 413},
        {&IMAGE_VEGET_BED5, 573, 479, &IMAGE_FRU_BED5, 584, 483},
        {&IMAGE_VEGET_BED6, 634, 445, &IMAGE_FRU_BED6, 645, 452},
    };
    for (int background : {1, 3})
    {
        SCOPED_TRACE(background);
        Level& l = MakeLevel({}, background);
        const bool orchard = background == 3;
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            const VegetTab& tab = *l.Tabs[i];
            EXPECT_EQ(tab.placeIndex, i);
            EXPECT_EQ(tab.Position, PointF(Level::kPlantPlaceTable[i][0], Level::kPlantPlaceTable[i][1]));
            EXPECT_EQ(tab.placeImage, orchard ? *beds[i].orchardImage : *beds[i].image);
            // The comparison above would also hold for two null images, so the bed's image is
            // checked by itself.
            EXPECT_NE(tab.placeImage, nullptr);
            EXPECT_EQ(tab.placeImagePos,
                      orchard ? FPoint(beds[i].orchardX, beds[i].orchardY) : FPoint(beds[i].x, beds[i].y));
        }
        for (int element = 0; element < kPlantButtons; ++element)
        {
            const int kind = l.PlantButtonKind(element);
            // The kinds from kVegetApple on belong to the orchard: background 3 has to offer only
            // those and background 1 none of them.
            EXPECT_EQ(kind >= kVegetApple, orchard) << element;
        }
    }
}

// The phase grows by 0.2 for each hovered update and stops at 1.4 pi. The glow is 0.3 * (sin(phase
// - pi / 2) + 1) / 2, so it peaks at 0.3 where the phase is pi and sinks to 0.196 at the stop.
// Sixteen updates give 3.2, just past the peak; 22 would give 4.4 and are held at 4.398.
TEST_F(VegetTabTest, AHoveredTabGlowsOvershootsAndSettles)
{
    Level& l = MakeLevel();
    VegetTab& tab = *l.Tabs[2];
    struct Step
    {
        int hoveredUpdates;
        float phase;
        float glow;
    } steps[] = {
        {1, 0.2f, 0.3f * (std::sin(0.2f - kPiF / 2.0f) + 1.0f) / 2.0f},
        {16, 3.2f, 0.2993f},
        {22, 1.4f * kPiF, 0.1963f},
        {40, 1.4f * kPiF, 0.1963f},
    };
    // Counts on through all the steps, so hoveredUpdates is the total since the start: the second
    // step adds 15 updates to the first one.
    int done = 0;
    for (const Step& s : steps)
    {
        for (; done < s.hoveredUpdates; ++done)
        {
            tab.Hovered = true;
            tab.Update();
        }
        EXPECT_NEAR(tab.hoverPhase, s.phase, 1e-4f) << s.hoveredUpdates;
        EXPECT_NEAR(VegetTab::GlowAmount(tab.hoverPhase), s.glow, 1e-3f) << s.hoveredUpdates;
    }
    EXPECT_FALSE(tab.rippleArmed) << "the ripple started with the hover";

    // Let go, the phase is mirrored below pi first and then falls to rest.
    tab.Hovered = false;
    tab.Update();
    // The glow is the same at a phase and at 2 pi minus it, so mirroring 1.4 pi to 0.6 pi causes
    // no jump. The same update already takes off 0.2, which leaves about 1.685.
    EXPECT_NEAR(tab.hoverPhase, 2.0f * kPiF - 1.4f * kPiF - 0.2f, 1e-4f);
    EXPECT_TRUE(tab.rippleArmed);
    for (int i = 0; i < 20; ++i)
        tab.Update();
    // Compared exactly, because the fall has to stop at 0 and not swing below it; at 0.2 an
    // update, 1.685 is used up well within the 20 updates.
    EXPECT_EQ(tab.hoverPhase, 0.0f);
    EXPECT_NEAR(VegetTab::GlowAmount(tab.hoverPhase), 0.0f, 1e-6f);
}

TEST_F(VegetTabTest, PlantingPutsThePlantOnThePlaceAndTheKindStaysForTheNext)
{
    Level& l = MakeLevel();
    // Closed beforehand, so that the open gate found later can only come from the planting.
    l.Enabled[kGateWell] = false;
    Press(l, 0);
    VegetTab& tab = *l.Tabs[3];
    tab.OnClick();
    EXPECT_EQ(tab.chosenKind, kVegetPumpkin);
    EXPECT_TRUE(tab.clicked);
    EXPECT_LT(tab.fade, 1.0f);

    EXPECT_EQ(tab.DoAction(2), -1) << "only the planting code";
    // The first call only starts the work and leaves the place empty; the second one makes the
    // plant, answers -1 for finished and sets plantStep back to 0.
    EXPECT_EQ(tab.DoAction(kTabPlant), 0) << "the girl starts planting";
    EXPECT_EQ(tab.plantStep, 1);
    EXPECT_FALSE(l.FruitPlaces[3]);
    EXPECT_EQ(tab.DoAction(kTabPlant), -1);
    EXPECT_EQ(tab.plantStep, 0);
    ASSERT_TRUE(l.FruitPlaces[3]);
    Veget& plant = *l.FruitPlaces[3];
    EXPECT_EQ(plant.Kind, kVegetPumpkin);
    EXPECT_EQ(plant.placeIndex, 3);
    EXPECT_EQ(plant.Position, tab.Position);
    EXPECT_GT(plant.Bounds.width, 0.0);
    EXPECT_TRUE(l.Enabled[kGateWell]) << "a first planting opens the well";
    EXPECT_EQ(hints().CurrentId, 20);

    // The place is taken: the tab plants nothing more and is not offered.
    EXPECT_EQ(tab.DoAction(kTabPlant), -1);
    // Plant and tab share one position, so this shows that the mouse finds the plant while it
    // stands there.
    EXPECT_EQ(l.FindObjectAt(tab.Position.x, tab.Position.y - 20.0f).Get(), static_cast<LiveObject*>(&plant));
    tab.OnClick();
    EXPECT_EQ(tab.plantStep, 0);

    // When the plant goes, the empty place offers the same kind again.
    plant.Dead = true;
    l.UpdatePlantPlaces();
    EXPECT_FALSE(l.FruitPlaces[3]);
    EXPECT_EQ(tab.kind, kVegetPumpkin);
    EXPECT_EQ(l.FindObjectAt(tab.Position.x, tab.Position.y - 5.0f).Get(), static_cast<LiveObject*>(&tab));
    List<gc<LiveObject*>> drawn;
    l.CollectPlantPlaces(drawn);
    // A place gives either its plant or its tab to the drawing list, so the count stays at one
    // object for each place.
    EXPECT_EQ(drawn.Count(), kFruitPlaces);
    EXPECT_TRUE(drawn.Contains(l.Tabs[3]));
}

TEST_F(VegetTabTest, TheGirlPlantsBesideThePlaceOnItsSide)
{
    struct Case
    {
        int place;
        float dx;
        int work;
    } cases[] = {{3, 18.0f, kGirlPlanting}, {2, -18.0f, kGirlPlanting}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.place);
        Level& l = MakeLevel();
        Girl& girl = *l.Girl;
        Press(l, 0);
        VegetTab& tab = *l.Tabs[c.place];
        tab.OnClick();
        // The second click must not queue a second trip while the first one is still waiting.
        tab.OnClick();
        EXPECT_EQ(girl.CountPendingActions(&tab), 1);
        ObjectAction* action = girl.FindPendingAction(&tab);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->action, kTabPlant);
        // The girl stands 18 pixels to the right of odd place 3 and to the left of even place 2,
        // in both cases 7 pixels above the place.
        EXPECT_FLOAT_EQ(action->x, tab.Position.x + c.dx);
        EXPECT_FLOAT_EQ(action->y, tab.Position.y - 7.0f);
        EXPECT_EQ(l.ChosenPlantKind(), kVegetPumpkin) << "a trip to a tab keeps the seed choice";

        // Her errand fades the sign; dropping it brings the sign back at once.
        tab.Update();
        EXPECT_TRUE(tab.clicked);
        EXPECT_LT(tab.fade, 0.99f);
        girl.CancelActions(&tab);
        tab.Update();
        EXPECT_FALSE(tab.clicked);
        EXPECT_EQ(tab.fade, 1.0f);

        EXPECT_EQ(tab.DoAction(kTabPlant), 0);
        EXPECT_EQ(girl.WorkState, c.work);
    }
}

TEST_F(VegetTabTest, AKindOutsideThePlantsMakesNoPlant)
{
    for (int kind : {kVegetNone, kVegetFlower})
    {
        SCOPED_TRACE(kind);
        Level& l = MakeLevel();
        VegetTab& tab = *l.Tabs[0];
        tab.SetKind(kind);
        tab.OnClick();
        // The work runs its usual two calls even for a kind that has no plant, and it has to end
        // with the step back at 0 and the place empty.
        EXPECT_EQ(tab.DoAction(kTabPlant), 0);
        EXPECT_EQ(tab.DoAction(kTabPlant), -1);
        EXPECT_FALSE(l.FruitPlaces[0]);
        EXPECT_EQ(tab.plantStep, 0);
    }
}

} // namespace

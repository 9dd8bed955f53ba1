// The vegetables drawn headless from the content set, compared with golden pictures: each kind
// in every stage side by side (seedling, growing, waiting for water with its ring and icons,
// growing on, waiting for the hoe among its weeds, being hoed, ripening, ripe with its ring,
// hovered, withering), each fruit tree the same way and with bugs on its crown, and the planting tabs' beds at rest and glowing with the kind's sign.
// Run with HM_UPDATE_GOLDEN=1 to write new goldens after a deliberate change of the drawing.
#include "homestead/plants/tests/support/PlantLevel.h"

#include "engine/animation/Animation.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/ui/Button.h"
#include "animals/TreeBug.h"
#include "homestead/plants/TreeCorral.h"
#include "homestead/plants/Trees.h"
#include "homestead/plants/VegetTab.h"
#include "homestead/plants/Vegetables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using PlantTesting::PlantLevelTest;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/plants/tests/fixtures/golden";
constexpr std::uint32_t kSoil = 0xFF8A6A48;
constexpr int kColumn = 80;
constexpr int kSheetHeight = 120;
// The plants stand on this line of the sheet.
constexpr float kGround = 112.0f;

struct Column
{
    const char* what;
    int stage;
    float growth;
    bool hovered;
    bool lost;
};

const Column kColumns[] = {
    {"seedling", 0, 0.0f, false, false},        {"growing", 0, 100.0f, false, false},
    {"needs water", 2, 150.0f, false, false},   {"growing on", 4, 200.0f, false, false},
    {"needs the hoe", 5, 250.0f, false, false}, {"being hoed", 6, 250.0f, false, false},
    {"ripening", 7, 280.0f, false, false},      {"ripe", 8, 300.0f, false, false},
    {"ripe, hovered", 8, 300.0f, true, false},  {"withering", 2, 150.0f, false, true},
};
constexpr int kColumns_ = static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0]));

class VegetPictureTest : public PlantLevelTest
{
protected:
    // One plant per column, brought to its stage with the clock held, so that nothing but the
    // frame follows the growth; the rings stand at a third of their turn.
    std::vector<gc<Veget>> Sheet(int kind)
    {
        Level& l = MakeLevel();
        std::vector<gc<Veget>> plants;
        for (int i = 0; i < kColumns_; ++i)
        {
            const Column& c = kColumns[i];
            gc<Veget> plant = MakePlant(kind, &l, kColumn * (i + 0.5f), kGround);
            plant->placeIndex = 0;
            plant->stage = c.stage;
            plant->growth = c.growth;
            plant->hasWeeds = true;
            plant->lost = c.lost;
            hints().CurrentId = 10;
            for (int u = 0; u < (c.lost ? 12 : 1); ++u)
                plant->Update();
            hints().CurrentId = -1;
            plant->Hovered = c.hovered;
            plant->ring->angle = kRingFullTurn / 3.0f;
            if (plant->weedAnimation)
                plant->weedAnimation->SetFrame(c.stage == 6 ? 5 : 3);
            plant->weedCounter = c.stage == 6 ? 60 : 900;
            plants.push_back(plant);
        }
        return plants;
    }
};

TEST_F(VegetPictureTest, EveryStageOfEachVegetable)
{
    struct Kind
    {
        int kind;
        const char* name;
    } kinds[] = {{kVegetPumpkin, "pumpkin"},
                 {kVegetCabbage, "cabbage"},
                 {kVegetWatermelon, "watermelon"},
                 {kVegetMelon, "melon"}};
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.name);
        std::vector<gc<Veget>> plants = Sheet(k.kind);
        const int width = kColumn * kColumns_;
        std::vector<std::uint32_t> picture =
            Testing::DrawPicture(width, kSheetHeight, kSoil, [&](Graphics& g) {
                for (gc<Veget>& plant : plants)
                    plant->Draw(&g);
            });
        // Every column shows something of its plant, and the waiting ones their rings.
        for (int i = 0; i < kColumns_; ++i)
        {
            int changed = 0;
            for (int y = 0; y < kSheetHeight; ++y)
                for (int x = i * kColumn; x < (i + 1) * kColumn; ++x)
                    changed += picture[static_cast<std::size_t>(y) * width + x] != kSoil;
            EXPECT_GT(changed, 50) << kColumns[i].what;
        }
        int clickable = 0;
        for (gc<Veget>& plant : plants)
            clickable += plant->ClickRing() != nullptr ? 1 : 0;
        EXPECT_EQ(clickable, 4) << "the rings of water, hoe, ripe and hovered ripe are clickable";
        Testing::ExpectGolden(kGoldenFolder, std::string("stages-") + k.name, width, kSheetHeight, picture);
    }
}

TEST_F(VegetPictureTest, EveryStageOfEachTreeAndATreeWithBugs)
{
    constexpr int kTreeColumn = 120;
    constexpr int kTreeSheetHeight = 185;
    constexpr float kTreeGround = 175.0f;
    struct Kind
    {
        int kind;
        const char* name;
    } kinds[] = {{kVegetApple, "apple"}, {kVegetPear, "pear"}, {kVegetPlum, "plum"}, {kVegetPeach, "peach"}};
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.name);
        Level& l = MakeLevel({}, 3);
        std::vector<gc<Veget>> plants;
        // The vegetables' columns, and last a tree waiting to be sprayed with three grown bugs.
        for (int i = 0; i <= kColumns_; ++i)
        {
            const bool withBugs = i == kColumns_;
            const Column c = withBugs ? Column{"bugs", 5, 250.0f, false, false} : kColumns[i];
            gc<Veget> plant = MakePlant(k.kind, &l, kTreeColumn * (i + 0.5f), kTreeGround);
            Tree& tree = dynamic_cast<Tree&>(*plant);
            plant->placeIndex = 0;
            plant->stage = c.stage;
            plant->growth = c.growth;
            plant->lost = c.lost;
            hints().CurrentId = 10;
            for (int u = 0; u < (c.lost ? 12 : 1); ++u)
                plant->Update();
            hints().CurrentId = -1;
            tree.bugs->animals.Clear();
            if (withBugs)
            {
                for (int b = 0; b < 3; ++b)
                {
                    gc<TreeBug> bug(new TreeBug(&l, &tree));
                    bug->Update();
                    bug->SetScale(1.0f);
                    tree.bugs->animals.Add(gc<Animal>(bug));
                }
            }
            plant->Hovered = c.hovered;
            plant->ring->angle = kRingFullTurn / 3.0f;
            plants.push_back(plant);
        }
        const int width = kTreeColumn * (kColumns_ + 1);
        std::vector<std::uint32_t> picture =
            Testing::DrawPicture(width, kTreeSheetHeight, kSoil, [&](Graphics& g) {
                for (gc<Veget>& plant : plants)
                    plant->Draw(&g);
            });
        for (int i = 0; i <= kColumns_; ++i)
        {
            int changed = 0;
            for (int y = 0; y < kTreeSheetHeight; ++y)
                for (int x = i * kTreeColumn; x < (i + 1) * kTreeColumn; ++x)
                    changed += picture[static_cast<std::size_t>(y) * width + x] != kSoil;
            EXPECT_GT(changed, 50) << i;
        }
        Testing::ExpectGolden(kGoldenFolder, std::string("stages-") + k.name, width, kTreeSheetHeight, picture);
    }
}

TEST_F(VegetPictureTest, TabsShowTheirSignOnlyWhileHoveredOrFading)
{
    // The beds' glow is drawn with the additive colour of the 3D device, which a memory picture
    // does not have: the glow's strength is checked by its numbers, the signs here.
    Level& l = MakeLevel();
    l.OnPlantButton(l.PlantButtons[0].Get());
    VegetTab& hovered = *l.Tabs[3];
    hovered.Hovered = true;
    hovered.Update();
    hovered.Hovered = true;
    VegetTab& fading = *l.Tabs[4];
    fading.clicked = true;
    fading.fade = 0.5f;
    constexpr int kLeft = 500;
    constexpr int kTop = 360;
    constexpr int kWidth = 240;
    constexpr int kHeight = 200;
    std::vector<std::uint32_t> picture = home->Draw(kLeft, kTop, kWidth, kHeight, kSoil, [&](Graphics& g) {
        List<gc<LiveObject*>> objects;
        l.CollectPlantPlaces(objects);
        SortByDrawOrder(objects);
        for (gc<LiveObject*>& object : objects)
            object->Draw(&g);
    });
    // A sign stands 10 pixels above its place; the tabs at rest show nothing.
    auto at = [&](float x, float y) {
        return picture[static_cast<std::size_t>(y - kTop) * kWidth + static_cast<std::size_t>(x - kLeft)];
    };
    EXPECT_NE(at(Level::kPlantPlaceTable[3][0], Level::kPlantPlaceTable[3][1] - 32.0f), kSoil);
    EXPECT_EQ(at(Level::kPlantPlaceTable[0][0], Level::kPlantPlaceTable[0][1] - 32.0f), kSoil);
    Testing::ExpectGolden(kGoldenFolder, "tab-signs", kWidth, kHeight, picture);
}

} // namespace

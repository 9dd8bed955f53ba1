// The bought decorations on a homestead of their own: the shelters old and new and the cow pen's
// copies that show only while the pen holds animals, the flower boxes, the stone border that an
// orchard never has, the shop's preview, and the glow of a new purchase, drawn headless against
// golden pictures (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change of the drawing).
#include "animals/Animal.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "homestead/CowCorral.h"
#include "homestead/SheepCorral.h"
#include "homestead/UpgradeObject.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Testing::TestHomestead;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";
// The band of the field where the decorations lie.
constexpr int kTop = 180;
constexpr int kWidth = 800;
constexpr int kHeight = 320;

struct Case
{
    const char* golden;
    std::vector<std::u16string> items;
    bool cowsKept;
    bool sheepKept;
};

class UpgradeTest : public ::testing::Test
{
protected:
    void Make(const std::vector<std::u16string>& items, const char* levelXml = nullptr,
              const std::vector<std::u16string>& newItems = {})
    {
        ASSERT_TRUE(TestHomestead::CanStart());
        TestHomestead::Options options;
        options.items = items;
        if (levelXml != nullptr)
            options.levelXml = levelXml;
        options.progress = [newItems](PlayerProgress& progress) {
            for (const std::u16string& item : newItems)
                progress.newItems.Add(String(item));
        };
        // One homestead at a time: the old one lets go of the game's level data.
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
    }

    Level& level() { return homestead->level(); }

    // A pen holds an animal from now on.
    void Keep(Corral& pen) { pen.animals.Add(gc<Animal>(new Animal(&level(), &pen))); }

    // The twelve drawn in the level's order: the background ones, then the others by depth.
    std::vector<std::uint32_t> DrawAll()
    {
        Level& l = level();
        return homestead->Draw(0, kTop, kWidth, kHeight, Testing::kTestGround, [&](Graphics& g) {
            const gc<LiveObject*> background[] = {gc<LiveObject*>(l.Tiles), gc<LiveObject*>(l.Entrance),
                                                  gc<LiveObject*>(l.MainArea), gc<LiveObject*>(l.StoneVeg)};
            for (const gc<LiveObject*>& object : background)
                l.DrawFlashing(g, false, object);
            List<gc<LiveObject*>> sorted;
            for (const gc<LiveObject*>& object :
                 {gc<LiveObject*>(l.UpShelter), gc<LiveObject*>(l.CowUpShelter),
                  gc<LiveObject*>(l.UpFlowersShelter), gc<LiveObject*>(l.DownShelter),
                  gc<LiveObject*>(l.RightGrass), gc<LiveObject*>(l.LeftGrass),
                  gc<LiveObject*>(l.CowDownShelter), gc<LiveObject*>(l.DownFlowersShelter)})
                sorted.Add(object);
            SortByDrawOrder(sorted);
            for (const gc<LiveObject*>& object : sorted)
                l.DrawFlashing(g, false, object);
        });
    }

    std::unique_ptr<TestHomestead> homestead;
};

TEST_F(UpgradeTest, TheShelterAndFlowerPicturesFollowTheItemsAndThePens)
{
    const Case cases[] = {
        {"upgrades-none", {}, false, false},
        {"upgrades-none-cows-sheep", {}, true, true},
        {"upgrades-shelves-cows", {u"shelves"}, true, false},
        {"upgrades-flowers", {u"flowers", u"shelves"}, false, false},
        {"upgrades-flowers-cows", {u"flowers", u"shelves"}, true, false},
        {"upgrades-paving", {u"tiledarea", u"tiles", u"entrance", u"defence"}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.golden);
        Make(c.items);
        if (c.cowsKept)
            Keep(*level().CowCorral);
        if (c.sheepKept)
            Keep(*level().SheepCorral);
        Testing::ExpectGolden(kGoldenFolder, c.golden, kWidth, kHeight, DrawAll());
    }
}

TEST_F(UpgradeTest, AnOrchardHasNoStoneBorderUnlessTheShopPreviewsIt)
{
    Make({u"defence"}, "<level><time value=\"300\"/><background value=\"3\"/></level>");
    ASSERT_TRUE(level().IsOrchard());
    EXPECT_FALSE(level().StoneVeg->owned);
    const std::vector<std::uint32_t> none = homestead->Draw(0, kTop, kWidth, kHeight, Testing::kTestGround,
                                                            [&](Graphics& g) { level().StoneVeg->Draw(&g); });
    EXPECT_TRUE(
        std::all_of(none.begin(), none.end(), [](std::uint32_t p) { return p == Testing::kTestGround; }));
    level().StoneVeg->shopPreview = true;
    Testing::ExpectGolden(kGoldenFolder, "upgrades-orchard-previewed-border", kWidth, kHeight, DrawAll());
}

TEST_F(UpgradeTest, ANewPurchaseGlowsForFourSeconds)
{
    Make({u"shelves", u"flowers"}, nullptr, {u"shelves"});
    // The set-up's silent update has run once.
    EXPECT_NEAR(level().DownShelter->Flash, 4.0f, 0.011f);
    EXPECT_NEAR(level().CowUpShelter->Flash, 4.0f, 0.011f);
    EXPECT_EQ(level().DownFlowersShelter->Flash, 0.0f) << "bought before";
    Testing::ExpectGolden(kGoldenFolder, "upgrades-new-shelves", kWidth, kHeight, DrawAll());
    Level& l = level();
    const gc<UpgradeObject*> shelves[] = {gc<UpgradeObject*>(l.DownShelter), gc<UpgradeObject*>(l.UpShelter),
                                          gc<UpgradeObject*>(l.CowDownShelter),
                                          gc<UpgradeObject*>(l.CowUpShelter)};
    for (int n = 0; n < 400; ++n)
        for (const gc<UpgradeObject*>& shelf : shelves)
            shelf->Update();
    for (const gc<UpgradeObject*>& shelf : shelves)
        EXPECT_EQ(shelf->Flash, 0.0f);
    Testing::ExpectGolden(kGoldenFolder, "upgrades-flowers", kWidth, kHeight, DrawAll());
}

} // namespace

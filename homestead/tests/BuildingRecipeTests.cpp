// The buildings' recipe table and its reader: names folded to lower case, at most three inputs,
// the later of two kinds, a time before the first kind, refused times that are not positive
// whole numbers, an input whose picture did not load, a missing file, and damaged files kept as
// fixtures.
#include "homestead/BuildingRecipes.h"
#include "game/resources/ResourceBinding.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Debug.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{

using Testing::TempFolder;

// The table as the content set's file makes it, restored after a test that reads another.
class RecipeTableGuard
{
public:
    RecipeTableGuard() : saved(BuildingRecipes()) {}
    ~RecipeTableGuard() { BuildingRecipes() = saved; }

private:
    std::map<String, BuildingRecipe> saved;
};

class RecipeReaderTest : public ::testing::Test
{
protected:
    void Read(const std::string& xml)
    {
        const std::string path = folder.Str() + "buildings.xml";
        std::ofstream(path) << xml;
        BuildingRecipes().clear();
        LoadBuildingsFrom(WidenString(path));
    }
    const BuildingRecipe* Find(const char16_t* kind)
    {
        auto found = BuildingRecipes().find(kind);
        return found == BuildingRecipes().end() ? nullptr : &found->second;
    }
    RecipeTableGuard guard;
    TempFolder folder;
};

TEST_F(RecipeReaderTest, KeepsThreeItemsTheLaterKindAndFoldsCase)
{
    Read("<buildings>"
         "<Bakery><TIME VALUE=\"6\"/><item value=\"flour\"/><item value=\"WATER\"/>"
         "<item value=\"honey\"/><item value=\"grain\"/></Bakery>"
         "<cheese><item value=\"cowmilk\"/></cheese>"
         "<cheese><time value=\"3\"/><item value=\"goatmilk\"/><item value=\"nothing\"/></cheese>"
         "<threads><item value=\"wool\"/></threads>"
         "</buildings>");
    const BuildingRecipe* bakery = Find(u"bakery");
    ASSERT_NE(bakery, nullptr) << "upper-case names are folded";
    EXPECT_EQ(bakery->Icons.Count(), 3) << "a fourth item is ignored";
    EXPECT_EQ(bakery->Time, 6.0f);
    const BuildingRecipe* cheese = Find(u"cheese");
    ASSERT_NE(cheese, nullptr);
    EXPECT_EQ(cheese->Icons.Count(), 1)
        << "the later kind replaces the earlier, an unknown input adds nothing";
    EXPECT_EQ(cheese->Time, 3.0f);
    ASSERT_NE(Find(u"threads"), nullptr);
    EXPECT_EQ(Find(u"threads")->Time, kDefaultRecipeTime) << "a kind without a time gets 5 seconds";
}

TEST_F(RecipeReaderTest, ATimeBeforeTheFirstKindSetsThatKindsTime)
{
    Read("<time value=\"9\"/><buildings><windmill><item value=\"grain\"/></windmill>"
         "<bakery><item value=\"flour\"/></bakery></buildings>");
    ASSERT_NE(Find(u"windmill"), nullptr);
    EXPECT_EQ(Find(u"windmill")->Time, 9.0f);
    ASSERT_NE(Find(u"bakery"), nullptr);
    EXPECT_EQ(Find(u"bakery")->Time, kDefaultRecipeTime) << "each stored kind starts again from 5 seconds";
}

TEST_F(RecipeReaderTest, RefusesTimesThatAreNotPositiveWholeNumbers)
{
    // With 0 a production would never complete and hold Marta for the rest of the level.
    for (const char* bad : {"0", "-4", "abc", "", "2.5"})
    {
        Read(std::string("<buildings><windmill><time value=\"") + bad +
             "\"/><item value=\"grain\"/></windmill></buildings>");
        ASSERT_NE(Find(u"windmill"), nullptr) << bad;
        EXPECT_EQ(Find(u"windmill")->Time, kDefaultRecipeTime) << bad;
        EXPECT_EQ(Find(u"windmill")->Icons.Count(), 1) << bad;
    }
}

TEST_F(RecipeReaderTest, AnInputWhosePictureDidNotLoadIsReported)
{
    // Flour's picture loaded, water's did not: the water slot would take nothing.
    Vesk::MemoryImage flour(nullptr);
    Vesk::Image* const savedFlour = IMAGE_BUILDING_ITEM_FLOUR;
    Vesk::Image* const savedWater = IMAGE_BUILDING_ITEM_WATER;
    IMAGE_BUILDING_ITEM_FLOUR = &flour;
    IMAGE_BUILDING_ITEM_WATER = nullptr;
    std::string said;
    Platform::SetDebugOutputSink([&said](const std::string& text) { said += text; });
    Read("<buildings><bakery><item value=\"flour\"/><item value=\"Water\"/></bakery></buildings>");
    Platform::SetDebugOutputSink(nullptr);
    IMAGE_BUILDING_ITEM_FLOUR = savedFlour;
    IMAGE_BUILDING_ITEM_WATER = savedWater;
    ASSERT_NE(Find(u"bakery"), nullptr);
    EXPECT_EQ(Find(u"bakery")->Icons.Count(), 2) << "the input is kept, as the recipe names it";
    EXPECT_NE(said.find("\"Water\" of \"bakery\" has no picture"), std::string::npos) << said;
    EXPECT_EQ(said.find("flour"), std::string::npos) << said;
}

TEST_F(RecipeReaderTest, AMissingFileLeavesTheTableEmpty)
{
    BuildingRecipes().clear();
    LoadBuildingsFrom(WidenString(folder.Str() + "none.xml"));
    EXPECT_TRUE(BuildingRecipes().empty());
}

TEST_F(RecipeReaderTest, AMissingOrDamagedFileIsAnsweredWithTheParsersError)
{
    // Without them the buildings would produce with whatever came before the damage.
    const GameFileProblem missing = LoadBuildingsFrom(WidenString(folder.Str() + "none.xml"));
    EXPECT_EQ(missing.file, folder.Str() + "none.xml");
    EXPECT_EQ(missing.error, WidenString("Unable to open file " + folder.Str() + "none.xml"));
    const std::string path = folder.Str() + "buildings.xml";
    std::ofstream(path) << "<buildings>\n<windmill><item value=\"grain\"/></windmill>\n<bakery><item";
    const GameFileProblem cut = LoadBuildingsFrom(WidenString(path));
    EXPECT_EQ(cut.error, u"Unexpected End of File");
    EXPECT_EQ(cut.line, 3);
    EXPECT_NE(Find(u"windmill"), nullptr) << "what came before the damage is kept";
    std::ofstream(path, std::ios::trunc)
        << "<buildings><windmill><item value=\"grain\"/></windmill></buildings>";
    EXPECT_FALSE(LoadBuildingsFrom(WidenString(path)).Failed());
}

TEST_F(RecipeReaderTest, DamagedFilesKeepTheTablesRules)
{
    // Hand-made malformed inputs and the fuzz target's findings: each is read to its end and
    // what the table keeps holds the reader's rules.
    const std::filesystem::path fixtures =
        std::filesystem::path(HM_SOURCE_DIR) / "homestead/tests/fixtures/buildings";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
    {
        SCOPED_TRACE(entry.path().filename().string());
        BuildingRecipes().clear();
        LoadBuildingsFrom(WidenString(entry.path().string()));
        for (const auto& [kind, recipe] : BuildingRecipes())
        {
            EXPECT_EQ(kind, ToLower(kind));
            EXPECT_LE(recipe.Icons.Count(), kMaxRecipeInputs);
            EXPECT_GE(recipe.Time, 1.0f);
        }
        ++files;
    }
    EXPECT_GT(files, 0);
    Read("<buildings><bakery><item value=\"flour\"/><item value=\"flour\"/><item value=\"flour\"/>"
         "<item value=\"flour\"/></bakery></buildings>");
    ASSERT_NE(Find(u"bakery"), nullptr);
    EXPECT_EQ(Find(u"bakery")->Icons.Count(), kMaxRecipeInputs);
}

} // namespace

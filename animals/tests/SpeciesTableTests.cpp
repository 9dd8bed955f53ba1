// The species tables built into an animal from a registry the test fills: which facings a set
// ends with, where completion and alignment put each frame, a key built twice, the weight of
// repeated idle keys, action lists before sets, the anchor correction, the names a table lists
// and a name the registry lacks, and the start-up check of every name the animals look up.
#include "animals/Animal.h"
#include "animals/Goat.h"
#include "animals/Sheep.h"
#include "animals/SpeciesCatalogue.h"
#include "animals/SpeciesTable.h"
#include "engine/animation/AnimationRegistry.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// A registry without an application: a missing name shows no message box.
class Packs
{
public:
    Packs() : registry(nullptr) {}

    // A pack of one animation of two frames of the size, drawn at the pack offset (x, y).
    void Add(const char16_t* name, float width, float height, int x = 0, int y = 0)
    {
        gc<AnimationData> data(new AnimationData(nullptr));
        data->frames.Clear();
        for (int k = 0; k < 2; ++k)
            data->frames.Add(FRect(width * k, 0, width, height));
        data->Delay = 10;
        data->X = x;
        data->Y = y;
        data->Name = name;
        registry.animations[ToLower(String(name))] = data;
    }

    AnimationRegistry registry;
};

class TableAnimal : public Animal
{
public:
    TableAnimal() : Animal(nullptr, nullptr) {}
    int ChooseIdleAction() override { return 2; }

    Animation* Slot(const char16_t* key, int facing)
    {
        auto it = directionSets.find(String(key));
        return it == directionSets.end() ? nullptr : it->second->dir[facing].Get();
    }
};

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;
constexpr int LF = kFacingLeftFront;
constexpr int L = kFacingLeft;
constexpr int LB = kFacingLeftBack;

TEST(SpeciesTableTest, CompletionFillsTheMirroredFacingsOnly)
{
    struct Case
    {
        SpeciesSet set;
        std::vector<int> filled;
    };
    const Case cases[] = {
        {{u"eat", u"Eat", {{RB}}}, {RB, LB}},
        {{u"eat", u"Eat", {{L}, {LB}}}, {RB, R, L, LB}},
        {{u"eat", u"Eat", {{B}, {RB}, {R}, {RF}, {F}}}, {B, RB, R, RF, F, LF, L, LB}},
        {{u"eat", u"Eat", {{F}}}, {F}},
    };
    for (const Case& c : cases)
    {
        Packs packs;
        for (const char16_t* word :
             {u"Back", u"RightBack", u"Right", u"RightFront", u"Front", u"Left", u"LeftBack"})
            packs.Add((String(u"T\\Eat_") + word).c_str(), 20, 20);
        const SpeciesSet sets[] = {c.set};
        const SpeciesTable table{u"T\\", u"_", sets, {}, {}, {}};
        TableAnimal animal;
        SpeciesBuilder(&animal, packs.registry).Build(table);
        for (int facing = 0; facing < kFacings; ++facing)
        {
            const bool expected = std::find(c.filled.begin(), c.filled.end(), facing) != c.filled.end();
            animal.facing = facing;
            EXPECT_EQ(animal.HasAnimation(u"eat"), expected) << "facing " << facing;
        }
        // A mirrored slot is a copy of its partner flipped the other way.
        if (Animation* lb = animal.Slot(u"eat", LB); lb != nullptr && c.set.slots[0].facing == RB)
        {
            EXPECT_NE(lb->mirror, 0.0f);
            EXPECT_EQ(lb->data.Get(), animal.Slot(u"eat", RB)->data.Get());
        }
    }
}

TEST(SpeciesTableTest, AlignmentOnTheStandSizesMovesByTheForm)
{
    // "stand" is 40 x 30 on the right; the other key differs from it in width or height.
    struct Case
    {
        float width;
        float height;
        Completion completion;
        float right; // x of the Right slot (not mirrored)
        float left;  // x of the mirrored Left slot
        float y;
    };
    const Case cases[] = {
        {40, 30, Completion::NoReference, 3, 3, -2},
        {45, 30, Completion::NoReference, 3, 3, -2},
        {45, 30, Completion::StandSizesMode0, 3 + 2.5f, 3 + 3.5f, -2},
        {45, 30, Completion::StandSizesMode1, 3 + 3, 3 + 3, -2},
        {37, 30, Completion::StandSizesMode0, 3 - 1.5f, 3 - 0.5f, -2},
        {37, 30, Completion::StandSizesMode1, 3 - 1, 3 - 1, -2},
        {40, 34, Completion::StandSizesMode0, 3, 3, -2 + 4},
        {40, 34, Completion::StandSizesMode1, 3, 3, -2 + 4},
        {40, 34, Completion::NoReference, 3, 3, -2},
    };
    for (const Case& c : cases)
    {
        Packs packs;
        packs.Add(u"T\\Stand_Right", 40, 30);
        packs.Add(u"T\\Walk_Right", c.width, c.height);
        const SpeciesSet sets[] = {
            {u"stand", u"Stand", {{R}}},
            {u"walk", u"Walk", {{R, 3, -2}}, c.completion},
        };
        const SpeciesTable table{u"T\\", u"_", sets, {}, {}, {}};
        TableAnimal animal;
        SpeciesBuilder builder(&animal, packs.registry);
        builder.Build(table);
        EXPECT_EQ(builder.refWidths[R], 40);
        EXPECT_EQ(builder.refHeights[L], 30);
        EXPECT_EQ(builder.refWidths[B], 0);
        const Animation* right = animal.Slot(u"walk", R);
        const Animation* left = animal.Slot(u"walk", L);
        ASSERT_TRUE(right != nullptr && left != nullptr);
        EXPECT_FLOAT_EQ(right->x, c.right) << c.width << " " << static_cast<int>(c.completion);
        EXPECT_FLOAT_EQ(left->x, c.left) << c.width << " " << static_cast<int>(c.completion);
        EXPECT_FLOAT_EQ(right->y, c.y);
        EXPECT_FLOAT_EQ(left->y, c.y);
    }
}

TEST(SpeciesTableTest, AKeyBuiltTwiceKeepsTheLaterSetAndNudgesFollowCompletion)
{
    Packs packs;
    packs.Add(u"T\\Look_Right", 20, 20);
    packs.Add(u"T\\Blink_Right", 20, 20);
    const SpeciesSet sets[] = {
        {u"look", u"Look", {{R}}},
        {u"look", u"Blink", {{R, 1, 0}}, Completion::NoReference, {{L, -2, 0}}},
    };
    const SpeciesTable table{u"T\\", u"_", sets, {}, {}, {}};
    TableAnimal animal;
    SpeciesBuilder(&animal, packs.registry).Build(table);
    ASSERT_NE(animal.Slot(u"look", R), nullptr);
    EXPECT_EQ(animal.Slot(u"look", R)->data->Name, u"T\\Blink_Right");
    EXPECT_FLOAT_EQ(animal.Slot(u"look", R)->x, 1.0f);
    EXPECT_FLOAT_EQ(animal.Slot(u"look", L)->x, -1.0f);
}

TEST(SpeciesTableTest, RepeatedIdleKeysWeighTheDraw)
{
    // The first and last entries are drawn half as often as the middle ones.
    struct Case
    {
        std::vector<const char16_t*> keys;
        double lookShare;
    };
    const Case cases[] = {
        {{u"blink", u"blink", u"look"}, 0.25},
        {{u"blink", u"look", u"blink"}, 0.5},
        {{u"look"}, 1.0},
    };
    for (const Case& c : cases)
    {
        Platform::srand(11);
        const SpeciesTable table{u"T\\", u"_", {}, c.keys, {}, {}};
        Packs packs;
        TableAnimal animal;
        SpeciesBuilder(&animal, packs.registry).Build(table);
        ASSERT_EQ(animal.idleKeys.Count(), static_cast<int>(c.keys.size()));
        constexpr int kDraws = 20000;
        int looks = 0;
        for (int k = 0; k < kDraws; ++k)
        {
            String key;
            animal.GetIdleKey(&key);
            looks += key == u"look" ? 1 : 0;
        }
        EXPECT_NEAR(static_cast<double>(looks) / kDraws, c.lookShare, 0.02);
    }
}

// An animal whose only idle key is "rotate", both as a set and as an action list; with
// listPlays the list's keys have the animal's facing, otherwise "spin" lacks it.
void RunIdleChoice(bool listPlays, TableAnimal* animal, Packs* packs)
{
    packs->Add(u"T\\Stand_Right", 20, 20);
    packs->Add(u"T\\Rotate_Right", 20, 20);
    packs->Add(u"T\\Blink_Right", 20, 20);
    packs->Add(u"T\\Spin_Right", 20, 20);
    packs->Add(u"T\\Spin_Front", 20, 20);
    static constexpr SpeciesSet kPlaying[] = {{u"stand", u"Stand", {{R}}},
                                              {u"rotate", u"Rotate", {{R}}},
                                              {u"blink", u"Blink", {{R}}},
                                              {u"spin", u"Spin", {{R}}}};
    static constexpr SpeciesSet kNotPlaying[] = {{u"stand", u"Stand", {{R}}},
                                                 {u"rotate", u"Rotate", {{R}}},
                                                 {u"blink", u"Blink", {{R}}},
                                                 {u"spin", u"Spin", {{F}}}};
    static constexpr const char16_t* kIdle[] = {u"rotate", u"blink"};
    static constexpr SpeciesActionList kLists[] = {{u"rotate", {{u"spin"}, {u"spin", true}}}};
    const SpeciesTable table{
        u"T\\",
        u"_",
        listPlays ? std::span<const SpeciesSet>(kPlaying) : std::span<const SpeciesSet>(kNotPlaying),
        kIdle,
        {},
        kLists};
    SpeciesBuilder(animal, packs->registry).Build(table);
    animal->facing = R;
    animal->PlayAnimation(u"stand");
    animal->idleWait = -1;
    animal->Update();
}

TEST(SpeciesTableTest, AnActionListWinsOverASetOfItsKeyAndOneThatCannotPlayDrawsAnotherKey)
{
    for (bool listPlays : {true, false})
    {
        for (unsigned seed = 1; seed <= 20; ++seed)
        {
            Platform::srand(seed);
            Packs packs;
            TableAnimal animal;
            RunIdleChoice(listPlays, &animal, &packs);
            ASSERT_EQ(animal.idleActionRunning, 1);
            if (animal.idleKey == u"rotate")
            {
                // The list plays, never the set of its key.
                ASSERT_TRUE(listPlays);
                EXPECT_TRUE(animal.actionList);
                EXPECT_NE(animal.currentKey, u"rotate");
            }
            else
            {
                EXPECT_EQ(animal.idleKey, u"blink");
                EXPECT_EQ(animal.currentKey, u"blink");
                EXPECT_FALSE(animal.actionList);
            }
            if (!listPlays)
            {
                EXPECT_NE(animal.currentKey, u"rotate");
            }
        }
    }
}

TEST(SpeciesTableTest, AfterTheAnchorCorrectionEachStandDrawsAtItsTableOffset)
{
    Packs packs;
    packs.Add(u"T\\Stand_Right", 40, 30, 7, -3);
    packs.Add(u"T\\Stand_Front", 40, 30, -4, 5);
    packs.Add(u"T\\Walk_Right", 40, 30, 9, 1);
    packs.Add(u"T\\Walk_Back", 40, 30, 2, 2);
    const SpeciesSet sets[] = {
        {u"stand", u"Stand", {{R, 1, 2}, {F}}},
        {u"walk", u"Walk", {{B}, {R, 0, 4}}},
    };
    const SpeciesTable table{u"T\\", u"_", sets, {}, {}, {}};
    TableAnimal animal;
    SpeciesBuilder(&animal, packs.registry).Build(table);
    CorrectAnchors(&animal);
    struct Case
    {
        const char16_t* key;
        int facing;
        float drawX; // pack X plus the animation's own x
        float drawY;
    };
    const Case cases[] = {
        {u"stand", R, 1, 2},
        {u"stand", L, 1, 2},
        {u"stand", F, 0, 0},
        {u"walk", R, 9 - 7, 1 + 4 + 3},
        {u"walk", L, 9 - 7, 1 + 4 + 3},
        // No "stand" Back: the walk keeps its pack's place.
        {u"walk", B, 2, 2},
    };
    for (const Case& c : cases)
    {
        const Animation* a = animal.Slot(c.key, c.facing);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(static_cast<float>(a->data->X) + a->x, c.drawX) << NarrowString(c.key) << c.facing;
        EXPECT_FLOAT_EQ(static_cast<float>(a->data->Y) + a->y, c.drawY) << NarrowString(c.key) << c.facing;
    }
}

TEST(SpeciesTableTest, ANameTheRegistryLacksLeavesItsSlotEmpty)
{
    Packs packs;
    packs.Add(u"T\\Stand_Right", 20, 20);
    const SpeciesSet sets[] = {{u"stand", u"Stand", {{R}, {F}}}};
    const SpeciesTable table{u"T\\", u"_", sets, {}, {}, {}};
    TableAnimal animal;
    EXPECT_NO_THROW(SpeciesBuilder(&animal, packs.registry).Build(table));
    EXPECT_NE(animal.Slot(u"stand", R), nullptr);
    EXPECT_EQ(animal.Slot(u"stand", F), nullptr);
}

TEST(SpeciesTableTest, TheSpeciesTablesListTheirNamesAsThePacksSpellThem)
{
    std::vector<String> names;
    Goat::ListNames(&names);
    Sheep::ListNames(&names);
    const char16_t* const expected[] = {
        // The goat's Back "stand" shows its RightBack sprite.
        u"WhiteGoat\\WhiteGoatIdle_RightBack",
        u"BrownGoat\\GoatWalk_RightFront",
        u"BrownGoat\\GoatTurnClover_RightBack",
        u"WhiteSheep\\WhiteSheepLeftfootUp_RightFront",
        u"WhiteSheep\\WoolWhiteSheepStand_Right",
        u"WhiteSheep\\WoolWhitesheepScream_Right",
        u"WhiteSheep\\WoolWhitesheepRightFootUp_Right",
        u"BrownSheep\\WoolBrownSheepStand_Right",
        // "drink" takes the sprite of "eat".
        u"BrownSheep\\BrownSheepEat_RightBack",
    };
    for (const char16_t* name : expected)
        EXPECT_NE(std::find(names.begin(), names.end(), String(name)), names.end()) << NarrowString(name);
    EXPECT_EQ(names.front(), u"WhiteGoat\\WhiteGoatIdle_RightBack");
    // Mirrored facings are made, never looked up.
    for (const String& name : names)
        EXPECT_EQ(name.find(u"_Left"), String::npos) << NarrowString(name);
}

TEST(SpeciesTableTest, TheStartUpCheckFindsEveryNameTheAnimalsLookUp)
{
    std::vector<String> names;
    ListAnimalResourceNames(&names);
    // The tree bug's sprites and the dust cloud are looked up inside a level, like the species'.
    for (const char16_t* missing :
         {u"TreeBug\\TreeBug_LeftFront", u"Dust", u"BrownGoat\\GoatWalk_RightFront"})
    {
        Packs packs;
        for (const String& name : names)
            if (name != missing)
                packs.Add(name.c_str(), 10, 10);
        EXPECT_EQ(FindMissingAnimalResource(packs.registry), String(missing)) << NarrowString(missing);
    }
    Packs all;
    for (const String& name : names)
        all.Add(name.c_str(), 10, 10);
    EXPECT_EQ(FindMissingAnimalResource(all.registry), String());
}

} // namespace

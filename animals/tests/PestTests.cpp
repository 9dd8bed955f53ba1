// The pests' base and the ravens' spawner on a homestead of its own, on a hand-driven clock: the
// blast that the pointer leaving calls off, the forward and the ping-pong blast's hit and end,
// the outlines of a pest's animations, and when ravens come, how many, and that a raven missing
// an animation is skipped with one message while the level runs on.
#include "animals/BlastAnimal.h"
#include "animals/Dust.h"
#include "animals/RavenCorral.h"
#include "engine/animation/AnimationRegistry.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "platform/system/Debug.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Testing::TestHomestead;

constexpr const char* kRavenLevel =
    "<level><time value=\"300\"/><money value=\"150\"/>"
    "<raven mindelay=\"1\" maxdelay=\"2\" count=\"%d\" grain=\"1\" clover=\"1\" "
    "hay=\"1\"/></level>";

// The directions of the raven's standing and walking animations that the content set outlines.
struct PlainAnimation
{
    const char16_t* key;
    int dir;
    const char16_t* name;
};
const PlainAnimation kRavenAnimations[] = {
    {u"stand", 4, u"Raven\\RavenStands_Front"}, {u"stand", 6, u"Raven\\RavenStands_Left"},
    {u"walk", 0, u"Raven\\RavenWalk_Back"},     {u"walk", 4, u"Raven\\RavenWalk_Front"},
    {u"walk", 6, u"Raven\\RavenWalk_Left"},
};

// A pest on the raven's pictures; with missing, one more set names that sprite.
class TestPest : public BlastAnimal
{
public:
    TestPest(Level* level, Corral* corral, const char16_t* missing = nullptr) : BlastAnimal(level, corral)
    {
        strokePrefix = u"Raven\\";
        AnimationRegistry& registry = level->game->animationRegistry;
        std::map<String, gc<DirectionSet>> sets;
        for (const PlainAnimation& a : kRavenAnimations)
        {
            gc<DirectionSet>& set = sets[String(a.key)];
            if (!set)
                set = gc<DirectionSet>(new DirectionSet(0.0f, 0.0f));
            set->dir[a.dir] = gc<Animation>(new Animation(0.0f, 0.0f, registry.Get(String(a.name), true)));
        }
        for (auto& [key, set] : sets)
        {
            set->Complete(nullptr, nullptr, 1);
            AddDirectionSet(key, set);
        }
        if (missing != nullptr)
        {
            // A sprite the registry lacks keeps the pest out of play.
            gc<AnimationData> data = FindAnimation(&registry, String(missing));
            if (!data)
                missingAnimation = String(missing);
            gc<DirectionSet> fly(new DirectionSet(0.0f, 0.0f));
            fly->dir[4] = gc<Animation>(new Animation(0.0f, 0.0f, data));
            fly->Complete(nullptr, nullptr, 1);
            AddDirectionSet(String(u"fly"), fly);
        }
        BuildStrokeSets(directionSets);
        PlayAnimation(String(u"stand"));
    }
    void OnBlast() override { ++blasts; }
    int blasts = 0;
};

class PestTest : public Testing::HomesteadTest
{
protected:
    // A blast of three frames of 10 ticks, of the playing order.
    void RegisterBlast(int type)
    {
        gc<AnimationData> data(new AnimationData(nullptr));
        data->frames.Clear();
        for (int k = 0; k < 3; ++k)
            data->frames.Add(FRect(20.0 * k, 0, 20, 20));
        data->Delay = 10;
        data->Type = type;
        data->Name = kBlastAnimationName;
        homestead->game().animationRegistry.animations[ToLower(String(kBlastAnimationName))] = data;
    }

    int Dusts() const
    {
        int n = 0;
        for (const gc<GameObject*>& effect : homestead->level().Effects)
            if (dynamic_cast<Dust*>(effect.Get()) != nullptr)
                ++n;
        return n;
    }
};

TEST_F(PestTest, APestOutlinesItsPlainAnimationsAndHasNoNeeds)
{
    RegisterBlast(kAnimationForward);
    TestPest pest(&level(), nullptr);
    EXPECT_TRUE(pest.missingAnimation.empty()) << NarrowString(pest.missingAnimation);
    EXPECT_FALSE(pest.hasNeeds);
    ASSERT_EQ(pest.strokeSets.count(String(u"walk")), 1u);
    const gc<DirectionSet>& walk = pest.strokeSets[String(u"walk")];
    EXPECT_EQ(walk->dir[0]->data->Name, String(u"Raven\\RavenWalk_Back_Stroke"));
    ASSERT_TRUE(walk->dir[2]) << "the mirrored directions come from the plain outlines";
    EXPECT_NE(walk->dir[2]->mirror, 0.0f);
    pest.facing = 4;
    ASSERT_TRUE(pest.PlayAnimation(String(u"stand")));
    ASSERT_TRUE(pest.strokeAnimation);
    EXPECT_EQ(pest.strokeAnimation->data->Name, String(u"Raven\\RavenStands_Front_Stroke"));
    EXPECT_FLOAT_EQ(pest.strokeOffsetY, -static_cast<float>(pest.strokeAnimation->data->Y) - 2.0f);
}

TEST_F(PestTest, ThePointerLeavingBeforeTheFirstLoopCallsTheBlastOff)
{
    RegisterBlast(kAnimationForward);
    TestPest pest(&level(), nullptr);
    pest.Hovered = true;
    pest.OnClick();
    for (int t = 0; t < 20; ++t)
        pest.Update();
    pest.Hovered = false;
    const int dusts = Dusts();
    for (int t = 0; t < 40; ++t)
        pest.Update();
    EXPECT_FALSE(pest.blasting);
    EXPECT_FALSE(pest.blastHit);
    EXPECT_EQ(pest.blasts, 0);
    EXPECT_EQ(Dusts(), dusts);
}

TEST_F(PestTest, AForwardBlastHitsAndEndsInOneTickAPingPongOneAtItsTwoTurns)
{
    struct Case
    {
        int type;
        int hitTick;
        int endTick;
    };
    // Three frames of 10: a forward run wraps after 30 ticks; a ping-pong run turns at its end
    // and again at its start.
    for (const Case c : {Case{kAnimationForward, 30, 30}, Case{kAnimationPingPong, 30, 50}})
    {
        RegisterBlast(c.type);
        TestPest pest(&level(), nullptr);
        pest.Hovered = true;
        pest.OnClick();
        int hit = -1;
        int end = -1;
        const int dusts = Dusts();
        for (int t = 1; t <= 100 && end < 0; ++t)
        {
            pest.Hovered = true;
            pest.Update();
            if (hit < 0 && pest.blastHit)
                hit = t;
            if (!pest.blasting)
                end = t;
        }
        EXPECT_EQ(hit, c.hitTick) << c.type;
        EXPECT_EQ(end, c.endTick) << c.type;
        EXPECT_EQ(pest.blasts, 1) << c.type;
        EXPECT_EQ(Dusts() - dusts, 1) << c.type;
    }
}

class RavenTest : public Testing::HomesteadTest
{
protected:
    TestHomestead::Options HomesteadOptions() override
    {
        TestHomestead::Options options;
        char text[512];
        std::snprintf(text, sizeof text, kRavenLevel, ravenCount);
        options.levelXml = text;
        return options;
    }

    void SetUp() override
    {
        HomesteadTest::SetUp();
        ASSERT_TRUE(level().GrainField && level().CloverField && level().HayField);
        ravens = gc<RavenCorral>(new RavenCorral(&level()));
        ravens->makeRaven = [this](Level* l, RavenCorral* c) {
            return gc<BlastAnimal>(new TestPest(l, c, missing));
        };
        geese = gc<Corral>(new Corral(&level()));
        ravens->SetFieldPens(geese.Get(), nullptr, nullptr);
        gc<AnimationData> blast(new AnimationData(nullptr));
        homestead->game().animationRegistry.animations[ToLower(String(kBlastAnimationName))] = blast;
    }

    // The ravens about after the ticks, with the fields at the stages.
    int RavensAfter(int ticks, int grain, int clover, int hay)
    {
        level().GrainField->stage = grain;
        level().CloverField->stage = clover;
        level().HayField->stage = hay;
        for (int t = 0; t < ticks; ++t)
            ravens->Update();
        return ravens->animals.Count();
    }

    void KeepGeese() { geese->animals.Add(gc<Animal>(new TestPest(&level(), geese.Get()))); }

    int ravenCount = 9;
    const char16_t* missing = nullptr;
    gc<RavenCorral> ravens;
    gc<Corral> geese;
};

TEST_F(RavenTest, NoRavenComesForTheFieldsOfPensThatNeverHadAnimals)
{
    EXPECT_EQ(RavensAfter(2000, 6, 6, 6), 0);
}

TEST_F(RavenTest, TheFieldsGrowthLetsRavensComeUpToItsSum)
{
    // Clover and hay count only through their own pens: the goose pen makes the grain field
    // the only one raided here.
    KeepGeese();
    struct Case
    {
        int grain;
        int most;
    };
    for (const Case c : {Case{0, 0}, Case{kFieldForSale, 0}, Case{2, 2}, Case{5, 5}})
    {
        ravens->animals.Clear();
        EXPECT_EQ(RavensAfter(2000, c.grain, 6, 6), c.most) << "grain at " << c.grain;
    }
    Corral sheep(&level());
    sheep.animals.Add(gc<Animal>(new TestPest(&level(), &sheep)));
    ravens->SetFieldPens(geese.Get(), &sheep, nullptr);
    ravens->animals.Clear();
    EXPECT_EQ(RavensAfter(2000, 3, 2, 6), 5) << "a field in state 3 and another in state 2";
    ravens->SetFieldPens(nullptr, nullptr, nullptr);
}

TEST_F(RavenTest, OnceTheGoalsAreMetNoFurtherRavenComes)
{
    KeepGeese();
    EXPECT_EQ(RavensAfter(500, 2, 0, 0), 2);
    ravens->animals.RemoveAt(0);
    level().GoalsMet = true;
    EXPECT_EQ(RavensAfter(2000, 2, 0, 0), 1) << "the raven there stays";
}

class NoRavenTest : public RavenTest
{
protected:
    NoRavenTest() { ravenCount = 0; }
};

TEST_F(NoRavenTest, ACountOfNoneBringsNoRaven)
{
    KeepGeese();
    EXPECT_EQ(RavensAfter(2000, 6, 6, 6), 0);
}

TEST_F(RavenTest, ARavenMissingASpriteIsSkippedWithOneMessageOneWithoutAnOutlineComes)
{
    KeepGeese();
    std::vector<std::string> messages;
    Platform::SetDebugOutputSink([&](const std::string& text) { messages.push_back(text); });
    missing = u"Raven\\RavenNoSuchSprite";
    const int count = RavensAfter(2000, 6, 0, 0);
    // The dust cloud is a sprite without an outline of the raven's: it is only left unoutlined.
    missing = u"Dust";
    const int outlineless = RavensAfter(500, 6, 0, 0);
    Platform::SetDebugOutputSink(nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_GT(outlineless, 0);
    int reports = 0;
    for (const std::string& m : messages)
        if (m.find("Raven\\RavenNoSuchSprite") != std::string::npos)
            ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_TRUE(ravens->animals.Count() > 0);
    auto* pest = dynamic_cast<BlastAnimal*>(ravens->animals[0].Get());
    ASSERT_NE(pest, nullptr);
    EXPECT_EQ(pest->strokeSets.count(String(u"fly")), 0u);
    homestead->Update(5);
}

} // namespace

namespace
{

TEST_F(RavenTest, TheLevelsUpdateRunsTheRavenPen)
{
    KeepGeese();
    level().GrainField->stage = 6;
    level().RavenCorral = ravens;
    homestead->Update(1000);
    EXPECT_GT(ravens->animals.Count(), 0);
    level().RavenCorral = gc<RavenCorral>();
}

} // namespace

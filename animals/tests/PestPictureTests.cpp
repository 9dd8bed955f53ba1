// The hare and the raven drawn headless against a golden picture (HM_UPDATE_GOLDEN=1 writes a
// new one after a deliberate change of the drawing): the hare standing, running, amazed, looking
// about, throwing and eating, and pointed at with its outline; the raven standing, walking,
// cawing, looking about, pecking and scared on the ground (pointed at with its outline while it
// stands), and flying with its shadow below.
#include "animals/Hare.h"
#include "animals/Raven.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/animals/tests/fixtures/golden";
constexpr int kCell = 90;
constexpr int kColumns = 7;
constexpr int kLeft = 0;
constexpr int kTop = 0;

struct Pose
{
    const char16_t* key;
    int facing;
    int frame;
    bool hovered;
};

class PestPictureTest : public Testing::HomesteadTest
{
protected:
    // The pest in the pose, standing on the bottom middle of its cell.
    static void Pose(BlastAnimal& pest, const ::Pose& pose, int column, int row, float lift)
    {
        pest.SetPosition(FPoint(kCell * column + kCell / 2, kCell * (row + 1) - 8 - lift));
        pest.facing = pose.facing;
        ASSERT_TRUE(pest.PlayAnimation(String(pose.key)))
            << NarrowString(String(pose.key)) << " " << pose.facing;
        pest.Current->SetFrame(pose.frame);
        pest.Hovered = pose.hovered;
        pest.UpdateRect();
    }
};

TEST_F(PestPictureTest, TheHareAndTheRavenInEachAct)
{
    const ::Pose hare[kColumns] = {
        {u"stand", kDirectionFrontRight, 0, false},    {u"walk", kDirectionRight, 2, false},
        {u"amazement", kDirectionBackRight, 3, false}, {u"lookleft", kDirectionFront, 2, false},
        {u"throw", kDirectionRight, 1, false},         {u"eat", kDirectionBackRight, 2, false},
        {u"stand", kDirectionLeft, 1, true},
    };
    const ::Pose raven[kColumns] = {
        {u"stand", kDirectionLeft, 0, true},        {u"walk", kDirectionFrontLeft, 2, false},
        {u"caws", kDirectionBackLeft, 1, false},    {u"lookright", kDirectionLeft, 2, false},
        {u"pecks", kDirectionFrontRight, 2, false}, {u"scared", kDirectionLeft, 1, false},
        {u"walk", kDirectionRight, 1, false},
    };
    std::vector<gc<BlastAnimal>> pests;
    for (int column = 0; column < kColumns; ++column)
    {
        gc<Hare> h(new Hare(&level(), nullptr));
        Pose(*h, hare[column], column, 0, 0.0f);
        pests.push_back(h);
        gc<Raven> r(new Raven(&level(), nullptr));
        // The last raven flies: the flight sprites, 40 pixels over its shadow. The others stand
        // on the ground.
        const bool flies = column == kColumns - 1;
        if (!flies)
            r->Land();
        r->SetAltitude(flies ? 40.0f : 0.0f);
        Pose(*r, raven[column], column, 1, flies ? 40.0f : 0.0f);
        pests.push_back(r);
    }
    const std::vector<std::uint32_t> picture =
        homestead->Draw(kLeft, kTop, kCell * kColumns, kCell * 2, Testing::kTestGround, [&](Graphics& g) {
            for (const gc<BlastAnimal>& pest : pests)
                pest->Draw(&g);
        });
    Testing::ExpectGolden(kGoldenFolder, "pests-in-each-act", kCell * kColumns, kCell * 2, picture);
}

} // namespace

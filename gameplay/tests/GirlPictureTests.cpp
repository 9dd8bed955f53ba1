// The girl drawn headless from the content set on a hand-driven clock, compared with golden
// pictures: standing and in each of the eight directions, empty-handed and carrying a bucket
// and a loaf, and at work (watering, shearing with the hand the sheep draws over itself, and
// spraying). Run with HM_UPDATE_GOLDEN=1 to write new goldens after a deliberate change of her
// drawing or of her pictures.
#include "engine/animation/Animation.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/tests/support/LoadedGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Draws the girl into off-screen pictures and compares them with golden images or with a plain
// background. The fixture makes a level for each test and keeps a plain pointer to that level's
// girl. Place puts her into a cell in a known state; a test then starts a work, sets the frame by
// hand and draws. No test here calls her Update, so she is drawn in the frame and at the place
// that were set.
const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";
constexpr std::uint32_t kBackground = 0xFF8AB060;
// One figure per cell, standing on the cell's bottom middle.
constexpr int kCellWidth = 64;
constexpr int kCellHeight = 112;
// Leaves 8 of the cell's 112 rows free below her feet.
constexpr float kFeetY = 104.0f;

// A good with real hand pictures at fixed hand offsets.
class PictureGood : public HandObject
{
public:
    // The tables come as references to arrays, so one of another length does not compile.
    PictureGood(Level* level, ObjectClass c, Vesk::Image* const (&left)[kHandSpritesPerHand],
                Vesk::Image* const (&right)[kHandSpritesPerHand], const FPoint (&offsets)[kHandAnimations])
        : HandObject(level, 0.0f, 0.0f)
    {
        MarkClass(c);
        for (int i = 0; i < kHandSpritesPerHand; ++i)
        {
            HandSprites[i] = left[i];
            // The right hand's pictures follow the left hand's in one array: with five to a hand,
            // right[2] lands at index 7.
            HandSprites[kHandSpritesPerHand + i] = right[i];
        }
        for (int i = 0; i < kHandAnimations; ++i)
            HandOffsets[i] = offsets[i];
        // Called last, when the class tag, the pictures and the offsets are all in place.
        Setup();
    }
};

class GirlPictureTest : public GameplayTesting::LoadedGameTest
{
protected:
    void SetUp() override
    {
        LoadedGameTest::SetUp();
        level = MakeLevel(MakeData(5));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use girl
        // without testing it for null.
        ASSERT_TRUE(level->Girl);
        girl = level->Girl.Get();
    }

    // Stands her in cell i facing the direction, as her update leaves her.
    void Place(int cell, int direction)
    {
        // The middle of the cell: cell 2 gives x = 64 * 2 + 32 = 160.
        girl->SetPosition(FPoint(kCellWidth * cell + kCellWidth / 2, kFeetY));
        girl->SetScale(1.0f);
        girl->SetDirection(direction);
        // The field is written beside the call, before the layers of the carried goods are worked
        // out. UpdateRect comes last, when position, scale and layers are settled.
        girl->Direction = direction;
        girl->UpdateCarriedItemLayers();
        girl->UpdateRect();
    }

    // The cell is the direction plus 1, so the figures stand in the order of the directions'
    // values, the standing one first, in a row of nine cells.
    std::vector<std::uint32_t> DrawDirections()
    {
        return Testing::DrawPicture(kCellWidth * 9, kCellHeight, kBackground, [&](Graphics& g) {
            for (int d = kDirectionStanding; d <= kDirectionBackLeft; ++d)
            {
                Place(d + 1, d);
                girl->Draw(&g);
            }
        });
    }

    std::unique_ptr<Level> level;
    Girl* girl = nullptr;
};

TEST_F(GirlPictureTest, StandingAndWalkingEachWayEmptyHanded)
{
    Testing::ExpectGolden(kGoldenFolder, "girl-directions", kCellWidth * 9, kCellHeight, DrawDirections());
}

TEST_F(GirlPictureTest, StandingAndWalkingEachWayCarrying)
{
    Vesk::Image* const bucketLeft[] = {IMAGE_L_BUCKET_BACK, IMAGE_L_BUCKET_BACKLEFT, IMAGE_L_BUCKET_FRONT,
                                       IMAGE_L_BUCKET_FRONTLEFT, IMAGE_L_BUCKET_LEFT};
    Vesk::Image* const bucketRight[] = {IMAGE_R_BUCKET_BACK, IMAGE_R_BUCKET_BACKLEFT, IMAGE_R_BUCKET_FRONT,
                                        IMAGE_R_BUCKET_FRONTLEFT, IMAGE_R_BUCKET_LEFT};
    // One set of pictures serves both hands here, while the bucket has a set for each.
    Vesk::Image* const bread[] = {IMAGE_L_BREAD_BACK, IMAGE_L_BREAD_BACKLEFT, IMAGE_L_BREAD_FRONT,
                                  IMAGE_L_BREAD_FRONTLEFT, IMAGE_L_BREAD_LEFT};
    const FPoint bucketPoses[kHandAnimations] = {{-6, 48}, {14, 46}, {20, 50}, {24, 50}, {28, 50}, {20, 50},
                                                 {24, 48}, {28, 44}, {-8, 50}, {-6, 50}, {8, 46},  {20, 48}};
    const FPoint breadPoses[kHandAnimations] = {{-14, 44}, {6, 43},   {24, 44}, {28, 43},
                                                {28, 45},  {20, 43},  {23, 44}, {26, 38},
                                                {-14, 43}, {-10, 43}, {9, 34},  {20, 43}};
    // PickUp fills the right hand first, so the bucket goes there and the loaf picked up after it
    // goes into the left. The other order would give a different picture.
    ASSERT_TRUE(girl->PickUp(gc<HandObject>(
        new PictureGood(level.get(), ObjectClass::Bucket, bucketLeft, bucketRight, bucketPoses))));
    ASSERT_TRUE(girl->PickUp(
        gc<HandObject>(new PictureGood(level.get(), ObjectClass::Bread, bread, bread, breadPoses))));
    Testing::ExpectGolden(kGoldenFolder, "girl-directions-carrying", kCellWidth * 9, kCellHeight,
                          DrawDirections());
}

TEST_F(GirlPictureTest, AtWork)
{
    // One frame for all the works; it is set by hand because nothing advances the animations
    // between the start of a work and its drawing.
    constexpr int kFrame = 3;
    std::vector<std::uint32_t> picture =
        Testing::DrawPicture(kCellWidth * 4, kCellHeight, kBackground, [&](Graphics& g) {
            Place(0, kDirectionStanding);
            girl->StartWatering(true);
            girl->Current->SetFrame(kFrame);
            girl->UpdateRect();
            girl->Draw(&g);

            // Her own drawing shows the shearing body; the sheep adds the hand.
            Place(1, kDirectionStanding);
            girl->StartShearing(false);
            // Layer 0 is the shearing hand and layer 1 the body. Both are set to one frame, so
            // that the two cells of shearing show the same moment of the work.
            girl->Layers[0]->SetFrame(kFrame);
            girl->Layers[1]->SetFrame(kFrame);
            girl->UpdateRect();
            girl->Draw(&g);
            Place(2, kDirectionStanding);
            // Started anew because Place has just set her standing. This cell shows what
            // DrawWithLayers draws, the one before it what Draw does.
            girl->StartShearing(false);
            girl->Layers[0]->SetFrame(kFrame);
            girl->Layers[1]->SetFrame(kFrame);
            girl->UpdateRect();
            girl->DrawWithLayers(&g);

            Place(3, kDirectionStanding);
            girl->StartSpraying(true);
            girl->Current->SetFrame(kFrame);
            girl->UpdateRect();
            girl->Draw(&g);
        });
    Testing::ExpectGolden(kGoldenFolder, "girl-at-work", kCellWidth * 4, kCellHeight, picture);
}

// Compares with a plain background instead of a golden picture: outside shearing DrawWithLayers
// must leave every pixel as it was, and during shearing it must change at least one.
TEST_F(GirlPictureTest, TheSheepsDrawingShowsOnlyTheShearingHand)
{
    auto draw = [&](bool shearing) {
        return Testing::DrawPicture(kCellWidth, kCellHeight, kBackground, [&](Graphics& g) {
            Place(0, kDirectionStanding);
            if (shearing)
                girl->StartShearing(false);
            girl->UpdateRect();
            girl->DrawWithLayers(&g);
        });
    };
    std::vector<std::uint32_t> empty(static_cast<std::size_t>(kCellWidth) * kCellHeight, kBackground);
    // The idle case has to be drawn first: draw(true) starts the shearing, and nothing here ends
    // it again.
    EXPECT_EQ(draw(false), empty) << "outside shearing only the wool, which flies only while she shears";
    std::vector<std::uint32_t> hand = draw(true);
    EXPECT_NE(hand, empty);
    // Read after DrawWithLayers has run: it must leave the layers as her own drawing needs them,
    // with the hand hidden and the body shown.
    EXPECT_FALSE(girl->Layers[0]->visible) << "her own drawing keeps the hand hidden";
    EXPECT_TRUE(girl->Layers[1]->visible);
    EXPECT_EQ(girl->Shadow, dynamic_cast<Vesk::MemoryImage*>(IMAGE_SHADOW_GIRL));
}

TEST_F(GirlPictureTest, TheWaterStreamShowsOverThePanOnlyInItsFrames)
{
    struct Case
    {
        const char* what;
        std::function<void(Girl&)> start;
        int frame;
        bool drawn;
    };
    // The front pour is tried on both sides of its limits: frames 2 and 4 show the stream, 1 and 5
    // do not. Frame 3 shows it to the front-left, yet not to the left.
    const Case cases[] = {
        {"pouring to the front, frame 2", [](Girl& g) { g.StartPouringFront(); }, 2, true},
        {"pouring to the front, frame 4", [](Girl& g) { g.StartPouringFront(); }, 4, true},
        {"pouring to the front, frame 1", [](Girl& g) { g.StartPouringFront(); }, 1, false},
        {"pouring to the front, frame 5", [](Girl& g) { g.StartPouringFront(); }, 5, false},
        {"pouring to the front-left, frame 3", [](Girl& g) { g.StartPouringFrontLeft(); }, 3, true},
        {"pouring to the left, frame 3", [](Girl& g) { g.StartPouringLeft(); }, 3, false},
    };
    // She stays where the level put her, as Place is not called here, so the picture is 800 by 600
    // instead of one cell.
    std::vector<std::uint32_t> empty(static_cast<std::size_t>(800) * 600, kBackground);
    for (const Case& c : cases)
    {
        // All cases use one girl: each start replaces the work of the case before, and the frame
        // is set after it.
        c.start(*girl);
        girl->Current->SetFrame(c.frame);
        std::vector<std::uint32_t> picture =
            Testing::DrawPicture(800, 600, kBackground, [&](Graphics& g) { girl->DrawWaterFlow(&g); });
        EXPECT_EQ(picture != empty, c.drawn) << c.what;
    }
}

} // namespace

namespace
{

TEST_F(GirlPictureTest, OnTheBuildingRowSheIsDrawnOnlyInHerGapBetweenTheFields)
{
    struct Case
    {
        bool onRow;
        int gap;
        bool drawn;
    };
    // At (300, 200) on the row her gap is 1.
    const Case cases[] = {{true, 1, true}, {true, 0, false}, {true, 3, false}, {false, 1, false}};
    for (const Case& c : cases)
    {
        girl->SetPosition(FPoint(300.0, 200.0));
        girl->OnGraph = c.onRow;
        // The position was set by hand, so her rectangle is brought up to date before the level
        // draws her.
        girl->UpdateRect();
        std::vector<std::uint32_t> picture = Testing::DrawPicture(
            800, 300, kBackground, [&](Graphics& g) { level->DrawGirlInFieldGap(g, c.gap); });
        bool drawn = false;
        // One pixel that differs from the background is enough to count as drawn; how she looks is
        // left to the golden pictures.
        for (std::uint32_t p : picture)
            drawn = drawn || p != kBackground;
        EXPECT_EQ(drawn, c.drawn) << "on the row " << c.onRow << ", gap " << c.gap;
    }
}

} // namespace

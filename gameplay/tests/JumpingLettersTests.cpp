// The jumping-letter captions on a hand-counted run of updates with `rand` seeded: the fall onto
// the line and the bounces, the settling and the fade-out, the start delay, the centring, the
// point form, the choice of font, and pictures of a caption mid-bounce and at rest compared with
// golden pictures (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change of the drawing).
#include "engine/render/tests/support/RenderFixtures.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/app/tests/support/RunningGame.h"
#include "game/data/TextRecord.h"
#include "gameplay/JumpingLetters.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using GameTesting::RunningGame;

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";

// Leaves the rest of the record at its defaults; a test that needs an offset or a size step sets
// it on the copy it gets back.
TextRecord Text(const std::u16string& text)
{
    TextRecord record;
    record.text = text;
    return record;
}

class JumpingLettersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp early and the test body does not run, but TearDown
        // still does, with `running` still null.
        ASSERT_TRUE(RunningGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        running = std::make_unique<RunningGame>();
        face = std::make_unique<Vesk::ImageFont>(&game(), Testing::WriteTestFont(fontFolder));
        font = gc<Font*>(new Font(face.get()));
        font->size = 28.0f;
        font->shadow = true;
        font->color = Color::White;
        game().fontGame = font;
        // Seeded after the game and the font are built, so random numbers drawn while they start
        // up cannot shift the sequence the captions see.
        Platform::srand(7);
    }
    void TearDown() override
    {
        // The font was built on a bare pointer to the face, so both counted references to it, the
        // game's and the fixture's, are given up before the face is destroyed.
        if (running)
            game().fontGame.Release();
        font.Release();
        // The face's pictures belong to the game, which goes last.
        face.reset();
        running.reset();
    }

    Game& game() { return running->game(); }

    std::unique_ptr<RunningGame> running;
    Testing::TempFolder fontFolder;
    std::unique_ptr<Vesk::ImageFont> face;
    gc<Font*> font;
};

TEST_F(JumpingLettersTest, ALetterThreeHundredPixelsAboveItsLineLandsAfterAboutFortyNineUpdates)
{
    JumpingLetters caption(&game(), Text(u"A"), false, Color::White, font);
    ASSERT_EQ(caption.Letters.Count(), 1);
    JumpingLetters::Item& letter = caption.Letters.At(0);
    // Without its random wait the letter starts to fall on the first update, so the loop counter
    // is the length of the fall.
    letter.Wait = 0.0f;
    // Box.y is the top edge and y grows downwards, so this puts the bottom edge exactly 300 pixels
    // above the line.
    letter.Box.y = caption.BaseY - letter.Box.height - 300.0;
    int landed = 0;
    for (int n = 1; n <= 100 && landed == 0; ++n)
    {
        caption.Update();
        // A positive speed points down. The first negative one marks the update in which the
        // letter hit the line and was turned back up.
        if (letter.FallSpeed < 0.0f)
            landed = n;
    }
    // With a speed that grows evenly from zero, 300 pixels in 49 updates end at about 2 x 300 / 49
    // = 12.2 pixels an update. The limits 12.0 and 12.5 below stand on either side of that.
    EXPECT_NEAR(landed, 49, 1);
    // On the update of the bounce the bottom edge is set on the line itself, not left at the point
    // below it that the last step would have reached.
    EXPECT_DOUBLE_EQ(letter.Box.y + letter.Box.height, caption.BaseY);
    // Each bounce keeps 40 to 60 per cent of the speed.
    EXPECT_GE(-letter.FallSpeed, 0.4f * 12.0f);
    EXPECT_LE(-letter.FallSpeed, 0.6f * 12.5f);

    int rested = 0;
    for (int n = 1; n <= 1000 && !caption.Settled; ++n)
    {
        caption.Update();
        rested = n;
    }
    EXPECT_TRUE(caption.Settled);
    // Even if every bounce kept the full 60 per cent, the flights would add up to about 2 x 49 x
    // (0.6 + 0.36 + ...) = 147 updates, so 200 leaves room.
    EXPECT_LT(rested, 200) << "a few bounces, then the letter rests";
    EXPECT_EQ(letter.FallSpeed, 0.0f);
    EXPECT_DOUBLE_EQ(letter.Box.y + letter.Box.height, caption.BaseY);
    EXPECT_FALSE(caption.Dead) << "without fade-out the caption stays";
}

TEST_F(JumpingLettersTest, CaptionsSettleFadeAndDieOnlyWithFadeOut)
{
    struct Case
    {
        const char16_t* text;
        bool fadeOut;
        int diesAfter; // 0: never within the run
    };
    // An empty caption has nothing to wait for, so its 101 updates are the fade alone. Without
    // fade-out neither the empty caption nor the one with letters may die in 3000 updates, though
    // both must settle.
    for (const Case& c : {Case{u"", true, 101}, Case{u"", false, 0}, Case{u"GO", false, 0}})
    {
        SCOPED_TRACE(std::to_string(c.diesAfter));
        JumpingLetters caption(&game(), Text(c.text), c.fadeOut, Color::White, font);
        int died = 0;
        for (int n = 1; n <= 3000 && died == 0; ++n)
        {
            caption.Update();
            if (caption.Dead)
                died = n;
        }
        EXPECT_EQ(died, c.diesAfter);
        EXPECT_TRUE(caption.Settled);
    }

    // A caption with letters fades only once they rest: it dies later than an empty one.
    JumpingLetters go(&game(), Text(u"GO"), true, Color::White, font);
    int died = 0;
    for (int n = 1; n <= 3000 && died == 0; ++n)
    {
        go.Update();
        if (go.Dead)
            died = n;
    }
    // The fade by itself takes 101 updates, as the empty caption shows; the rest is the time the
    // two letters need to fall and come to rest.
    EXPECT_GT(died, 150);
    // Death comes when the opacity has passed below zero, not when it reaches it.
    EXPECT_LT(go.Opacity, 0.0f);
}

TEST_F(JumpingLettersTest, AStartDelayHoldsTheLettersWhileTheyFadeIn)
{
    JumpingLetters caption(&game(), Text(u"READY"), true, Color::White, font);
    // Set after construction, which works because the delay is counted in Update and none has run
    // yet.
    caption.StartDelay = 1.75f;
    std::vector<double> tops;
    for (int i = 0; i < caption.Letters.Count(); ++i)
        tops.push_back(caption.Letters.At(i).Box.y);
    // 175 updates use up the 1.75 seconds exactly. The tops are then compared for equality, so not
    // even a fraction of a pixel of movement is allowed during the delay.
    for (int n = 0; n < 175; ++n)
        caption.Update();
    for (int i = 0; i < caption.Letters.Count(); ++i)
        EXPECT_EQ(caption.Letters.At(i).Box.y, tops[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(caption.Appear, 1.0f);
    // Letters that have not started are motionless too, but must not be taken for settled: with
    // fade-out on, the caption would vanish before it fell.
    EXPECT_FALSE(caption.Settled);
    // The delay is over, then each letter's own wait of at most 0.2 seconds.
    for (int n = 0; n < 25; ++n)
        caption.Update();
    for (int i = 0; i < caption.Letters.Count(); ++i)
        EXPECT_GT(caption.Letters.At(i).Box.y, tops[static_cast<std::size_t>(i)]) << i;
}

TEST_F(JumpingLettersTest, ACentredCaptionIsSymmetricAboutTheMiddleOfTheScreen)
{
    for (const char16_t* text : {u"A", u"LEVEL COMPLETE", u"GO!"})
    {
        JumpingLetters caption(&game(), Text(text), false, Color::White, font);
        ASSERT_GT(caption.Letters.Count(), 0);
        const FRect& first = caption.Letters.At(0).Box;
        const FRect& last = caption.Letters.At(caption.Letters.Count() - 1).Box;
        // The left edge and the right edge of a centred caption add up to twice the middle, 2 x
        // 400 = 800, whatever the text's width.
        EXPECT_NEAR(first.x + (last.x + last.width), 800.0, 0.01) << NarrowString(text);
        // Left to right, each letter starting where the one before ended.
        for (int i = 1; i < caption.Letters.Count(); ++i)
            EXPECT_GE(caption.Letters.At(i).Box.x, caption.Letters.At(i - 1).Box.x);
        EXPECT_EQ(caption.BaseY, 300.0f);
        // The letters start a font size above the record's offset and fall 300 pixels or so.
        EXPECT_NEAR(first.y + first.height, 0.0, 28.0);
    }
}

TEST_F(JumpingLettersTest, ThePointFormIsYellowFromItsPointAndNeverDies)
{
    TextRecord text = Text(u"+25");
    text.x = 3;
    text.y = -4;
    // The record's offset is added to the point: the first letter starts at 120 + 3 = 123 or
    // slightly right of it, and no higher than 80 - 28 - 4 = 48. The landing line stays at the
    // point's own 80.
    JumpingLetters caption(&game(), text, 120.0f, 80.0f, font);
    EXPECT_EQ(caption.TextColor, Color::Yellow);
    EXPECT_FALSE(caption.FadeOut);
    EXPECT_EQ(caption.BaseY, 80.0f);
    ASSERT_EQ(caption.Letters.Count(), 3);
    EXPECT_GE(caption.Letters.At(0).Box.x, 123.0);
    EXPECT_LT(caption.Letters.At(0).Box.x, 130.0);
    EXPECT_GE(caption.Letters.At(0).Box.y, 80.0 - 28.0 - 4.0);
    // These 5000 updates are 50 seconds, far longer than settling and a fade would take together.
    for (int n = 0; n < 5000; ++n)
        caption.Update();
    EXPECT_TRUE(caption.Settled);
    EXPECT_FALSE(caption.Dead);
    EXPECT_EQ(caption.Opacity, 1.0f);
}

TEST_F(JumpingLettersTest, TheFontIsTheGameFontAtItsSizeOrTheOneGivenWithTheSizeStep)
{
    TextRecord plain = Text(u"A");
    TextRecord stepped = Text(u"A");
    stepped.size = -3;

    // A null font asks for the game font. The expected 68 is not 28 - 3 = 25, so the letter size
    // does not start from the size the game font happens to have.
    JumpingLetters fromGame(&game(), stepped, false, Color::White, gc<Font*>());
    ASSERT_TRUE(fromGame.LetterFont);
    EXPECT_NE(fromGame.LetterFont.Get(), font.Get());
    EXPECT_EQ(fromGame.LetterFont->size, 68.0f);

    // Without a size step the given font itself is shared, not copied.
    JumpingLetters given(&game(), plain, false, Color::White, font);
    EXPECT_EQ(given.LetterFont.Get(), font.Get());

    // A step needs a copy, 28 - 3 = 25, because changing the caller's font would resize everything
    // else drawn with it; the last check holds it at 28.
    JumpingLetters copied(&game(), stepped, 0.0f, 0.0f, font);
    EXPECT_NE(copied.LetterFont.Get(), font.Get());
    EXPECT_EQ(copied.LetterFont->size, 25.0f);
    EXPECT_EQ(font->size, 28.0f);
}

TEST_F(JumpingLettersTest, ACaptionMidBounceAndAtRestMatchTheirPictures)
{
    JumpingLetters caption(&game(), Text(u"HOP"), false, Color(1.0f, 0.5f, 0.2f), font);
    constexpr int kWidth = 160;
    constexpr int kHeight = 140;
    auto draw = [&] {
        return Testing::DrawPicture(kWidth, kHeight, 0xFF203040u, [&](Graphics& g) {
            // The part of the screen around the caption's landing place.
            g.SetTransform(Matrix::Translation(-320.0f, -180.0f, 0.0f));
            caption.Draw(&g);
        });
    };
    // The count goes with the seed: after 62 updates at least one letter must still be moving. A
    // change in how many random numbers a caption draws can move this moment and both the check
    // and the picture with it.
    for (int n = 0; n < 62; ++n)
        caption.Update();
    ASSERT_FALSE(caption.Settled) << "some letter is still in the air";
    const std::vector<std::uint32_t> midBounce = draw();
    for (int n = 0; n < 2000 && !caption.Settled; ++n)
        caption.Update();
    ASSERT_TRUE(caption.Settled);
    const std::vector<std::uint32_t> atRest = draw();
    // The caption is orange and borrows the shared font to draw, so it must put back the colour
    // and the shadow setting, or the next text would come out wrong.
    EXPECT_EQ(font->color, Color::White) << "the drawing gives the font its colour back";
    EXPECT_TRUE(font->shadow);

    Testing::ExpectGolden(kGoldenFolder, "caption-mid-bounce", kWidth, kHeight, midBounce);
    Testing::ExpectGolden(kGoldenFolder, "caption-at-rest", kWidth, kHeight, atRest);
    // Guards against two golden pictures that agree with the drawing but show the same thing.
    EXPECT_NE(midBounce, atRest);
}

} // namespace

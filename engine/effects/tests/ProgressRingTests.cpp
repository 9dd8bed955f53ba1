// The progress ring and the level clock: filling by speed and duration (with the durations that
// cannot fill), colours, the pie's triangles clockwise and mirrored, a golden picture of rings,
// and the clock's alarm sounds, wobble, ring-out and quiet updates on a hand-counted run of
// updates. Run with HM_UPDATE_GOLDEN=1 to write a new golden after a deliberate change.
#include "engine/effects/ProgressIndicator.h"
#include "engine/effects/ProgressRing.h"

#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/engine/effects/tests/fixtures/golden";

std::unique_ptr<Vesk::MemoryImage> SolidImage(int width, int height, std::uint32_t pixel)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, pixel);
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height);
    return image;
}

// Updates until the ring is full; the count, or -1 when it is not full after the limit.
int UpdatesToFill(ProgressRing& ring, int limit)
{
    for (int n = 1; n <= limit; ++n)
    {
        ring.Update(true);
        if (ring.IsFull())
            return n;
    }
    return -1;
}

TEST(ProgressRing, FillsInItsDurationAndStaysFull)
{
    auto fill = SolidImage(20, 20, 0xFFFFFFFF);
    for (int n : {1, 7, 100, 3000})
    {
        ProgressRing ring(nullptr, fill.get(), 0.0f, 0.0f);
        ring.speed = kRingFullTurn / static_cast<float>(n);
        // The angle is summed in floats: the full turn may come one update later.
        int filled = UpdatesToFill(ring, n + 2);
        EXPECT_TRUE(filled == n || filled == n + 1) << n << " filled after " << filled;
        ring.Update(true);
        EXPECT_EQ(ring.angle, kRingFullTurn);
        EXPECT_TRUE(ring.IsFull());
    }
}

TEST(ProgressRing, DurationsThatCannotFillNeverDivideByZero)
{
    ProgressRing ring(nullptr, nullptr, 0.0f, 0.0f);
    EXPECT_EQ(ring.SetDuration(1000, -20), 800.0f);
    EXPECT_EQ(ring.speed, kRingFullTurn / 800.0f);
    EXPECT_EQ(ring.SetDuration(1000, 50), 1500.0f);

    // No time to fill: full at the next update.
    EXPECT_EQ(ring.SetDuration(0, 30), 0.0f);
    EXPECT_EQ(UpdatesToFill(ring, 1), 1);
    ring.angle = 0.0f;
    EXPECT_EQ(ring.SetDuration(500, -100), 0.0f);
    EXPECT_EQ(UpdatesToFill(ring, 1), 1);

    // A negative time empties the ring and holds it at 0.
    ring.angle = 1.0f;
    EXPECT_EQ(ring.SetDuration(-100, 0), -100.0f);
    for (int i = 0; i < 200; ++i)
        ring.Update(true);
    EXPECT_EQ(ring.angle, 0.0f);
    EXPECT_FALSE(ring.IsFull());
}

TEST(ProgressRing, ColourFollowsTheGradientWhenAsked)
{
    auto fill = SolidImage(20, 10, 0xFFFFFFFF);
    ProgressRing ring(nullptr, fill.get(), 3.0f, 4.0f);
    EXPECT_EQ(ring.rect, FRect(3, 4, 20, 10));
    EXPECT_EQ(ring.currentColor, Color(91, 253, 78));

    ring.speed = kRingFullTurn / 2.0f;
    ring.Update(false);
    EXPECT_EQ(ring.currentColor, Color(91, 253, 78));
    ring.Update(true);
    EXPECT_EQ(ring.currentColor, Color(255, 0, 0));

    Gradient<Color> two;
    two.AddKey(Color::Black, 0.0f);
    two.AddKey(Color::White, 1.0f);
    ring.SetGradient(two);
    EXPECT_EQ(ring.currentColor, Color::White);
    EXPECT_EQ(ring.gradient.keys.Count(), 2);
}

// The pie's triangles as drawn: corners in pixels (the context's half-pixel shift undone).
struct Corner
{
    float x;
    float y;
};

std::vector<std::vector<Corner>> PieTriangles(float angle, bool mirrored)
{
    auto fill = SolidImage(40, 40, 0xFFFFFFFF);
    ProgressRing ring(nullptr, fill.get(), 10.0f, 20.0f);
    ring.angle = angle;
    Testing::BatchRecorder recorder;
    Vesk::Graphics frame(&recorder);
    Graphics g(nullptr);
    Testing::BeginScreenFrame(g, &frame);
    ring.Draw(g, mirrored);
    g.Flush();
    std::vector<std::vector<Corner>> triangles;
    for (const Testing::TriangleBatch& batch : recorder.batches)
    {
        for (std::size_t i = 0; i + 2 < batch.vertices.size(); i += 3)
        {
            std::vector<Corner> t;
            for (std::size_t k = 0; k < 3; ++k)
                t.push_back({batch.vertices[i + k].x + 0.5f, batch.vertices[i + k].y + 0.5f});
            triangles.push_back(t);
        }
    }
    return triangles;
}

TEST(ProgressRing, PieRunsClockwiseFromTwelve)
{
    // Empty: one triangle without area at twelve o'clock.
    auto empty = PieTriangles(0.0f, false);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_FLOAT_EQ(empty[0][1].x, 30.0f);
    EXPECT_FLOAT_EQ(empty[0][1].y, 20.0f);

    // A quarter: the top right, ending at three o'clock (50, 40).
    auto quarter = PieTriangles(kPiF / 2, false);
    ASSERT_EQ(quarter.size(), 2u);
    EXPECT_NEAR(quarter[1][1].x, 50.0f, 1e-4);
    EXPECT_NEAR(quarter[1][1].y, 40.0f, 1e-4);

    // A sixteenth past six o'clock: ends on the bottom edge's left half.
    auto pastSix = PieTriangles(kPiF * 1.125f, false);
    ASSERT_EQ(pastSix.size(), 3u);
    EXPECT_NEAR(pastSix[2][1].x, 10.0f + 40.0f * (0.5f - 0.5f * std::tan(kPiF / 8)), 1e-3);
    EXPECT_NEAR(pastSix[2][1].y, 60.0f, 1e-4);

    // Full: all five, the last one ending back at twelve.
    auto full = PieTriangles(kRingFullTurn, false);
    ASSERT_EQ(full.size(), 5u);
    EXPECT_NEAR(full[4][1].x, 30.0f, 1e-4);
    EXPECT_NEAR(full[4][1].y, 20.0f, 1e-4);
}

TEST(ProgressRing, MirroredPieRunsAnticlockwise)
{
    auto quarter = PieTriangles(kPiF / 2, true);
    ASSERT_EQ(quarter.size(), 2u);
    // The first and third corners change places: the edge end is still the second corner, now
    // at nine o'clock.
    EXPECT_NEAR(quarter[1][1].x, 10.0f, 1e-4);
    EXPECT_NEAR(quarter[1][1].y, 40.0f, 1e-4);
    EXPECT_NEAR(quarter[1][0].x, 30.0f, 1e-4);
    EXPECT_NEAR(quarter[1][2].x, 10.0f, 1e-4);
    EXPECT_NEAR(quarter[1][2].y, 20.0f, 1e-4);
}

TEST(ProgressRing, BackgroundAloneAndItsSize)
{
    auto background = SolidImage(30, 12, 0xFF0000FF);
    ProgressRing ring(background.get(), nullptr, 1.0f, 2.0f);
    EXPECT_EQ(ring.rect, FRect(1, 2, 30, 12));
    Testing::BatchRecorder recorder;
    Vesk::Graphics frame(&recorder);
    Graphics g(nullptr);
    Testing::BeginScreenFrame(g, &frame);
    ring.angle = 2.0f;
    ring.Draw(g, false);
    g.Flush();
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.Triangles(0), 2);
    EXPECT_EQ(recorder.batches[0].texture, background.get());
}

TEST(ProgressRing, RingsMatchTheGolden)
{
    constexpr int kWidth = 72;
    constexpr int kHeight = 24;
    // A fill picture with a hole in its middle and a soft edge, over a grey background.
    std::vector<std::uint32_t> ringPixels;
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            int dx = 2 * x - 19;
            int dy = 2 * y - 19;
            int d = dx * dx + dy * dy;
            ringPixels.push_back(d < 100 ? 0 : d < 330 ? 0xFFFFFFFF : d < 400 ? 0x80FFFFFF : 0);
        }
    }
    Vesk::MemoryImage fill(nullptr);
    fill.SetBits(ringPixels.data(), 20, 20);
    auto background = SolidImage(20, 20, 0x60000000);

    std::vector<std::uint32_t> drawn = Testing::DrawPicture(kWidth, kHeight, 0xFF608050u, [&](Graphics& g) {
        const float angles[] = {kPiF / 3, kPiF * 1.25f, kRingFullTurn};
        for (int i = 0; i < 3; ++i)
        {
            ProgressRing ring(background.get(), &fill, 2.0f + 24.0f * static_cast<float>(i), 2.0f);
            ring.angle = angles[i];
            ring.speed = 0.0f;
            ring.Update(true);
            ring.Draw(g, i == 1);
        }
    });
    Testing::ExpectGolden(kGoldenFolder, "rings", kWidth, kHeight, drawn);
}

// ---- The level clock ----

enum class Sound
{
    First,
    Tick,
    Alarm
};

class RecordingHost : public ClockHost
{
public:
    RecordingHost()
        : face(SolidImage(48, 48, 0xFF806040)), ring(SolidImage(36, 36, 0xFFFFFFFF)),
          yellow(SolidImage(8, 8, 0xFFFFFF00)), red(SolidImage(8, 8, 0xFFFF0000)),
          arrow(SolidImage(10, 24, 0xFF000000))
    {
    }

    ClockResources GetClockResources() override
    {
        return ClockResources{face.get(), ring.get(), yellow.get(), red.get(), arrow.get(), 1, 2, 3};
    }
    bool IsSoundOff() override { return soundOff; }
    void SetSoundOff(bool off) override { soundOff = off; }
    void PlaySharedSound(int soundId, bool loop) override
    {
        EXPECT_EQ(loop, soundId == 2);
        if (!soundOff)
            played.push_back(static_cast<Sound>(soundId - 1));
    }
    void AdjustAlarmTick(float volume) override { tickVolumes.push_back(volume); }

    std::unique_ptr<Vesk::MemoryImage> face, ring, yellow, red, arrow;
    bool soundOff = false;
    std::vector<Sound> played;
    std::vector<float> tickVolumes;
};

// What happened in each update of a run.
struct UpdateRecord
{
    std::vector<Sound> sounds;
    bool active;
};

std::vector<UpdateRecord> RunClock(ProgressIndicator& clock, RecordingHost& host, int updates)
{
    std::vector<UpdateRecord> run;
    for (int i = 0; i < updates; ++i)
    {
        host.played.clear();
        clock.Update(false);
        run.push_back(UpdateRecord{host.played, clock.IsActive()});
    }
    return run;
}

// The first update (counted from 1) at which the test holds; 0 when none does.
template <class Test> int FirstUpdate(const std::vector<UpdateRecord>& run, Test test)
{
    for (std::size_t i = 0; i < run.size(); ++i)
        if (test(run[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

int CountSound(const std::vector<UpdateRecord>& run, Sound sound)
{
    int count = 0;
    for (const UpdateRecord& r : run)
        count += static_cast<int>(std::count(r.sounds.begin(), r.sounds.end(), sound));
    return count;
}

TEST(LevelClock, ADayOfOneHundredUpdates)
{
    RecordingHost host;
    ProgressIndicator clock(&host, 100);
    EXPECT_EQ(clock.ring->speed, kRingFullTurn / 100.0f);

    // The updates the clock's own float arithmetic gives: the angle passes three quarters, the
    // turn completes, and the ring-out countdown of 3.0 falls below 0 by steps of 0.01.
    float angle = 0.0f;
    int lastQuarter = 0;
    int full = 0;
    for (int n = 1; full == 0; ++n)
    {
        angle = std::min(angle + kRingFullTurn / 100.0f, kRingFullTurn);
        if (lastQuarter == 0 && angle > kRingThreeQuarters)
            lastQuarter = n;
        if (angle >= kRingFullTurn)
            full = n;
    }
    float countdown = 3.0f;
    int ringOut = full;
    while (!(countdown < 0.0f))
    {
        countdown -= 0.01f;
        ringOut += countdown < 0.0f ? 0 : 1;
    }
    ASSERT_NEAR(lastQuarter, 76, 1);
    ASSERT_NEAR(full, 100, 1);
    ASSERT_NEAR(ringOut - full, 300, 1);

    std::vector<UpdateRecord> run = RunClock(clock, host, ringOut + 20);
    auto has = [](Sound sound) {
        return [sound](const UpdateRecord& r) {
            return std::count(r.sounds.begin(), r.sounds.end(), sound) != 0;
        };
    };
    EXPECT_EQ(CountSound(run, Sound::First), 1);
    EXPECT_EQ(FirstUpdate(run, has(Sound::First)), lastQuarter);
    EXPECT_EQ(CountSound(run, Sound::Alarm), 1);
    EXPECT_EQ(FirstUpdate(run, has(Sound::Alarm)), full);
    // The tick is asked for at every update of the last quarter before the ring is full.
    EXPECT_EQ(FirstUpdate(run, has(Sound::Tick)), lastQuarter);
    EXPECT_EQ(CountSound(run, Sound::Tick), full - lastQuarter);
    ASSERT_EQ(host.tickVolumes.size(), static_cast<std::size_t>(full - lastQuarter));
    for (std::size_t i = 0; i < host.tickVolumes.size(); ++i)
    {
        EXPECT_GE(host.tickVolumes[i], 0.0f);
        EXPECT_LE(host.tickVolumes[i], 1.0f);
        if (i > 0)
        {
            EXPECT_GT(host.tickVolumes[i], host.tickVolumes[i - 1]);
        }
    }
    // The day has run out about three seconds after the alarm.
    EXPECT_EQ(FirstUpdate(run, [](const UpdateRecord& r) { return r.active; }), ringOut);
    EXPECT_FALSE(run[static_cast<std::size_t>(ringOut - 2)].active);
    EXPECT_FALSE(host.soundOff);
}

TEST(LevelClock, TheLastQuarterWobblesAndPulsesAndTheEndShakes)
{
    RecordingHost host;
    ProgressIndicator clock(&host, 100);
    clock.ring->angle = kRingThreeQuarters - 0.01f;
    clock.Update(false);
    EXPECT_EQ(clock.wobbleAmplitude, 1.0f);
    EXPECT_EQ(clock.wobblePhase, 0.0f);
    EXPECT_FLOAT_EQ(clock.alarmPulsePhase, 0.1f);
    clock.Update(false);
    EXPECT_FLOAT_EQ(clock.wobbleAmplitude, 0.99f);
    EXPECT_FLOAT_EQ(clock.wobblePhase, 0.15f);

    clock.pendingAdvance = kRingFullTurn;
    clock.Update(false);
    EXPECT_TRUE(clock.ring->IsFull());
    EXPECT_EQ(clock.pendingAdvance, 0.0f);
    EXPECT_EQ(clock.shakePhase, 0.5f);
    EXPECT_FLOAT_EQ(clock.ringOutCountdown, 2.99f);
    // Reddened as the ring filled.
    EXPECT_EQ(clock.ring->currentColor.r, 1.0f);
    EXPECT_LT(clock.ring->currentColor.g, 0.2f);
}

TEST(LevelClock, QuietUpdatesAreSilentAndKeepTheColour)
{
    RecordingHost host;
    ProgressIndicator clock(&host, 100);
    clock.ring->angle = kRingThreeQuarters + 0.5f;
    Color before = clock.ring->currentColor;
    for (int i = 0; i < 10; ++i)
        clock.Update(true);
    EXPECT_TRUE(host.played.empty());
    EXPECT_TRUE(host.tickVolumes.empty());
    EXPECT_EQ(clock.ring->currentColor, before);
    EXPECT_NEAR(clock.ring->angle, kRingThreeQuarters + 0.5f + 10 * kRingFullTurn / 100.0f, 1e-4);
    EXPECT_EQ(clock.alarmPulsePhase, 0.0f);
    // The game's own sound switch is left as it was.
    EXPECT_FALSE(host.soundOff);
    host.soundOff = true;
    clock.Update(true);
    EXPECT_TRUE(host.soundOff);
    host.soundOff = false;

    // A quiet update once full ends the ringing at once.
    clock.pendingAdvance = kRingFullTurn;
    clock.Update(true);
    EXPECT_TRUE(clock.IsActive());
    EXPECT_TRUE(host.played.empty());
}

TEST(LevelClock, ADayWithoutTimeIsOverAtOnce)
{
    RecordingHost host;
    ProgressIndicator clock(&host, 0);
    clock.Update(false);
    EXPECT_TRUE(clock.ring->IsFull());
    EXPECT_EQ(host.played, (std::vector<Sound>{Sound::Alarm, Sound::First}));

    // Without a host the clock runs and draws nothing, silently.
    ProgressIndicator silent(nullptr, 50);
    for (int i = 0; i < 400; ++i)
        silent.Update(false);
    EXPECT_TRUE(silent.IsActive());
}

TEST(LevelClock, DrawingRestoresTheContext)
{
    RecordingHost host;
    ProgressIndicator clock(&host, 100);
    clock.ring->angle = kRingThreeQuarters + 0.2f;
    clock.Update(false);
    Testing::BatchRecorder recorder;
    Vesk::Graphics frame(&recorder);
    Graphics g(nullptr);
    Testing::BeginScreenFrame(g, &frame);
    g.currentColor = Color(1.0f, 1.0f, 1.0f, 0.5f);
    clock.Draw(g);
    g.Flush();
    EXPECT_EQ(g.GetWorldTransform(), Matrix::Identity);
    EXPECT_EQ(g.currentColor, Color(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_FALSE(g.GetAdditiveColor());
    // The face, the ring's background and its pie, the yellow light, the red one and the arrow.
    std::vector<Vesk::Image*> textures;
    for (const Testing::TriangleBatch& batch : recorder.batches)
        textures.push_back(batch.texture);
    std::vector<Vesk::Image*> expected = {host.face.get(), host.ring.get(), host.yellow.get(), host.red.get(),
                                          host.arrow.get()};
    EXPECT_EQ(textures, expected);
}

} // namespace

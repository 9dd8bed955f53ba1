// The particle system: the preset file's layout and its refusals, emission by rate and lifetime,
// the 500-particle cap, deaths and the hooks, emitter moves, mirroring, the spawn direction and
// the linear fades, clones, the cell of the particle image, and drawing through the engine
// drawing context (batches, restored state, the draw scale, a golden picture).
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include "engine/core/MathHelpers.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"
#include "platform/window/MessageBox.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Ruv::LiveParticle;
using Ruv::ParticlePreset;
using Ruv::ruvParticleSystem;

constexpr float kStep = 0.01f; // one game update

// A preset whose particles live long, start still at the emitter and keep their birth values.
ParticlePreset StillPreset(int rate)
{
    ParticlePreset p;
    p.emission = rate;
    p.lifetime = Ruv::kParticleLifetimeForever;
    p.particleLifeMin = p.particleLifeMax = 100.0f;
    p.sizeStart = p.sizeEnd = 1.0f;
    p.colorStart = p.colorEnd = Color::White;
    return p;
}

// The particle image of the tests: two cells of 8 x 8 side by side, a red and a green square.
class ParticleImage
{
public:
    ParticleImage()
    {
        std::vector<std::uint32_t> pixels(16 * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[static_cast<std::size_t>(y * 16 + x)] = x < 8 ? 0xFFFF0000u : 0xFF00FF00u;
        image.SetBits(pixels.data(), 16, 8);
        image.mNumCols = 2;
        image.mNumRows = 1;
        PARTICLES_STANDART = &image;
    }
    ~ParticleImage() { PARTICLES_STANDART = nullptr; }
    ParticleImage(const ParticleImage&) = delete;
    ParticleImage& operator=(const ParticleImage&) = delete;

    Vesk::MemoryImage image{nullptr};
};

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Ruv::SetParticleRandomSeed(12345);
        Platform::ClearShownMessageBoxes();
    }

    // New particles per update over the updates.
    static std::vector<int> SpawnCounts(ruvParticleSystem& s, int updates, float dt)
    {
        std::vector<int> counts;
        for (int i = 0; i < updates; ++i)
        {
            int before = s.GetParticlesAlive();
            s.Update(dt, false);
            counts.push_back(s.GetParticlesAlive() - before);
        }
        return counts;
    }

    ParticleImage particleImage;
};

// Bytes of a record with every field holding a value of its own.
std::vector<std::uint8_t> NumberedRecord()
{
    std::vector<std::uint8_t> bytes(Ruv::kParticlePresetSize, 0);
    auto put = [&bytes](std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, 0x00040003u);
    put(4, 150u);
    for (std::size_t offset = 8; offset < Ruv::kParticlePresetSize; offset += 4)
        put(offset, std::bit_cast<std::uint32_t>(static_cast<float>(offset)));
    bytes[28] = 1;
    bytes[29] = bytes[30] = bytes[31] = 0xEE; // unused
    return bytes;
}

TEST(ParticlePresetFile, FieldsSitAtTheirOffsets)
{
    std::vector<std::uint8_t> bytes = NumberedRecord();
    ParticlePreset p;
    ASSERT_TRUE(p.Read(bytes.data(), bytes.size()));
    EXPECT_EQ(p.CellIndex(), 3);
    EXPECT_EQ(p.BlendCode(), Ruv::kParticleBlendAdditive);
    EXPECT_EQ(p.emission, 150);
    EXPECT_TRUE(p.relative);
    const struct
    {
        float value;
        int offset;
    } fields[] = {
        {p.lifetime, 8},
        {p.particleLifeMin, 12},
        {p.particleLifeMax, 16},
        {p.direction, 20},
        {p.spread, 24},
        {p.speedMin, 32},
        {p.speedMax, 36},
        {p.gravityMin, 40},
        {p.gravityMax, 44},
        {p.radialAccelMin, 48},
        {p.radialAccelMax, 52},
        {p.tangentialAccelMin, 56},
        {p.tangentialAccelMax, 60},
        {p.sizeStart, 64},
        {p.sizeEnd, 68},
        {p.sizeVar, 72},
        {p.spinStart, 76},
        {p.spinEnd, 80},
        {p.spinVar, 84},
        {p.colorStart.r, 88},
        {p.colorStart.g, 92},
        {p.colorStart.b, 96},
        {p.colorStart.a, 100},
        {p.colorEnd.r, 104},
        {p.colorEnd.g, 108},
        {p.colorEnd.b, 112},
        {p.colorEnd.a, 116},
        {p.colorVar, 120},
        {p.alphaVar, 124},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.value, static_cast<float>(f.offset)) << "offset " << f.offset;

    // Written back, the record is the file's, the unused bytes zeroed.
    std::uint8_t out[Ruv::kParticlePresetSize];
    p.Write(out);
    bytes[29] = bytes[30] = bytes[31] = 0;
    EXPECT_EQ(std::memcmp(out, bytes.data(), bytes.size()), 0);
}

TEST(ParticlePresetFile, ShortRecordIsRefusedAndLeavesThePreset)
{
    std::vector<std::uint8_t> bytes = NumberedRecord();
    ParticlePreset p = StillPreset(7);
    EXPECT_FALSE(p.Read(bytes.data(), Ruv::kParticlePresetSize - 1));
    EXPECT_FALSE(p.Read(nullptr, 0));
    EXPECT_EQ(p, StillPreset(7));
    // A longer file gives its first record.
    bytes.resize(200, 0xAB);
    EXPECT_TRUE(p.Read(bytes.data(), bytes.size()));
    EXPECT_EQ(p.emission, 150);
}

TEST_F(ParticleTest, LoadingRefusesMissingAndShortFilesWithAMessage)
{
    Testing::TempFolder folder;
    std::vector<std::uint8_t> bytes = NumberedRecord();
    folder.Write("short.psi", std::string(bytes.begin(), bytes.begin() + 100));
    folder.Write("whole.psi", std::string(bytes.begin(), bytes.end()));

    ParticlePreset p = StillPreset(7);
    EXPECT_THROW(ruvParticleSystem::LoadPreset(folder.Str() + "absent.psi", p), int);
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(Platform::ShownMessageBoxes()[0].text, "Не найдены частицы: " + folder.Str() + "absent.psi");
    EXPECT_EQ(Platform::ShownMessageBoxes()[0].caption, "Ошибка");
    EXPECT_EQ(Platform::ShownMessageBoxes()[0].type, Platform::MB_OK | Platform::MB_ICONERROR);

    EXPECT_THROW(ruvParticleSystem::LoadPreset(folder.Str() + "short.psi", p), int);
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 2u);
    EXPECT_EQ(Platform::ShownMessageBoxes()[1].text, "Повреждены частицы: " + folder.Str() + "short.psi");
    EXPECT_EQ(p, StillPreset(7));

    EXPECT_THROW(ruvParticleSystem(folder.Str() + "short.psi", 0.0f), int);

    // The loaded record keeps its sprite word; the system turns it into its cell and blend.
    ruvParticleSystem::LoadPreset(folder.Str() + "whole.psi", p);
    EXPECT_EQ(p.sprite, 0x00040003u);
    ruvParticleSystem s(folder.Str() + "whole.psi", 0.0f);
    EXPECT_TRUE(s.additive);
    EXPECT_EQ(s.preset.emission, 150);
}

TEST_F(ParticleTest, PresetsLoadFromTheArchives)
{
    Testing::TempFolder folder;
    std::vector<std::uint8_t> bytes = NumberedRecord();
    PakWriter writer;
    ASSERT_TRUE(writer.AddFile("Data\\Particles\\packed.psi", std::string(bytes.begin(), bytes.end()), {}));
    ASSERT_TRUE(writer.WriteArchive(folder.Str() + "particles.pak"));
    ASSERT_NE(GetPakPtr(), nullptr);
    ASSERT_TRUE(GetPakPtr()->AddPakFile(folder.Str() + "particles.pak"));
    ParticlePreset p;
    ruvParticleSystem::LoadPreset("data\\particles\\PACKED.psi", p);
    EXPECT_EQ(p.emission, 150);
    EXPECT_TRUE(Platform::ShownMessageBoxes().empty());
}

TEST_F(ParticleTest, CellOfTheParticleImage)
{
    particleImage.image.mNumCols = 4;
    particleImage.image.mNumRows = 2;
    const struct
    {
        int cell;
        FRect expected;
    } cases[] = {
        {0, FRect(0.0, 0.0, 0.25, 0.5)},   {5, FRect(0.25, 0.5, 0.25, 0.5)},
        {7, FRect(0.75, 0.5, 0.25, 0.5)},  {8, FRect(0.0, 0.0, 1.0, 1.0)}, // past the grid
        {-1, FRect(0.0, 0.0, 1.0, 1.0)},                                   // 0xFF read as a signed byte
        {-128, FRect(0.0, 0.0, 1.0, 1.0)},
    };
    for (const auto& c : cases)
    {
        ParticlePreset p = StillPreset(1);
        p.SetSprite(c.cell, 3);
        ruvParticleSystem s(p, 0.0f);
        EXPECT_EQ(s.textureCell, c.expected) << "cell " << c.cell;
        EXPECT_FALSE(s.additive);
        EXPECT_EQ(s.GetImage(), &particleImage.image);
    }
}

TEST_F(ParticleTest, GeneratorIsTheLinearCongruenceOverItsHighBits)
{
    Ruv::SetParticleRandomSeed(0);
    std::uint32_t seed = 0;
    for (int i = 0; i < 5; ++i)
    {
        seed = seed * 214013u + 2531011u;
        EXPECT_EQ(Ruv::ParticleRandom(), static_cast<float>(seed >> 16) / 65535.0f);
    }
    seed = seed * 214013u + 2531011u;
    EXPECT_EQ(Ruv::ParticleRandom(10.0f, 20.0f), 10.0f + static_cast<float>(seed >> 16) / 65535.0f * 10.0f);
}

TEST_F(ParticleTest, FreshSystemIsStoppedUntilFired)
{
    ruvParticleSystem s(StillPreset(100), 0.0f);
    EXPECT_FALSE(s.IsRunning());
    s.Update(kStep, false);
    EXPECT_EQ(s.GetParticlesAlive(), 0);
    s.Fire();
    EXPECT_TRUE(s.IsRunning());
    EXPECT_EQ(s.age, Ruv::kParticleSystemEndless);
    s.Update(kStep, false);
    EXPECT_EQ(s.GetParticlesAlive(), 1);
    EXPECT_EQ(s.age, Ruv::kParticleSystemEndless); // an endless system does not age
}

TEST_F(ParticleTest, RateSpawnsItsShareOfEachUpdate)
{
    const struct
    {
        int rate;
        float timeScale;
        std::vector<int> counts;
    } cases[] = {
        {100, 1.0f, {1, 1, 1, 1}}, {150, 1.0f, {1, 2, 1, 2}}, {50, 1.0f, {0, 1, 0, 1}},
        {200, 0.5f, {1, 1, 1, 1}}, {0, 1.0f, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        ruvParticleSystem s(StillPreset(c.rate), 0.0f);
        s.timeScale = c.timeScale;
        s.Fire();
        EXPECT_EQ(SpawnCounts(s, 4, kStep), c.counts) << "rate " << c.rate;
    }
}

TEST_F(ParticleTest, LifetimeStopsEmissionInTheUpdateThatReachesIt)
{
    ParticlePreset p = StillPreset(4);
    p.lifetime = 1.0f;
    ruvParticleSystem s(p, 0.0f);
    s.Fire();
    EXPECT_EQ(SpawnCounts(s, 3, 0.25f), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(s.IsRunning());
    s.Update(0.25f, false);
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(s.GetParticlesAlive(), 3);

    // Lifetime 0, and any negative one other than endless, stop in the first update.
    for (float lifetime : {0.0f, -0.5f})
    {
        p.lifetime = lifetime;
        ruvParticleSystem brief(p, 0.0f);
        brief.Fire();
        brief.Update(0.25f, false);
        EXPECT_FALSE(brief.IsRunning()) << lifetime;
        EXPECT_EQ(brief.GetParticlesAlive(), 0) << lifetime;
    }
}

TEST_F(ParticleTest, FullSystemSpawnsOnlyAfterDeaths)
{
    ParticlePreset p = StillPreset(100000);
    p.particleLifeMin = p.particleLifeMax = 0.015f;
    ruvParticleSystem s(p, 0.0f);
    s.Fire();
    s.Update(kStep, false);
    EXPECT_EQ(s.GetParticlesAlive(), Ruv::kMaxParticles);
    s.Update(kStep, false);
    EXPECT_EQ(s.GetParticlesAlive(), Ruv::kMaxParticles);
    for (int i = 0; i < s.GetParticlesAlive(); ++i)
        ASSERT_FLOAT_EQ(s.GetParticle(i).age, kStep);
    // All die and a whole new set is born in the same update: deaths first.
    s.Update(kStep, false);
    ASSERT_EQ(s.GetParticlesAlive(), Ruv::kMaxParticles);
    for (int i = 0; i < s.GetParticlesAlive(); ++i)
        ASSERT_EQ(s.GetParticle(i).age, 0.0f);
    // What did not fit is dropped, not owed: the remainder keeps only its fraction.
    EXPECT_LT(s.emissionRemainder, 1.0f);
}

// A system whose hooks give each new particle its own life and count the calls.
class CountingSystem : public ruvParticleSystem
{
public:
    explicit CountingSystem(const ParticlePreset& p) : ruvParticleSystem(p, 0.0f) {}

    void UpdateParticle(LiveParticle&) override { ++updates; }
    void OnParticleSpawned(LiveParticle& particle) override
    {
        if (spawned < static_cast<int>(lives.size()))
            particle.terminalAge = lives[static_cast<std::size_t>(spawned)];
        ++spawned;
    }
    // The birth colour of the hook is the one the fade starts from.
    void InitParticleColor(LiveParticle& particle) override
    {
        particle.color = Color(0.5f, 0.5f, 0.5f, 0.5f);
    }

    std::vector<float> lives;
    int updates = 0;
    int spawned = 0;
};

TEST_F(ParticleTest, DeadParticleIsReplacedByTheLastWhichAgesInTheSameUpdate)
{
    CountingSystem s(StillPreset(300));
    s.lives = {0.015f, 10.0f, 10.0f};
    s.Fire();
    s.Update(kStep, false); // three born
    ASSERT_EQ(s.GetParticlesAlive(), 3);
    EXPECT_EQ(s.updates, 3);
    // The colour fades from the hook's colour towards the death colour over the particle's life.
    // (The hook set the life after the fades were made from the preset's life of 100.)
    EXPECT_FLOAT_EQ(s.GetParticle(1).colorDelta.r, (1.0f - 0.5f) / 100.0f);

    s.emitting = false;
    s.Update(kStep, false);
    EXPECT_EQ(s.updates, 6);
    s.Update(kStep, false); // the first dies; the last takes its slot and still ages
    ASSERT_EQ(s.GetParticlesAlive(), 2);
    EXPECT_EQ(s.updates, 8);
    EXPECT_EQ(s.GetParticle(0).age, s.GetParticle(1).age);
    EXPECT_FLOAT_EQ(s.GetParticle(0).age, 2 * kStep);

    // Not updating: nothing ages or moves.
    s.updating = false;
    s.Update(kStep, false);
    EXPECT_FLOAT_EQ(s.GetParticle(0).age, 2 * kStep);
    EXPECT_EQ(s.updates, 8);
}

TEST_F(ParticleTest, MovingEmitterSpreadsNewParticlesAlongItsWay)
{
    ruvParticleSystem s(StillPreset(20000), 0.0f);
    s.Fire();
    s.MoveTo(100.0f, 0.0f, false);
    s.Update(kStep, false);
    ASSERT_EQ(s.GetParticlesAlive(), 200);
    float low = 1000.0f;
    float high = -1000.0f;
    for (int i = 0; i < s.GetParticlesAlive(); ++i)
    {
        low = std::fmin(low, s.GetParticle(i).x);
        high = std::fmax(high, s.GetParticle(i).x);
        ASSERT_LE(std::fabs(s.GetParticle(i).y), 2.0f);
    }
    EXPECT_LT(low, 10.0f);
    EXPECT_GT(high, 90.0f);
    EXPECT_GE(low, -2.0f);
    EXPECT_LE(high, 102.0f);

    // Next update the emitter stands still: no new trail.
    s.KillParticles();
    s.Update(kStep, false);
    for (int i = 0; i < s.GetParticlesAlive(); ++i)
        ASSERT_NEAR(s.GetParticle(i).x, 100.0f, 2.0f);
}

TEST_F(ParticleTest, JumpsLeaveNoTrail)
{
    // A stopped system jumps; FireAt jumps even while running.
    ruvParticleSystem stopped(StillPreset(20000), 0.0f);
    stopped.MoveTo(100.0f, 50.0f, false);
    stopped.Fire();
    stopped.Update(kStep, false);

    ruvParticleSystem running(StillPreset(20000), 0.0f);
    running.Fire();
    running.FireAt(100.0f, 50.0f, 0.0f);
    EXPECT_TRUE(running.IsRunning());
    running.Update(kStep, false);

    for (ruvParticleSystem* s : {&stopped, &running})
    {
        ASSERT_EQ(s->GetParticlesAlive(), 200);
        for (int i = 0; i < s->GetParticlesAlive(); ++i)
        {
            ASSERT_NEAR(s->GetParticle(i).x, 100.0f, 2.0f);
            ASSERT_NEAR(s->GetParticle(i).y, 50.0f, 2.0f);
        }
    }

    // Moving the particles along keeps them where they are relative to the emitter.
    float x0 = running.GetParticle(0).x;
    running.MoveTo(150.0f, 50.0f, true);
    EXPECT_FLOAT_EQ(running.GetParticle(0).x, x0 + 50.0f);
    running.KillParticles();
    running.Update(kStep, false);
    for (int i = 0; i < running.GetParticlesAlive(); ++i)
        ASSERT_NEAR(running.GetParticle(i).x, 150.0f, 2.0f);
}

TEST_F(ParticleTest, DirectionZeroIsUpAndAnglesTurnClockwise)
{
    const struct
    {
        float direction;
        float vx;
        float vy;
    } cases[] = {
        {0.0f, 0.0f, -100.0f},
        {kPiF / 2.0f, 100.0f, 0.0f},
        {kPiF, 0.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        ParticlePreset p = StillPreset(100);
        p.direction = c.direction;
        p.speedMin = p.speedMax = 100.0f;
        ruvParticleSystem s(p, 0.0f);
        s.Fire();
        s.Update(kStep, false);
        ASSERT_EQ(s.GetParticlesAlive(), 1);
        EXPECT_NEAR(s.GetParticle(0).velocityX, c.vx, 1e-3f) << c.direction;
        EXPECT_NEAR(s.GetParticle(0).velocityY, c.vy, 1e-3f) << c.direction;
    }
}

TEST_F(ParticleTest, MirrorMovesAgainstTheStoredVelocity)
{
    ParticlePreset p = StillPreset(100);
    p.direction = kPiF / 2.0f;
    p.speedMin = p.speedMax = 100.0f;
    const struct
    {
        bool mirror;
        bool inverted;
        float sign;
    } cases[] = {{false, false, 1.0f}, {true, false, -1.0f}, {true, true, 1.0f}, {false, true, -1.0f}};
    for (const auto& c : cases)
    {
        ruvParticleSystem s(p, 0.0f);
        s.mirrorInverted = c.inverted;
        s.Fire();
        s.Update(kStep, c.mirror);
        s.emitting = false;
        float x0 = s.GetParticle(0).x;
        s.Update(0.1f, c.mirror);
        EXPECT_NEAR(s.GetParticle(0).x - x0, c.sign * 10.0f, 1e-3f);
        EXPECT_GT(s.GetParticle(0).velocityX, 0.0f);
    }
}

TEST_F(ParticleTest, BirthValuesChangeLinearlyTowardsTheDeathValues)
{
    ParticlePreset p = StillPreset(100);
    p.particleLifeMin = p.particleLifeMax = 2.0f;
    p.sizeStart = 2.0f;
    p.sizeEnd = 0.0f;
    p.spinStart = 1.0f;
    p.spinEnd = 3.0f;
    p.colorStart = Color(1.0f, 0.5f, 0.0f, 1.0f);
    p.colorEnd = Color(0.0f, 0.5f, 1.0f, 0.0f);
    p.gravityMin = p.gravityMax = 10.0f;
    ruvParticleSystem s(p, 0.0f);
    s.Fire();
    s.Update(kStep, false);
    s.emitting = false;
    const LiveParticle& born = s.GetParticle(0);
    EXPECT_EQ(born.color, p.colorStart); // no variation: exactly the birth colour
    EXPECT_EQ(born.size, 2.0f);
    EXPECT_EQ(born.spin, 1.0f);
    for (int i = 0; i < 4; ++i)
        s.Update(0.25f, false);
    const LiveParticle& half = s.GetParticle(0);
    EXPECT_FLOAT_EQ(half.size, 1.0f);
    EXPECT_FLOAT_EQ(half.spin, 2.0f);
    EXPECT_FLOAT_EQ(half.color.r, 0.5f);
    EXPECT_FLOAT_EQ(half.color.b, 0.5f);
    EXPECT_FLOAT_EQ(half.color.a, 0.5f);
    EXPECT_FLOAT_EQ(half.velocityY, 10.0f); // gravity: 10 pixels per second squared for one second
}

TEST_F(ParticleTest, RadialAndTangentialAccelerationFollowTheEmitter)
{
    // A particle 10 pixels right of the emitter: radial pushes it right, tangential (clockwise
    // on the screen) pushes it down.
    for (bool radial : {true, false})
    {
        ParticlePreset p = StillPreset(100);
        (radial ? p.radialAccelMin : p.tangentialAccelMin) = 100.0f;
        (radial ? p.radialAccelMax : p.tangentialAccelMax) = 100.0f;
        ruvParticleSystem s(p, 0.0f);
        s.Fire();
        s.Update(kStep, false);
        s.emitting = false;
        s.MoveTo(s.GetParticle(0).x - 10.0f, s.GetParticle(0).y, false);
        s.Update(0.1f, false);
        const LiveParticle& q = s.GetParticle(0);
        // The emitter's reciprocal square root is a close estimate, not exact.
        EXPECT_NEAR(q.velocityX, radial ? 10.0f : 0.0f, 0.05f);
        EXPECT_NEAR(q.velocityY, radial ? 0.0f : 10.0f, 0.05f);
    }
}

TEST_F(ParticleTest, BoundsFollowTheLiveParticles)
{
    ruvParticleSystem s(StillPreset(20000), 0.0f);
    s.trackBounds = true;
    s.Fire();
    s.MoveTo(100.0f, 40.0f, false);
    s.Update(kStep, false);
    ASSERT_FALSE(s.bounds.empty);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int i = 0; i < s.GetParticlesAlive(); ++i)
    {
        left = std::fmin(left, s.GetParticle(i).x);
        right = std::fmax(right, s.GetParticle(i).x);
        top = std::fmin(top, s.GetParticle(i).y);
        bottom = std::fmax(bottom, s.GetParticle(i).y);
    }
    EXPECT_EQ(s.bounds.left, left);
    EXPECT_EQ(s.bounds.right, right);
    EXPECT_EQ(s.bounds.top, top);
    EXPECT_EQ(s.bounds.bottom, bottom);
    s.KillParticles();
    EXPECT_TRUE(s.bounds.empty);
}

TEST_F(ParticleTest, CloneContinuesWhereItsSourceIs)
{
    ParticlePreset p = StillPreset(150);
    p.speedMin = 10.0f;
    p.speedMax = 50.0f;
    p.spread = kPiF;
    p.lifetime = 5.0f;
    ruvParticleSystem s(p, 0.0f);
    s.Fire();
    s.MoveTo(30.0f, 30.0f, false);
    for (int i = 0; i < 7; ++i)
        s.Update(kStep, false);
    gc<ruvParticleSystem> copy = s.Clone();
    ASSERT_EQ(copy.UseCount(), 1);
    EXPECT_EQ(copy->age, s.age);
    EXPECT_EQ(copy->emissionRemainder, s.emissionRemainder);

    // Both draw from the one generator: from the same seed they make the same update.
    Ruv::SetParticleRandomSeed(99);
    copy->Update(kStep, false);
    Ruv::SetParticleRandomSeed(99);
    s.Update(kStep, false);
    ASSERT_EQ(copy->GetParticlesAlive(), s.GetParticlesAlive());
    for (int i = 0; i < s.GetParticlesAlive(); ++i)
    {
        ASSERT_EQ(copy->GetParticle(i).x, s.GetParticle(i).x);
        ASSERT_EQ(copy->GetParticle(i).velocityY, s.GetParticle(i).velocityY);
        ASSERT_EQ(copy->GetParticle(i).age, s.GetParticle(i).age);
    }
}

TEST_F(ParticleTest, ValuesThatAreNotNumbersNeitherCrashNorEmitForever)
{
    ParticlePreset p = StillPreset(100);
    p.particleLifeMin = p.particleLifeMax = 0.0f; // fades divide by a life of 0
    ruvParticleSystem s(p, 0.0f);
    s.Fire();
    s.Update(std::nanf(""), false);
    s.Update(1e30f, false);
    EXPECT_LE(s.GetParticlesAlive(), Ruv::kMaxParticles);
    s.Update(kStep, false);
    EXPECT_EQ(s.GetParticlesAlive(), 1); // the particle of the last update, dead in the next
}

// Drawing: a frame set up as the screens do, into a recorder of the batches.
class ParticleDrawTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        frame = std::make_unique<Vesk::Graphics>(&recorder);
        Testing::BeginScreenFrame(g, frame.get());
    }

    // The centre of the quad of particle i in the recorded batch.
    static FPoint QuadCentre(const Testing::TriangleBatch& batch, int i)
    {
        const Vesk::TriVertex* v = &batch.vertices[static_cast<std::size_t>(i) * 6];
        // The first and last corners of the two triangles are opposite corners.
        return FPoint((v[0].x + v[5].x) / 2.0 + 0.5, (v[0].y + v[5].y) / 2.0 + 0.5);
    }

    Testing::BatchRecorder recorder;
    std::unique_ptr<Vesk::Graphics> frame;
    Graphics g{nullptr};
};

TEST_F(ParticleDrawTest, OneBatchInTheBlendOfThePresetWithTheStateRestored)
{
    ParticlePreset p = StillPreset(300);
    p.SetSprite(1, Ruv::kParticleBlendAdditive);
    ruvParticleSystem s(p, 0.0f);
    s.FireAt(200.0f, 100.0f, 0.0f);
    s.Update(kStep, false);
    s.offsetX = 5.0f;
    g.filterOverride = -1;
    frame->SetTextureFilter(kFilterPoint);

    s.Render(g, 10.0f, 20.0f);
    ASSERT_EQ(recorder.batches.size(), 1u);
    const Testing::TriangleBatch& batch = recorder.batches[0];
    EXPECT_EQ(recorder.Triangles(0), 6);
    EXPECT_EQ(batch.texture, &particleImage.image);
    EXPECT_EQ(batch.drawMode, Vesk::DRAWMODE_ADDITIVE);
    EXPECT_EQ(batch.textureFilter, kFilterLinear);
    // The second cell, and each cell's centre on its particle plus both offsets.
    EXPECT_FLOAT_EQ(batch.vertices[0].u, 0.5f);
    for (int i = 0; i < 3; ++i)
    {
        FPoint c = QuadCentre(batch, i);
        EXPECT_NEAR(c.x, s.GetParticle(i).x + 15.0f, 1e-3);
        EXPECT_NEAR(c.y, s.GetParticle(i).y + 20.0f, 1e-3);
    }
    EXPECT_EQ(frame->GetDrawMode(), Vesk::DRAWMODE_NORMAL);
    EXPECT_EQ(frame->GetTextureFilter(), kFilterPoint);
    EXPECT_EQ(g.filterOverride, -1);
    EXPECT_EQ(g.GetWorldTransform(), Matrix::Identity);

    // Nothing alive, nothing drawn.
    s.KillParticles();
    s.Render(g, 0.0f, 0.0f);
    EXPECT_EQ(recorder.batches.size(), 1u);
}

TEST_F(ParticleDrawTest, SizeSpinAndDrawScale)
{
    ParticlePreset p = StillPreset(100);
    p.sizeStart = p.sizeEnd = 2.0f;
    p.spinStart = p.spinEnd = kPiF / 2.0f;
    ruvParticleSystem s(p, 0.0f);
    s.FireAt(100.0f, 100.0f, 0.0f);
    s.Update(kStep, false);
    s.emitting = false;
    s.Update(1.0f, false); // a quarter turn after one second
    const LiveParticle& q = s.GetParticle(0);
    s.drawScale = 3.0f;
    s.Render(g, 0.0f, 0.0f);
    ASSERT_EQ(recorder.batches.size(), 1u);
    const Vesk::TriVertex* v = recorder.batches[0].vertices.data();
    FPoint c = QuadCentre(recorder.batches[0], 0);
    // Scaled by 3 about the emitter.
    EXPECT_NEAR(c.x, 100.0 + 3.0 * (q.x - 100.0), 1e-2);
    EXPECT_NEAR(c.y, 100.0 + 3.0 * (q.y - 100.0), 1e-2);
    // The top-left corner of the 8 x 8 cell, turned a quarter clockwise and scaled by 2 x 3,
    // lies up and to the right of the centre.
    EXPECT_NEAR(v[0].x + 0.5 - c.x, 24.0, 1e-2);
    EXPECT_NEAR(v[0].y + 0.5 - c.y, -24.0, 1e-2);
    EXPECT_EQ(g.GetWorldTransform(), Matrix::Identity);
}

TEST_F(ParticleTest, DrawsTheGoldenPicture)
{
    constexpr int kWidth = 48;
    constexpr int kHeight = 32;
    Vesk::MemoryImage target(nullptr);
    std::vector<std::uint32_t> background(kWidth * kHeight, 0xFF102030u);
    target.SetBits(background.data(), kWidth, kHeight);
    Vesk::Graphics frame(&target);
    Graphics g(nullptr);
    Testing::BeginScreenFrame(g, &frame);

    ParticlePreset p = StillPreset(400);
    p.speedMin = 40.0f;
    p.speedMax = 80.0f;
    p.spread = 2.0f * kPiF;
    p.particleLifeMin = 0.5f;
    p.particleLifeMax = 1.0f;
    p.sizeStart = 1.0f;
    p.sizeEnd = 0.25f;
    p.spinStart = p.spinEnd = 2.0f;
    p.colorEnd = Color(1.0f, 1.0f, 0.0f, 0.0f);
    p.radialAccelMin = -60.0f;
    p.radialAccelMax = -20.0f;
    p.tangentialAccelMin = 30.0f;
    p.tangentialAccelMax = 90.0f;
    p.gravityMin = p.gravityMax = 20.0f;
    ruvParticleSystem glow(p, 0.0f);
    // Thrown back from a moving emitter.
    p.SetSprite(1, Ruv::kParticleBlendAdditive);
    p.relative = true;
    p.spread = 0.5f;
    ruvParticleSystem sparks(p, 0.0f);
    glow.FireAt(16.0f, 16.0f, 0.0f);
    sparks.FireAt(28.0f, 10.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        glow.Update(kStep * 5, false);
        sparks.Update(kStep * 5, false);
        sparks.MoveTo(28.0f + 4.0f * static_cast<float>(i + 1), 10.0f + 3.0f * static_cast<float>(i + 1),
                      false);
    }
    glow.Render(g, 0.0f, 0.0f);
    sparks.Render(g, 0.0f, 0.0f);
    g.Flush();
    std::vector<std::uint32_t> pixels(target.GetBits(), target.GetBits() + kWidth * kHeight);
    Testing::ExpectGolden(std::string(HM_SOURCE_DIR) + "/engine/effects/tests/fixtures/golden", "particles",
                          kWidth, kHeight, pixels);
}

// Presets that once broke the system or its drawing (found by fuzzing, or made by hand): each is
// loaded, or refused when it is too short, and runs and draws without harm.
TEST_F(ParticleTest, DamagedAndExtremePresetsRunAndDraw)
{
    const std::string folder = std::string(HM_SOURCE_DIR) + "/engine/effects/tests/fixtures/presets";
    std::vector<std::uint32_t> background(64 * 48, 0xFF000000u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        ++files;
        ParticlePreset p;
        try
        {
            ruvParticleSystem::LoadPreset(entry.path().string(), p);
        }
        catch (int)
        {
            EXPECT_LT(std::filesystem::file_size(entry.path()), Ruv::kParticlePresetSize) << entry.path();
            continue;
        }
        Vesk::MemoryImage target(nullptr);
        target.SetBits(background.data(), 64, 48);
        Vesk::Graphics frame(&target);
        Graphics g(nullptr);
        Testing::BeginScreenFrame(g, &frame);
        ruvParticleSystem s(p, 0.0f);
        s.trackBounds = true;
        s.FireAt(32.0f, 24.0f, 0.0f);
        for (int i = 0; i < 8; ++i)
            s.Update(kStep, i % 2 == 1);
        s.MoveTo(10.0f, 40.0f, true);
        s.Render(g, 0.0f, 0.0f);
        g.Flush();
        EXPECT_LE(s.GetParticlesAlive(), Ruv::kMaxParticles);
    }
    EXPECT_GT(files, 0);
}

} // namespace

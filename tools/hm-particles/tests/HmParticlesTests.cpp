// hm-particles: a description becomes a preset that the particle system loads and emits as it
// says; a dumped preset builds back to the same bytes; descriptions that are not understood, and
// wrong command lines, end with a message naming the line and leave the output file alone.
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Runs the built program as a child process and judges it by its exit code, its two output streams
// and the bytes it leaves in a temporary folder. A test writes a description, has Build turn it
// into a preset, then loads the result through the particle system or dumps it back to text. Every
// run replaces the text in out and errors, so a test must look at them before it starts the next
// run.
class HmParticles : public ::testing::Test
{
protected:
    // Runs hm-particles with the arguments; its exit code, with what it printed kept.
    int Run(const std::string& arguments)
    {
        // A shell splits this line, so file names among the arguments must come quoted, as Path
        // returns them. The folder's string is joined straight to the file name, so it has to end
        // in a separator for the reads below to find the same files.
        const std::string command = std::string(HM_BINARY_DIR) + "/bin/hm-particles " + arguments + " >'" +
                                    folder.Str() + "stdout.txt' 2>'" + folder.Str() + "stderr.txt'";
        const int status = std::system(command.c_str());
        out = Testing::TempFolder::Read(folder.Path() / "stdout.txt");
        errors = Testing::TempFolder::Read(folder.Path() / "stderr.txt");
        // std::system returns a wait status, not an exit code. -1 marks a run that did not exit
        // normally; no exit code has that value, so it fails a comparison with 0, 1 or 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Path(const std::string& name) const { return "'" + folder.Str() + name + "'"; }
    std::string Build(const std::string& description, const std::string& psi = "out.psi")
    {
        // The description can be the member out itself, as in the dump test, and Run overwrites
        // out. It must therefore be on disk before Run is called.
        folder.Write("in.txt", description);
        Run("build " + Path("in.txt") + " " + Path(psi));
        // The exit code is dropped: callers take empty error text as success, and a failed
        // ASSERT_EQ then prints the program's own message.
        return errors;
    }

    Testing::TempFolder folder;
    std::string out;
    std::string errors;
};

// Mixes single values and pairs, degrees and radians, hexadecimal and decimal colours, and
// comments, so one build covers all these forms. The expected numbers in
// PresetLoadsAndEmitsAsDescribed and the lines sought in the dump test follow from it and must
// change with it.
const char* const kCoinTrail = R"(# a coin's trail of sparks
cell = 1            # the second cell of the particle image
blend = additive
rate = 150
lifetime = 2.5
life = 0.5 1.25
direction = 90      # to the right
spread = 1.5rad
relative = yes
speed = 20 40
gravity = -10 10
radial = 5
tangential = -3 3
size = 1 0.25
size-variation = 0.5
spin = 180 360      # degrees per second
spin-variation = 1
color-birth = ffcc33
color-death = 1 0.5 0 0
color-variation = 0.25
alpha-variation = 0
)";

TEST_F(HmParticles, PresetLoadsAndEmitsAsDescribed)
{
    ASSERT_EQ(Build(kCoinTrail), "");
    EXPECT_EQ(Testing::TempFolder::Read(folder.Path() / "out.psi").size(), Ruv::kParticlePresetSize);

    Ruv::ParticlePreset p;
    Ruv::ruvParticleSystem::LoadPreset(folder.Str() + "out.psi", p);
    EXPECT_EQ(p.CellIndex(), 1);
    EXPECT_EQ(p.BlendCode(), Ruv::kParticleBlendAdditive);
    EXPECT_EQ(p.emission, 150);
    EXPECT_EQ(p.lifetime, 2.5f);
    EXPECT_EQ(p.particleLifeMin, 0.5f);
    EXPECT_EQ(p.particleLifeMax, 1.25f);
    // 90 degrees is converted, so rounding is allowed for; the spread below is given in radians
    // and must arrive exactly as written.
    EXPECT_FLOAT_EQ(p.direction, kPiF / 2.0f);
    EXPECT_EQ(p.spread, 1.5f);
    EXPECT_TRUE(p.relative);
    // A single value fills both ends of a range: "radial = 5" gives 5 to 5.
    EXPECT_EQ(p.radialAccelMin, 5.0f);
    EXPECT_EQ(p.radialAccelMax, 5.0f);
    EXPECT_EQ(p.tangentialAccelMin, -3.0f);
    EXPECT_EQ(p.sizeEnd, 0.25f);
    EXPECT_FLOAT_EQ(p.spinStart, kPiF);
    EXPECT_FLOAT_EQ(p.spinEnd, 2.0f * kPiF);
    // Two hexadecimal digits make a channel: ff is 255/255 = 1, cc is 204/255 = 0.8, 33 is 51/255
    // = 0.2. With no alpha given, it is 1.
    EXPECT_EQ(p.colorStart, Color(1.0f, 0.8f, 0.2f, 1.0f));
    EXPECT_EQ(p.colorEnd, Color(1.0f, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ(p.colorVar, 0.25f);

    Ruv::ruvParticleSystem s(folder.Str() + "out.psi", 0.0f);
    EXPECT_TRUE(s.additive);
    s.Fire();
    std::vector<int> spawned;
    // 150 particles a second over 0.01 s is 1.5 a step, and the half left over carries on: 1, then
    // 2, then 1, then 2. The shortest life is 0.5 s, so none dies within these 0.04 s and the rise
    // in the living count equals the number spawned.
    for (int i = 0; i < 4; ++i)
    {
        int before = s.GetParticlesAlive();
        s.Update(0.01f, false);
        spawned.push_back(s.GetParticlesAlive() - before);
    }
    EXPECT_EQ(spawned, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(HmParticles, LeftOutSettingsTakeTheirDefaults)
{
    ASSERT_EQ(Build("rate = 10\nlife = 2\n"), "");
    Ruv::ParticlePreset p;
    Ruv::ruvParticleSystem::LoadPreset(folder.Str() + "out.psi", p);
    EXPECT_EQ(p.sprite, 0u);
    EXPECT_EQ(p.lifetime, Ruv::kParticleLifetimeForever);
    EXPECT_EQ(p.particleLifeMin, 2.0f);
    EXPECT_EQ(p.particleLifeMax, 2.0f);
    EXPECT_EQ(p.sizeStart, 1.0f);
    EXPECT_EQ(p.sizeEnd, 1.0f);
    EXPECT_EQ(p.colorStart, Color::White);
    EXPECT_EQ(p.colorEnd, Color::White);
    EXPECT_EQ(p.speedMax, 0.0f);
    EXPECT_FALSE(p.relative);
}

TEST_F(HmParticles, DumpBuildsBackToTheSameBytes)
{
    ASSERT_EQ(Build(kCoinTrail, "first.psi"), "");
    ASSERT_EQ(Run("dump " + Path("first.psi")), 0) << errors;
    // The dump has to pick the unit that reads back exactly: 90 degrees stays in degrees, while
    // 1.5 radians, about 85.94 degrees, keeps its "rad" ending.
    EXPECT_NE(out.find("direction = 90\n"), std::string::npos) << out;
    EXPECT_NE(out.find("spread = 1.5rad\n"), std::string::npos) << out;
    ASSERT_EQ(Build(out, "second.psi"), "");
    EXPECT_EQ(Testing::TempFolder::Read(folder.Path() / "second.psi"),
              Testing::TempFolder::Read(folder.Path() / "first.psi"));

    folder.Write("short.psi", std::string(100, '\0'));
    EXPECT_EQ(Run("dump " + Path("short.psi")), 1);
    EXPECT_NE(errors.find("100 bytes"), std::string::npos) << errors;
}

TEST_F(HmParticles, DescriptionsNotUnderstoodAreRefused)
{
    // Each message is sought as a part of the error text, so a case may give just its beginning. A
    // missing setting has no line to name, hence no number in those two.
    const struct
    {
        const char* description;
        const char* message;
    } cases[] = {
        {"rate = 10\nlife = 1\nsparkle = 3\n", "line 3: unknown setting \"sparkle\""},
        {"rate = 10\nrate = 20\nlife = 1\n", "line 2: \"rate\" is set twice"},
        {"life = 1\n", "\"rate\" is missing"},
        {"rate = 10\n", "\"life\" is missing"},
        {"rate = 10\nlife\n", "line 2: expected \"name = value\""},
        {"rate = ten\nlife = 1\n", "line 1: rate: \"ten\" is not a whole number"},
        {"rate = -1\nlife = 1\n", "line 1: rate: -1 is outside 0..1000000"},
        {"rate = 10\nlife = 0 1\n", "line 2: life: a particle lives more than 0 seconds"},
        {"rate = 10\nlife = 2 1\n", "line 2: life: the minimum is above the maximum"},
        {"rate = 10\nlife = 1 2 3\n", "line 2: life: expects 1 to 2 values"},
        {"rate = 10\nlife = 1\ncell = 128\n", "line 3: cell: 128 is outside 0..127"},
        {"rate = 10\nlife = 1\nblend = glow\n", "line 3: blend: \"glow\" is neither normal nor additive"},
        {"rate = 10\nlife = 1\nsize-variation = 1.5\n", "line 3: size-variation: 1.5 is outside 0..1"},
        {"rate = 10\nlife = 1\ncolor-birth = 1 1\n", "line 3: color-birth: a colour is"},
        {"rate = 10\nlife = 1\ncolor-death = ffcc3\n", "line 3: color-death: a colour is"},
        {"rate = 10\nlife = 1\nlifetime = -2\n", "line 3: lifetime: a lifetime is 0 or more seconds"},
        {"rate = 10\nlife = 1\nspeed = 1e39\n", "line 3: speed: \"1e39\" is too large"},
        {"rate = 10\nlife = 1\nspeed = nan\n", "line 3: speed: \"nan\" is not a number"},
        {"rate = 10\nlife = 1\nrelative = maybe\n", "line 3: relative: \"maybe\" is neither yes nor no"},
    };
    // Stands in the output's place before the first case, so a build that opened or emptied the
    // file before accepting the description would show.
    folder.Write("out.psi", "the old preset");
    for (const auto& c : cases)
    {
        folder.Write("in.txt", c.description);
        EXPECT_EQ(Run("build " + Path("in.txt") + " " + Path("out.psi")), 1) << c.description;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(Testing::TempFolder::Read(folder.Path() / "out.psi"), "the old preset");
    }
}

TEST_F(HmParticles, WrongCommandLines)
{
    // Exit code 2 means the command line itself is wrong, by its argument count or its verb; 1
    // means the command was understood but its work failed.
    EXPECT_EQ(Run(""), 2);
    EXPECT_NE(errors.find("usage: hm-particles build DESCRIPTION OUT.psi"), std::string::npos);
    EXPECT_EQ(Run("build " + Path("in.txt")), 2);
    EXPECT_EQ(Run("pack a b"), 2);
    EXPECT_EQ(Run("build " + Path("absent.txt") + " " + Path("out.psi")), 1);
    EXPECT_NE(errors.find("cannot read"), std::string::npos);
    // The input must be valid here, so that the output path is the only thing left to fail.
    folder.Write("in.txt", "rate = 1\nlife = 1\n");
    EXPECT_EQ(Run("build " + Path("in.txt") + " " + Path("no/such/folder/out.psi")), 1);
    EXPECT_NE(errors.find("cannot write"), std::string::npos);
}

} // namespace

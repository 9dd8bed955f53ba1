// The sound file loaders and the cache: the order the kinds are tried in, the cache's names and
// layout, its refresh when the source changes (on disk or in an archive), WAV chunks, mu-law
// and 8-bit Sun audio, Ogg Vorbis, and malformed files of every kind refused.
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "framework/sound/tests/support/SoundFileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using namespace SoundTesting;
using Samples = std::vector<std::int16_t>;

TEST(CachedSoundName, StaysInsideTheCacheFolder)
{
    const std::string data = Vesk::GetAppDataFolder();
    struct Case
    {
        const char* name;
        bool cached;
    };
    const Case cases[] = {
        {"sounds\\click", true}, {"abc", true},           {"a..b\\c", true},    {"...\\x", true},
        {"ab", false},           {"\\sounds\\x", false},  {"/sounds/x", false}, {"C:sounds", false},
        {"..\\x", false},        {"a\\..\\..\\b", false}, {"a/../b", false},    {"sounds\\..", false},
    };
    for (const Case& c : cases)
    {
        std::string expected = c.cached ? data + "cached\\" + c.name + ".wav" : "";
        EXPECT_EQ(Vesk::CachedSoundName(c.name), expected) << c.name;
    }
}

// Which file a name loads from, among those present, and whether it leaves a cached copy.
TEST_F(SoundManagerTest, KindsAreTriedInOrderAndOnlyDecodedOnesAreCached)
{
    const std::string wav = Wav({1111, 1111});
    const std::string au = Au(2, std::string(4, '\x10')); // signed 8-bit 16 -> (144 - 128) << 8 = 4096
    const std::string ogg = ReadFixture("ogg/tone-mono-22050.ogg");
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::int16_t first;
        bool cached;
    };
    // The Ogg tone starts near 0 (it is a sine decoded from a lossy stream).
    constexpr std::int16_t kNearZero = 0;
    const std::vector<Case> cases = {
        {"a", {{".wav", wav}, {".ogg", ogg}, {".au", au}}, 1111, false},
        {"b", {{".ogg", ogg}, {".au", au}}, kNearZero, true},
        {"c", {{".au", au}}, 4096, true},
        {"d", {{".mp3", "not read without FMOD"}, {".au", au}}, 4096, true},
    };
    unsigned int id = 10;
    for (const Case& c : cases)
    {
        for (const auto& [extension, bytes] : c.files)
            Write(std::string("fx/") + c.name + extension, bytes);
        const std::string name = std::string("fx\\") + c.name;
        ASSERT_TRUE(manager->LoadSound(id, name)) << c.name;
        EXPECT_NEAR(PlayAndPull(id, 1).at(0), c.first, c.first == kNearZero ? 256 : 0) << c.name;
        EXPECT_EQ(Exists(std::string("data/cached/fx/") + c.name + ".wav"), c.cached) << c.name;
        ++id;
    }
}

// The cached copy: "RIFF", the data length + 36, "fmt ", "dep " with the source's name, time and
// size, "xor " with the key, and the data scrambled with it.
TEST_F(SoundManagerTest, TheCachedCopyHasTheLayoutOfAWavWithItsSourceStamp)
{
    Write("s/mu.au", Au(1, std::string("\x80\x00\xFF", 3), 8000));
    ASSERT_TRUE(manager->LoadSound(1u, "s\\mu"));
    const std::string cached = Read("data/cached/s/mu.wav");
    const std::string source = "s\\mu.au";
    ASSERT_EQ(cached.size(), 12 + 24 + 8 + 2 + source.size() + 12 + 9 + 8 + 6);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(cached[at])) | std::uint32_t(std::uint8_t(cached[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(cached[at + 2])) << 16 |
               std::uint32_t(std::uint8_t(cached[at + 3])) << 24;
    };
    EXPECT_EQ(cached.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), 6u + 36u);
    EXPECT_EQ(cached.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(cached.substr(20, 16), FmtBody(1, 1, 8000, 16));
    EXPECT_EQ(cached.substr(36, 4), "dep ");
    EXPECT_EQ(u32(40), source.size() + 14);
    EXPECT_EQ(cached.substr(46, source.size()), source);
    const Platform::FILETIME time = Vesk::GetLastWriteFileTime(source);
    EXPECT_NE(time.dwHighDateTime, 0u);
    const std::size_t stamp = 46 + source.size();
    EXPECT_EQ(u32(stamp), time.dwLowDateTime);
    EXPECT_EQ(u32(stamp + 4), time.dwHighDateTime);
    EXPECT_EQ(u32(stamp + 8), Read("s/mu.au").size());
    EXPECT_EQ(cached.substr(stamp + 12, 8), std::string("xor \x01\0\0\0", 8));
    const char key = cached[stamp + 20];
    EXPECT_EQ(cached.substr(stamp + 21, 8), std::string("data\x06\0\0\0", 8));
    std::string data = cached.substr(stamp + 29);
    for (char& b : data)
        b ^= key;
    EXPECT_EQ(data, Samples16({32124, -32124, 0}));
}

TEST_F(SoundManagerTest, ACachedCopyIsUsedUntilItsSourceChanges)
{
    Write("fx/tick.au", Au(2, std::string(4, '\x10')));
    ASSERT_TRUE(manager->LoadSound(1u, "fx\\tick"));
    ASSERT_TRUE(Exists("data/cached/fx/tick.wav"));
    // A copy whose samples differ but whose stamp matches is read instead of the source.
    std::string cached = Read("data/cached/fx/tick.wav");
    cached[cached.size() - 1] ^= 0x01;
    Write("data/cached/fx/tick.wav", cached);
    ASSERT_TRUE(manager->LoadSound(2u, "fx\\tick"));
    EXPECT_EQ(PlayAndPull(2, 4), (Samples{4096, 4096, 4096, 4352})) << "the copy, not the source";

    // A new last-write time makes it out of date: the source is decoded and the copy rewritten.
    std::filesystem::last_write_time(folder.Path() / "fx/tick.au",
                                     std::filesystem::last_write_time(folder.Path() / "fx/tick.au") +
                                         std::chrono::seconds(10));
    ASSERT_TRUE(manager->LoadSound(3u, "fx\\tick"));
    EXPECT_EQ(PlayAndPull(3, 4), (Samples{4096, 4096, 4096, 4096}));
    EXPECT_NE(Read("data/cached/fx/tick.wav"), cached);

    // So does a new size at the same time.
    auto time = std::filesystem::last_write_time(folder.Path() / "fx/tick.au");
    Write("fx/tick.au", Au(2, std::string(5, '\x20')));
    std::filesystem::last_write_time(folder.Path() / "fx/tick.au", time);
    ASSERT_TRUE(manager->LoadSound(4u, "fx\\tick"));
    EXPECT_EQ(PlayAndPull(4, 1), (Samples{8192}));
}

TEST_F(SoundManagerTest, ASourceInAnArchiveIsStampedWithItsEntry)
{
    auto pack = [&](const std::string& file, const std::string& au, Platform::ULONGLONG time) {
        PakWriter writer;
        ASSERT_TRUE(writer.AddFile("paked\\hum.au", au, Platform::U64ToFileTime(time)));
        ASSERT_TRUE(writer.WriteArchive(folder.Str() + file));
        ASSERT_TRUE(GetPakPtr()->AddPakFile(folder.Str() + file));
    };
    pack("one.pak", Au(2, std::string(4, '\x10')), 130000000000000000ULL);
    ASSERT_TRUE(manager->LoadSound(1u, "paked\\hum"));
    const Vesk::SoundSourceStamp stamp = Vesk::GetSoundSourceStamp("paked\\hum.au");
    EXPECT_EQ(Platform::FileTimeToU64(stamp.time), 130000000000000000ULL);
    EXPECT_EQ(stamp.size, Au(2, "xxxx").size());
    ASSERT_TRUE(manager->LoadSound(2u, "paked\\hum"));
    EXPECT_EQ(PlayAndPull(2, 1), (Samples{4096}));

    // A later archive holding a changed entry makes the copy out of date.
    pack("two.pak", Au(2, std::string(4, '\x20')), 130000000000000001ULL);
    ASSERT_TRUE(manager->LoadSound(3u, "paked\\hum"));
    EXPECT_EQ(PlayAndPull(3, 1), (Samples{8192}));
}

TEST_F(SoundManagerTest, NamesOutsideTheCacheFolderAreDecodedEveryTime)
{
    Write("up.au", Au(2, std::string(4, '\x10')));
    Write("cachedir/x.au", Au(2, std::string(4, '\x10')));
    ASSERT_TRUE(manager->LoadSound(1u, "cachedir\\..\\up"));
    ASSERT_TRUE(manager->LoadSound(2u, folder.Str() + "up"));
    EXPECT_FALSE(Exists("data/up.wav"));
    EXPECT_FALSE(Exists("data/cached"));
    EXPECT_EQ(manager->GetNumSounds(), 2);
}

TEST_F(SoundManagerTest, WavChunksInAnyOrderWithUnknownOnesSkipped)
{
    // Without a "fmt " chunk before the data: mono, 22,050 Hz, 16-bit.
    Write("early.wav", Riff(Chunk("data", Samples16({100, 300})) + Chunk("fmt ", FmtBody(1, 2, 44100, 16))));
    ASSERT_TRUE(manager->LoadWAVSound(1, "early.wav"));
    EXPECT_EQ(PlayAndPull(1, 4), (Samples{100, 200, 300, 300}));
    // An unknown chunk (of odd size, no pad byte) and a key.
    Write("keyed.wav", Riff(Chunk("fmt ", FmtBody(1, 1, 44100, 8)) + Chunk("LIST", "abc") +
                            Chunk("xor ", "\x0F") + Chunk("data", std::string("\x8F\x0F\x8F\x0F", 4))));
    ASSERT_TRUE(manager->LoadWAVSound(2, "keyed.wav"));
    EXPECT_EQ(PlayAndPull(2, 4), (Samples{0, -32768, 0, -32768}));
    // The same chunk with the pad byte that the format asks for after a chunk of odd size, as
    // other programs write it.
    Write("padded.wav", Riff(Chunk("fmt ", FmtBody(1, 1, 44100, 8)) + Chunk("LIST", "abc") +
                             std::string(1, '\0') + Chunk("data", std::string("\x8F\x0F\x8F\x0F", 4))));
    ASSERT_TRUE(manager->LoadWAVSound(4, "padded.wav"));
    EXPECT_EQ(PlayAndPull(4, 2), (Samples{3840, -28928}));
    // A longer "fmt " chunk (with extra format bytes) is stepped over by its size.
    Write("long-fmt.wav", Riff(Chunk("fmt ", FmtBody(1, 1, 44100, 16) + std::string("\x00\x00", 2)) +
                               Chunk("data", Samples16({-5, 6}))));
    ASSERT_TRUE(manager->LoadWAVSound(3, "long-fmt.wav"));
    EXPECT_EQ(PlayAndPull(3, 2), (Samples{-5, 6}));
}

TEST_F(SoundManagerTest, MuLawDecodesAsTheTelephoneStandardDoes)
{
    // Each code at the middle of its step, as the reference decoder gives it (the loudest codes
    // 0x80 and 0x00 too); a decode at the steps' edges would give 16256 for 0x8F, half a step low.
    const std::string codes = std::string("\x80\x00\xFF\x7F\xF0\x9F\xC0\x8F\xB5", 9);
    Write("mu.au", Au(1, codes));
    ASSERT_TRUE(manager->LoadAUSound(1, "mu.au"));
    EXPECT_EQ(PlayAndPull(1, 9), (Samples{32124, -32124, 0, 0, 120, 8316, 1884, 16764, 3260}));
}

TEST_F(SoundManagerTest, SunAudioOfUnknownSizeRunsToTheEndOfTheFile)
{
    // A streaming writer does not know the size when it writes the header.
    Write("stream.au",
          Au(2, std::string("\x10\x20\x30\x40", 4), Platform::kMixerOutputRate, 1, 24, 0xFFFFFFFF));
    ASSERT_TRUE(manager->LoadAUSound(1, "stream.au"));
    EXPECT_EQ(PlayAndPull(1, 4), (Samples{4096, 8192, 12288, 16384}));
    // Whole frames only: the odd byte of a stereo file is left out.
    Write("stereo.au",
          Au(2, std::string("\x10\x20\x30\x40\x50", 5), Platform::kMixerOutputRate, 2, 24, 0xFFFFFFFF));
    EXPECT_TRUE(manager->LoadAUSound(2, "stereo.au"));
}

TEST_F(SoundManagerTest, EightBitSunAudioIsSigned)
{
    Write("lin.au", Au(2, std::string("\x00\x7F\x80\xFF", 4), 44100, 1, 32));
    ASSERT_TRUE(manager->LoadAUSound(1, "lin.au"));
    EXPECT_EQ(PlayAndPull(1, 4), (Samples{0, 32512, -32768, -256}));
}

TEST_F(SoundManagerTest, OggVorbisDecodesToItsAnnouncedLength)
{
    Write("mono.ogg", ReadFixture("ogg/tone-mono-22050.ogg"));
    ASSERT_TRUE(manager->LoadOGGSound(1, "mono.ogg"));
    // 2000 frames at 22,050 Hz are 4000 output frames.
    Vesk::SoundInstance* instance = manager->GetSoundInstance(1);
    instance->Play(false, false);
    Samples played = PullLeft(3999);
    EXPECT_TRUE(instance->IsPlaying());
    PullLeft(2);
    EXPECT_FALSE(instance->IsPlaying());
    // A 440 Hz tone at half scale: its loudest samples are near 16384.
    const auto loudest = *std::max_element(played.begin(), played.end());
    EXPECT_GT(loudest, 12000);
    EXPECT_LT(loudest, 21000);
    instance->Release();

    Write("stereo.ogg", ReadFixture("ogg/tone-stereo-44100.ogg"));
    ASSERT_TRUE(manager->LoadOGGSound(2, "stereo.ogg"));
    instance = manager->GetSoundInstance(2);
    instance->Play(false, false);
    std::vector<std::int16_t> frames(2 * 200);
    Platform::PullMixedFrames(frames.data(), 200);
    // The right side is the left one upside down.
    EXPECT_NEAR(frames[2 * 100], -frames[2 * 100 + 1], 300);
    instance->Release();
}

// ---- Malformed files ----

struct Malformed
{
    const char* what;
    std::string bytes;
};

TEST_F(SoundManagerTest, MalformedWavFilesAreRefused)
{
    const std::string fmt = Chunk("fmt ", FmtBody(1, 1, 22050, 16));
    const std::string data = Chunk("data", Samples16({1, 2}));
    const std::vector<Malformed> cases = {
        {"empty", ""},
        {"not RIFF", "RIFX" + Riff(fmt + data).substr(4)},
        {"not WAVE", Riff(fmt + data).replace(8, 4, "AVI ")},
        {"float samples", Riff(Chunk("fmt ", FmtBody(3, 1, 22050, 32)) + data)},
        {"extensible", Riff(Chunk("fmt ", FmtBody(0xFFFE, 2, 44100, 16)) + data)},
        {"three channels", Riff(Chunk("fmt ", FmtBody(1, 3, 22050, 16)) + data)},
        {"24-bit", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 24)) + data)},
        {"no channels", Riff(Chunk("fmt ", FmtBody(1, 0, 22050, 16)) + data)},
        {"rate too high", Riff(Chunk("fmt ", FmtBody(1, 1, 100001, 16)) + data)},
        {"rate too low", Riff(Chunk("fmt ", FmtBody(1, 1, 99, 16)) + data)},
        {"data past the end", Riff(fmt + Chunk("data", Samples16({1, 2}), 0xFFFFFFF0))},
        {"data one byte short", Riff(fmt + Chunk("data", Samples16({1, 2}), 5))},
        {"no data chunk", Riff(fmt + Chunk("LIST", "abcd"))},
        {"chunk past the end", Riff(Chunk("LIST", "ab", 0x7FFFFFF0) + data)},
        {"fmt cut short", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16).substr(0, 6)))},
        {"size cut short", Riff(fmt + "data\x04")},
        {"empty data", Riff(fmt + Chunk("data", ""))},
        {"dep name too long",
         Riff(Chunk("dep ", std::string("\xFF\x01", 2) + std::string(511, 'x')) + fmt + data)},
        {"dep cut short", Riff(Chunk("dep ", std::string("\x10\x00", 2) + "abc"))},
    };
    for (const Malformed& c : cases)
    {
        Write("bad.wav", c.bytes);
        EXPECT_FALSE(manager->LoadWAVSound(1, "bad.wav")) << c.what;
        EXPECT_EQ(manager->LoadSound("bad"), -1) << c.what;
    }
    EXPECT_EQ(manager->GetNumSounds(), 0);
}

TEST_F(SoundManagerTest, MalformedSunAudioFilesAreRefused)
{
    const std::vector<Malformed> cases = {
        {"empty", ""},
        {"wrong magic", Au(1, "abcd").replace(0, 4, ".sne")},
        {"header cut short", Au(1, "abcd").substr(0, 20)},
        {"16-bit linear", Au(3, "abcd")},
        {"float", Au(6, "abcd")},
        {"offset inside the header", Au(1, "abcd", 8000, 1, 24).replace(4, 4, std::string("\0\0\0\x10", 4))},
        {"offset past the end", Au(1, "abcd", 8000, 1, 24).replace(4, 4, std::string("\x7F\0\0\0", 4))},
        {"size past the end", Au(1, "abcd", 8000, 1, 24, 5)},
        {"unknown size and no data", Au(1, "", 8000, 1, 24, 0xFFFFFFFF)},
        {"no channels", Au(1, "abcd", 8000, 0)},
        {"three channels", Au(1, "abcd", 8000, 3)},
        {"no rate", Au(1, "abcd", 0)},
        {"rate too high", Au(2, "abcd", 200000)},
        {"too short to play", Au(2, "a")},
    };
    for (const Malformed& c : cases)
    {
        Write("bad.au", c.bytes);
        EXPECT_FALSE(manager->LoadAUSound(1, "bad.au")) << c.what;
        EXPECT_EQ(manager->LoadSound("bad"), -1) << c.what;
    }
    EXPECT_EQ(manager->GetNumSounds(), 0);
    EXPECT_FALSE(Exists("data/cached/bad.wav"));
}

TEST_F(SoundManagerTest, MalformedOggFilesAreRefused)
{
    const std::string good = ReadFixture("ogg/tone-mono-22050.ogg");
    const std::string stereo = ReadFixture("ogg/tone-stereo-44100.ogg");
    std::string damagedSetup = good;
    for (std::size_t i = 200; i < 260; ++i)
        damagedSetup[i] = static_cast<char>(damagedSetup[i] ^ 0x5A);
    const std::vector<Malformed> cases = {
        {"empty", ""},
        {"not Ogg", "RIFF0000WAVE"},
        {"headers only", good.substr(0, good.find("OggS", good.find("OggS", 4) + 4))},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"damaged setup header", damagedSetup},
        // A chained stream whose second link has another format would play at the wrong rate.
        {"links of two formats", good + stereo},
        {"a chain of two formats", ReadFixture("ogg/chain-mono-then-stereo.ogg")},
    };
    for (const Malformed& c : cases)
    {
        Write("bad.ogg", c.bytes);
        EXPECT_FALSE(manager->LoadOGGSound(1, "bad.ogg")) << c.what;
    }
    EXPECT_EQ(manager->GetNumSounds(), 0);
}

// Inputs kept from fuzzing and hand-made damaged files: each is refused or loads, and none
// reads past its end (the sanitizers watch).
TEST_F(SoundManagerTest, KeptDamagedFilesAreHandledSafely)
{
    int seen = 0;
    for (const char* kind : {"wav", "au", "ogg"})
    {
        const std::filesystem::path dir = FixturePath(std::string("malformed/") + kind);
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
        {
            Write(std::string("kept.") + kind, Testing::TempFolder::Read(entry.path()));
            const std::string name = std::string("kept.") + kind;
            if (std::string(kind) == "wav")
                manager->LoadWAVSound(1, name);
            else if (std::string(kind) == "au")
                manager->LoadAUSound(1, name);
            else
                manager->LoadOGGSound(1, name);
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
}

} // namespace

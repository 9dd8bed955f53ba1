// The sounds and songs of the built content set (the one scripts/build-content.sh makes beside
// the programs), heard as the game hears them: each is found as the sound manager finds it,
// decoded by the game's own loaders, and checked for its length, its level, its edges or its
// loop seam; the sounds must differ from one another, the young animals' voices sit above
// their elders', and the songs last a minute and loop without a click. The title song is also
// played through the game's music player, faded in as the first change of screen does it, and
// heard going round its seam.
#include "framework/files/PakInterface.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "game/resources/MusicTracks.h"
#include "platform/audio/Mixer.h"
#include "platform/files/Files.h"
#include "testing/TempFolder.h"
#include "tools/contentlib/ContentTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <memory>

namespace
{

constexpr int kRate = 44100;
constexpr unsigned int kId = 0;
constexpr double kClipping = 0.97; // a peak above this is too close to full scale
constexpr double kFullScale = 32767.0 / 32768.0;
constexpr double kEdgeSilence = 0.01; // how loud the first and last sample of a one-shot may be

struct Decoded
{
    int channels = 0;
    int rate = 0;
    std::vector<std::vector<float>> samples; // by channel
    double Seconds() const { return samples.empty() ? 0.0 : samples[0].size() / static_cast<double>(rate); }
};

double Db(double v)
{
    return 20.0 * std::log10(std::max(v, 1e-9));
}

double Peak(const Decoded& d)
{
    double p = 0.0;
    for (const auto& c : d.samples)
        for (float v : c)
            p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = from; i < from + count && i < s.size(); ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / std::max<std::size_t>(1, std::min(count, s.size() - std::min(from, s.size()))));
}

double LoudestRms(const std::vector<float>& s, std::size_t window)
{
    double best = 0.0;
    for (std::size_t at = 0; at < s.size(); at += window / 4)
        best = std::max(best, Rms(s, at, window));
    return best;
}

// The size of the step from each sample to the next that only one in a thousand exceeds: what
// a jump has to beat to stand out as a click.
double TypicalJump(const std::vector<float>& s)
{
    std::vector<float> d;
    for (std::size_t i = 1; i < s.size(); ++i)
        d.push_back(std::fabs(s[i] - s[i - 1]));
    std::sort(d.begin(), d.end());
    return d.empty() ? 0.0 : d[d.size() * 999 / 1000];
}

std::uint32_t U32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// A plain FFT for the comparison of sounds.
void Fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * M_PI / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0);
            for (std::size_t j = 0; j < len / 2; ++j)
            {
                const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// What a sound is like, coarsely: how its energy spreads over sixteen bands of pitch and over
// eight stretches of its length, and how long it is.
std::vector<double> Features(const std::vector<float>& s)
{
    constexpr std::size_t kFrame = 1024;
    constexpr int kBands = 16, kStretches = 8;
    std::vector<double> bands(kBands, 0.0);
    for (std::size_t at = 0; at + kFrame <= s.size() || at == 0; at += kFrame)
    {
        std::vector<std::complex<double>> a(kFrame);
        for (std::size_t i = 0; i < kFrame; ++i)
            a[i] = (at + i < s.size() ? s[at + i] : 0.0f) * (0.5 - 0.5 * std::cos(2 * M_PI * i / kFrame));
        Fft(a);
        for (std::size_t k = 1; k < kFrame / 2; ++k)
        {
            const double f = static_cast<double>(k) * kRate / kFrame;
            const int band = std::clamp(static_cast<int>(std::log2(f / 60.0) * kBands / 8.3), 0, kBands - 1);
            bands[band] += std::norm(a[k]);
        }
        if (at + kFrame > s.size())
            break;
    }
    double total = 0.0;
    for (double b : bands)
        total += b;
    std::vector<double> f;
    for (double b : bands)
        f.push_back(b / std::max(total, 1e-12));
    std::vector<double> envelope;
    for (int k = 0; k < kStretches; ++k)
        envelope.push_back(Rms(s, s.size() * k / kStretches, s.size() / kStretches + 1));
    const double loudest = *std::max_element(envelope.begin(), envelope.end());
    for (double e : envelope)
        f.push_back(0.25 * e / std::max(loudest, 1e-12));
    f.push_back(0.5 * std::log2(s.size() / static_cast<double>(kRate)));
    return f;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d += std::fabs(a[i] - b[i]);
    return d;
}

// The pitch of the loudest tenth of a second: the strongest repetition of the wave.
double Pitch(const std::vector<float>& s)
{
    const std::size_t window = kRate / 10;
    std::size_t best = 0;
    double loudest = 0.0;
    for (std::size_t at = 0; at + window < s.size(); at += window / 4)
    {
        const double r = Rms(s, at, window);
        if (r > loudest)
        {
            loudest = r;
            best = at;
        }
    }
    const std::size_t shortest = kRate / 5000, longest = kRate / 60;
    std::vector<double> score(longest + 1, 0.0);
    for (std::size_t lag = shortest; lag <= longest; ++lag)
    {
        double sum = 0.0, energy = 0.0;
        for (std::size_t i = best; i + lag < best + window && i + lag < s.size(); ++i)
        {
            sum += static_cast<double>(s[i]) * s[i + lag];
            energy += 0.5 * (static_cast<double>(s[i]) * s[i] + static_cast<double>(s[i + lag]) * s[i + lag]);
        }
        score[lag] = sum / std::max(energy, 1e-12);
    }
    // Past the first dip of the correlation, the shortest lag that repeats nearly as well as the
    // best one is the period (a longer one would be a multiple of it).
    std::size_t dip = shortest;
    while (dip < longest && score[dip] > 0.0)
        ++dip;
    double top = 0.0;
    for (std::size_t lag = dip; lag <= longest; ++lag)
        top = std::max(top, score[lag]);
    for (std::size_t lag = dip; lag <= longest; ++lag)
        if (score[lag] >= 0.9 * top && score[lag] >= score[lag - 1] &&
            score[lag] >= score[lag + 1 <= longest ? lag + 1 : lag])
            return kRate / static_cast<double>(lag);
    return 0.0;
}

// The game folder's archives are added, and every file is decoded there.
class SoundSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        const Content::SourceFiles src(HM_SOURCE_DIR "/content");
        ASSERT_TRUE(Content::LoadSounds(src.sounds, sSounds, error)) << error;
        for (const MusicTrack& track : kMusicTracks)
            sTracks.push_back({track.id, track.file});
        ASSERT_TRUE(Platform::SetCurrentDirectoryA(HM_BINARY_DIR "/bin"));
        for (const char* archive : {"main.pak", "data.pak"})
            ASSERT_TRUE(GetPakPtr()->AddPakFile(archive))
                << archive << " is not beside the programs: scripts/build-content.sh makes the content set";
        Platform::SetAudioPullMode(true);
        sManager =
            std::make_unique<Vesk::DSoundManager>(reinterpret_cast<Platform::HWND>(std::uintptr_t(1)), false);
        ASSERT_TRUE(sManager->Initialized());
    }
    static void TearDownTestSuite() { sManager.reset(); }

    // Decodes a file with the loader of its kind and reads the samples back out of the
    // manager's buffer (through its cached-copy writer, which copies the buffer whole).
    static bool Decode(const std::string& file, Decoded& out)
    {
        const bool wav = file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0;
        const bool loaded = wav ? sManager->LoadWAVSound(kId, file) : sManager->LoadOGGSound(kId, file);
        if (!loaded)
            return false;
        Testing::TempFolder folder;
        const std::string copy = folder.Str() + "copy.wav";
        const bool written = sManager->WriteCachedSound(kId, file, copy);
        sManager->ReleaseSound(kId);
        if (!written)
            return false;
        const std::string b = Testing::TempFolder::Read(copy);
        std::size_t at = 12;
        std::uint8_t key = 0;
        int bits = 0;
        while (at + 8 <= b.size())
        {
            const std::uint32_t size = U32(b, at + 4);
            const std::string tag = b.substr(at, 4);
            if (tag == "fmt ")
            {
                out.channels = std::uint8_t(b[at + 10]);
                out.rate = static_cast<int>(U32(b, at + 12));
                bits = std::uint8_t(b[at + 22]);
            }
            else if (tag == "xor ")
                key = std::uint8_t(b[at + 8]);
            else if (tag == "data" && bits == 16 && out.channels > 0)
            {
                out.samples.assign(out.channels, {});
                const std::size_t frames = size / 2 / out.channels;
                for (std::size_t i = 0; i < frames; ++i)
                    for (int c = 0; c < out.channels; ++c)
                    {
                        const std::size_t k = at + 8 + (i * out.channels + c) * 2;
                        const auto lo = static_cast<std::uint8_t>(b[k] ^ key),
                                   hi = static_cast<std::uint8_t>(b[k + 1] ^ key);
                        out.samples[c].push_back(static_cast<std::int16_t>(lo | hi << 8) / 32768.0f);
                    }
                return true;
            }
            at += 8 + size;
        }
        return false;
    }

    // Each sound of the table, decoded once for all the tests.
    static const std::map<std::string, Decoded>& Sounds()
    {
        static const std::map<std::string, Decoded> decoded = [] {
            std::map<std::string, Decoded> out;
            for (const Content::SoundEntry& s : sSounds)
            {
                // The sound manager tries ".wav" first, then ".ogg": the file of the sound's kind
                // must be the one it finds.
                const std::string name = s.path + "." + s.kind;
                Decoded d;
                if (s.kind == "ogg")
                {
                    Decoded shadow;
                    EXPECT_FALSE(Decode(s.path + ".wav", shadow))
                        << s.id << ": a WAV file would be heard instead";
                }
                EXPECT_TRUE(Decode(name, d)) << s.id << ": " << name << " does not decode";
                out[s.id] = d;
            }
            return out;
        }();
        return decoded;
    }

    static bool Loops(const Content::SoundEntry& s)
    {
        const std::string& d = s.description;
        return d.find(" loop ") != std::string::npos ||
               (d.size() >= 5 && d.compare(d.size() - 5, 5, " loop") == 0);
    }

    static inline std::vector<Content::SoundEntry> sSounds;
    static inline std::vector<Content::TrackEntry> sTracks;
    static inline std::unique_ptr<Vesk::DSoundManager> sManager;
};

TEST_F(SoundSetTest, EverySoundIsShortNormalisedAndUnclipped)
{
    ASSERT_EQ(Sounds().size(), 96u);
    for (const auto& [id, d] : Sounds())
    {
        ASSERT_FALSE(d.samples.empty()) << id;
        EXPECT_EQ(d.channels, 1) << id;
        EXPECT_EQ(d.rate, kRate) << id;
        EXPECT_GE(d.Seconds(), 0.015) << id;
        EXPECT_LE(d.Seconds(), 3.5) << id;
        const double peak = Peak(d);
        EXPECT_LT(peak, kClipping) << id << " comes too close to clipping";
        EXPECT_GT(peak, 0.1) << id << " is far below the level of the others";
        const double loudness = Db(LoudestRms(d.samples[0], kRate / 20));
        EXPECT_GT(loudness, -30.0) << id;
        EXPECT_LT(loudness, -8.0) << id;
        const auto full = std::count_if(d.samples[0].begin(), d.samples[0].end(),
                                        [](float v) { return std::fabs(v) >= kFullScale - 1e-6; });
        EXPECT_EQ(full, 0) << id << " has clipped samples";
    }
}

TEST_F(SoundSetTest, OneShotsStartAndEndOnSilenceAndLoopsJoinWithoutAClick)
{
    int loops = 0;
    for (const Content::SoundEntry& s : sSounds)
    {
        const Decoded& d = Sounds().at(s.id);
        ASSERT_FALSE(d.samples.empty()) << s.id;
        const std::vector<float>& x = d.samples[0];
        if (Loops(s))
        {
            ++loops;
            const double seam = std::fabs(x.back() - x.front());
            EXPECT_LE(seam, std::max(TypicalJump(x), 0.002)) << s.id << " clicks where it loops";
        }
        else
        {
            EXPECT_LT(std::fabs(x.front()), kEdgeSilence) << s.id << " starts with a click";
            EXPECT_LT(std::fabs(x.back()), kEdgeSilence) << s.id << " ends with a click";
        }
    }
    // The sounds the game keeps asking for while something goes on: animals running, machines,
    // tools, the clock's tick, the counting of money.
    EXPECT_EQ(loops, 16);
}

TEST_F(SoundSetTest, NoTwoSoundsAreAlike)
{
    std::vector<std::pair<std::string, std::vector<double>>> features;
    for (const auto& [id, d] : Sounds())
        if (!d.samples.empty())
            features.emplace_back(id, Features(d.samples[0]));
    for (std::size_t i = 0; i < features.size(); ++i)
        for (std::size_t j = i + 1; j < features.size(); ++j)
            EXPECT_GT(Distance(features[i].second, features[j].second), 0.1)
                << features[i].first << " and " << features[j].first << " sound alike";
}

TEST_F(SoundSetTest, YoungVoicesSitAboveTheirElders)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"SOUND_CALF_IDLE1", "SOUND_COW"},
        {"SOUND_CALF_SCREAM", "SOUND_COW"},
        {"SOUND_LAMB_IDLE1", "SOUND_SHEEP_SCREAM"},
        {"SOUND_LAMB", "SOUND_SHEEP_SCREAM"},
        {"SOUND_GOATKID_IDLE1", "SOUND_GOAT_SCREAM"},
        {"SOUND_GOATKID_SCREAM", "SOUND_GOAT_SCREAM"},
        {"SOUND_GOSLING_IDLE1", "SOUND_GOOSE_EGG"},
        {"SOUND_CHICKEN_IDLE1", "SOUND_HEN_EGG"},
    };
    for (const auto& [young, old] : pairs)
    {
        const double y = Pitch(Sounds().at(young).samples[0]), o = Pitch(Sounds().at(old).samples[0]);
        EXPECT_GT(y, o * 1.2) << young << " (" << y << " Hz) against " << old << " (" << o << " Hz)";
    }
}

TEST_F(SoundSetTest, ControlsClickAtOnceAndBriefly)
{
    for (const char* id : {"SOUND_MENU_CLICK", "SOUND_MENU_TOGLE", "SOUND_EMPTY_CLICK"})
    {
        const Decoded& d = Sounds().at(id);
        EXPECT_LT(d.Seconds(), 0.15) << id;
        // The click is heard in its first hundredth of a second.
        std::size_t loudest = 0;
        for (std::size_t i = 0; i < d.samples[0].size(); ++i)
            if (std::fabs(d.samples[0][i]) > std::fabs(d.samples[0][loudest]))
                loudest = i;
        EXPECT_LT(loudest, static_cast<std::size_t>(kRate / 100)) << id;
    }
}

TEST_F(SoundSetTest, SongsLastAMinuteAndLoopWithoutAClick)
{
    ASSERT_EQ(sTracks.size(), 7u);
    std::vector<std::vector<double>> features;
    for (const Content::TrackEntry& t : sTracks)
    {
        // The music players read the disk: a song must be a loose file.
        std::FILE* loose = Platform::OpenFile(t.file, "rb");
        ASSERT_NE(loose, nullptr) << t.file;
        std::fclose(loose);
        Decoded d;
        ASSERT_TRUE(Decode(t.file, d)) << t.file;
        EXPECT_EQ(d.channels, 2) << t.file;
        EXPECT_EQ(d.rate, kRate) << t.file;
        EXPECT_GE(d.Seconds(), 60.0) << t.file;
        EXPECT_LT(Peak(d), kClipping) << t.file;
        const std::size_t tenth = kRate / 10;
        for (const std::vector<float>& x : d.samples)
        {
            const double level = Db(Rms(x, 0, x.size()));
            EXPECT_GT(level, -22.0) << t.file;
            EXPECT_LT(level, -13.0) << t.file;
            EXPECT_LE(std::fabs(x.back() - x.front()), TypicalJump(x)) << t.file << " clicks where it loops";
            // The music plays on through the seam: no fade out at the end or in at the start.
            const double end = Db(Rms(x, x.size() - tenth, tenth)), start = Db(Rms(x, 0, tenth));
            EXPECT_GT(end, level - 18.0) << t.file;
            EXPECT_GT(start, level - 18.0) << t.file;
        }
        features.push_back(Features(d.samples[0]));
    }
    for (std::size_t i = 0; i < features.size(); ++i)
        for (std::size_t j = i + 1; j < features.size(); ++j)
            EXPECT_GT(Distance(features[i], features[j]), 0.05)
                << sTracks[i].file << " and " << sTracks[j].file;
}

// The game registers the title song under id 1 and fades it in at the first change of screen
// (offset 1, speed 0.02, looping); the player reads it from the disk and plays it through the
// mixer, here pulled by hand a hundredth of a second at a time as the updates go.
TEST_F(SoundSetTest, TitleSongPlaysThroughTheMusicPlayerAndGoesRound)
{
    constexpr int kTitleSong = 1;
    constexpr std::size_t kUpdateFrames = kRate / 100;
    constexpr std::size_t kSecond = kRate;
    const std::string file = "Data\\Sounds\\MenuMusic.ogg";
    Decoded song;
    ASSERT_TRUE(Decode(file, song));
    const std::vector<float>& original = song.samples[0];
    const std::size_t length = original.size();

    Vesk::BassMusicInterface music(reinterpret_cast<Platform::HWND>(std::uintptr_t(1)));
    ASSERT_TRUE(music.HasLibrary()) << "the music library is built beside the programs";
    ASSERT_TRUE(music.LoadMusic(kTitleSong, file));
    music.FadeIn(kTitleSong, 1, 0.02, false);
    // The left side of everything played, from the first update on.
    std::vector<float> heard;
    std::vector<std::int16_t> both(kUpdateFrames * 2);
    while (heard.size() < length + 2 * kSecond)
    {
        music.Update();
        Platform::PullMixedFrames(both.data(), kUpdateFrames);
        for (std::size_t i = 0; i < kUpdateFrames; ++i)
            heard.push_back(both[2 * i] / 32768.0f);
    }
    EXPECT_TRUE(music.IsPlaying(kTitleSong)) << "it plays on past its end";

    // Where the player's start lies in the song: the lag that lines them up best, found on a
    // second after the fade.
    auto match = [&](std::size_t heardAt, std::size_t songAt, long& bestLag) {
        double best = -1.0;
        for (long lag = -256; lag <= 256; ++lag)
        {
            double sum = 0.0, a2 = 0.0, b2 = 0.0;
            for (std::size_t i = 0; i < kSecond / 4; ++i)
            {
                const long k = static_cast<long>(songAt + i) + lag;
                const double a = heard[heardAt + i];
                const double b =
                    original[static_cast<std::size_t>((k % static_cast<long>(length) + length) % length)];
                sum += a * b;
                a2 += a * a;
                b2 += b * b;
            }
            const double c = sum / std::sqrt(std::max(a2 * b2, 1e-18));
            if (c > best)
            {
                best = c;
                bestLag = lag;
            }
        }
        return best;
    };
    long lag = 0;
    EXPECT_GT(match(kSecond, kSecond, lag), 0.98) << "after the fade the player gives the song itself";
    long lagAfterSeam = 0;
    EXPECT_GT(match(length + kSecond / 2, kSecond / 2, lagAfterSeam), 0.98)
        << "it starts again after its end";
    EXPECT_EQ(lagAfterSeam, lag) << "and goes round without a gap or a skip";
    // The level heard once the fade is over is the song's own: the player plays it at full
    // volume.
    EXPECT_NEAR(Db(Rms(heard, kSecond, 4 * kSecond)), Db(Rms(original, kSecond, 4 * kSecond)), 1.0);
    // Around the seam the wave goes on without a step that stands out from the music.
    const std::size_t seam = length - static_cast<std::size_t>(lag);
    double jump = 0.0;
    for (std::size_t i = seam - 2; i < seam + 2; ++i)
        jump = std::max(jump, static_cast<double>(std::fabs(heard[i + 1] - heard[i])));
    EXPECT_LE(jump, TypicalJump(original));
}

} // namespace

// Playing a composed song into its mix.
#include "tools/hm-content/SongBuilder.h"

#include "tools/hm-content/AudioOut.h"
#include "tools/hm-content/Composer.h"
#include "tools/hm-content/Instruments.h"
#include "tools/hm-content/SoundFamilies.h"

#include <algorithm>
#include <cmath>

namespace Generator
{

namespace
{

// The whole mix is brought to this loudness (root mean square of both channels)...
constexpr double kLoudness = -17.0; // dB below full scale
// ...and its rare peaks are held under this ceiling, leaving the encoder room.
constexpr double kCeiling = 0.8;
constexpr double kRoomSize = 0.6;
constexpr double kRoomDamping = 0.45;
constexpr double kPartRoom = 0.35;      // a part's send to the room unless it says otherwise
constexpr double kTimingJitter = 0.003; // seconds: players are never quite on the grid
constexpr float kOggQuality = 0.35f;
// Together with kPitchA this fixes the tuning: pitch number 69 sounds at 440 Hz, and every 12
// steps double or halve it.
constexpr int kMidiA = 69;
constexpr double kPitchA = 440.0;

// The beat a note sounds on, with the swing moving off-beat eighths (and the last sixteenth of
// a beat) later.
double Swung(const Music::Song& song, double beat)
{
    // Compound meters count six steps a beat and stay straight even when a swing is set.
    if (song.swing <= 0.0 || song.stepsPerBeat != 4)
        return beat;
    const double whole = std::floor(beat);
    const double frac = beat - whole;
    // With swing 0.2, beat 3.5 moves to 3.6 and beat 3.75 to 3.8. At the largest swing the parser
    // accepts, 0.5, they land on 3.75 and 3.875, so the two keep their order. The tolerance is
    // there because beats are fractions that need not compare exactly.
    if (std::fabs(frac - 0.5) < 1e-6)
        return whole + 0.5 + song.swing * 0.5;
    if (std::fabs(frac - 0.75) < 1e-6)
        return whole + 0.75 + song.swing * 0.25;
    return beat;
}

} // namespace

bool RenderSong(const std::string& description, std::vector<float>& left, std::vector<float>& right,
                std::string& error)
{
    Music::Song song;
    if (!Music::ParseSong(description, song, error))
        return false;
    std::vector<Music::PartNotes> parts;
    if (!Music::Compose(song, parts, error))
        return false;
    const double beat = song.BeatSeconds();
    // The mix is exactly as long as the form: 8 bars of 3 beats at tempo 96 are 24 × 0.625 = 15
    // seconds.
    const auto frames =
        static_cast<std::size_t>(std::llround(song.FormBars() * song.beatsPerBar * beat * Synth::kRate));
    // The send collects every part in one channel, so the room is worked out once for the whole
    // song.
    Synth::Buffer l(frames, true), r(frames, true), send(frames, true);
    for (std::size_t index = 0; index < parts.size(); ++index)
    {
        Music::Part& part = *parts[index].part;
        Sound::Params& o = part.options;
        const double gain = Synth::DbToGain(o.Num("volume", 0.0));
        double gl = 0.0, gr = 0.0;
        Synth::PanGains(o.Num("pan", 0.0), gl, gr);
        const double room = o.Num("room", kPartRoom);
        const Music::Shading shading{std::clamp(o.Num("bright", 0.5), 0.0, 1.0), o.Num("decay", 1.0)};
        const bool drums = part.role == "drums";
        // A drums part and the kit need each other: drum notes carry a Drum value in their pitch,
        // which a pitched instrument would take for a pitch, and the reverse.
        if (!Music::IsInstrument(part.instrument) || drums != (part.instrument == "kit"))
        {
            error = "a " + part.role + " part cannot play the instrument " + part.instrument;
            return false;
        }
        const std::vector<std::string> problems = o.Problems();
        if (!problems.empty())
        {
            error = "the " + part.role + " part: " + problems.front();
            return false;
        }
        // Each part has its own generator, seeded from the song's seed and the part's place in the
        // list, so extra notes in one part do not disturb the timing of another. Seed 7 and index
        // 1 give 217 + 977 + 5 = 1199.
        Synth::Random random(song.seed * 31u + static_cast<std::uint32_t>(index) * 977u + 5u);
        Synth::Buffer voice(frames, true);
        for (const Music::Note& n : parts[index].notes)
        {
            // The jitter can put a note on beat 0 slightly before the start, hence the signed
            // position.
            const double start = Swung(song, n.beat) * beat + random.Signed() * kTimingJitter;
            const std::int64_t at = std::llround(start * Synth::kRate);
            const double velocity = n.velocity * random.Range(0.92, 1.0);
            if (drums)
                Music::PlayDrum(static_cast<Music::Drum>(n.pitch), velocity, voice, at, random);
            else
                Music::PlayNote(
                    part.instrument,
                    {kPitchA * std::pow(2.0, (n.pitch - kMidiA) / 12.0), n.beats * beat, velocity}, shading,
                    voice, at, random);
        }
        // Volume applies to both the dry sound and the send, but pan only to the dry sound. The
        // part's room and the song's multiply: 0.35 × 0.25 sends 0.0875 of the voice.
        for (std::size_t i = 0; i < frames; ++i)
        {
            const double v = voice[i] * gain;
            l[i] += static_cast<float>(v * gl);
            r[i] += static_cast<float>(v * gr);
            send[i] += static_cast<float>(v * room * song.room);
        }
    }
    // The echo goes in before the loudness is measured, so it counts towards the level.
    Synth::AddRoom(send, kRoomSize, kRoomDamping, l, r);

    double sum = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
        sum += static_cast<double>(l[i]) * l[i] + static_cast<double>(r[i]) * r[i];
    const double rms = std::sqrt(sum / std::max<std::size_t>(1, 2 * frames));
    // A silent mix has to stop here, as the gain below divides by the loudness.
    if (rms <= 0.0)
    {
        error = "the song makes no sound";
        return false;
    }
    const double g = Synth::DbToGain(kLoudness) / rms;
    left = std::move(l.Samples());
    right = std::move(r.Samples());
    for (std::vector<float>* c : {&left, &right})
        for (float& v : *c)
            v = static_cast<float>(v * g);
    // Limiting comes after the gain, since raising a quiet mix can lift its peaks over the
    // ceiling.
    Synth::Limit({&left, &right}, kCeiling, true);
    return true;
}

bool BuildSong(const std::string& description, const std::string& path, std::string& error)
{
    std::vector<float> left, right;
    // A failure to render says nothing about which output it belongs to, so the path is put in
    // front.
    if (!RenderSong(description, left, right, error))
    {
        error = path + ": " + error;
        return false;
    }
    return WriteOgg({&left, &right}, Synth::kRate, kOggQuality, {}, path, error);
}

// The whole description must read, not just its file statement; on failure the file name is left
// untouched.
bool SongFile(const std::string& description, std::string& file, std::string& error)
{
    Music::Song song;
    if (!Music::ParseSong(description, song, error))
        return false;
    file = song.file;
    return true;
}

} // namespace Generator

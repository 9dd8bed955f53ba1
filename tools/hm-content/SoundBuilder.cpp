// Mixing the layers of a sound effect, its level, and its file.
#include "tools/hm-content/SoundBuilder.h"

#include "tools/hm-content/AudioOut.h"
#include "tools/hm-content/SoundFamilies.h"

#include <algorithm>
#include <cmath>

namespace Generator
{

namespace
{

// Every sound is brought to this loudness (the root mean square of its loudest 50 ms) before
// its own volume is applied, so that a click and a cow sit at levels that belong together...
constexpr double kLoudness = -15.0; // dB below full scale
constexpr double kLoudnessWindow = 0.05;
// ...but never above this peak, which leaves the encoder room so that nothing clips.
constexpr double kPeakCeiling = 0.84; // -1.5 dB
constexpr double kFadeIn = 0.002;
constexpr double kFadeOut = 0.012;
constexpr double kRoomTail = 1.2;
// What is quieter than this (relative to the peak) at the end of a one-shot is cut.
constexpr double kSilence = 2e-4;
constexpr float kOggQuality = 0.45f;
constexpr std::size_t kOggLeadIn = 256; // samples
constexpr double kStandInSeconds = 0.2;
constexpr double kStandInPitch = 660.0;

Sound::FamilyRoutine FindFamily(const std::string& name)
{
    for (const auto* list : {&Sound::ToneFamilies(), &Sound::AnimalFamilies(), &Sound::WorkFamilies()})
        for (const Sound::Family& f : *list)
            if (name == f.name)
                return f.make;
    return nullptr;
}

// A plain beep for a description no family makes.
std::vector<float> StandIn()
{
    const auto n = static_cast<std::size_t>(kStandInSeconds * Synth::kRate);
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(0.5 * Synth::Sine(kStandInPitch * static_cast<double>(i) / Synth::kRate));
    Synth::FadeEdges(s, 0.02, 0.02);
    return s;
}

struct Layer
{
    Synth::Buffer buffer;
    std::int64_t at = 0;
    double gain = 1.0;
};

} // namespace

bool MakeSoundEffect(const std::string& description, SoundEffect& effect, bool& known, std::string& error)
{
    known = true;
    const std::vector<std::string> texts = Sound::SplitLayers(description);
    std::vector<Sound::Params> params(texts.size());
    bool loop = false;
    double volume = 0.0, room = 0.0;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        if (!params[i].Parse(texts[i], error))
            return false;
        loop = params[i].Flag("loop") || loop;
        volume += params[i].Num("volume", 0.0);
        room = std::max(room, params[i].Num("room", 0.0));
        if (FindFamily(params[i].Family()) == nullptr)
            known = false;
    }
    if (!known)
    {
        effect.samples = StandIn();
        effect.loop = false;
        return true;
    }

    std::vector<Layer> layers;
    std::int64_t length = 1;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        Sound::Params& p = params[i];
        Synth::Random random(static_cast<std::uint32_t>(p.Int("seed", 0)) ^ Synth::Seed(description) ^
                             static_cast<std::uint32_t>(i * 7919));
        Layer layer;
        layer.at = Sound::Frames(p.Num("at", 0.0));
        layer.gain = Synth::DbToGain(p.Num("level", 0.0));
        layer.buffer = FindFamily(p.Family())(p, loop, random);
        const std::vector<std::string> problems = p.Problems();
        if (!problems.empty())
        {
            error = "\"" + texts[i] + "\": " + problems.front();
            return false;
        }
        length = std::max(length, layer.at + static_cast<std::int64_t>(layer.buffer.Size()));
        layers.push_back(std::move(layer));
    }
    if (!loop && room > 0.0)
        length += Sound::Frames(kRoomTail);

    Synth::Buffer mix(static_cast<std::size_t>(length), loop);
    for (const Layer& layer : layers)
        for (std::size_t i = 0; i < layer.buffer.Size(); ++i)
            mix.Add(layer.at + static_cast<std::int64_t>(i), layer.buffer[i] * layer.gain);
    if (room > 0.0)
    {
        Synth::Buffer left(mix.Size(), loop), right(mix.Size(), loop), send = mix;
        for (float& v : send.Samples())
            v *= static_cast<float>(room);
        Synth::AddRoom(send, 0.5, 0.4, left, right);
        for (std::size_t i = 0; i < mix.Size(); ++i)
            mix[i] += 0.5f * (left[i] + right[i]);
    }

    std::vector<float>& s = mix.Samples();
    const double peak = Synth::Peak(s);
    if (peak <= 0.0)
    {
        error = "\"" + description + "\" makes no sound";
        return false;
    }
    if (!loop)
    {
        // A one-shot ends where it falls silent, and starts and ends on silence.
        std::size_t end = s.size();
        while (end > 1 && std::fabs(s[end - 1]) < kSilence * peak)
            --end;
        s.resize(std::min(s.size(), end + static_cast<std::size_t>(kFadeOut * Synth::kRate)));
        Synth::FadeEdges(s, kFadeIn, kFadeOut);
    }
    const double loudness = Synth::LoudestRms(s, kLoudnessWindow);
    double gain = Synth::DbToGain(kLoudness + volume) / std::max(loudness, 1e-9);
    gain = std::min(gain, kPeakCeiling / Synth::Peak(s));
    for (float& v : s)
        v = static_cast<float>(v * gain);
    effect.samples = std::move(s);
    effect.loop = loop;
    return true;
}

bool NamesKnownFamilies(const std::string& description)
{
    for (const std::string& text : Sound::SplitLayers(description))
    {
        Sound::Params p;
        std::string error;
        if (!p.Parse(text, error) || FindFamily(p.Family()) == nullptr)
            return false;
    }
    return true;
}

bool BuildSound(const std::string& description, const std::string& kind, const std::string& path,
                bool& placeholder, std::string& error)
{
    SoundEffect effect;
    bool known = true;
    if (!MakeSoundEffect(description, effect, known, error))
    {
        error = path + ": " + error;
        return false;
    }
    placeholder = !known;
    const std::vector<const std::vector<float>*> channels = {&effect.samples};
    if (placeholder)
        return WriteOgg(channels, Synth::kRate, kOggQuality, {"COMMENT=placeholder"}, path, error);
    if (kind == "wav")
        return WriteWav(channels, Synth::kRate, path, error);
    // The encoder smears a sharp attack a little ahead of itself: a one-shot gets a moment of
    // silence to smear into, so that it still starts on silence.
    if (!effect.loop)
        effect.samples.insert(effect.samples.begin(), kOggLeadIn, 0.0f);
    return WriteOgg(channels, Synth::kRate, kOggQuality, {}, path, error);
}

} // namespace Generator

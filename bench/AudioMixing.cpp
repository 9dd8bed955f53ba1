// The mixer's pass over 32 playing voices (each resampled from its own rate, with its own volume
// and pan) into one SDL callback's worth of 16-bit stereo frames, beside SDL mixing the same
// sample data, 32 buffers of that many frames at its own volume scale, with SDL_MixAudioFormat.
// SDL does no resampling and no pan: it is the floor that a mixer in the callback is held to.
#include "bench/BlitBenchSupport.h"
#include "platform/audio/Mixer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr int kVoices = 32;
constexpr std::size_t kFrames = Platform::kMixerDeviceFrames;
// One second of sound per voice, so the positions wander through memory as in a game.
constexpr std::size_t kSoundFrames = 44100;
constexpr int kSdlVolume = SDL_MIX_MAXVOLUME * 3 / 4;

// Pseudo-random samples at a moderate level, so that the sum of 32 rarely clips.
std::vector<std::uint8_t> NoiseBytes(std::size_t samples, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(samples * 2);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < samples; ++i)
    {
        state = state * 214013u + 2531011u;
        const auto sample =
            static_cast<std::int16_t>(static_cast<std::int32_t>((state >> 16) & 0x7FFF) / 8 - 2048);
        bytes[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
    return bytes;
}

struct Voices
{
    Platform::Mixer mixer;
    std::vector<std::shared_ptr<Platform::MixerVoice>> voices;
    std::vector<std::vector<std::uint8_t>> raw;

    Voices()
    {
        for (int i = 0; i < kVoices; ++i)
        {
            auto data = std::make_shared<Platform::SoundData>();
            data->channels = i % 4 == 0 ? 2 : 1;
            data->bitsPerSample = 16;
            // Every voice at a rate of its own: all of them resample.
            data->frameRate = 11025 + i * 1531;
            data->bytes = NoiseBytes(kSoundFrames * std::size_t(data->channels), 1000u + std::uint32_t(i));
            raw.push_back(data->bytes);
            auto voice = mixer.CreateVoice(data);
            voice->SetAttenuation(-(i * 37), (i % 7 - 3) * 1500);
            voice->Play(true);
            voices.push_back(voice);
        }
    }
    ~Voices()
    {
        for (auto& voice : voices)
            mixer.RemoveVoice(voice);
    }
};

void OursMix32Voices(benchmark::State& state)
{
    Voices voices;
    std::vector<std::int16_t> out(kFrames * Platform::kMixerOutputChannels);
    for (auto _ : state)
    {
        voices.mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * kVoices);
}

void SDLMix32Voices(benchmark::State& state)
{
    Voices voices;
    std::vector<std::uint8_t> out(kFrames * Platform::kMixerOutputChannels * sizeof(std::int16_t));
    const Uint32 bytes = static_cast<Uint32>(out.size());
    std::size_t offset = 0;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0);
        for (const auto& raw : voices.raw)
            SDL_MixAudioFormat(out.data(), raw.data() + offset, AUDIO_S16LSB, bytes, kSdlVolume);
        // On through the sounds, as the voices move on.
        offset = (offset + bytes) % (kSoundFrames * 2 - bytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * kVoices);
}

BENCHMARK(OursMix32Voices)->Name("Ours/Mix32VoicesResampled");
BENCHMARK(SDLMix32Voices)->Name("SDL/Mix32VoicesResampled");

} // namespace

int main(int argc, char** argv)
{
    return BlitBench::RunWithRatios(argc, argv);
}

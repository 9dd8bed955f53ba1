// The mixer: voices, the mix pass with its resampling kernels, the master volume and the SDL
// audio output.
#include "platform/audio/Mixer.h"

#include "platform/crash/Exceptions.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Platform
{

namespace
{

constexpr int kFractionBits = 32;
constexpr std::uint64_t kOneFrame = std::uint64_t(1) << kFractionBits;
// The interpolation weight keeps 15 bits, so (s1 - s0) * weight stays inside 32 bits.
constexpr int kWeightShift = kFractionBits - 15;
constexpr int kGainShift = 16;
constexpr std::uint32_t kMasterMax = 65535;
constexpr int kAttenuationSilent = -10000;
constexpr int kPanLimit = 10000;
constexpr double kHundredthsPerDecade = 2000.0;
constexpr std::size_t kSnapshotReserve = 64;
// A stream is pulled at most this many frames at a time past what the pass needs, so a source
// is asked for reasonable blocks.
constexpr std::size_t kStreamPullSlack = 64;

std::atomic<bool> gPullMode{false};

std::uint64_t StepFor(std::uint32_t frequency)
{
    return (std::uint64_t(frequency) << kFractionBits) / std::uint64_t(kMixerOutputRate);
}

std::int32_t GainToFixed(float gain, std::uint32_t master)
{
    double g = double(gain) * double(master) / double(kMasterMax);
    long fixed = std::lround(g * double(kMixerUnityGain));
    return static_cast<std::int32_t>(std::clamp<long>(fixed, 0, kMixerUnityGain));
}

std::int16_t Clamp16(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
}

// Sample readers: a frame's channel as a signed 16-bit value.
struct Read16
{
    static std::int32_t At(const std::uint8_t* data, std::size_t sampleIndex)
    {
        const std::uint8_t* p = data + sampleIndex * 2;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    }
};
struct Read8
{
    static std::int32_t At(const std::uint8_t* data, std::size_t sampleIndex)
    {
        return (static_cast<std::int32_t>(data[sampleIndex]) - 128) * 256;
    }
};
struct ReadNative16
{
    static std::int32_t At(const std::uint8_t* data, std::size_t sampleIndex)
    {
        return reinterpret_cast<const std::int16_t*>(data)[sampleIndex];
    }
};

// How the frame after a source's last one is found for the interpolation.
enum class AfterLast
{
    Hold,  // a sound played once: the last frame itself
    First, // a looping sound: its first frame
    Next,  // a stream: the frame held back after the last one given
};

// Mixes frames of a source of `frames` frames into the accumulator from the position on,
// stepping by step; answers the output frames mixed, fewer than asked when a source that does
// not loop runs past its last frame. The position comes back wrapped (looping) or past the end.
template <typename Reader, int Channels>
std::size_t MixKernel(const std::uint8_t* data, std::size_t frames, AfterLast afterLast,
                      std::uint64_t& position, std::uint64_t step, std::int32_t gainLeft,
                      std::int32_t gainRight, std::int32_t* out, std::size_t outFrames)
{
    const bool looping = afterLast == AfterLast::First;
    if (frames == 0)
        return 0;
    const std::uint64_t end = std::uint64_t(frames) << kFractionBits;
    std::uint64_t pos = position;
    std::size_t done = 0;
    while (done < outFrames)
    {
        if (pos >= end)
        {
            if (!looping)
                break;
            pos %= end;
        }
        // The frames before the last have their next frame in the data: no checks inside.
        std::size_t run = outFrames - done;
        const std::uint64_t lastStart = end - kOneFrame;
        if (pos < lastStart)
        {
            std::uint64_t safe = (lastStart - pos + step - 1) / step; // steps while pos < lastStart
            run = static_cast<std::size_t>(std::min<std::uint64_t>(run, safe));
            for (std::size_t i = 0; i < run; ++i)
            {
                const std::size_t index = static_cast<std::size_t>(pos >> kFractionBits);
                const std::int32_t weight =
                    static_cast<std::int32_t>((pos & (kOneFrame - 1)) >> kWeightShift);
                const std::size_t base = index * Channels;
                std::int32_t left0 = Reader::At(data, base);
                std::int32_t left1 = Reader::At(data, base + Channels);
                std::int32_t left = left0 + (((left1 - left0) * weight) >> 15);
                std::int32_t right = left;
                if constexpr (Channels == 2)
                {
                    std::int32_t right0 = Reader::At(data, base + 1);
                    std::int32_t right1 = Reader::At(data, base + 3);
                    right = right0 + (((right1 - right0) * weight) >> 15);
                }
                out[2 * (done + i)] += (left * gainLeft) >> kGainShift;
                out[2 * (done + i) + 1] += (right * gainRight) >> kGainShift;
                pos += step;
            }
            done += run;
            continue;
        }
        // The last frame.
        const std::size_t base = (frames - 1) * Channels;
        const std::size_t next = afterLast == AfterLast::First  ? 0
                                 : afterLast == AfterLast::Next ? frames * Channels
                                                                : base;
        const std::int32_t weight = static_cast<std::int32_t>((pos & (kOneFrame - 1)) >> kWeightShift);
        std::int32_t left0 = Reader::At(data, base);
        std::int32_t left1 = Reader::At(data, next);
        std::int32_t left = left0 + (((left1 - left0) * weight) >> 15);
        std::int32_t right = left;
        if constexpr (Channels == 2)
        {
            std::int32_t right0 = Reader::At(data, base + 1);
            std::int32_t right1 = Reader::At(data, next + 1);
            right = right0 + (((right1 - right0) * weight) >> 15);
        }
        out[2 * done] += (left * gainLeft) >> kGainShift;
        out[2 * done + 1] += (right * gainRight) >> kGainShift;
        pos += step;
        ++done;
    }
    position = pos;
    return done;
}

template <typename Reader>
std::size_t MixAny(int channels, const std::uint8_t* data, std::size_t frames, AfterLast looping,
                   std::uint64_t& position, std::uint64_t step, std::int32_t gainLeft, std::int32_t gainRight,
                   std::int32_t* out, std::size_t outFrames)
{
    if (channels == 2)
        return MixKernel<Reader, 2>(data, frames, looping, position, step, gainLeft, gainRight, out,
                                    outFrames);
    return MixKernel<Reader, 1>(data, frames, looping, position, step, gainLeft, gainRight, out, outFrames);
}

void SDLCALL AudioCallback(void* user, Uint8* stream, int length)
{
    // After a fault the program falls silent at once; the faulting thread may hold the mixer's
    // locks, so none is taken.
    if (Platform::CrashInProgress())
    {
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<std::int16_t*>(stream),
               static_cast<std::size_t>(length) / (sizeof(std::int16_t) * kMixerOutputChannels));
}

} // namespace

// ---- Voices ----

MixerVoice::MixerVoice(Mixer& mixer, std::shared_ptr<SoundData> data,
                       std::shared_ptr<AudioStreamSource> source, int channels, int frameRate)
    : mMixer(mixer), mData(std::move(data)), mChannels(channels),
      mFrequency(static_cast<std::uint32_t>(std::max(frameRate, 1))), mSource(std::move(source))
{
}

void MixerVoice::Play(bool looping)
{
    std::lock_guard lock(mMixer.mMutex);
    mPlaying = true;
    mLooping = looping;
    ++mGeneration;
}

void MixerVoice::Stop()
{
    std::lock_guard lock(mMixer.mMutex);
    mPlaying = false;
    ++mGeneration;
}

bool MixerVoice::IsPlaying() const
{
    std::lock_guard lock(mMixer.mMutex);
    return mPlaying;
}

bool MixerVoice::IsLooping() const
{
    std::lock_guard lock(mMixer.mMutex);
    return mLooping;
}

void MixerVoice::SetPositionFrames(std::uint32_t frame)
{
    std::lock_guard lock(mMixer.mMutex);
    mPosition = std::uint64_t(frame) << kFractionBits;
    ++mGeneration;
}

std::uint32_t MixerVoice::PositionFrames() const
{
    std::lock_guard lock(mMixer.mMutex);
    return static_cast<std::uint32_t>(mPosition >> kFractionBits);
}

void MixerVoice::SetFrequency(std::uint32_t frequency)
{
    std::lock_guard lock(mMixer.mMutex);
    mFrequency = std::max<std::uint32_t>(frequency, 1);
}

std::uint32_t MixerVoice::Frequency() const
{
    std::lock_guard lock(mMixer.mMutex);
    return mFrequency;
}

void MixerVoice::SetGains(float left, float right)
{
    std::lock_guard lock(mMixer.mMutex);
    mGainLeft = std::clamp(left, 0.0f, 1.0f);
    mGainRight = std::clamp(right, 0.0f, 1.0f);
}

float MixerVoice::AttenuationGain(int hundredths)
{
    if (hundredths <= kAttenuationSilent)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, std::min(hundredths, 0) / kHundredthsPerDecade));
}

void MixerVoice::SetAttenuation(int volume, int pan)
{
    volume = std::clamp(volume, kAttenuationSilent, 0);
    pan = std::clamp(pan, -kPanLimit, kPanLimit);
    // A pan to the right takes its amount off the left side, and the other way round.
    SetGains(AttenuationGain(volume - std::max(pan, 0)), AttenuationGain(volume + std::min(pan, 0)));
}

void MixerVoice::SetVolumePan(float volume, float pan)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    pan = std::clamp(pan, -1.0f, 1.0f);
    SetGains(volume * (pan > 0.0f ? 1.0f - pan : 1.0f), volume * (pan < 0.0f ? 1.0f + pan : 1.0f));
}

// ---- The mixer ----

struct Mixer::Snapshot
{
    std::shared_ptr<MixerVoice> voice;
    std::uint64_t position = 0;
    std::uint64_t step = 0;
    std::int32_t gainLeft = 0;
    std::int32_t gainRight = 0;
    bool looping = false;
    bool ended = false;
    std::uint32_t generation = 0;
};

Mixer::Mixer() : mMasterValue(kMasterMax)
{
    mSnapshots.reserve(kSnapshotReserve);
}

Mixer::~Mixer()
{
    if (mDevice != 0)
        SDL_CloseAudioDevice(mDevice);
}

std::shared_ptr<MixerVoice> Mixer::CreateVoice(std::shared_ptr<SoundData> data)
{
    if (!data || (data->channels != 1 && data->channels != 2) ||
        (data->bitsPerSample != 8 && data->bitsPerSample != 16))
        return nullptr;
    const int channels = data->channels;
    const int rate = data->frameRate;
    std::shared_ptr<MixerVoice> voice(new MixerVoice(*this, std::move(data), nullptr, channels, rate));
    std::lock_guard lock(mMutex);
    voice->mInMixer = true;
    mVoices.push_back(voice);
    return voice;
}

std::shared_ptr<MixerVoice> Mixer::CreateStreamVoice(std::shared_ptr<AudioStreamSource> source, int channels,
                                                     int frameRate)
{
    if (!source || (channels != 1 && channels != 2))
        return nullptr;
    std::shared_ptr<MixerVoice> voice(new MixerVoice(*this, nullptr, std::move(source), channels, frameRate));
    std::lock_guard lock(mMutex);
    voice->mInMixer = true;
    mVoices.push_back(voice);
    return voice;
}

void Mixer::RemoveVoice(const std::shared_ptr<MixerVoice>& voice)
{
    if (!voice)
        return;
    {
        std::lock_guard lock(mMutex);
        auto it = std::find(mVoices.begin(), mVoices.end(), voice);
        if (it != mVoices.end())
            mVoices.erase(it);
        voice->mInMixer = false;
        voice->mPlaying = false;
        ++voice->mGeneration;
    }
    // A pass that took the voice before it left may be reading the source right now.
    std::shared_ptr<AudioStreamSource> dropped;
    {
        std::lock_guard lock(voice->mStreamMutex);
        dropped = std::move(voice->mSource);
        voice->mPending.clear();
    }
}

int Mixer::VoiceCount() const
{
    std::lock_guard lock(mMutex);
    return static_cast<int>(mVoices.size());
}

void Mixer::SetMasterValue(std::uint32_t value)
{
    mMasterValue = std::min(value, kMasterMax);
}

std::uint32_t Mixer::MasterValue() const
{
    return mMasterValue;
}

void Mixer::MixStream(Snapshot& snap, std::int32_t* accumulator, std::size_t frames)
{
    MixerVoice& voice = *snap.voice;
    std::lock_guard lock(voice.mStreamMutex);
    if (!voice.mSource)
    {
        snap.ended = true;
        return;
    }
    const std::size_t channels = static_cast<std::size_t>(voice.mChannels);
    // Frames the pass reads: up to the one after the last position it reaches.
    const std::uint64_t last = snap.position + snap.step * (frames > 0 ? frames - 1 : 0);
    const std::size_t needed = static_cast<std::size_t>(last >> kFractionBits) + 2;
    std::size_t have = voice.mPending.size() / channels;
    if (have < needed && !voice.mSourceEnded)
    {
        const std::size_t want = needed - have + kStreamPullSlack;
        voice.mPending.resize((have + want) * channels);
        std::size_t got = voice.mSource->ReadFrames(voice.mPending.data() + have * channels, want);
        got = std::min(got, want);
        if (got < want)
            voice.mSourceEnded = true;
        have += got;
        voice.mPending.resize(have * channels);
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(voice.mPending.data());
    std::uint64_t position = snap.position;
    if (have > 0)
    {
        // Without the end of the stream in sight the last frame pulled is not the last of the
        // stream: it is held back so that it still has its next frame for the interpolation.
        const std::size_t usable = voice.mSourceEnded ? have : have - 1;
        MixAny<ReadNative16>(voice.mChannels, data, usable,
                             voice.mSourceEnded ? AfterLast::Hold : AfterLast::Next, position, snap.step,
                             snap.gainLeft, snap.gainRight, accumulator, frames);
    }
    // Drop the frames played.
    const std::size_t consumed =
        std::min<std::size_t>(static_cast<std::size_t>(position >> kFractionBits), have);
    voice.mPending.erase(voice.mPending.begin(),
                         voice.mPending.begin() + static_cast<std::ptrdiff_t>(consumed * channels));
    position -= std::uint64_t(consumed) << kFractionBits;
    snap.position = position;
    if (voice.mSourceEnded && voice.mPending.empty())
    {
        snap.ended = true;
        voice.mSourceEnded = false;
    }
}

void Mixer::Mix(std::int16_t* out, std::size_t frames)
{
    std::lock_guard pass(mPassMutex);
    const std::uint32_t master = mMasterValue;
    mSnapshots.clear();
    {
        std::lock_guard lock(mMutex);
        for (const auto& voice : mVoices)
        {
            if (!voice->mPlaying)
                continue;
            Snapshot snap;
            snap.voice = voice;
            snap.position = voice->mPosition;
            snap.step = StepFor(voice->mFrequency);
            snap.gainLeft = GainToFixed(voice->mGainLeft, master);
            snap.gainRight = GainToFixed(voice->mGainRight, master);
            snap.looping = voice->mLooping;
            snap.generation = voice->mGeneration;
            mSnapshots.push_back(std::move(snap));
        }
    }

    mAccumulator.assign(frames * kMixerOutputChannels, 0);
    for (Snapshot& snap : mSnapshots)
    {
        const std::shared_ptr<SoundData>& data = snap.voice->mData;
        if (!data)
        {
            MixStream(snap, mAccumulator.data(), frames);
            continue;
        }
        std::size_t mixed = 0;
        const AfterLast afterLast = snap.looping ? AfterLast::First : AfterLast::Hold;
        if (data->bitsPerSample == 16)
            mixed = MixAny<Read16>(data->channels, data->bytes.data(), data->FrameCount(), afterLast,
                                   snap.position, snap.step, snap.gainLeft, snap.gainRight,
                                   mAccumulator.data(), frames);
        else
            mixed = MixAny<Read8>(data->channels, data->bytes.data(), data->FrameCount(), afterLast,
                                  snap.position, snap.step, snap.gainLeft, snap.gainRight,
                                  mAccumulator.data(), frames);
        // A sound played once that reached its end stops now, not at the next pass.
        snap.ended = mixed < frames ||
                     (!snap.looping && snap.position >= (std::uint64_t(data->FrameCount()) << kFractionBits));
    }

    {
        std::lock_guard lock(mMutex);
        for (Snapshot& snap : mSnapshots)
        {
            MixerVoice& voice = *snap.voice;
            // A stream's position counts from its first frame not yet played, which this pass
            // moved on whatever happened meanwhile.
            if (!voice.mData)
                voice.mPosition = snap.position;
            // A Play, Stop or position change since the copy wins over what this pass did.
            if (voice.mGeneration != snap.generation)
                continue;
            if (snap.ended)
            {
                voice.mPlaying = false;
                voice.mPosition = 0;
                ++voice.mGeneration;
            }
            else
            {
                voice.mPosition = snap.position;
            }
        }
    }
    // The voices are let go outside the lock: the last reference to a removed one may go here.
    mSnapshots.clear();

    for (std::size_t i = 0; i < frames * kMixerOutputChannels; ++i)
        out[i] = Clamp16(mAccumulator[i]);
}

// ---- The output ----

bool Mixer::AcquireOutput()
{
    std::lock_guard lock(mOutputMutex);
    if (mOutputUsers > 0)
    {
        ++mOutputUsers;
        return true;
    }
    if (!gPullMode)
    {
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            // No usable audio driver: carry on with the dummy one, which takes the frames at
            // the pace of a real device and plays them nowhere.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
                return false;
        }
        SDL_AudioSpec want{};
        want.freq = kMixerOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = kMixerOutputChannels;
        want.samples = kMixerDeviceFrames;
        want.callback = AudioCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts the mix to whatever the device takes.
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (mDevice == 0)
        {
            std::fprintf(stderr, "No audio output: %s\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(mDevice, 0);
    }
    mOutputUsers = 1;
    return true;
}

void Mixer::ReleaseOutput()
{
    std::uint32_t device = 0;
    {
        std::lock_guard lock(mOutputMutex);
        if (mOutputUsers == 0 || --mOutputUsers > 0)
            return;
        device = mDevice;
        mDevice = 0;
    }
    if (device != 0)
    {
        // Closing waits for a callback in progress.
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Mixer::HasDevice() const
{
    return mDevice != 0;
}

Mixer& GetMixer()
{
    // Never destroyed: sound buffers may be released by other objects' destructors at exit.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

void SetAudioPullMode(bool pull)
{
    gPullMode = pull;
}

bool AudioPullMode()
{
    return gPullMode;
}

void PullMixedFrames(std::int16_t* out, std::size_t frames)
{
    GetMixer().Mix(out, frames);
}

} // namespace Platform

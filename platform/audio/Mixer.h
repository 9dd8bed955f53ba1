// The program's own audio mixer: every sound the program plays is a voice mixed here into
// 16-bit stereo at kMixerOutputRate, which SDL's audio callback takes (or a test pulls).
//
// A voice plays either shared PCM (the data of a sound buffer and its duplicates) or a stream
// that the mixer pulls from a source on its own thread (music). Each voice has its own
// position, frequency (resampled by linear interpolation to the output rate), and left and
// right gains; the master volume scales them all.
//
// The mix, as a test can work it out by hand, for each output frame and channel:
//   s = s0 + (((s1 - s0) * f) >> 15)      s0, s1: the source samples around the position
//                                         (8-bit data as (b - 128) << 8), f: the position's
//                                         fraction in 15 bits; a mono source feeds both sides
//   out = clamp(sum over voices of ((s * g) >> 16), -32768, 32767)
//                                         g = round(gain * master * 65536), at most 65536
// At the same rate the position steps by whole frames, so a voice at full gain gives back its
// samples exactly. Past a looping voice's last frame comes its first; a voice played once
// holds its last frame for the interpolation, stops after it and goes back to position 0.
//
// Threads: any thread may create, change and remove voices. The mix takes the mixer's lock
// only to copy the voices' settings and to store their new positions, never while it mixes
// or pulls a stream, and nothing outside the mixer is locked by it; no other thread holds that
// lock for more than the copy of a few fields, so the callback never waits on the program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{

inline constexpr int kMixerOutputRate = 44100;
inline constexpr int kMixerOutputChannels = 2;
// The frames of one SDL callback: about 12 ms at the output rate.
inline constexpr int kMixerDeviceFrames = 512;
// A gain of 1 in the mix's fixed point.
inline constexpr std::int32_t kMixerUnityGain = 65536;

// PCM shared by the voices that play it: 1 or 2 channels, 8-bit unsigned or 16-bit signed
// little-endian samples, interleaved.
struct SoundData
{
    std::vector<std::uint8_t> bytes;
    int channels = 1;
    int bitsPerSample = 16;
    int frameRate = 22050;

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    std::size_t FrameCount() const { return bytes.size() / static_cast<std::size_t>(BlockAlign()); }
};

// The source of a streaming voice. The mixer calls it on its own thread, never two calls at
// once, and never after the voice's RemoveVoice has returned.
class AudioStreamSource
{
public:
    virtual ~AudioStreamSource() = default;
    // Writes up to frameCount frames of interleaved signed 16-bit samples (the voice's channel
    // count) and answers how many it wrote. Fewer than asked ends the stream: the voice stops
    // once those frames have been played.
    virtual std::size_t ReadFrames(std::int16_t* samples, std::size_t frameCount) = 0;
};

class Mixer;

// One voice of the mixer. Made by Mixer::CreateVoice or Mixer::CreateStreamVoice; it sounds
// only while it is in the mixer (until Mixer::RemoveVoice) and playing.
class MixerVoice
{
public:
    // Starts (or resumes) from the current position.
    void Play(bool looping);
    // Stops and keeps the position.
    void Stop();
    bool IsPlaying() const;
    bool IsLooping() const;
    // The position in source frames (data voices; a stream's position is its own business).
    void SetPositionFrames(std::uint32_t frame);
    std::uint32_t PositionFrames() const;
    // The rate the source is played at, in frames per second (1 or more).
    void SetFrequency(std::uint32_t frequency);
    std::uint32_t Frequency() const;
    // Linear gains of the two sides, 0 to 1.
    void SetGains(float left, float right);
    // Volume and pan as sound buffers give them, in hundredths of a decibel: volume -10000
    // (silent) to 0, pan -10000 (left) to 10000 (right), each clamped to its range; the pan
    // takes its amount off the other side.
    void SetAttenuation(int volume, int pan);
    // Linear volume 0 to 1 and pan -1 (left) to 1 (right), as music players give them: the pan
    // scales the other side by 1 - |pan|.
    void SetVolumePan(float volume, float pan);

    // The gain of an attenuation in hundredths of a decibel: 10^(a / 2000), 0 at -10000 or below.
    static float AttenuationGain(int hundredths);

private:
    friend class Mixer;
    MixerVoice(Mixer& mixer, std::shared_ptr<SoundData> data, std::shared_ptr<AudioStreamSource> source,
               int channels, int frameRate);

    Mixer& mMixer;
    // Set once at creation.
    const std::shared_ptr<SoundData> mData;
    const int mChannels;
    // Under the mixer's lock.
    bool mPlaying = false;
    bool mLooping = false;
    std::uint64_t mPosition = 0; // frames in 32.32 fixed point
    std::uint32_t mFrequency;
    float mGainLeft = 1.0f;
    float mGainRight = 1.0f;
    // Changed by every Play, Stop and position change: a mix pass that started before one of
    // them does not store its position over it.
    std::uint32_t mGeneration = 0;
    bool mInMixer = false;
    // A stream's source and the frames pulled from it but not yet played; only the mix (and
    // the removal, which drops the source) touch them, under mStreamMutex.
    std::mutex mStreamMutex;
    std::shared_ptr<AudioStreamSource> mSource;
    std::vector<std::int16_t> mPending;
    bool mSourceEnded = false;
};

class Mixer
{
public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A voice over shared PCM, stopped, at the data's own rate and full gain.
    std::shared_ptr<MixerVoice> CreateVoice(std::shared_ptr<SoundData> data);
    // A voice pulling from a stream of 1 or 2 channels at the rate (1 or more), stopped, at
    // full gain. Null for a null source or a channel count other than 1 or 2.
    std::shared_ptr<MixerVoice> CreateStreamVoice(std::shared_ptr<AudioStreamSource> source, int channels,
                                                  int frameRate);
    // Takes the voice out of the mix. A stream's source is dropped, and once this returns the
    // mixer never calls it again (a read in progress is waited for: never call this from a
    // source's ReadFrames).
    void RemoveVoice(const std::shared_ptr<MixerVoice>& voice);
    int VoiceCount() const;

    // Mixes the next frames of every playing voice into out (interleaved stereo). The body of
    // the audio callback; tests call it through PullMixedFrames.
    void Mix(std::int16_t* out, std::size_t frames);

    // The master volume as the multimedia mixer's volume control holds it: 0 to 65535.
    void SetMasterValue(std::uint32_t value);
    std::uint32_t MasterValue() const;

    // The audio output: the first acquisition opens SDL's audio device (unless frames are
    // pulled by hand), the last release closes it. False when no output can be had: the
    // program then runs silent.
    bool AcquireOutput();
    void ReleaseOutput();
    bool HasDevice() const;

private:
    friend class MixerVoice;
    struct Snapshot;
    void MixStream(Snapshot& voice, std::int32_t* accumulator, std::size_t frames);

    mutable std::mutex mMutex;
    std::vector<std::shared_ptr<MixerVoice>> mVoices;
    std::atomic<std::uint32_t> mMasterValue;
    // One mix pass at a time; its buffers are kept between passes.
    std::mutex mPassMutex;
    std::vector<Snapshot> mSnapshots;
    std::vector<std::int32_t> mAccumulator;
    // The output.
    std::mutex mOutputMutex;
    int mOutputUsers = 0;
    std::uint32_t mDevice = 0;
};

// The process's mixer.
Mixer& GetMixer();

// For tests: while set, no audio device is opened and the mix advances only when a test pulls
// frames. Set it before anything acquires the output.
void SetAudioPullMode(bool pull);
bool AudioPullMode();
// Mixes the next frames (interleaved stereo) of the process's mixer into out.
void PullMixedFrames(std::int16_t* out, std::size_t frames);

} // namespace Platform

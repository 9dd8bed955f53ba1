// A decoder playing through the program's mixer: the music libraries' channels. The mixer is
// reached through the table the program exports (platform/audio/MixerApi.h); a library loaded
// into a program without it has no output, and making a voice fails.
//
// The mixer pulls the decoder on its own thread; every other call comes from the library's
// callers. The decoder is only touched under the voice's lock. The listener is called on the
// mixer's thread after each pull, outside that lock; it must not destroy the voice.
#pragma once

#include "framework/sound/musiclibs/Decoder.h"
#include "platform/audio/MixerApi.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace MusicLib
{

// The program's mixer, or null when the program offers none (or one older than this library).
const HmMixerApi* FindMixer();

class Voice
{
public:
    // frames: how many the pull gave; ended: the decoder reached its end (or went round its
    // loop) in that pull.
    using Listener = std::function<void(std::size_t frames, bool ended)>;

    // Null without a mixer.
    static std::unique_ptr<Voice> Create(std::unique_ptr<Decoder> decoder);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Starts or resumes; a decoder that had reached its end starts again from its beginning.
    void Play();
    // Stops where it is.
    void Stop();
    bool IsPlaying() const;
    void SetVolumePan(float volume, float pan);
    void SetFrequency(std::uint32_t frequency);
    void SetLooping(bool looping);
    bool Looping() const;
    // Runs f on the decoder under the voice's lock.
    template <typename F> auto WithDecoder(F&& f)
    {
        std::lock_guard lock(mMutex);
        return f(*mDecoder);
    }
    // The same for f that moves the decoder: it plays on from there even after its end, and
    // nothing the mixer pulled before is heard. The mixer's stream is made anew around the move
    // (the old one is gone before the decoder moves), so this waits for a pull in progress:
    // never call it from a listener, nor while holding a lock that the listener takes.
    template <typename F> auto Reposition(F&& f)
    {
        const bool playing = IsPlaying();
        mApi->DestroyStream(mStream);
        mStream = nullptr;
        auto result = [&] {
            std::lock_guard lock(mMutex);
            mEnded = false;
            return f(*mDecoder);
        }();
        Renew(playing);
        return result;
    }
    // The frame the next pull starts from.
    std::uint64_t Position() const;
    int Channels() const { return mChannels; }
    int Rate() const { return mRate; }
    // The peaks of the last pull: left in the low 16 bits, right in the high, 0 to 32768.
    std::uint32_t Level() const { return mLevel; }
    // Copies up to the bytes of the last pull's 16-bit data; answers how many.
    std::size_t LastData(void* out, std::size_t bytes) const;
    void SetListener(Listener listener);

private:
    explicit Voice(std::unique_ptr<Decoder> decoder);
    static std::size_t Pull(void* user, std::int16_t* samples, std::size_t frames);
    // A new stream of the mixer with the voice's settings, playing when asked.
    void Renew(bool playing);

    const HmMixerApi* mApi = nullptr;
    void* mStream = nullptr;
    const int mChannels;
    const int mRate;
    mutable std::mutex mMutex;
    std::unique_ptr<Decoder> mDecoder;
    bool mEnded = false;
    std::vector<std::int16_t> mLast;
    Listener mListener;
    std::atomic<std::uint32_t> mLevel{0};
    // The settings, for a renewed stream; a listener may set them while the caller does.
    std::atomic<float> mVolume{1.0f};
    std::atomic<float> mPan{0.0f};
    std::atomic<std::uint32_t> mFrequency{0};
};

} // namespace MusicLib

// Decoders playing through the program's mixer.
#include "framework/sound/musiclibs/Voice.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace MusicLib
{

namespace
{

// What a pull keeps for ChannelGetData and the level.
constexpr std::size_t kKeptFrames = 2048;

} // namespace

// Looks the entry point up by name at run time, so the library needs no link to the program. A
// table newer than this library is accepted, which relies on newer versions keeping the older
// entries as they are.
const HmMixerApi* FindMixer()
{
    auto get = reinterpret_cast<HmGetMixerApiFunc>(::dlsym(RTLD_DEFAULT, "HmGetMixerApi"));
    if (get == nullptr)
        return nullptr;
    const HmMixerApi* api = get();
    return api != nullptr && api->version >= kHmMixerApiVersion ? api : nullptr;
}

std::unique_ptr<Voice> Voice::Create(std::unique_ptr<Decoder> decoder)
{
    if (!decoder)
        return nullptr;
    const HmMixerApi* api = FindMixer();
    if (api == nullptr)
        return nullptr;
    std::unique_ptr<Voice> voice(new Voice(std::move(decoder)));
    voice->mApi = api;
    // Made stopped, with the voice's address as the user pointer that Pull gets back. The voice
    // must therefore stay at one address, which is why it is held by pointer and cannot be copied.
    voice->Renew(false);
    if (voice->mStream == nullptr)
        return nullptr;
    return voice;
}

// The channels and rate are read before the decoder is moved from. Members are initialised in the
// order of their declaration, so mDecoder has to stay declared after those two.
Voice::Voice(std::unique_ptr<Decoder> decoder)
    : mChannels(decoder->Channels()), mRate(decoder->Rate()), mDecoder(std::move(decoder))
{
    mFrequency = static_cast<std::uint32_t>(mRate);
}

Voice::~Voice()
{
    // Waits for a pull in progress: from here on the mixer never calls back.
    mApi->DestroyStream(mStream);
}

// A new stream knows nothing of the old one's settings, so they are applied again from the
// members, and before it plays.
void Voice::Renew(bool playing)
{
    mStream = mApi->CreateStream(mChannels, mRate, &Voice::Pull, this);
    if (mStream == nullptr)
        return;
    mApi->SetStreamVolumePan(mStream, mVolume, mPan);
    mApi->SetStreamFrequency(mStream, mFrequency);
    if (playing)
        mApi->PlayStream(mStream);
}

// Runs on the mixer's thread: fills samples from the decoder, rewinding it if it loops, then
// records the tail and the peaks. Once the voice has ended it gives 0 frames until Play or
// Reposition clears mEnded.
std::size_t Voice::Pull(void* user, std::int16_t* samples, std::size_t frames)
{
    auto* voice = static_cast<Voice*>(user);
    std::size_t done = 0;
    bool ended = false;
    Listener listener;
    {
        std::lock_guard lock(voice->mMutex);
        Decoder& decoder = *voice->mDecoder;
        const std::size_t channels = std::size_t(voice->mChannels);
        if (!voice->mEnded)
        {
            done = decoder.Read(samples, frames);
            // A stream that loops goes back to its start; one that gives nothing even then is
            // empty and ends.
            while (done < frames && decoder.Looping() && !decoder.LoopsItself())
            {
                // Going round counts as an end for the listener, though the voice itself plays on.
                ended = true;
                if (!decoder.Seek(0))
                    break;
                const std::size_t more = decoder.Read(samples + done * channels, frames - done);
                if (more == 0)
                    break;
                done += more;
            }
            if (done < frames)
            {
                ended = true;
                voice->mEnded = true;
            }
        }
        // Only the newest frames are kept: of 3000 pulled, the last 2048, from frame 952 on.
        const std::size_t kept = std::min(done, kKeptFrames);
        voice->mLast.assign(samples + (done - kept) * channels, samples + done * channels);
        int left = 0;
        int right = 0;
        for (std::size_t i = 0; i < kept; ++i)
        {
            left = std::max(left, std::abs(int(voice->mLast[i * channels])));
            // The last channel of the frame is the right one in stereo and the same as the left in
            // mono.
            right = std::max(right, std::abs(int(voice->mLast[i * channels + channels - 1])));
        }
        voice->mLevel = std::uint32_t(left) | (std::uint32_t(right) << 16);
        // Copied under the lock so that SetListener can replace it while this copy is being
        // called.
        listener = voice->mListener;
    }
    if (listener)
        listener(done, ended);
    return done;
}

void Voice::Play()
{
    {
        std::lock_guard lock(mMutex);
        if (mEnded)
        {
            // Without the rewind the next pull would find the decoder still at its end.
            mDecoder->Seek(0);
            mEnded = false;
        }
    }
    // Called after mMutex is released, since Pull takes that lock on the mixer's thread.
    mApi->PlayStream(mStream);
}

void Voice::Stop()
{
    mApi->StopStream(mStream);
    mLevel = 0;
}

bool Voice::IsPlaying() const
{
    return mApi->IsStreamPlaying(mStream) != 0;
}

void Voice::SetVolumePan(float volume, float pan)
{
    mVolume = std::clamp(volume, 0.0f, 1.0f);
    mPan = std::clamp(pan, -1.0f, 1.0f);
    mApi->SetStreamVolumePan(mStream, mVolume, mPan);
}

void Voice::SetFrequency(std::uint32_t frequency)
{
    // A frequency of 0 is raised to 1, so the mixer is never given 0.
    mFrequency = std::max<std::uint32_t>(frequency, 1);
    mApi->SetStreamFrequency(mStream, mFrequency);
}

void Voice::SetLooping(bool looping)
{
    std::lock_guard lock(mMutex);
    mDecoder->SetLooping(looping);
}

bool Voice::Looping() const
{
    std::lock_guard lock(mMutex);
    return mDecoder->Looping();
}

std::uint64_t Voice::Position() const
{
    std::lock_guard lock(mMutex);
    return mDecoder->Position();
}

std::size_t Voice::LastData(void* out, std::size_t bytes) const
{
    std::lock_guard lock(mMutex);
    // Counted in bytes, and limited by what the last pull left, so it is 0 before the first pull.
    const std::size_t n = std::min(bytes, mLast.size() * sizeof(std::int16_t));
    std::memcpy(out, mLast.data(), n);
    return n;
}

void Voice::SetListener(Listener listener)
{
    std::lock_guard lock(mMutex);
    mListener = std::move(listener);
}

} // namespace MusicLib

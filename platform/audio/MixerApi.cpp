// The mixer's table of plain functions for the program's run-time libraries.
#include "platform/audio/MixerApi.h"

#include "platform/audio/Mixer.h"

#include <memory>

namespace
{

// A read function as a stream source.
class CallbackSource final : public Platform::AudioStreamSource
{
public:
    // The user pointer is kept as given and never freed here, so it must stay valid for as long as
    // the mixer may read the stream.
    CallbackSource(HmStreamReadFunc read, void* user) : mRead(read), mUser(user) {}
    std::size_t ReadFrames(std::int16_t* samples, std::size_t frameCount) override
    {
        return mRead(mUser, samples, frameCount);
    }

private:
    HmStreamReadFunc mRead;
    void* mUser;
};

struct Stream
{
    std::shared_ptr<Platform::MixerVoice> voice;
};

Stream* AsStream(void* stream)
{
    return static_cast<Stream*>(stream);
}

int AcquireOutput()
{
    return Platform::GetMixer().AcquireOutput() ? 1 : 0;
}

void ReleaseOutput()
{
    Platform::GetMixer().ReleaseOutput();
}

void* CreateStream(int channels, int frameRate, HmStreamReadFunc read, void* user)
{
    if (read == nullptr)
        return nullptr;
    auto voice = Platform::GetMixer().CreateStreamVoice(std::make_shared<CallbackSource>(read, user),
                                                        channels, frameRate);
    if (!voice)
        return nullptr;
    // The caller owns this object through an opaque pointer and gives it back with DestroyStream,
    // the only place that deletes it.
    return new Stream{std::move(voice)};
}

void DestroyStream(void* stream)
{
    if (stream == nullptr)
        return;
    // The voice is taken out of the mixer while the object that holds its pointer still exists;
    // deleting first would leave nothing to remove it by.
    Platform::GetMixer().RemoveVoice(AsStream(stream)->voice);
    delete AsStream(stream);
}

void PlayStream(void* stream)
{
    if (stream != nullptr)
        AsStream(stream)->voice->Play(false);
}

void StopStream(void* stream)
{
    if (stream != nullptr)
        AsStream(stream)->voice->Stop();
}

int IsStreamPlaying(void* stream)
{
    // The && binds tighter than ?:, so a null stream answers 0 without touching a voice.
    return stream != nullptr && AsStream(stream)->voice->IsPlaying() ? 1 : 0;
}

void SetStreamVolumePan(void* stream, float volume, float pan)
{
    if (stream != nullptr)
        AsStream(stream)->voice->SetVolumePan(volume, pan);
}

void SetStreamFrequency(void* stream, std::uint32_t frequency)
{
    if (stream != nullptr)
        AsStream(stream)->voice->SetFrequency(frequency);
}

// Filled by position, so the entries must follow the member order of HmMixerApi. PlayStream and
// StopStream share one signature, so swapping them would still compile.
const HmMixerApi kApi = {
    kHmMixerApiVersion, Platform::kMixerOutputRate,
    AcquireOutput,      ReleaseOutput,
    CreateStream,       DestroyStream,
    PlayStream,         StopStream,
    IsStreamPlaying,    SetStreamVolumePan,
    SetStreamFrequency,
};

} // namespace

// C linkage and default visibility keep the plain name findable by dlsym. The table is a constant
// of the program, so callers must not free it.
extern "C" __attribute__((visibility("default"))) const HmMixerApi* HmGetMixerApi(void)
{
    return &kApi;
}

// "fmod.dll": the project's FMOD library, loaded at run time by the sound manager (its output and
// the ".mp3" effects) and the FMOD music player. Samples are whole decoded files (WAV, Ogg
// Vorbis, MP3) or memory the caller fills; they play on numbered channels. Streams decode as
// they play; music modules render through libopenmpt. Everything sounds through the program's
// own mixer. Every export carries the signature of the program's table.
//
// Sample, stream and module pointers are checked against the live ones: a stale or foreign
// pointer fails the call instead of being followed. A sample's bytes may be written through a
// lock while it plays. Threads: one lock guards the tables; a voice is only ever destroyed
// outside it, since destroying it waits for the mixer's pull.
#include "framework/sound/FmodInstance.h"
#include "framework/sound/musiclibs/Decoder.h"
#include "framework/sound/musiclibs/Voice.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <vector>

// Turns the C calls into work on one shared State: a load reads and decodes bytes, and Publish
// puts the result in a table and hands its address out as the pointer that later calls look up.
// Playing a sample wraps its shared PCM in a new decoder and Voice, playing a stream moves its one
// decoder into a Voice, and TakeChannel then clears a numbered channel for either. Modules stay
// off the channels and own a Voice from the moment they load. FSOUND_Init must have succeeded
// before anything plays, though loading does not check for it, and FSOUND_Close empties the
// tables, so pointers from before it fail afterwards.
#define FMOD_EXPORT extern "C" __attribute__((visibility("default")))

using MusicLib::Voice;

// The library's own objects behind the program's opaque pointers.
namespace Vesk
{

// The defaults in here are copied to a channel when the sample starts, so a change to a channel
// never comes back to the sample. The PCM is shared with the decoders that play it, which keeps it
// alive for as long as one of them needs it.
struct FSOUND_SAMPLE
{
    std::shared_ptr<MusicLib::PcmData> pcm;
    unsigned int mode = 0;
    int frequency = 0;
    int volume = 255;
    int pan = 128;
    int priority = 0;
};

// Holds the decoder only between opening and playing; an empty decoder is how FSOUND_Stream_Play
// knows that the stream has been used.
struct FSOUND_STREAM
{
    std::unique_ptr<MusicLib::Decoder> decoder; // until it is played
    unsigned int mode = 0;
};

// A loaded module with its own voice. The raw decoder pointer is valid as long as the voice is,
// since the voice owns the decoder; it is kept because Reposition passes a plain Decoder, which
// has no SetOrder.
struct FMUSIC_MODULE
{
    std::unique_ptr<Voice> voice;
    MusicLib::ModuleDecoder* module = nullptr; // inside the voice
    bool looping = true;
    bool paused = false;
    int volume = 256;
};

} // namespace Vesk

using namespace Vesk;

namespace
{

constexpr unsigned int FSOUND_8BITS_MODE = FSOUND_8BITS;
constexpr unsigned int FSOUND_16BITS = 0x10;
constexpr unsigned int FSOUND_STEREO = 0x40;
// Both loop bits together, so that a mode with neither can be told from one that asks for no
// looping.
constexpr unsigned int FSOUND_LOOP_BITS = FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL;
// The name of a load is a pointer to the file's bytes, with the length given.
constexpr unsigned int FSOUND_LOADMEMORY = 0x8000;
// Channel numbers that stand for all channels.
constexpr int FSOUND_ALL = -3;
constexpr int kMaxVolume = 255;
constexpr int kMaxPan = 255;
constexpr int kCentrePan = 128;
// Modules count full volume as 256, samples and channels as 255, so the two scales must not be
// mixed.
constexpr int kMaxModuleVolume = 256;
constexpr int kMaxChannels = 1024;
constexpr std::uint64_t kMaxSampleBytes = std::uint64_t(1) << 31;

// One numbered slot. A default Channel is the empty state, and assigning one is how a slot is
// reset to full volume, centre pan and not paused.
struct Channel
{
    FSOUND_SAMPLE* sample = nullptr; // what it plays, if a sample
    std::unique_ptr<Voice> voice;
    int volume = kMaxVolume;
    int pan = kCentrePan;
    bool paused = false;
};

// Everything the exports share; its members are read and changed under the mutex. Each table is
// keyed by the address of the object it owns, so a caller's pointer can be looked up without being
// followed.
struct State
{
    std::mutex mutex;
    bool initialised = false;
    const HmMixerApi* api = nullptr;
    int bufferMilliseconds = 200;
    void* window = nullptr;
    std::vector<Channel> channels;
    std::map<FSOUND_SAMPLE*, std::unique_ptr<FSOUND_SAMPLE>> samples;
    std::map<FSOUND_STREAM*, std::unique_ptr<FSOUND_STREAM>> streams;
    std::map<FMUSIC_MODULE*, std::unique_ptr<FMUSIC_MODULE>> modules;
};

// Never destroyed: the program's mixer may be gone by the time a library's statics would be.
State& TheState()
{
    static State* state = new State;
    return *state;
}

// Compares the address only and never reads through it. The answer holds just as long as the
// caller keeps the state's mutex, so the check and the use must sit under the same lock.
template <typename T, typename Map> bool Live(const Map& map, T* object)
{
    return object != nullptr && map.count(object) != 0;
}

// Passes the channel's volume and pan to its voice, which must exist. Volume 255 becomes 1.0.
void ApplyChannel(Channel& channel)
{
    const float volume = static_cast<float>(channel.volume) / kMaxVolume;
    // Pan 0 gives (0 - 128) / 128 = -1, 128 gives 0 and 255 gives 127 / 128, just short of 1.
    const float pan = (static_cast<float>(channel.pan) - kCentrePan) / kCentrePan;
    channel.voice->SetVolumePan(volume, std::clamp(pan, -1.0f, 1.0f));
}

// Null for an index outside the channels, which includes negative special values such as
// FSOUND_ALL, and for every index before FSOUND_Init, when there are no channels.
Channel* ChannelAt(State& state, int index)
{
    if (index < 0 || index >= int(state.channels.size()))
        return nullptr;
    return &state.channels[std::size_t(index)];
}

// Puts a new object in its table of live ones.
template <typename T> T* Publish(std::map<T*, std::unique_ptr<T>> State::*table, std::unique_ptr<T> object)
{
    // Taken before the move, which leaves object empty.
    T* made = object.get();
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    (state.*table)[made] = std::move(object);
    return made;
}

// Pausing keeps the voice where it is; only a paused voice resumes.
void SetPaused(Voice& voice, bool& pausedFlag, bool pause)
{
    // A voice that is not playing is not marked as paused; otherwise a later resume would start a
    // sound that had already stopped. Pausing twice changes nothing, as the flag is already set.
    if (pause && !pausedFlag && voice.IsPlaying())
    {
        voice.Stop();
        pausedFlag = true;
    }
    else if (!pause && pausedFlag)
    {
        pausedFlag = false;
        voice.Play();
    }
}

// Mode flags of decoded PCM.
unsigned int ModeOf(const MusicLib::PcmData& pcm)
{
    // Describes the PCM as it was decoded or allocated, with one channel flag and one width flag,
    // not as the caller's mode asked for it.
    return (pcm.channels == 1 ? FSOUND_MONO : FSOUND_STEREO) |
           (pcm.bits == 8 ? FSOUND_8BITS_MODE : FSOUND_16BITS);
}

// Fills bytes from the caller's memory or from a file, depending on the mode. For a file the
// length is ignored and the whole file is read.
bool LoadBytes(const char* name, unsigned int mode, int length, MusicLib::Bytes& bytes)
{
    if ((mode & FSOUND_LOADMEMORY) != 0)
    {
        // In memory mode the length is the only measure of the data, so zero or less cannot be
        // accepted.
        if (name == nullptr || length <= 0)
            return false;
        bytes = MusicLib::CopyBytes(name, 0, std::uint64_t(length));
        return true;
    }
    return MusicLib::ReadFileBytes(name, 0, 0, bytes);
}

// Puts a voice on a channel (the free one for FSOUND_FREE); the channel's old voice is handed
// back to be destroyed outside the lock. -1 when there is no such channel.
int TakeChannel(State& state, int index, std::unique_ptr<Voice>& old)
{
    if (index == FSOUND_FREE)
    {
        // The loop ends at the first free channel, because setting index to its number makes the
        // condition false. If none is free, index keeps the value FSOUND_FREE and goes on to
        // ChannelAt.
        for (std::size_t i = 0; i < state.channels.size() && index == FSOUND_FREE; ++i)
        {
            const Channel& channel = state.channels[i];
            // A paused voice is stopped in the mixer too, so the flag is what keeps its channel
            // from being taken as free.
            if (!channel.voice || (!channel.voice->IsPlaying() && !channel.paused))
                index = int(i);
        }
    }
    Channel* channel = ChannelAt(state, index);
    if (channel == nullptr)
        return -1;
    // The voice must be moved out before the reset, which would otherwise destroy it here under
    // the lock. Callers declare old ahead of their lock guard, so it is destroyed after the guard
    // has let go.
    old = std::move(channel->voice);
    *channel = Channel();
    return index;
}

} // namespace

// ---- Output ----

FMOD_EXPORT int FSOUND_SetBufferSize(int milliseconds)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // The size can be set only while the library is closed: before FSOUND_Init or again after
    // FSOUND_Close.
    if (state.initialised || milliseconds < 1)
        return 0;
    state.bufferMilliseconds = milliseconds;
    return 1;
}

FMOD_EXPORT int FSOUND_SetHWND(void* window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.window = window;
    return 1;
}

// Finds the program's mixer, acquires its output and makes the channels. The mix rate and flags
// are taken only to fit the signature. A second call without a close between fails, so one
// successful call matches one ReleaseOutput in FSOUND_Close.
FMOD_EXPORT int FSOUND_Init(int /*mixRate*/, int maxChannels, unsigned int /*flags*/)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (state.initialised || maxChannels < 1)
        return 0;
    state.api = MusicLib::FindMixer();
    if (state.api == nullptr || state.api->AcquireOutput() == 0)
        return 0;
    // A request above the limit is cut down and still succeeds: asking for 4096 gives 1024
    // channels.
    state.channels.resize(std::size_t(std::min(maxChannels, kMaxChannels)));
    state.initialised = true;
    return 1;
}

// Swaps everything out of the state under the lock and destroys it after the lock is released,
// since destroying a voice may wait for the mixer.
FMOD_EXPORT void FSOUND_Close()
{
    State& state = TheState();
    // Closing frees every sample, stream and module with the channels.
    std::vector<Channel> channels;
    std::map<FSOUND_SAMPLE*, std::unique_ptr<FSOUND_SAMPLE>> samples;
    std::map<FSOUND_STREAM*, std::unique_ptr<FSOUND_STREAM>> streams;
    std::map<FMUSIC_MODULE*, std::unique_ptr<FMUSIC_MODULE>> modules;
    {
        std::lock_guard lock(state.mutex);
        // Without this a second close would release an output that it does not hold.
        if (!state.initialised)
            return;
        channels.swap(state.channels);
        samples.swap(state.samples);
        streams.swap(state.streams);
        modules.swap(state.modules);
        state.initialised = false;
    }
    // Channels and modules own voices, and each voice has a stream in the mixer, so they must go
    // before the output is released. Samples and streams hold only data and decoders and can wait
    // for the return.
    channels.clear();
    modules.clear();
    state.api->ReleaseOutput();
}

// ---- Samples ----

FMOD_EXPORT FSOUND_SAMPLE* FSOUND_Sample_Load(int /*index*/, const char* name, unsigned int mode, int length)
{
    // Reading and decoding happen before any lock is taken, so a long load does not hold up the
    // other calls; only Publish locks, for a moment.
    MusicLib::Bytes bytes;
    if (!LoadBytes(name, mode, length, bytes))
        return nullptr;
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->pcm = MusicLib::DecodeWhole(std::move(bytes));
    if (!sample->pcm)
        return nullptr;
    // Exactly one loop flag ends up in the mode: FSOUND_LOOP_NORMAL if it was asked for,
    // FSOUND_LOOP_OFF in every other case.
    sample->mode =
        ModeOf(*sample->pcm) | ((mode & FSOUND_LOOP_NORMAL) != 0 ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
    sample->frequency = sample->pcm->rate;
    return Publish(&State::samples, std::move(sample));
}

// Makes a sample of length frames for the caller to fill through FSOUND_Sample_Lock. Volume and
// pan outside 0 to 255 are clamped, while a length or frequency below 1 fails the call.
FMOD_EXPORT FSOUND_SAMPLE* FSOUND_Sample_Alloc(int /*index*/, int length, unsigned int mode, int frequency,
                                               int volume, int pan, int priority)
{
    auto pcm = std::make_shared<MusicLib::PcmData>();
    // Stereo and 16 bits are what a mode gets when it names neither mono nor 8 bits.
    pcm->channels = (mode & FSOUND_MONO) != 0 ? 1 : 2;
    pcm->bits = (mode & FSOUND_8BITS_MODE) != 0 ? 8 : 16;
    pcm->rate = frequency;
    // The product is made in 64 bits so that it cannot wrap. At 4 bytes a frame, 536870912 frames
    // come to exactly the limit and pass; one more is refused.
    if (length < 1 || frequency < 1 || std::uint64_t(length) * pcm->BlockAlign() > kMaxSampleBytes)
        return nullptr;
    // Silence until it is written.
    pcm->bytes.assign(std::size_t(length) * pcm->BlockAlign(), pcm->bits == 8 ? 0x80 : 0);
    // The loop region starts as the whole sample, because loopStart is already 0 and loopEnd is
    // exclusive.
    pcm->loopEnd = static_cast<std::uint32_t>(length);
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->pcm = std::move(pcm);
    sample->mode =
        ModeOf(*sample->pcm) | ((mode & FSOUND_LOOP_NORMAL) != 0 ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
    sample->frequency = frequency;
    sample->volume = std::clamp(volume, 0, kMaxVolume);
    sample->pan = std::clamp(pan, 0, kMaxPan);
    sample->priority = priority;
    return Publish(&State::samples, std::move(sample));
}

// Frees a sample and silences the channels that play it. The voices and the sample are moved into
// locals declared outside the locked block, so they are destroyed after the lock is released. A
// pointer that is not in the table is ignored.
FMOD_EXPORT void FSOUND_Sample_Free(FSOUND_SAMPLE* sample)
{
    State& state = TheState();
    std::vector<std::unique_ptr<Voice>> voices;
    std::unique_ptr<FSOUND_SAMPLE> freed;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.samples.find(sample);
        if (it == state.samples.end())
            return;
        for (Channel& channel : state.channels)
        {
            // Clearing these channels also keeps a channel from holding the address of a sample
            // that no longer exists.
            if (channel.sample == sample)
            {
                voices.push_back(std::move(channel.voice));
                channel = Channel();
            }
        }
        freed = std::move(it->second);
        state.samples.erase(it);
    }
}

// Gives direct access to the bytes that the decoders play; offset and length count bytes, not
// frames. The PCM is one straight block, so the second part is always empty.
FMOD_EXPORT int FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                                   unsigned int* length1, unsigned int* length2)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.samples, sample) || part1 == nullptr || length1 == nullptr || offset < 0 || length < 0)
        return 0;
    MusicLib::Bytes& bytes = sample->pcm->bytes;
    // An offset at the very end is refused too, so the first part has at least one byte unless
    // length is 0. The length is cut at the end of the data: in a sample of 1000 bytes, offset 900
    // with length 200 gives 100.
    if (std::size_t(offset) >= bytes.size())
        return 0;
    *part1 = bytes.data() + offset;
    *length1 = static_cast<unsigned int>(
        std::min<std::size_t>(std::size_t(length), bytes.size() - std::size_t(offset)));
    if (part2 != nullptr)
        *part2 = nullptr;
    if (length2 != nullptr)
        *length2 = 0;
    return 1;
}

FMOD_EXPORT int FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void* /*part1*/, void* /*part2*/,
                                     unsigned int /*length1*/, unsigned int /*length2*/)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // There is nothing to copy back, as the caller wrote into the sample's own memory; only the
    // pointer is checked.
    return Live(state.samples, sample) ? 1 : 0;
}

FMOD_EXPORT int FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int loopStart, int loopEnd)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Points are in frames and the end is exclusive, so an end equal to the frame count is
    // allowed, while an empty or reversed region is not. The live check comes first because the
    // last test reads the sample.
    if (!Live(state.samples, sample) || loopStart < 0 || loopEnd <= loopStart ||
        std::uint32_t(loopEnd) > sample->pcm->Frames())
        return 0;
    // The region belongs to the shared PCM, so it applies to every channel that plays this sample.
    sample->pcm->loopStart = static_cast<std::uint32_t>(loopStart);
    sample->pcm->loopEnd = static_cast<std::uint32_t>(loopEnd);
    return 1;
}

FMOD_EXPORT unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return Live(state.samples, sample) ? sample->pcm->Frames() : 0;
}

FMOD_EXPORT int FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan,
                                          int* priority)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.samples, sample))
        return 0;
    // A null pointer means that the caller does not want that value; the others are still written.
    if (frequency != nullptr)
        *frequency = sample->frequency;
    if (volume != nullptr)
        *volume = sample->volume;
    if (pan != nullptr)
        *pan = sample->pan;
    if (priority != nullptr)
        *priority = sample->priority;
    return 1;
}

FMOD_EXPORT unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return Live(state.samples, sample) ? sample->mode : 0;
}

// ---- Channels ----

FMOD_EXPORT int FSOUND_PlaySound(int index, FSOUND_SAMPLE* sample)
{
    State& state = TheState();
    std::unique_ptr<Voice> old;
    std::lock_guard lock(state.mutex);
    if (!state.initialised || !Live(state.samples, sample))
        return -1;
    // Each play gets its own decoder over the shared PCM, so one sample can sound on several
    // channels at once. The voice is made before a channel is taken, so a failure here leaves the
    // channel's present sound alone.
    std::unique_ptr<Voice> voice = Voice::Create(std::make_unique<MusicLib::PcmDecoder>(sample->pcm));
    if (!voice)
        return -1;
    const int taken = TakeChannel(state, index, old);
    if (taken < 0)
        return -1;
    Channel& channel = state.channels[std::size_t(taken)];
    channel.sample = sample;
    channel.voice = std::move(voice);
    channel.volume = sample->volume;
    channel.pan = sample->pan;
    // The settings come before Play so that the sound does not start with the voice's defaults.
    channel.voice->SetLooping((sample->mode & FSOUND_LOOP_NORMAL) != 0);
    channel.voice->SetFrequency(static_cast<std::uint32_t>(std::max(sample->frequency, 1)));
    ApplyChannel(channel);
    channel.voice->Play();
    // The old voice goes once the lock is let go: it is declared before the guard.
    return taken;
}

FMOD_EXPORT int FSOUND_StopSound(int index)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    for (std::size_t i = 0; i < state.channels.size(); ++i)
    {
        // FSOUND_ALL lets every channel through; any other index matches one channel at most.
        if (index != FSOUND_ALL && int(i) != index)
            continue;
        Channel& channel = state.channels[i];
        // Dropping the flag makes a stopped channel free for FSOUND_FREE again and lets
        // FSOUND_IsPlaying answer 0.
        channel.paused = false;
        if (channel.voice)
            channel.voice->Stop();
    }
    // An existing channel gives 1 even if it had nothing to stop.
    return index == FSOUND_ALL || ChannelAt(state, index) != nullptr ? 1 : 0;
}

FMOD_EXPORT int FSOUND_SetVolume(int index, int volume)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    Channel* channel = ChannelAt(state, index);
    // A channel that has not been given a sound has no voice to apply a volume to.
    if (channel == nullptr || !channel->voice)
        return 0;
    channel->volume = std::clamp(volume, 0, kMaxVolume);
    ApplyChannel(*channel);
    return 1;
}

FMOD_EXPORT int FSOUND_SetPaused(int index, int paused)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    Channel* channel = ChannelAt(state, index);
    if (channel == nullptr || !channel->voice)
        return 0;
    SetPaused(*channel->voice, channel->paused, paused != 0);
    return 1;
}

FMOD_EXPORT int FSOUND_SetLoopMode(int index, unsigned int loopMode)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    Channel* channel = ChannelAt(state, index);
    // A mode with no loop flag fails instead of being read as switching looping off.
    if (channel == nullptr || !channel->voice || (loopMode & FSOUND_LOOP_BITS) == 0)
        return 0;
    // Changes the playing voice only; the sample's mode stays, so its next play starts with the
    // sample's own setting.
    channel->voice->SetLooping((loopMode & FSOUND_LOOP_NORMAL) != 0);
    return 1;
}

FMOD_EXPORT int FSOUND_IsPlaying(int index)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    Channel* channel = ChannelAt(state, index);
    // A paused channel still holds its sound.
    return channel != nullptr && channel->voice && (channel->paused || channel->voice->IsPlaying()) ? 1 : 0;
}

// ---- Streams ----

FMOD_EXPORT FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned int mode, int length)
{
    MusicLib::Bytes bytes;
    if (!LoadBytes(name, mode, length, bytes))
        return nullptr;
    auto stream = std::make_unique<FSOUND_STREAM>();
    stream->decoder = MusicLib::OpenStream(std::move(bytes));
    if (!stream->decoder)
        return nullptr;
    // Set on the decoder itself, as there is no voice yet; Voice::Pull asks the decoder when it
    // reaches the end.
    stream->decoder->SetLooping((mode & FSOUND_LOOP_NORMAL) != 0);
    stream->mode = mode;
    return Publish(&State::streams, std::move(stream));
}

FMOD_EXPORT int FSOUND_Stream_Play(int index, FSOUND_STREAM* stream)
{
    State& state = TheState();
    std::unique_ptr<Voice> old;
    std::lock_guard lock(state.mutex);
    // A stream plays once: its decoder moves to the channel.
    if (!state.initialised || !Live(state.streams, stream) || !stream->decoder)
        return -1;
    std::unique_ptr<Voice> voice = Voice::Create(std::move(stream->decoder));
    if (!voice)
        return -1;
    const int taken = TakeChannel(state, index, old);
    if (taken < 0)
        return -1;
    Channel& channel = state.channels[std::size_t(taken)];
    channel.voice = std::move(voice);
    // TakeChannel has reset the channel, so a stream starts at full volume and centre pan. The
    // channel's sample stays null, so freeing a sample does not touch it.
    ApplyChannel(channel);
    channel.voice->Play();
    return taken;
}

// Frees the stream's object, with its decoder if that was not played. A decoder that has been
// played belongs to the channel's voice by then and is not reached from here.
FMOD_EXPORT int FSOUND_Stream_Close(FSOUND_STREAM* stream)
{
    State& state = TheState();
    std::unique_ptr<FSOUND_STREAM> closed;
    std::lock_guard lock(state.mutex);
    auto it = state.streams.find(stream);
    if (it == state.streams.end())
        return 0;
    closed = std::move(it->second);
    state.streams.erase(it);
    return 1;
}

// ---- Music modules ----

FMOD_EXPORT FMUSIC_MODULE* FMUSIC_LoadSong(const char* name)
{
    MusicLib::Bytes bytes;
    if (!MusicLib::ReadFileBytes(name, 0, 0, bytes))
        return nullptr;
    std::unique_ptr<MusicLib::ModuleDecoder> decoder = MusicLib::ModuleDecoder::Open(bytes);
    if (!decoder)
        return nullptr;
    auto module = std::make_unique<FMUSIC_MODULE>();
    // Taken before the decoder moves into the voice; the object keeps its address there.
    module->module = decoder.get();
    module->voice = Voice::Create(std::move(decoder));
    if (!module->voice)
        return nullptr;
    // Modules loop from the start unless FMUSIC_SetLooping says otherwise, since looping defaults
    // to true.
    module->voice->SetLooping(module->looping);
    return Publish(&State::modules, std::move(module));
}

// Starts the module from its beginning, whether it was playing, paused or stopped.
FMOD_EXPORT int FMUSIC_PlaySong(FMUSIC_MODULE* module)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!state.initialised || !Live(state.modules, module))
        return 0;
    // Stopping first makes Reposition see a voice that is not playing, so the renewed stream stays
    // silent until Play below, after the volume is set.
    module->voice->Stop();
    // This may wait for the mixer's pull while the state's mutex is held. That does not deadlock
    // because no listener is set on these voices, so a pull never wants this mutex; a listener
    // that took it would break this.
    module->voice->Reposition([module](MusicLib::Decoder&) { return module->module->SetOrder(0, 0); });
    module->paused = false;
    module->voice->SetVolumePan(static_cast<float>(module->volume) / kMaxModuleVolume, 0.0f);
    module->voice->Play();
    return 1;
}

FMOD_EXPORT int FMUSIC_StopSong(FMUSIC_MODULE* module)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.modules, module))
        return 0;
    // A stopped module must not count as paused, or FMUSIC_IsPlaying would still answer 1 and a
    // later unpause would start it.
    module->paused = false;
    module->voice->Stop();
    return 1;
}

FMOD_EXPORT int FMUSIC_SetLooping(FMUSIC_MODULE* module, int looping)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.modules, module))
        return 0;
    // The loop modes of the sample calls: off, or on.
    module->looping = looping > int(FSOUND_LOOP_OFF);
    module->voice->SetLooping(module->looping);
    return 1;
}

FMOD_EXPORT int FMUSIC_SetOrder(FMUSIC_MODULE* module, int order)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.modules, module))
        return 0;
    // Reposition drops what the mixer had already pulled, so the jump is heard at once. It keeps
    // the playing state: a playing module goes on from the new order, a paused one stays silent
    // until it is resumed. An order outside the module gives 0.
    return module->voice->Reposition(
               [module, order](MusicLib::Decoder&) { return module->module->SetOrder(order, 0); })
               ? 1
               : 0;
}

FMOD_EXPORT int FMUSIC_SetPaused(FMUSIC_MODULE* module, int paused)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.modules, module))
        return 0;
    SetPaused(*module->voice, module->paused, paused != 0);
    return 1;
}

FMOD_EXPORT int FMUSIC_SetMasterVolume(FMUSIC_MODULE* module, int volume)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.modules, module))
        return 0;
    // Volume 128 becomes 0.5 and 256 becomes 1.0. The value is also kept so that FMUSIC_PlaySong
    // can apply it again.
    module->volume = std::clamp(volume, 0, kMaxModuleVolume);
    module->voice->SetVolumePan(static_cast<float>(module->volume) / kMaxModuleVolume, 0.0f);
    return 1;
}

FMOD_EXPORT int FMUSIC_IsPlaying(FMUSIC_MODULE* module)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!Live(state.modules, module))
        return 0;
    // A paused module is stopped in the mixer but still counts as playing, as a paused channel
    // does.
    return module->paused || module->voice->IsPlaying() ? 1 : 0;
}

// Every export has the signature that the program's table gives it.
#define HM_CHECK_EXPORT(name)                                                                                \
    static_assert(std::is_same_v<decltype(&name), decltype(FMOD_INSTANCE::name)>,                            \
                  #name " does not match the table")
// A new export needs its line here; without it a signature that differs from the table would still
// build and then be called wrongly through the table.
HM_CHECK_EXPORT(FSOUND_SetBufferSize);
HM_CHECK_EXPORT(FSOUND_SetHWND);
HM_CHECK_EXPORT(FSOUND_Init);
HM_CHECK_EXPORT(FSOUND_Close);
HM_CHECK_EXPORT(FSOUND_Sample_Load);
HM_CHECK_EXPORT(FSOUND_Sample_Alloc);
HM_CHECK_EXPORT(FSOUND_Sample_Free);
HM_CHECK_EXPORT(FSOUND_Sample_Lock);
HM_CHECK_EXPORT(FSOUND_Sample_Unlock);
HM_CHECK_EXPORT(FSOUND_Sample_SetLoopPoints);
HM_CHECK_EXPORT(FSOUND_Sample_GetLength);
HM_CHECK_EXPORT(FSOUND_Sample_GetDefaults);
HM_CHECK_EXPORT(FSOUND_Sample_GetMode);
HM_CHECK_EXPORT(FSOUND_PlaySound);
HM_CHECK_EXPORT(FSOUND_StopSound);
HM_CHECK_EXPORT(FSOUND_SetVolume);
HM_CHECK_EXPORT(FSOUND_SetPaused);
HM_CHECK_EXPORT(FSOUND_SetLoopMode);
HM_CHECK_EXPORT(FSOUND_IsPlaying);
HM_CHECK_EXPORT(FSOUND_Stream_OpenFile);
HM_CHECK_EXPORT(FSOUND_Stream_Close);
HM_CHECK_EXPORT(FSOUND_Stream_Play);
HM_CHECK_EXPORT(FMUSIC_LoadSong);
HM_CHECK_EXPORT(FMUSIC_PlaySong);
HM_CHECK_EXPORT(FMUSIC_StopSong);
HM_CHECK_EXPORT(FMUSIC_SetLooping);
HM_CHECK_EXPORT(FMUSIC_SetOrder);
HM_CHECK_EXPORT(FMUSIC_SetPaused);
HM_CHECK_EXPORT(FMUSIC_SetMasterVolume);
HM_CHECK_EXPORT(FMUSIC_IsPlaying);

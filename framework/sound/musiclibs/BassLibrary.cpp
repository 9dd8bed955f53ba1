// ".\bass.dll": the project's BASS library, loaded by the BASS music player at run time. Streams
// (WAV, Ogg Vorbis, MP3), music modules and samples decode into channels that play through the
// program's own mixer. Every export carries the signature the player's table gives it.
//
// Threads: the callers' calls may come from any thread; the mixer pulls each channel on its own
// thread. The handle tables are under one lock, and each channel has two: one for the callers'
// operations, one for what its pull changes as well (slides, syncs). Whatever waits for the
// mixer's pull (destroying a channel, moving its position) holds neither the tables' lock nor the
// channel's second one, which the pull takes. Sync procedures are called on the mixer's thread
// and must not free or move their channel.
#include "framework/sound/BassInstance.h"
#include "framework/sound/musiclibs/Decoder.h"
#include "framework/sound/musiclibs/Voice.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// C linkage keeps the plain names, by which a library loaded at run time is searched. Default
// visibility keeps them exported even when the build hides symbols.
#define BASS_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Vesk;
using MusicLib::Voice;

namespace
{

constexpr std::uint32_t kVersion = 0x00010000;
// Both frequency limits are inclusive. ValidFrequency lets 0 and the keep value through besides
// this range.
constexpr std::uint32_t kMinFrequency = 100;
constexpr std::uint32_t kMaxFrequency = 100000;
// BASS_SetConfig clamps a buffer length to these limits instead of refusing it: 5 becomes 10, and
// 9000 becomes 5000.
constexpr std::uint32_t kMinBuffer = 10;
constexpr std::uint32_t kMaxBuffer = 5000;
constexpr std::uint32_t kDefaultBuffer = 500;
constexpr int kFullVolume = 100;
constexpr int kFullPan = 100;
// The amplification that plays a module as written, and what a step of it is worth.
constexpr std::uint32_t kUnityAmplify = 50;
// A factor of ten in amplitude is 20 decibels, or 2000 hundredths of a decibel.
constexpr double kMillibelPerDecade = 2000.0;
constexpr int kSilentMillibel = -10000;
// The latency of the mix: one callback of the device.
constexpr std::uint32_t kLatencyMilliseconds = 12;
// All 64 bits set: the failure result of the position and length calls, where 0 is a valid
// position.
constexpr std::uint64_t kNoLength = ~std::uint64_t(0);
// The failure result of the calls that return 32 bits and for which 0 can be a proper answer.
// NewHandle skips it, so no handle equals it.
constexpr std::uint32_t kError = ~std::uint32_t(0);

// One error code per thread: a caller reads the outcome of its own last call, undisturbed by calls
// on other threads.
thread_local int tError = BASS_OK;

// Sets the thread's error and passes the result through, so that an export can fail in one return
// statement. The type of the result argument sets the return type, hence the 0u in functions that
// return handles.
template <typename T> T Fail(int error, T result)
{
    tError = error;
    return result;
}

// The counterpart of Fail: it clears the error, so the code of an earlier failure does not outlast
// a later success.
template <typename T> T Succeed(T result)
{
    tError = BASS_OK;
    return result;
}

// Tells which free call accepts the channel, which group volume applies to it, and whether its
// decoder may be treated as a module.
enum class Kind
{
    Stream,
    Music,
    SampleChannel
};

// An attribute moving from one value to another over a number of the channel's frames.
struct Slide
{
    // While this is set, the slide's value takes the place of the channel's stored one in
    // ApplyGain and ApplyFrequency.
    bool active = false;
    double from = 0.0;
    double to = 0.0;
    std::uint64_t total = 0;
    std::uint64_t done = 0;

    // Linear between the two ends and held at the target once done passes total. From 100 to 0
    // over 88200 frames, the value after 44100 frames is 50. It divides by total, so it may be
    // called only on an active slide, whose total is above 0.
    double Value() const { return from + (to - from) * std::min(1.0, double(done) / double(total)); }
};

// An end sync: the procedure to call and the caller's pointer for it. The id comes from a counter
// shared by all channels, and BASS_ChannelRemoveSync finds the entry by it.
struct Sync
{
    std::uint32_t id;
    BassSyncProc proc;
    void* user;
};

// One playing object of any kind, held by shared pointers. The table has one, and each call in
// progress has another, so a channel freed during a call on another thread lives until that call
// lets go. The kind, sample and handle are set before it enters the table and do not change
// afterwards, so they are read without a channel lock.
struct Channel
{
    Kind kind = Kind::Stream;
    std::uint32_t handle = 0;
    std::uint32_t sample = 0; // the sample a sample's channel plays
    // The caller's operations: may wait for the mixer's pull.
    std::mutex mutex;
    // The flags as last given. Only the loop bit has an effect, and it is passed to the voice when
    // the flags are set.
    std::uint32_t flags = 0;
    // The voice knows only playing and not playing. This flag is what separates a paused channel
    // from a stopped one.
    bool paused = false;
    // Used by music modules only, from 0 to 100. It is kept because the decoder receives the
    // converted gain, while BASS_MusicGetAttribute returns this number.
    std::uint32_t amplify = kUnityAmplify;
    // What the mixer's pull changes too (attributes, slides, syncs): held only for moments,
    // never while waiting for the mixer.
    std::mutex liveMutex;
    // The channel's own volume, 0 to 100, before the group and output volumes are multiplied in.
    int volume = kFullVolume;
    // From -100 to 100, with 0 in the middle.
    int pan = 0;
    std::uint32_t frequency = 0; // 0: the decoder's own rate
    Slide volumeSlide;
    Slide panSlide;
    Slide frequencySlide;
    // These stay registered after they fire, so a channel that reaches its end again calls them
    // again.
    std::vector<Sync> syncs;
    // Last: it goes first, and with it the mixer's calls into this channel.
    std::unique_ptr<Voice> voice;
};

// Decoded sound data with the settings that new channels of it start from. The data is shared with
// the decoders of its channels, so it outlasts the sample's removal for as long as one of them
// still holds it.
struct Sample
{
    std::shared_ptr<MusicLib::PcmData> pcm;
    BASS_SAMPLE info;
};

struct State
{
    // Guards the two tables, the counters, the buffer length and the list of stopped channels.
    std::mutex mutex;
    bool initialised = false;
    const HmMixerApi* api = nullptr;
    // Channels and samples draw from this one counter, and 0 is never handed out because it means
    // failure.
    std::uint32_t nextHandle = 1;
    std::uint32_t nextSync = 1;
    // Only stored and reported back; no playback code here reads it.
    std::uint32_t buffer = kDefaultBuffer;
    std::map<std::uint32_t, std::shared_ptr<Channel>> channels;
    std::map<std::uint32_t, std::shared_ptr<Sample>> samples;
    // The channels that BASS_Stop paused, for BASS_Start.
    std::vector<std::uint32_t> stopped;
};

// Never destroyed: the program's mixer may be gone by the time a library's statics would be.
State& TheState()
{
    static State* state = new State;
    return *state;
}

// The group volumes and the output volume, each 0 to 100. They are atomic and outside the state
// because ApplyGain reads them on the mixer's thread during a slide, where the tables' lock is not
// held.
std::atomic<int> gStreamVolume{kFullVolume};
std::atomic<int> gMusicVolume{kFullVolume};
std::atomic<int> gSampleVolume{kFullVolume};
std::atomic<int> gOutputVolume{kFullVolume};

// The caller holds the tables' lock. The values 0 and all ones are skipped: when the counter hands
// out 0xFFFFFFFF, the handle becomes 1 instead and the counter goes on at 2.
std::uint32_t NewHandle(State& state)
{
    std::uint32_t handle = state.nextHandle++;
    if (handle == 0 || handle == kError)
        handle = state.nextHandle = 1, state.nextHandle++;
    return handle;
}

// Returns a shared pointer and not a reference, so the channel stays alive after the lock is
// dropped even if another thread takes it out of the table. Null for an unknown handle.
std::shared_ptr<Channel> FindChannel(std::uint32_t handle)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    auto it = state.channels.find(handle);
    return it == state.channels.end() ? nullptr : it->second;
}

std::shared_ptr<Sample> FindSample(std::uint32_t handle)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    auto it = state.samples.find(handle);
    return it == state.samples.end() ? nullptr : it->second;
}

// A copy of the table's contents, so that callers can take each channel's lock, or wait for the
// mixer, after the tables' lock is released. A channel freed in the meantime stays alive until the
// copy goes.
std::vector<std::shared_ptr<Channel>> AllChannels()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    std::vector<std::shared_ptr<Channel>> all;
    for (auto& [handle, channel] : state.channels)
        all.push_back(channel);
    return all;
}

// Streams leave the switch and reach the last return, which also gives the compiler a result for
// every path.
int GlobalVolume(Kind kind)
{
    switch (kind)
    {
    case Kind::Music:
        return gMusicVolume;
    case Kind::SampleChannel:
        return gSampleVolume;
    case Kind::Stream:
        break;
    }
    return gStreamVolume;
}

// Under the channel's live lock.
void ApplyGain(Channel& channel)
{
    // The slide's fractional value is used as it is, so a fade moves in finer steps than the whole
    // numbers of the stored volume.
    const double volume = channel.volumeSlide.active ? channel.volumeSlide.Value() : channel.volume;
    const double pan = channel.panSlide.active ? channel.panSlide.Value() : channel.pan;
    // Three percentages multiplied into one factor. With a channel at 50, its group at 80 and the
    // output at 50, the gain is 0.5 * 0.8 * 0.5 = 0.2. The volume is a double, so no division here
    // truncates.
    const double gain =
        volume / kFullVolume * GlobalVolume(channel.kind) / kFullVolume * gOutputVolume / kFullVolume;
    channel.voice->SetVolumePan(static_cast<float>(gain), static_cast<float>(pan / kFullPan));
}

// Called under the channel's live lock, like ApplyGain. An active slide comes first, then the
// frequency that was set, then the decoder's own rate when that is 0.
void ApplyFrequency(Channel& channel)
{
    double frequency = channel.frequency != 0 ? channel.frequency : std::uint32_t(channel.voice->Rate());
    if (channel.frequencySlide.active)
        frequency = channel.frequencySlide.Value();
    channel.voice->SetFrequency(static_cast<std::uint32_t>(frequency));
}

// Run after a group or output volume changes, because each voice holds an already multiplied gain
// that would otherwise stay at the old level. Only one live lock is held at a time.
void ApplyAllGains()
{
    for (const auto& channel : AllChannels())
    {
        std::lock_guard lock(channel->liveMutex);
        ApplyGain(*channel);
    }
}

// Called on the mixer's thread after every pull: slides move on by the frames pulled, and the
// end syncs fire.
void OnPulled(Channel& channel, std::size_t frames, bool ended)
{
    std::vector<Sync> fire;
    {
        std::lock_guard lock(channel.liveMutex);
        bool gain = false;
        // The three slides run independently, each with its own length and count of frames.
        for (Slide* slide : {&channel.volumeSlide, &channel.panSlide, &channel.frequencySlide})
        {
            if (!slide->active)
                continue;
            // Progress is counted in frames pulled and not in clock time, so a slide stands still
            // while its channel is not pulled.
            slide->done += frames;
            gain = true;
            if (slide->done >= slide->total)
            {
                // The target is stored as the plain attribute and the slide switched off before
                // the gains are applied below, so the last step lands exactly on the target.
                slide->active = false;
                const int value = static_cast<int>(std::lround(slide->to));
                if (slide == &channel.volumeSlide)
                    channel.volume = value;
                else if (slide == &channel.panSlide)
                    channel.pan = value;
                else
                    channel.frequency = static_cast<std::uint32_t>(value);
            }
        }
        if (gain)
        {
            ApplyGain(channel);
            ApplyFrequency(channel);
        }
        // Copied under the lock and called after it is released. A procedure can then remove its
        // sync or set attributes, both of which take this same lock and would deadlock if it were
        // still held.
        if (ended)
            fire = channel.syncs;
    }
    // The procedure gets the sync's id, the channel's handle, a data value of 0 and its own user
    // pointer.
    for (const Sync& sync : fire)
        sync.proc(sync.id, channel.handle, 0, sync.user);
}

// A new channel over the decoder, in the tables; 0 (with the error set) when it cannot play.
std::uint32_t AddChannel(Kind kind, std::unique_ptr<MusicLib::Decoder> decoder, std::uint32_t flags,
                         std::uint32_t sample = 0)
{
    // Declared before the lock further down, so on the early return there the lock is released
    // first and the channel is destroyed afterwards without it.
    auto channel = std::make_shared<Channel>();
    channel->kind = kind;
    channel->sample = sample;
    channel->flags = flags;
    channel->voice = Voice::Create(std::move(decoder));
    if (!channel->voice)
        return Fail(BASS_ERROR_MEM, 0u);
    channel->voice->SetLooping((flags & BASS_SAMPLE_LOOP) != 0);
    // The listener holds a plain pointer. A shared one would make the channel own itself through
    // its voice, and it would never be destroyed. The pointer stays valid because the voice is the
    // first member to go.
    Channel* raw = channel.get();
    channel->voice->SetListener([raw](std::size_t frames, bool ended) { OnPulled(*raw, frames, ended); });
    {
        std::lock_guard lock(channel->liveMutex);
        ApplyGain(*channel);
    }
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Checked again under the lock: BASS_Free may have run while the file was being read and
    // decoded, and a channel added after that would miss its cleanup.
    if (!state.initialised)
        return Fail(BASS_ERROR_INIT, 0u);
    channel->handle = NewHandle(state);
    state.channels[channel->handle] = channel;
    return Succeed(channel->handle);
}

// Takes a channel of the kind out of the tables; it is destroyed when the caller lets it go.
std::shared_ptr<Channel> RemoveChannel(std::uint32_t handle, Kind kind)
{
    // A handle of another kind counts as unknown, so a stream cannot be taken out through the
    // music call.
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    auto it = state.channels.find(handle);
    if (it == state.channels.end() || it->second->kind != kind)
        return nullptr;
    // The reference moves to the caller instead of ending here, because destroying the voice waits
    // for the mixer and must not happen under the tables' lock.
    std::shared_ptr<Channel> channel = std::move(it->second);
    state.channels.erase(it);
    return channel;
}

bool Initialised()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.initialised;
}

// The bytes a load names: memory (with a length) or a file (the part from offset).
bool LoadBytes(int memory, const void* file, std::uint64_t offset, std::uint64_t length,
               MusicLib::Bytes& bytes)
{
    if (memory != 0)
    {
        // Memory carries no size of its own, so a length of 0 is refused, as is one above the
        // limit. Both are checked before anything is copied.
        if (file == nullptr || length == 0 || length > MusicLib::kMaxFileBytes)
            return Fail(BASS_ERROR_ILLPARAM, false);
        bytes = MusicLib::CopyBytes(file, offset, length);
        return true;
    }
    if (!MusicLib::ReadFileBytes(static_cast<const char*>(file), offset, length, bytes))
        return Fail(BASS_ERROR_FILEOPEN, false);
    return true;
}

// A stream or a music module from what a load names.
std::uint32_t LoadChannel(Kind kind, int memory, const void* file, std::uint64_t offset, std::uint64_t length,
                          std::uint32_t flags)
{
    // An early check that spares the reading and decoding. AddChannel makes the binding one under
    // the lock.
    if (!Initialised())
        return Fail(BASS_ERROR_INIT, 0u);
    MusicLib::Bytes bytes;
    // LoadBytes has already set the error code, so only the 0 is passed on here.
    if (!LoadBytes(memory, file, offset, length, bytes))
        return 0;
    std::unique_ptr<MusicLib::Decoder> decoder;
    // Each kind has its own way of opening, so module data given to the stream call is not tried
    // as a module. ModuleOf depends on this: a music channel's decoder is always a ModuleDecoder.
    if (kind == Kind::Music)
        decoder = MusicLib::ModuleDecoder::Open(bytes);
    else
        decoder = MusicLib::OpenStream(std::move(bytes));
    if (!decoder)
        return Fail(BASS_ERROR_FILEFORM, 0u);
    return AddChannel(kind, std::move(decoder), flags);
}

// Serves the music and stream calls only. The channels of samples go with their sample or in
// BASS_Free.
int FreeChannel(std::uint32_t handle, Kind kind)
{
    // Destroyed here, with no lock held.
    if (!RemoveChannel(handle, kind))
        return Fail(BASS_ERROR_HANDLE, 0);
    return Succeed(1);
}

// Accepts the keep value, 0 for the data's own rate, or 100 to 100000. So 44100 passes and 50 does
// not.
bool ValidFrequency(int frequency)
{
    return frequency == BASS_KEEP_FREQUENCY || frequency == 0 ||
           (frequency >= int(kMinFrequency) && frequency <= int(kMaxFrequency));
}

// A pan outside -100 to 100 is refused, whereas the channel calls clamp a volume.
bool ValidPan(int pan)
{
    return pan == BASS_KEEP_PAN || (pan >= -kFullPan && pan <= kFullPan);
}

// An unchecked cast, valid only for a channel of kind Music. Every caller tests the kind first.
MusicLib::ModuleDecoder& ModuleOf(MusicLib::Decoder& decoder)
{
    return static_cast<MusicLib::ModuleDecoder&>(decoder);
}

// Two bytes for each 16-bit sample: 4 for stereo and 2 for mono. It converts between the byte
// positions of the exports and the frames of the decoders.
std::uint64_t BytesPerFrame(const Channel& channel)
{
    return std::uint64_t(channel.voice->Channels()) * 2;
}

} // namespace

// ---- Output ----

BASS_EXPORT int BASS_Init(int device, std::uint32_t /*frequency*/, std::uint32_t /*flags*/, void* /*window*/,
                          const void* /*classId*/)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // A second call without BASS_Free in between fails, so the mixer's output is acquired once and
    // released once.
    if (state.initialised)
        return Fail(BASS_ERROR_ALREADY, 0);
    if (device < kBassDefaultDevice || device > kBassFirstDevice)
        return Fail(BASS_ERROR_DEVICE, 0);
    state.api = MusicLib::FindMixer();
    // The flag is set only after the output has been acquired, so a failed call can be repeated.
    if (state.api == nullptr || state.api->AcquireOutput() == 0)
        return Fail(BASS_ERROR_DRIVER, 0);
    state.initialised = true;
    state.stopped.clear();
    return Succeed(1);
}

BASS_EXPORT int BASS_Free()
{
    State& state = TheState();
    // Receives the whole channel table so that the channels are destroyed after the lock is
    // released. Their destruction waits for the mixer, whose thread may be inside a sync procedure
    // that needs the tables' lock to look up a handle.
    std::map<std::uint32_t, std::shared_ptr<Channel>> channels;
    {
        std::lock_guard lock(state.mutex);
        if (!state.initialised)
            return Fail(BASS_ERROR_INIT, 0);
        channels.swap(state.channels);
        state.samples.clear();
        state.stopped.clear();
        state.initialised = false;
    }
    channels.clear();
    // The output is given back after the table's references to the channels are dropped.
    state.api->ReleaseOutput();
    return Succeed(1);
}

BASS_EXPORT int BASS_Stop()
{
    if (!Initialised())
        return Fail(BASS_ERROR_INIT, 0);
    std::vector<std::uint32_t> stopped;
    for (const auto& channel : AllChannels())
    {
        std::lock_guard lock(channel->mutex);
        // Only playing channels are stopped and noted, so BASS_Start does not start one that was
        // idle. The paused flag is left alone.
        if (channel->voice->IsPlaying())
        {
            channel->voice->Stop();
            stopped.push_back(channel->handle);
        }
    }
    // The handles are added only now, after all channel locks are released, so the tables' lock is
    // not taken while a channel's lock is held.
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.stopped.insert(state.stopped.end(), stopped.begin(), stopped.end());
    return Succeed(1);
}

BASS_EXPORT int BASS_Start()
{
    State& state = TheState();
    std::vector<std::uint32_t> stopped;
    {
        std::lock_guard lock(state.mutex);
        if (!state.initialised)
            return Fail(BASS_ERROR_INIT, 0);
        // The list is taken and emptied in one step, so a second BASS_Start finds nothing to
        // resume.
        stopped.swap(state.stopped);
    }
    for (std::uint32_t handle : stopped)
    {
        // Handles are kept and not pointers, so a channel freed since the stop is simply skipped.
        if (auto channel = FindChannel(handle))
        {
            std::lock_guard lock(channel->mutex);
            if (!channel->paused)
                channel->voice->Play();
        }
    }
    return Succeed(1);
}

BASS_EXPORT int BASS_SetGlobalVolumes(int music, int sample, int stream)
{
    // All three are checked before any is stored, so a refused call changes nothing.
    if (music > kFullVolume || sample > kFullVolume || stream > kFullVolume)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    // A negative value leaves its group as it is: (-1, 40, -1) changes only the samples.
    if (music >= 0)
        gMusicVolume = music;
    if (sample >= 0)
        gSampleVolume = sample;
    if (stream >= 0)
        gStreamVolume = stream;
    ApplyAllGains();
    return Succeed(1);
}

BASS_EXPORT int BASS_SetVolume(std::uint32_t volume)
{
    if (volume > std::uint32_t(kFullVolume))
        return Fail(BASS_ERROR_ILLPARAM, 0);
    // Scales the gain of the channels here and does not touch the system's own volume. It is
    // accepted before BASS_Init too, since it only stores a number and updates the channels there
    // are.
    gOutputVolume = static_cast<int>(volume);
    ApplyAllGains();
    return Succeed(1);
}

BASS_EXPORT int BASS_GetVolume()
{
    if (!Initialised())
        return Fail(BASS_ERROR_INIT, -1);
    return Succeed(gOutputVolume.load());
}

BASS_EXPORT std::uint32_t BASS_SetConfig(std::uint32_t option, std::uint32_t value)
{
    switch (option)
    {
    case BASS_CONFIG_BUFFER: {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        // The value returned is the one stored after clamping, which may differ from the one asked
        // for.
        state.buffer = std::clamp(value, kMinBuffer, kMaxBuffer);
        return Succeed(state.buffer);
    }
    case BASS_CONFIG_GVOL_SAMPLE:
    case BASS_CONFIG_GVOL_STREAM:
    case BASS_CONFIG_GVOL_MUSIC: {
        // Limited while still unsigned, so a huge value becomes 100 and cannot turn negative in
        // the conversion to int.
        const int volume = static_cast<int>(std::min<std::uint32_t>(value, kFullVolume));
        (option == BASS_CONFIG_GVOL_SAMPLE   ? gSampleVolume
         : option == BASS_CONFIG_GVOL_STREAM ? gStreamVolume
                                             : gMusicVolume) = volume;
        ApplyAllGains();
        return Succeed(std::uint32_t(volume));
    }
    default:
        return Fail(BASS_ERROR_ILLTYPE, kError);
    }
}

BASS_EXPORT std::uint32_t BASS_GetConfig(std::uint32_t option)
{
    switch (option)
    {
    case BASS_CONFIG_BUFFER: {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        return Succeed(state.buffer);
    }
    case BASS_CONFIG_GVOL_SAMPLE:
        return Succeed(std::uint32_t(gSampleVolume.load()));
    case BASS_CONFIG_GVOL_STREAM:
        return Succeed(std::uint32_t(gStreamVolume.load()));
    case BASS_CONFIG_GVOL_MUSIC:
        return Succeed(std::uint32_t(gMusicVolume.load()));
    default:
        return Fail(BASS_ERROR_ILLTYPE, kError);
    }
}

BASS_EXPORT int BASS_GetInfo(BASS_INFO* info)
{
    if (info == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!state.initialised)
        return Fail(BASS_ERROR_INIT, 0);
    // The mixer's rate, whatever frequency BASS_Init was given, since that argument is ignored.
    info->outputRate = static_cast<std::uint32_t>(state.api->outputRate);
    info->speakers = 2;
    info->bufferLength = state.buffer;
    info->latency = kLatencyMilliseconds;
    return Succeed(1);
}

BASS_EXPORT std::uint32_t BASS_GetVersion()
{
    // Leaves the thread's error code alone, as does BASS_ErrorGetCode; neither goes through
    // Succeed.
    return kVersion;
}

BASS_EXPORT int BASS_ErrorGetCode()
{
    return tError;
}

BASS_EXPORT std::uint32_t BASS_PluginLoad(const char* /*file*/, std::uint32_t /*flags*/)
{
    // Every format the library knows is built in.
    return Fail(BASS_ERROR_NOTAVAIL, 0u);
}

// ---- Channels ----

BASS_EXPORT int BASS_ChannelPlay(std::uint32_t handle, int restart)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    std::lock_guard lock(channel->mutex);
    if (restart != 0)
    {
        // A module restarts by order and row, other data by frame. Without restart, the channel
        // plays on from its present position.
        const bool music = channel->kind == Kind::Music;
        channel->voice->Reposition([music](MusicLib::Decoder& decoder) {
            return music ? ModuleOf(decoder).SetOrder(0, 0) : decoder.Seek(0);
        });
    }
    channel->paused = false;
    channel->voice->Play();
    return Succeed(1);
}

BASS_EXPORT int BASS_ChannelStop(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    std::lock_guard lock(channel->mutex);
    // Clearing the flag makes a paused channel count as stopped in BASS_ChannelIsActive.
    channel->paused = false;
    channel->voice->Stop();
    return Succeed(1);
}

BASS_EXPORT int BASS_ChannelPause(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    std::lock_guard lock(channel->mutex);
    // A channel that is stopped or already paused fails here and keeps its state.
    if (!channel->voice->IsPlaying())
        return Fail(BASS_ERROR_NOPLAY, 0);
    channel->voice->Stop();
    channel->paused = true;
    return Succeed(1);
}

BASS_EXPORT std::uint32_t BASS_ChannelIsActive(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, BASS_ACTIVE_STOPPED);
    std::lock_guard lock(channel->mutex);
    // Tested before the voice, because a paused channel's voice is not playing either and would be
    // reported as stopped.
    if (channel->paused)
        return Succeed(BASS_ACTIVE_PAUSED);
    return Succeed(channel->voice->IsPlaying() ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED);
}

BASS_EXPORT int BASS_ChannelSetAttributes(std::uint32_t handle, int frequency, int volume, int pan)
{
    // An unknown handle also reads as stopped; only the error code tells the two apart.
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    // Frequency and pan are both checked before the lock, so a refused call has changed no
    // attribute.
    if (!ValidFrequency(frequency) || !ValidPan(pan))
        return Fail(BASS_ERROR_ILLPARAM, 0);
    std::lock_guard lock(channel->liveMutex);
    // Each attribute that is given also ends its slide. Otherwise the slide would still override
    // the new value, and would store its own target over it when done. An attribute passed as keep
    // leaves its slide running.
    if (frequency != BASS_KEEP_FREQUENCY)
    {
        channel->frequency = static_cast<std::uint32_t>(frequency);
        channel->frequencySlide.active = false;
    }
    if (volume != BASS_KEEP_VOLUME)
    {
        channel->volume = std::clamp(volume, 0, kFullVolume);
        channel->volumeSlide.active = false;
    }
    if (pan != BASS_KEEP_PAN)
    {
        channel->pan = pan;
        channel->panSlide.active = false;
    }
    ApplyGain(*channel);
    ApplyFrequency(*channel);
    return Succeed(1);
}

BASS_EXPORT int BASS_ChannelGetAttributes(std::uint32_t handle, std::uint32_t* frequency,
                                          std::uint32_t* volume, int* pan)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    std::lock_guard lock(channel->liveMutex);
    // Null pointers are allowed for values the caller does not want. A frequency of 0 is reported
    // as the decoder's own rate.
    if (frequency != nullptr)
        *frequency = channel->frequency != 0 ? channel->frequency : std::uint32_t(channel->voice->Rate());
    if (volume != nullptr)
        *volume = static_cast<std::uint32_t>(channel->volume);
    if (pan != nullptr)
        *pan = channel->pan;
    return Succeed(1);
}

BASS_EXPORT int BASS_ChannelSlideAttributes(std::uint32_t handle, int frequency, int volume, int pan,
                                            std::uint32_t milliseconds)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    if (!ValidFrequency(frequency) || !ValidPan(pan))
        return Fail(BASS_ERROR_ILLPARAM, 0);
    std::lock_guard lock(channel->liveMutex);
    // The slide's length is counted at the decoder's own rate: 500 ms at 44100 gives 22050 frames.
    // The product is 64 bits wide, so long times do not overflow before the division.
    const std::uint64_t frames = std::uint64_t(milliseconds) * std::uint64_t(channel->voice->Rate()) / 1000;
    auto start = [frames](Slide& slide, double from, double to) {
        // With no frames to cover, the slide stays inactive, and each branch below stores its
        // target at once. This also keeps a total of 0 away from Slide::Value.
        slide.active = frames > 0;
        slide.from = from;
        slide.to = to;
        slide.total = frames;
        slide.done = 0;
    };
    if (frequency != BASS_KEEP_FREQUENCY)
    {
        const std::uint32_t from =
            channel->frequency != 0 ? channel->frequency : std::uint32_t(channel->voice->Rate());
        // A target of 0 is replaced by the actual rate, since a slide needs two real numbers to
        // move between.
        const std::uint32_t to =
            frequency != 0 ? std::uint32_t(frequency) : std::uint32_t(channel->voice->Rate());
        start(channel->frequencySlide, from, to);
        if (frames == 0)
            channel->frequency = to;
    }
    if (volume != BASS_KEEP_VOLUME)
    {
        const int to = std::clamp(volume, 0, kFullVolume);
        start(channel->volumeSlide, channel->volume, to);
        if (frames == 0)
            channel->volume = to;
    }
    if (pan != BASS_KEEP_PAN)
    {
        start(channel->panSlide, channel->pan, pan);
        if (frames == 0)
            channel->pan = pan;
    }
    ApplyGain(*channel);
    ApplyFrequency(*channel);
    return Succeed(1);
}

BASS_EXPORT std::uint32_t BASS_ChannelIsSliding(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0u);
    std::lock_guard lock(channel->liveMutex);
    // A set of bits, one for each attribute still moving; 0 with no error means that none is.
    std::uint32_t sliding = 0;
    if (channel->frequencySlide.active)
        sliding |= BASS_SLIDE_FREQUENCY;
    if (channel->volumeSlide.active)
        sliding |= BASS_SLIDE_VOLUME;
    if (channel->panSlide.active)
        sliding |= BASS_SLIDE_PAN;
    return Succeed(sliding);
}

BASS_EXPORT int BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t position)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    std::lock_guard lock(channel->mutex);
    const auto low = static_cast<std::uint32_t>(position);
    bool moved = false;
    // Music has two position forms, told apart by a flag in the low 32 bits. Other kinds do not
    // look at the flag and take the whole value as bytes.
    if (channel->kind == Kind::Music && (low & BASS_MUSIC_ORDER_POSITION) != 0)
    {
        // The order is in bits 0 to 15 and the row in bits 16 to 30. With the flag set, 0x00020005
        // in the other bits means order 5, row 2.
        const int order = static_cast<int>(low & 0xFFFFu);
        const int row = static_cast<int>((low >> 16) & 0x7FFFu);
        moved = channel->voice->Reposition(
            [order, row](MusicLib::Decoder& decoder) { return ModuleOf(decoder).SetOrder(order, row); });
    }
    else
    {
        // Rounded down to a whole frame: byte 10 of a stereo channel, at 4 bytes a frame, is frame
        // 2.
        const std::uint64_t frame = position / BytesPerFrame(*channel);
        moved =
            channel->voice->Reposition([frame](MusicLib::Decoder& decoder) { return decoder.Seek(frame); });
    }
    return moved ? Succeed(1) : Fail(BASS_ERROR_POSITION, 0);
}

BASS_EXPORT std::uint64_t BASS_ChannelGetPosition(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, kNoLength);
    // Always in bytes, for music as well; BASS_MusicGetOrderPosition gives the order and row.
    return Succeed(channel->voice->Position() * BytesPerFrame(*channel));
}

BASS_EXPORT std::uint64_t BASS_ChannelGetLength(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, kNoLength);
    const std::uint64_t frames =
        channel->voice->WithDecoder([](MusicLib::Decoder& decoder) { return decoder.Length(); });
    // A decoder length of 0 is reported as not available and not as an empty channel.
    if (frames == 0)
        return Fail(BASS_ERROR_NOTAVAIL, kNoLength);
    return Succeed(frames * BytesPerFrame(*channel));
}

BASS_EXPORT int BASS_ChannelSetFlags(std::uint32_t handle, std::uint32_t flags)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    std::lock_guard lock(channel->mutex);
    // Replaces the whole set, so a call that leaves out the loop bit turns looping off.
    channel->flags = flags;
    channel->voice->SetLooping((flags & BASS_SAMPLE_LOOP) != 0);
    return Succeed(1);
}

BASS_EXPORT std::uint32_t BASS_ChannelGetLevel(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, kError);
    // A channel that is not playing gives level 0 with an error code, while an unknown handle
    // gives all ones.
    if (!channel->voice->IsPlaying())
        return Fail(BASS_ERROR_NOPLAY, 0u);
    return Succeed(channel->voice->Level());
}

BASS_EXPORT std::uint32_t BASS_ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, kError);
    // Spectrum data is asked for by bits within the length, so they must be ruled out before the
    // length can be used as a count of bytes.
    if ((length & BASS_DATA_FFT) != 0)
        return Fail(BASS_ERROR_NOTAVAIL, kError);
    if (buffer == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, kError);
    return Succeed(static_cast<std::uint32_t>(channel->voice->LastData(buffer, length)));
}

BASS_EXPORT std::uint32_t BASS_ChannelSetSync(std::uint32_t handle, std::uint32_t type,
                                              std::uint64_t /*parameter*/, BassSyncProc proc, void* user)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0u);
    // Only the end of the channel can be watched. Other types are refused at once, so no caller
    // waits for a call that never comes.
    if (type != BASS_SYNC_END)
        return Fail(BASS_ERROR_ILLTYPE, 0u);
    if (proc == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0u);
    // The id is drawn in its own block so that the tables' lock is released before the live lock
    // is taken; the two are never held together here.
    std::uint32_t id = 0;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        id = state.nextSync++;
    }
    std::lock_guard lock(channel->liveMutex);
    channel->syncs.push_back({id, proc, user});
    return Succeed(id);
}

BASS_EXPORT int BASS_ChannelRemoveSync(std::uint32_t handle, std::uint32_t sync)
{
    auto channel = FindChannel(handle);
    if (!channel)
        return Fail(BASS_ERROR_HANDLE, 0);
    // The live lock keeps the list from changing while OnPulled copies it. A copy taken just
    // before the removal can still call the procedure once more.
    std::lock_guard lock(channel->liveMutex);
    auto it = std::find_if(channel->syncs.begin(), channel->syncs.end(),
                           [sync](const Sync& s) { return s.id == sync; });
    if (it == channel->syncs.end())
        return Fail(BASS_ERROR_HANDLE, 0);
    channel->syncs.erase(it);
    return Succeed(1);
}

BASS_EXPORT int BASS_ChannelPreBuf(std::uint32_t handle, std::uint32_t /*milliseconds*/)
{
    // The mixer pulls what it needs as it plays; there is nothing to fill ahead.
    return FindChannel(handle) ? Succeed(1) : Fail(BASS_ERROR_HANDLE, 0);
}

// ---- Effects: the library has none ----

BASS_EXPORT std::uint32_t BASS_ChannelSetFX(std::uint32_t handle, std::uint32_t /*type*/, int /*priority*/)
{
    // A valid handle gets not available and an unknown one a handle error, so a caller can tell a
    // missing feature from a mistake.
    return FindChannel(handle) ? Fail(BASS_ERROR_NOTAVAIL, 0u) : Fail(BASS_ERROR_HANDLE, 0u);
}

BASS_EXPORT int BASS_ChannelRemoveFX(std::uint32_t handle, std::uint32_t /*effect*/)
{
    return FindChannel(handle) ? Fail(BASS_ERROR_NOTAVAIL, 0) : Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT int BASS_FXSetParameters(std::uint32_t /*effect*/, const void* /*parameters*/)
{
    // BASS_ChannelSetFX never returns an effect, so no effect handle can be valid here.
    return Fail(BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT int BASS_FXGetParameters(std::uint32_t /*effect*/, void* /*parameters*/)
{
    return Fail(BASS_ERROR_HANDLE, 0);
}

// ---- Music modules ----

BASS_EXPORT std::uint32_t BASS_MusicLoad(int memory, const void* file, std::uint64_t offset,
                                         std::uint32_t length, std::uint32_t flags,
                                         std::uint32_t /*frequency*/)
{
    return LoadChannel(Kind::Music, memory, file, offset, length, flags);
}

BASS_EXPORT int BASS_MusicFree(std::uint32_t handle)
{
    return FreeChannel(handle, Kind::Music);
}

BASS_EXPORT std::uint32_t BASS_MusicGetAttribute(std::uint32_t handle, std::uint32_t attribute)
{
    auto channel = FindChannel(handle);
    // A handle of another kind is refused before anything treats its decoder as a module.
    if (!channel || channel->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, kError);
    if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY)
        return Fail(BASS_ERROR_ILLTYPE, kError);
    std::lock_guard lock(channel->mutex);
    return Succeed(channel->amplify);
}

BASS_EXPORT int BASS_MusicSetAttribute(std::uint32_t handle, std::uint32_t attribute, std::uint32_t value)
{
    auto channel = FindChannel(handle);
    if (!channel || channel->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, 0);
    if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY)
        return Fail(BASS_ERROR_ILLTYPE, 0);
    std::lock_guard lock(channel->mutex);
    // Values above 100 are limited, not refused, and the limited value is what
    // BASS_MusicGetAttribute returns.
    channel->amplify = std::min<std::uint32_t>(value, kFullVolume);
    // The ratio to 50 becomes hundredths of a decibel: 100 gives 2000 * log10(2) = 602, 50 gives 0
    // and 25 gives -602. For 0 the logarithm has no finite value, so the fixed silent level is
    // used.
    const int millibel =
        channel->amplify == 0
            ? kSilentMillibel
            : static_cast<int>(
                  std::lround(kMillibelPerDecade * std::log10(double(channel->amplify) / kUnityAmplify)));
    channel->voice->WithDecoder(
        [millibel](MusicLib::Decoder& decoder) { ModuleOf(decoder).SetGainMillibel(millibel); });
    return Succeed(1);
}

BASS_EXPORT std::uint32_t BASS_MusicGetOrders(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel || channel->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, kError);
    return Succeed(static_cast<std::uint32_t>(
        channel->voice->WithDecoder([](MusicLib::Decoder& decoder) { return ModuleOf(decoder).Orders(); })));
}

BASS_EXPORT std::uint32_t BASS_MusicGetOrderPosition(std::uint32_t handle)
{
    auto channel = FindChannel(handle);
    if (!channel || channel->kind != Kind::Music)
        return Fail(BASS_ERROR_HANDLE, kError);
    // Order and row are read in one visit to the decoder, so they belong to the same moment. Order
    // 5, row 2 gives 0x00020005, the layout that BASS_ChannelSetPosition takes apart.
    return Succeed(channel->voice->WithDecoder([](MusicLib::Decoder& decoder) {
        auto& module = ModuleOf(decoder);
        return (static_cast<std::uint32_t>(module.CurrentOrder()) & 0xFFFFu) |
               (static_cast<std::uint32_t>(module.CurrentRow()) << 16);
    }));
}

// ---- Streams ----

BASS_EXPORT std::uint32_t BASS_StreamCreateFile(int memory, const void* file, std::uint64_t offset,
                                                std::uint64_t length, std::uint32_t flags)
{
    return LoadChannel(Kind::Stream, memory, file, offset, length, flags);
}

BASS_EXPORT int BASS_StreamFree(std::uint32_t handle)
{
    return FreeChannel(handle, Kind::Stream);
}

// ---- Samples ----

BASS_EXPORT std::uint32_t BASS_SampleLoad(int memory, const void* file, std::uint64_t offset,
                                          std::uint32_t length, std::uint32_t maxChannels,
                                          std::uint32_t flags)
{
    if (!Initialised())
        return Fail(BASS_ERROR_INIT, 0u);
    MusicLib::Bytes bytes;
    if (!LoadBytes(memory, file, offset, length, bytes))
        return 0;
    auto sample = std::make_shared<Sample>();
    // The data is decoded once, in full, and before the tables' lock is taken, so a long sample
    // does not hold up other calls. Its channels then only read from the result.
    sample->pcm = MusicLib::DecodeWhole(std::move(bytes));
    if (!sample->pcm)
        return Fail(BASS_ERROR_FILEFORM, 0u);
    sample->info.frequency = static_cast<std::uint32_t>(sample->pcm->rate);
    sample->info.flags = flags;
    sample->info.length = static_cast<std::uint32_t>(sample->pcm->bytes.size());
    // At least one channel, so that a maximum of 0 does not leave a sample that can never play.
    sample->info.maxChannels = std::max<std::uint32_t>(maxChannels, 1);
    sample->info.channels = static_cast<std::uint32_t>(sample->pcm->channels);
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Loading makes no channel; BASS_SampleGetChannel does that with this handle.
    const std::uint32_t handle = NewHandle(state);
    state.samples[handle] = std::move(sample);
    return Succeed(handle);
}

BASS_EXPORT int BASS_SampleFree(std::uint32_t handle)
{
    State& state = TheState();
    std::vector<std::shared_ptr<Channel>> channels;
    {
        std::lock_guard lock(state.mutex);
        // Once the sample has left the table, the rest of this block, under the same lock, takes
        // out every channel that plays it.
        if (state.samples.erase(handle) == 0)
            return Fail(BASS_ERROR_HANDLE, 0);
        for (auto it = state.channels.begin(); it != state.channels.end();)
        {
            if (it->second->kind == Kind::SampleChannel && it->second->sample == handle)
            {
                channels.push_back(std::move(it->second));
                // erase returns the next entry, which keeps the loop valid; the iterator to the
                // erased one must not be advanced.
                it = state.channels.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    // The last step, outside the lock, because destroying a channel waits for the mixer's pull.
    channels.clear();
    return Succeed(1);
}

BASS_EXPORT int BASS_SampleGetInfo(std::uint32_t handle, BASS_SAMPLE* info)
{
    auto sample = FindSample(handle);
    if (!sample)
        return Fail(BASS_ERROR_HANDLE, 0);
    if (info == nullptr)
        return Fail(BASS_ERROR_ILLPARAM, 0);
    // The tables' lock also guards a sample's settings, so this copy cannot mix old and new values
    // from BASS_SampleSetInfo.
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    *info = sample->info;
    return Succeed(1);
}

BASS_EXPORT int BASS_SampleSetInfo(std::uint32_t handle, const BASS_SAMPLE* info)
{
    auto sample = FindSample(handle);
    if (!sample)
        return Fail(BASS_ERROR_HANDLE, 0);
    if (info == nullptr || !ValidFrequency(int(info->frequency)) || !ValidPan(info->pan))
        return Fail(BASS_ERROR_ILLPARAM, 0);
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Its length and channels are the data's own.
    sample->info.frequency = info->frequency != 0 ? info->frequency : std::uint32_t(sample->pcm->rate);
    // These settings are copied into a channel when it is made, so channels that already exist
    // keep theirs.
    sample->info.volume = std::min<std::uint32_t>(info->volume, kFullVolume);
    sample->info.pan = info->pan;
    sample->info.flags = info->flags;
    sample->info.maxChannels = std::max<std::uint32_t>(info->maxChannels, 1);
    return Succeed(1);
}

BASS_EXPORT std::uint32_t BASS_SampleGetChannel(std::uint32_t handle, int onlyNew)
{
    std::shared_ptr<Sample> sample;
    BASS_SAMPLE info;
    std::shared_ptr<Channel> reuse;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        auto it = state.samples.find(handle);
        if (it == state.samples.end())
            return Fail(BASS_ERROR_HANDLE, 0u);
        sample = it->second;
        // The settings are copied under the lock, since the new channel is set up after it is
        // released.
        info = sample->info;
        std::uint32_t live = 0;
        for (auto& [id, channel] : state.channels)
        {
            if (channel->kind == Kind::SampleChannel && channel->sample == handle)
            {
                ++live;
                // The table is ordered by handle and the counter counts up, so the first match is
                // the channel made earliest.
                if (!reuse)
                    reuse = channel;
            }
        }
        // With a maximum of 2 and one channel, the candidate is dropped and a new one is made.
        // With two, the first is reused, or the call fails if only a new channel will do.
        if (live < info.maxChannels)
            reuse.reset();
        else if (onlyNew != 0)
            return Fail(BASS_ERROR_NOCHAN, 0u);
    }
    if (reuse)
    {
        // Every channel the sample may have is taken: the oldest starts over.
        std::lock_guard lock(reuse->mutex);
        // Stopped and rewound but not started: the caller plays it, as it would a new one. Its
        // volume, pan and frequency stay as they were last set.
        reuse->voice->Stop();
        reuse->voice->Reposition([](MusicLib::Decoder& decoder) { return decoder.Seek(0); });
        return Succeed(reuse->handle);
    }
    // Each channel gets its own decoder, and so its own position, over the same decoded data. The
    // sample's handle ties the channel to it for counting, stopping and freeing.
    const std::uint32_t made = AddChannel(
        Kind::SampleChannel, std::make_unique<MusicLib::PcmDecoder>(sample->pcm), info.flags, handle);
    if (made == 0)
        return 0;
    // AddChannel starts a channel at full volume and the data's own rate. The sample's settings
    // replace these before the caller has the handle to play it.
    auto channel = FindChannel(made);
    std::lock_guard lock(channel->liveMutex);
    channel->volume = static_cast<int>(info.volume);
    channel->pan = info.pan;
    channel->frequency = info.frequency;
    ApplyGain(*channel);
    ApplyFrequency(*channel);
    return Succeed(made);
}

BASS_EXPORT int BASS_SampleStop(std::uint32_t handle)
{
    // Without this check an unknown sample would look like one that has no channels, and the call
    // would report success.
    if (!FindSample(handle))
        return Fail(BASS_ERROR_HANDLE, 0);
    for (const auto& channel : AllChannels())
    {
        if (channel->kind != Kind::SampleChannel || channel->sample != handle)
            continue;
        std::lock_guard lock(channel->mutex);
        channel->paused = false;
        channel->voice->Stop();
    }
    return Succeed(1);
}

// Every export has the signature that the player's table gives it.
#define HM_CHECK_EXPORT(name, member)                                                                        \
    static_assert(std::is_same_v<decltype(&name), decltype(BASS_INSTANCE::member)>,                          \
                  #name " does not match the table")
// Compares the whole function type, result and parameters, so a changed signature stops the build
// instead of corrupting a call made through the table. The table's member for this export is named
// BASS_InitNewer.
HM_CHECK_EXPORT(BASS_Init, BASS_InitNewer);
HM_CHECK_EXPORT(BASS_Free, BASS_Free);
HM_CHECK_EXPORT(BASS_Stop, BASS_Stop);
HM_CHECK_EXPORT(BASS_Start, BASS_Start);
HM_CHECK_EXPORT(BASS_SetGlobalVolumes, BASS_SetGlobalVolumes);
HM_CHECK_EXPORT(BASS_SetVolume, BASS_SetVolume);
HM_CHECK_EXPORT(BASS_SetConfig, BASS_SetConfig);
HM_CHECK_EXPORT(BASS_GetConfig, BASS_GetConfig);
HM_CHECK_EXPORT(BASS_GetVolume, BASS_GetVolume);
HM_CHECK_EXPORT(BASS_GetInfo, BASS_GetInfo);
HM_CHECK_EXPORT(BASS_GetVersion, BASS_GetVersion);
HM_CHECK_EXPORT(BASS_ChannelStop, BASS_ChannelStop);
HM_CHECK_EXPORT(BASS_ChannelPlay, BASS_ChannelPlay);
HM_CHECK_EXPORT(BASS_ChannelPause, BASS_ChannelPause);
HM_CHECK_EXPORT(BASS_ChannelSetAttributes, BASS_ChannelSetAttributes);
HM_CHECK_EXPORT(BASS_ChannelGetAttributes, BASS_ChannelGetAttributes);
HM_CHECK_EXPORT(BASS_ChannelSetPosition, BASS_ChannelSetPosition);
HM_CHECK_EXPORT(BASS_ChannelGetPosition, BASS_ChannelGetPosition);
HM_CHECK_EXPORT(BASS_ChannelIsActive, BASS_ChannelIsActive);
HM_CHECK_EXPORT(BASS_ChannelSetFlags, BASS_ChannelSetFlags);
HM_CHECK_EXPORT(BASS_ChannelSlideAttributes, BASS_ChannelSlideAttributes);
HM_CHECK_EXPORT(BASS_ChannelIsSliding, BASS_ChannelIsSliding);
HM_CHECK_EXPORT(BASS_ChannelGetLevel, BASS_ChannelGetLevel);
HM_CHECK_EXPORT(BASS_ChannelSetSync, BASS_ChannelSetSync);
HM_CHECK_EXPORT(BASS_ChannelRemoveSync, BASS_ChannelRemoveSync);
HM_CHECK_EXPORT(BASS_ChannelGetData, BASS_ChannelGetData);
HM_CHECK_EXPORT(BASS_FXSetParameters, BASS_FXSetParameters);
HM_CHECK_EXPORT(BASS_FXGetParameters, BASS_FXGetParameters);
HM_CHECK_EXPORT(BASS_ChannelSetFX, BASS_ChannelSetFX);
HM_CHECK_EXPORT(BASS_ChannelRemoveFX, BASS_ChannelRemoveFX);
// Another export whose table member has a different name; the check pairs BASS_MusicLoad with
// BASS_MusicLoadNewer.
HM_CHECK_EXPORT(BASS_MusicLoad, BASS_MusicLoadNewer);
HM_CHECK_EXPORT(BASS_MusicFree, BASS_MusicFree);
HM_CHECK_EXPORT(BASS_MusicGetAttribute, BASS_MusicGetAttribute);
HM_CHECK_EXPORT(BASS_MusicSetAttribute, BASS_MusicSetAttribute);
HM_CHECK_EXPORT(BASS_StreamCreateFile, BASS_StreamCreateFile);
HM_CHECK_EXPORT(BASS_StreamFree, BASS_StreamFree);
HM_CHECK_EXPORT(BASS_MusicGetOrders, BASS_MusicGetOrders);
HM_CHECK_EXPORT(BASS_MusicGetOrderPosition, BASS_MusicGetOrderPosition);
HM_CHECK_EXPORT(BASS_SampleLoad, BASS_SampleLoad);
HM_CHECK_EXPORT(BASS_SampleFree, BASS_SampleFree);
HM_CHECK_EXPORT(BASS_SampleSetInfo, BASS_SampleSetInfo);
HM_CHECK_EXPORT(BASS_SampleGetInfo, BASS_SampleGetInfo);
HM_CHECK_EXPORT(BASS_SampleGetChannel, BASS_SampleGetChannel);
HM_CHECK_EXPORT(BASS_SampleStop, BASS_SampleStop);
HM_CHECK_EXPORT(BASS_ErrorGetCode, BASS_ErrorGetCode);
HM_CHECK_EXPORT(BASS_PluginLoad, BASS_PluginLoad);
HM_CHECK_EXPORT(BASS_ChannelGetLength, BASS_ChannelGetLength);
HM_CHECK_EXPORT(BASS_ChannelPreBuf, BASS_ChannelPreBuf);

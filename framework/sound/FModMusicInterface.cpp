// The FMOD music player.
#include "framework/sound/FModMusicInterface.h"

#include "framework/sound/DSoundManager.h"
#include "framework/sound/FmodInstance.h"
#include "framework/util/Common.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Vesk
{

namespace
{

// FMOD's default volume and centre pan for a new sample, and its priority.
constexpr int kSampleVolume = 255;
constexpr int kSampleCentre = 128;
constexpr int kSamplePriority = 0;
// FMUSIC_SetLooping's and FSOUND_SetLoopMode's argument.
constexpr int kLoopOff = static_cast<int>(FSOUND_LOOP_OFF);
constexpr int kLoopNormal = static_cast<int>(FSOUND_LOOP_NORMAL);

// Holds what is needed to turn a sample's length in frames into bytes. The defaults stand until
// FormatOf fills them in.
struct SampleFormat
{
    int channels = 2;
    int bits = 16;
    int frequency = 0;
    std::uint32_t frames = 0;

    // A frame is one value for each channel, so 16-bit stereo gives 2 * 16 / 8 = 4 bytes and 8-bit
    // mono gives 1.
    std::uint32_t BytesPerFrame() const { return static_cast<std::uint32_t>(channels * bits / 8); }
};

// Mono and 8-bit each have a mode flag that is tested here; where the flag is missing the sample
// is taken as stereo or 16-bit.
SampleFormat FormatOf(FMOD_INSTANCE& fmod, FSOUND_SAMPLE* sample)
{
    SampleFormat format;
    const unsigned int mode = fmod.FSOUND_Sample_GetMode(sample);
    format.channels = (mode & FSOUND_MONO) != 0 ? 1 : 2;
    format.bits = (mode & FSOUND_8BITS) != 0 ? 8 : 16;
    // Only the frequency is wanted, so the volume, pan and priority outputs are passed as null.
    fmod.FSOUND_Sample_GetDefaults(sample, &format.frequency, nullptr, nullptr, nullptr);
    format.frames = fmod.FSOUND_Sample_GetLength(sample);
    return format;
}

// Copies the sample's bytes to out at the offset, as far as both reach; false when it cannot be
// locked (out keeps what it held: silence).
bool CopySample(FMOD_INSTANCE& fmod, FSOUND_SAMPLE* sample, std::uint32_t length, std::uint8_t* out,
                std::uint32_t room)
{
    void* part1 = nullptr;
    void* part2 = nullptr;
    unsigned int length1 = 0;
    unsigned int length2 = 0;
    // The lock covers the sample from its start, and only its first part is copied. The caller has
    // already moved out to where the bytes belong.
    if (fmod.FSOUND_Sample_Lock(sample, 0, static_cast<int>(length), &part1, &part2, &length1, &length2) == 0)
        return false;
    // The smallest of the three bounds wins: with length 4000, room 3000 and length1 4000, 3000
    // bytes are copied, so neither buffer is overrun.
    if (part1 != nullptr)
        std::memcpy(out, part1, std::min({length, room, static_cast<std::uint32_t>(length1)}));
    fmod.FSOUND_Sample_Unlock(sample, part1, part2, length1, length2);
    return true;
}

} // namespace

FModMusicInterface::FModMusicInterface()
{
    // When this is null both kinds of registration fail, so mMusicMap stays empty. The playing
    // methods rely on that: they reach mFmod only through a registered song and do not test it
    // themselves.
    mFmod = AcquireFmodInstance();
}

// Gives back the hold taken by the constructor, and only if there was one. Releasing without a
// hold would use up one that belongs to another user of the library.
FModMusicInterface::~FModMusicInterface()
{
    // The songs go with FMOD's output, which the sound manager closes.
    if (mFmod != nullptr)
        ReleaseFmodInstance();
}

// The pointer leads into the map's own node, so changes made through it last, and registering
// further songs does not move it.
FModMusicInfo* FModMusicInterface::Find(int songId)
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

const FModMusicInfo* FModMusicInterface::FindSong(int songId) const
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

std::string FModMusicInterface::CachedCopyName(const std::string& fileName)
{
    return CachedSoundName(fileName + ".ogg");
}

int FModMusicInterface::Level(const FModMusicInfo& song) const
{
    const int scale = song.module != nullptr ? mModuleVolumeScale : mSampleVolumeScale;
    return static_cast<int>(song.fade.volume * mMasterVolume * scale);
}

// A module carries its own volume, while a sample song's volume belongs to the channel, which is
// why the song id is needed as well as the song.
void FModMusicInterface::ApplyVolume(int songId, const FModMusicInfo& song)
{
    if (song.module != nullptr)
        mFmod->FMUSIC_SetMasterVolume(song.module, Level(song));
    else
        mFmod->FSOUND_SetVolume(songId, Level(song));
}

void FModMusicInterface::Stop(int songId, const FModMusicInfo& song)
{
    if (song.module != nullptr)
        mFmod->FMUSIC_StopSong(song.module);
    else
        mFmod->FSOUND_StopSound(songId);
}

// The loop mode is set on the channel after the start, because playing gives the channel the
// sample's own mode. A joined sample is allocated as looping, so a song registered without looping
// has to be switched off here. Callers set the volume afterwards for the same reason.
void FModMusicInterface::StartSample(int songId, const FModMusicInfo& song)
{
    mFmod->FSOUND_PlaySound(songId, song.sample);
    mFmod->FSOUND_SetLoopMode(songId, static_cast<unsigned int>(song.loop ? kLoopNormal : kLoopOff));
}

void FModMusicInterface::ApplyFadeChange(int songId, const FModMusicInfo& song, SongFade::Change change)
{
    if (change == SongFade::Change::Silent)
        Stop(songId, song);
    if (change != SongFade::Change::None)
        ApplyVolume(songId, song);
}

// ---- Registration ----

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    if (mFmod == nullptr)
        return false;
    // The library cannot free a module, so an id that is taken loads nothing: a second module
    // would only be lost.
    if (mMusicMap.count(songId) != 0)
        return true;
    FMUSIC_MODULE* module = mFmod->FMUSIC_LoadSong(Platform::ResolvePath(fileName).c_str());
    if (module == nullptr)
        return false;
    // A registered song has exactly one of module and sample set. The other methods test just one
    // of the two pointers to choose between the FMUSIC and FSOUND calls, so an entry with neither
    // would hand them a null.
    FModMusicInfo song;
    song.module = module;
    mMusicMap.emplace(songId, song);
    return true;
}

// Tries the decoded copy first and the source second. The caller owns the sample it gets and must
// register it or free it.
FSOUND_SAMPLE* FModMusicInterface::LoadSample(const std::string& fileName)
{
    const std::string source = fileName + ".ogg";
    const std::string copy = CachedCopyName(fileName);
    if (!copy.empty())
    {
        CreateFolderPath(GetFileDir(copy));
        if (CachedCopyIsCurrent(copy))
        {
            // A copy that counts as current but does not load is no failure: control falls through
            // to the source, and the copy is written again below.
            if (FSOUND_SAMPLE* sample =
                    mFmod->FSOUND_Sample_Load(FSOUND_FREE, Platform::ResolvePath(copy).c_str(), 0, 0))
                return sample;
        }
    }
    FSOUND_SAMPLE* sample =
        mFmod->FSOUND_Sample_Load(FSOUND_FREE, Platform::ResolvePath(source).c_str(), 0, 0);
    // An empty copy name means the sample is used without being cached.
    if (sample == nullptr || copy.empty())
        return sample;

    // The decoded copy, for the next run; a copy that cannot be made only costs that time.
    const SampleFormat format = FormatOf(*mFmod, sample);
    // Worked out in 64 bits because 2^30 frames of 4 bytes make 2^32, which would wrap to 0 in 32
    // bits and get past the size limit below.
    const std::uint64_t length = std::uint64_t(format.frames) * format.BytesPerFrame();
    if (length == 0 || length > Platform::DSBSIZE_MAX)
        return sample;
    void* part1 = nullptr;
    void* part2 = nullptr;
    unsigned int length1 = 0;
    unsigned int length2 = 0;
    if (mFmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(length), &part1, &part2, &length1, &length2) !=
        0)
    {
        // The copy is written only when the first part holds the whole sample; otherwise the file
        // would lack its end and still be loaded by later runs.
        if (part1 != nullptr && length1 == length)
            WriteCachedWave(copy, source, format.channels, format.frequency, format.bits, part1,
                            static_cast<std::uint32_t>(length), 0);
        mFmod->FSOUND_Sample_Unlock(sample, part1, part2, length1, length2);
    }
    return sample;
}

// Takes over the sample in either case: it is stored in the map or freed here, so the caller must
// not use or free it afterwards.
bool FModMusicInterface::RegisterSample(int songId, FSOUND_SAMPLE* sample, bool loop)
{
    if (mMusicMap.count(songId) != 0)
    {
        // The id keeps its first song; the new sample would never be reached again.
        mFmod->FSOUND_Sample_Free(sample);
        return true;
    }
    FModMusicInfo song;
    song.sample = sample;
    song.loop = loop;
    mMusicMap.emplace(songId, song);
    return true;
}

bool FModMusicInterface::LoadSampleMusic(int songId, const std::string& fileName, bool loop)
{
    if (mFmod == nullptr)
        return false;
    // The file is loaded before the id is looked up, so registering a taken id again costs a full
    // load whose result RegisterSample frees.
    FSOUND_SAMPLE* sample = LoadSample(fileName);
    if (sample == nullptr)
        return false;
    return RegisterSample(songId, sample, loop);
}

bool FModMusicInterface::LoadSampleMusic(int songId, const std::string& introFileName,
                                         const std::string& loopFileName, bool loop)
{
    if (mFmod == nullptr)
        return false;
    // Both parts are loaded before either is tested, so refuse may find one, both or neither of
    // them to free.
    FSOUND_SAMPLE* intro = LoadSample(introFileName);
    FSOUND_SAMPLE* loopPart = LoadSample(loopFileName);
    // Samples that cannot be joined are of no further use.
    auto refuse = [&] {
        if (intro != nullptr)
            mFmod->FSOUND_Sample_Free(intro);
        if (loopPart != nullptr)
            mFmod->FSOUND_Sample_Free(loopPart);
        return false;
    };
    if (intro == nullptr || loopPart == nullptr)
        return refuse();
    const SampleFormat introFormat = FormatOf(*mFmod, intro);
    const SampleFormat loopFormat = FormatOf(*mFmod, loopPart);
    const unsigned int mode = mFmod->FSOUND_Sample_GetMode(intro);
    // The whole mode word must match, not just channels and bits. After this test the intro's
    // frame size and frequency hold for the loop part too.
    if (introFormat.frequency != loopFormat.frequency || mode != mFmod->FSOUND_Sample_GetMode(loopPart))
        return refuse();
    const std::uint64_t frames = std::uint64_t(introFormat.frames) + loopFormat.frames;
    const std::uint32_t bytesPerFrame = introFormat.BytesPerFrame();
    // This limit also keeps the later casts of frames to int and of the byte length to 32 bits
    // from losing anything.
    if (frames * bytesPerFrame > Platform::DSBSIZE_MAX)
        return refuse();

    FSOUND_SAMPLE* joined =
        mFmod->FSOUND_Sample_Alloc(FSOUND_FREE, static_cast<int>(frames), mode | FSOUND_LOOP_NORMAL,
                                   introFormat.frequency, kSampleVolume, kSampleCentre, kSamplePriority);
    if (joined == nullptr)
        return refuse();
    const auto joinedLength = static_cast<std::uint32_t>(frames * bytesPerFrame);
    void* part1 = nullptr;
    void* part2 = nullptr;
    unsigned int length1 = 0;
    unsigned int length2 = 0;
    // Where a part cannot be read the joined sample holds silence.
    if (mFmod->FSOUND_Sample_Lock(joined, 0, static_cast<int>(joinedLength), &part1, &part2, &length1,
                                  &length2) != 0)
    {
        if (part1 != nullptr)
        {
            auto* bytes = static_cast<std::uint8_t*>(part1);
            const std::uint32_t room = std::min(joinedLength, static_cast<std::uint32_t>(length1));
            // In 16-bit stereo an intro of 44100 frames takes 176400 bytes, so the loop part is
            // written from byte 176400 on.
            const std::uint32_t introBytes = introFormat.frames * bytesPerFrame;
            CopySample(*mFmod, intro, introBytes, bytes, room);
            // Both values are unsigned: without this test, an intro that fills the room or more
            // would leave no space, and room - introBytes could wrap to a huge size.
            if (introBytes < room)
                CopySample(*mFmod, loopPart, loopFormat.frames * bytesPerFrame, bytes + introBytes,
                           room - introBytes);
        }
        mFmod->FSOUND_Sample_Unlock(joined, part1, part2, length1, length2);
    }
    // The joined sample has its own copy of the bytes, so the two parts can go.
    mFmod->FSOUND_Sample_Free(intro);
    mFmod->FSOUND_Sample_Free(loopPart);
    // Loop points count frames, not bytes: an intro of 44100 frames and a loop of 88200 give 44100
    // and 132300, so repeats skip the intro.
    mFmod->FSOUND_Sample_SetLoopPoints(joined, static_cast<int>(introFormat.frames),
                                       static_cast<int>(frames));
    return RegisterSample(songId, joined, loop);
}

// ---- Playing ----

void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // Clearing the step ends any fade under way, which the next Update would otherwise carry on.
    // The volume must be set before Level reads it below.
    song->fade.volume = song->fade.cap;
    song->fade.step = 0.0;
    if (song->module != nullptr)
    {
        mFmod->FMUSIC_SetMasterVolume(song->module, Level(*song));
        mFmod->FMUSIC_SetLooping(song->module, noLoop ? kLoopOff : kLoopNormal);
        mFmod->FMUSIC_PlaySong(song->module);
        mFmod->FMUSIC_SetOrder(song->module, offset);
    }
    else
    {
        // A sample song loops as it was registered to, whatever noLoop says.
        StartSample(songId, *song);
        mFmod->FSOUND_SetVolume(songId, Level(*song));
    }
}

void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // The fade goes on from the present volume, so a song caught halfway through a fade out rises
    // from there. From 0.25 with speed 0.25 and cap 1, three updates reach 1.0 and a fourth goes
    // past it, is clamped and clears the step.
    song->fade.StartFadeIn(speed);
    if (song->sample != nullptr)
    {
        // A song that is still sounding is not started again, which would throw it back to its
        // beginning.
        if (mFmod->FSOUND_IsPlaying(songId) == 0)
            StartSample(songId, *song);
        mFmod->FSOUND_SetVolume(songId, Level(*song));
    }
    else
    {
        mFmod->FMUSIC_SetMasterVolume(song->module, Level(*song));
        mFmod->FMUSIC_SetLooping(song->module, noLoop ? kLoopOff : kLoopNormal);
        if (mFmod->FMUSIC_IsPlaying(song->module) == 0)
            mFmod->FMUSIC_PlaySong(song->module);
        // Without an offset a module that is already playing keeps its position.
        if (offset != kNoOffset)
            mFmod->FMUSIC_SetOrder(song->module, offset);
    }
}

void FModMusicInterface::FadeOut(int songId, bool stopWhenSilent, double speed)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // Must come before StartFadeOut, which reads the flag at once when the speed is 0 or below.
    song->fade.stopWhenSilent = stopWhenSilent;
    ApplyFadeChange(songId, *song, song->fade.StartFadeOut(speed));
}

void FModMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    // Songs that are not playing take the fade too: at volume 0 the next Update clamps them and,
    // when asked, stops them again.
    for (auto& [id, song] : mMusicMap)
    {
        song.fade.stopWhenSilent = stopWhenSilent;
        ApplyFadeChange(id, song, song.fade.StartFadeOut(speed));
    }
}

void FModMusicInterface::Update()
{
    // The songs are bound by reference so that Advance moves the stored fade. A song with step 0
    // answers None and costs no library call.
    for (auto& [id, song] : mMusicMap)
        ApplyFadeChange(id, song, song.fade.Advance());
}

void FModMusicInterface::StopMusic(int songId)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // With the volume at 0, a later FadeIn rises from silence and not from the level at which the
    // song was stopped.
    song->fade.volume = 0.0;
    Stop(songId, *song);
}

void FModMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mMusicMap)
    {
        song.fade.volume = 0.0;
        Stop(id, song);
    }
}

// Only the library's playback is held. The fade is left alone, so Update keeps moving the volume
// of a paused song.
void FModMusicInterface::PauseMusic(int songId)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    if (song->module != nullptr)
        mFmod->FMUSIC_SetPaused(song->module, 1);
    else
        mFmod->FSOUND_SetPaused(songId, 1);
}

void FModMusicInterface::ResumeMusic(int songId)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    if (song->module != nullptr)
        mFmod->FMUSIC_SetPaused(song->module, 0);
    else
        mFmod->FSOUND_SetPaused(songId, 0);
}

void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // The step is kept, so a fade under way goes on from the new value.
    song->fade.volume = volume;
    ApplyVolume(songId, *song);
}

void FModMusicInterface::SetVolume(double volume)
{
    // Stored before the loop because Level multiplies by it; songs registered later pick it up
    // when they are played.
    mMasterVolume = volume;
    for (auto& [id, song] : mMusicMap)
        ApplyVolume(id, song);
}

// Asks the library and not the fade, so a song faded to 0 without being stopped can still count as
// playing.
bool FModMusicInterface::IsPlaying(int songId)
{
    FModMusicInfo* song = Find(songId);
    if (song == nullptr)
        return false;
    return song->module != nullptr ? mFmod->FMUSIC_IsPlaying(song->module) != 0
                                   : mFmod->FSOUND_IsPlaying(songId) != 0;
}

} // namespace Vesk

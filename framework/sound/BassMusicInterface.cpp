// The BASS music player.
#include "framework/sound/BassMusicInterface.h"

#include "framework/files/PakInterface.h"
#include "framework/sound/BassInstance.h"
#include "framework/sound/WaveOutVolume.h"
#include "framework/util/Common.h"
#include "platform/files/Files.h"

#include <cstdio>
#include <vector>

namespace Vesk
{

namespace
{

// Plays songs by id over BASS, each one a stream or a module channel kept in mMusicMap. LoadMusic
// opens the file and stores the channel; the play and fade calls then set the song's SongFade
// state, send its volume to the channel and start it. Update has to be called regularly, because a
// running fade reaches the channel only there. Without the library LoadMusic refuses, so the map
// stays empty; the methods that look up or walk songs rely on this and use mBass without testing
// it.
constexpr std::uint32_t kOutputRate = 44100;
constexpr std::uint32_t kBufferMilliseconds = 2000;
// The scale of BASS's volumes and amplification.
constexpr double kBassScale = 100.0;
// Modules load looping and with ramped volume changes under the newer interface; looping only
// under the older.
constexpr std::uint32_t kNewerMusicFlags = BASS_MUSIC_RAMP | BASS_SAMPLE_LOOP;
constexpr std::uint32_t kOlderMusicFlags = BASS_SAMPLE_LOOP;
// A module file larger than this is refused before it is read.
constexpr std::int64_t kMaxModuleBytes = std::int64_t(64) << 20;

// The cast drops the fraction and nothing limits the range: 0.5 gives 50, while 0.29 gives 28,
// because the product falls just below 29.
int BassLevel(double volume)
{
    return static_cast<int>(volume * kBassScale);
}

// The extension as compared: after the last '.', in lower case; empty without a '.'.
std::string Extension(const std::string& fileName)
{
    // The search covers the whole path, so a dot in a folder name counts when the file has none:
    // "music.v2/theme" yields "v2/theme", which LoadMusic treats as a module.
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : StringToLower(fileName.substr(dot + 1));
}

// The whole file through the pak layer (archives first, then loose files); false when it does
// not open or cannot be read whole.
bool ReadWholeFile(const std::string& fileName, std::vector<std::uint8_t>& bytes)
{
    PakFile* file = PakFOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool read = false;
    // The size is found by seeking to the end and asking for the position, so the file must be
    // moved back to its start before the read.
    if (PakFSeek(file, 0, SEEK_END) == 0)
    {
        const std::int64_t size = PakFTell(file);
        // The limit of 67,108,864 bytes also keeps the later casts of the size to int and to 32
        // bits lossless.
        if (size >= 0 && size <= kMaxModuleBytes && PakFSeek(file, 0, SEEK_SET) == 0)
        {
            bytes.resize(static_cast<std::size_t>(size));
            // An empty file counts as read and leaves an empty vector. A short read gives false,
            // though the vector already has its full size by then, so callers must not use it
            // after a failure.
            read = size == 0 || PakFRead(bytes.data(), 1, static_cast<int>(size), file) == std::size_t(size);
        }
    }
    PakFClose(file);
    return read;
}

} // namespace

BassMusicInterface::BassMusicInterface(Platform::HWND window)
{
    mBass = AcquireBassInstance();
    if (mBass == nullptr)
        return;

    // Starting the output must not change the wave volume the user set: it is read first and
    // put back afterwards.
    std::uint32_t waveVolume = 0;
    // The result is kept so that a failed read does not later write the initial 0 over the user's
    // volume.
    const bool haveWaveVolume = ReadWaveOutVolume(waveVolume);
    if (mBass->newInterface)
    {
        mBass->BASS_InitNewer(kBassFirstDevice, kOutputRate, 0, window, nullptr);
        mBass->BASS_SetConfig(BASS_CONFIG_BUFFER, kBufferMilliseconds);
    }
    else
    {
        mBass->BASS_InitOlder(kBassDefaultDevice, kOutputRate, 0, window);
    }
    if (haveWaveVolume)
        WriteWaveOutVolume(waveVolume);
    mBass->BASS_Start();

    // Used by SetVolume under the older interface only; the newer one scales by kBassScale
    // instead.
    mMaxMusicVolume = 40;
    mMusicFlags = mBass->newInterface ? kNewerMusicFlags : kOlderMusicFlags;
}

BassMusicInterface::~BassMusicInterface()
{
    // Freeing the library's output frees every song's handle with it.
    if (mBass != nullptr)
    {
        // The instance is given back last, since the two calls before it still go through it.
        mBass->BASS_Stop();
        mBass->BASS_Free();
        ReleaseBassInstance();
    }
}

// The pointer leads into the map's own node. Adding or erasing other songs leaves it valid;
// erasing this id ends it.
BassMusicInfo* BassMusicInterface::Find(int songId)
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

const BassMusicInfo* BassMusicInterface::FindSong(int songId) const
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

// Sends the fade's current volume to the channel, with constants that leave frequency and pan
// alone. Changing song.fade by itself is not heard until this runs.
void BassMusicInterface::ApplyVolume(const BassMusicInfo& song)
{
    mBass->BASS_ChannelSetAttributes(song.Handle(), BASS_KEEP_FREQUENCY, BassLevel(song.fade.volume),
                                     BASS_KEEP_PAN);
}

// A loaded song has just one handle that is not 0, and that one decides which BASS call frees it.
// The map entry is left in place, so the caller must drop it or the song would keep a dead handle.
void BassMusicInterface::FreeHandle(const BassMusicInfo& song)
{
    if (song.musicHandle != 0)
        mBass->BASS_MusicFree(song.musicHandle);
    else
        mBass->BASS_StreamFree(song.streamHandle);
}

// True means that the id has a song afterwards, not that this file became it. The file is loaded
// before the id is looked up, so a repeated id with an unreadable file still returns false and
// keeps its first song.
bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    if (mBass == nullptr)
        return false;
    BassMusicInfo song;
    const std::string extension = Extension(fileName);
    // ".oga" is the other name Ogg audio files go by.
    if (extension == "wav" || extension == "ogg" || extension == "oga" || extension == "mp3")
    {
        // The library reads a loose file itself; a song kept in an archive is handed over as a
        // copy of its bytes.
        const std::string nativeName = Platform::ResolvePath(fileName);
        // The file is opened just to learn whether it exists loose, and closed at once because
        // BASS opens it again by name.
        if (std::FILE* loose = std::fopen(nativeName.c_str(), "rb"))
        {
            std::fclose(loose);
            // No loop flag is given here; PlayStream sets or clears looping at each start.
            song.streamHandle = mBass->BASS_StreamCreateFile(0, nativeName.c_str(), 0, 0, 0);
        }
        else if (std::vector<std::uint8_t> bytes; ReadWholeFile(fileName, bytes))
        {
            song.streamHandle =
                mBass->BASS_StreamCreateFile(BASS_FILE_MEMORY, bytes.data(), 0, bytes.size(), 0);
        }
    }
    else
    {
        // Modules are read through the pak layer, so that archives can hold them, and handed
        // over from memory.
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(fileName, bytes))
            return false;
        const auto length = static_cast<std::uint32_t>(bytes.size());
        song.musicHandle =
            mBass->newInterface
                ? mBass->BASS_MusicLoadNewer(BASS_FILE_MEMORY, bytes.data(), 0, length, mMusicFlags, 0)
                : mBass->BASS_MusicLoadOlder(BASS_FILE_MEMORY, bytes.data(), 0, length, mMusicFlags);
    }
    // Both handles are still 0 when BASS refused the data, and also when a stream's file was found
    // neither loose nor through the pak layer.
    if (song.Handle() == 0)
        return false;
    if (mMusicMap.count(songId) != 0)
    {
        // The id keeps its first song; the new handle would never be reached again.
        FreeHandle(song);
        return true;
    }
    mMusicMap.emplace(songId, song);
    return true;
}

// The channel is stopped, moved and given its flags before it plays, so nothing is heard from the
// old position.
void BassMusicInterface::PlayFromOrder(std::uint32_t handle, int order, std::uint32_t flags)
{
    mBass->BASS_ChannelStop(handle);
    // The order position as a 32-bit number with its top bit set, widened with its sign.
    const auto position =
        static_cast<std::int32_t>(BASS_MUSIC_ORDER_POSITION | (static_cast<std::uint32_t>(order) & 0xFFFFu));
    // Just the low 16 bits of the order survive the mask: order 0x10002 becomes 2. Going through
    // the signed 64-bit type fills the upper half with ones, because the top bit of the 32-bit
    // value is set.
    mBass->BASS_ChannelSetPosition(handle, static_cast<std::uint64_t>(static_cast<std::int64_t>(position)));
    mBass->BASS_ChannelSetFlags(handle, flags);
    // The 0 asks BASS to go on from the current position; a restart would undo the jump just made.
    mBass->BASS_ChannelPlay(handle, 0);
}

void BassMusicInterface::PlayStream(std::uint32_t handle, int offset, bool noLoop)
{
    mBass->BASS_ChannelSetFlags(handle, noLoop ? 0 : BASS_SAMPLE_LOOP);
    // With kNoOffset the stream goes on from where it stands; another offset restarts it from the
    // beginning.
    mBass->BASS_ChannelPlay(handle, offset != kNoOffset ? 1 : 0);
    // The move comes after the start because a restart would put the stream back at its beginning.
    // Offset 0 needs no move: the restart is enough.
    if (offset > 0)
        mBass->BASS_ChannelSetPosition(handle, static_cast<std::uint64_t>(offset));
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // A fade still running is cancelled: the volume goes straight to the song's cap and the step
    // to 0, so Update has nothing left to move.
    song->fade.volume = song->fade.cap;
    song->fade.step = 0.0;
    song->fade.stopWhenSilent = noLoop;
    ApplyVolume(*song);
    mBass->BASS_ChannelStop(song->Handle());
    if (song->musicHandle != 0)
    {
        // These flags replace the ones the module was loaded with, so ramping has to be named
        // again under the newer interface or it would be lost.
        std::uint32_t flags = noLoop ? 0 : BASS_SAMPLE_LOOP;
        if (mBass->newInterface)
            flags |= BASS_MUSIC_POSRESET | BASS_MUSIC_RAMP;
        PlayFromOrder(song->musicHandle, offset, flags);
    }
    else
    {
        PlayStream(song->streamHandle, offset, noLoop);
    }
}

// Only prepares the fade and starts the channel; the volume then rises through later calls of
// Update.
void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    song->fade.StartFadeIn(speed);
    song->fade.stopWhenSilent = noLoop;
    // The channel is stopped before its volume changes, so a song that is already playing does not
    // jump to the fade's first level while it is heard.
    mBass->BASS_ChannelStop(song->Handle());
    ApplyVolume(*song);
    if (song->musicHandle != 0)
    {
        if (offset == kNoOffset)
        {
            // Without an offset the module restarts from its beginning, and its channel flags stay
            // as they were.
            mBass->BASS_ChannelPlay(song->musicHandle, 1);
        }
        else
        {
            std::uint32_t flags = noLoop ? 0 : BASS_SAMPLE_LOOP;
            if (mBass->newInterface)
                flags |= BASS_MUSIC_RAMP;
            PlayFromOrder(song->musicHandle, offset, flags);
        }
    }
    else
    {
        PlayStream(song->streamHandle, offset, noLoop);
    }
}

void BassMusicInterface::FadeOut(int songId, bool stopWhenSilent, double speed)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // Set ahead of the test for silence, so the new choice is kept even for a song that has
    // nothing to fade.
    song->fade.stopWhenSilent = stopWhenSilent;
    // A silent song has nothing to fade.
    if (song->fade.volume == 0.0)
        return;
    // StartFadeOut may report Silent at once; the channel is then stopped here and not in Update.
    // On None the channel is left untouched.
    const SongFade::Change change = song->fade.StartFadeOut(speed);
    if (change == SongFade::Change::Silent)
        mBass->BASS_ChannelStop(song->Handle());
    if (change != SongFade::Change::None)
        ApplyVolume(*song);
}

// Unlike FadeOut this does not skip silent songs itself; StartFadeOut's answer decides whether the
// channel is touched.
void BassMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    for (auto& [id, song] : mMusicMap)
    {
        song.fade.stopWhenSilent = stopWhenSilent;
        const SongFade::Change change = song.fade.StartFadeOut(speed);
        if (change == SongFade::Change::Silent)
            mBass->BASS_ChannelStop(song.Handle());
        if (change != SongFade::Change::None)
            ApplyVolume(song);
    }
}

// Advances each song's fade once and calls BASS just for those that changed. Whether a channel
// plays is not checked, so the fade of a paused song moves on as well.
void BassMusicInterface::Update()
{
    for (auto& [id, song] : mMusicMap)
    {
        const SongFade::Change change = song.fade.Advance();
        if (change == SongFade::Change::None)
            continue;
        if (change == SongFade::Change::Silent)
            mBass->BASS_ChannelStop(song.Handle());
        ApplyVolume(song);
    }
}

void BassMusicInterface::StopMusic(int songId)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // Volume 0 marks the song as silent, which makes a later FadeOut return early. It is not sent
    // to the channel; PlayMusic and FadeIn set the volume anew before they start the song.
    song->fade.volume = 0.0;
    mBass->BASS_ChannelStop(song->Handle());
}

void BassMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mMusicMap)
    {
        song.fade.volume = 0.0;
        mBass->BASS_ChannelStop(song.Handle());
    }
}

void BassMusicInterface::PauseMusic(int songId)
{
    if (BassMusicInfo* song = Find(songId))
        mBass->BASS_ChannelPause(song->Handle());
}

void BassMusicInterface::ResumeMusic(int songId)
{
    // The 0 continues from the current position. The state is not tested, so this also starts a
    // channel that was stopped rather than paused.
    if (BassMusicInfo* song = Find(songId))
        mBass->BASS_ChannelPlay(song->Handle(), 0);
}

void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, song] : mMusicMap)
    {
        // Channels that are not playing are passed over, so a stopped song does not become a
        // paused one that ResumeAllMusic would start.
        if (mBass->BASS_ChannelIsActive(song.Handle()) == BASS_ACTIVE_PLAYING)
            mBass->BASS_ChannelPause(song.Handle());
    }
}

void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mMusicMap)
    {
        // A song paused on its own by PauseMusic is in the same state and resumes here too.
        if (mBass->BASS_ChannelIsActive(song.Handle()) == BASS_ACTIVE_PAUSED)
            mBass->BASS_ChannelPlay(song.Handle(), 0);
    }
}

void BassMusicInterface::UnloadMusic(int songId)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    StopMusic(songId);
    // The handle is freed while the entry still exists, since the entry is the one place that
    // holds it; the pointer from Find ends with the erase.
    FreeHandle(*song);
    mMusicMap.erase(songId);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (auto& [id, song] : mMusicMap)
        FreeHandle(song);
    mMusicMap.clear();
}

void BassMusicInterface::SetSongVolume(int songId, double volume)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // The volume is stored without comparing it to the cap, and a running fade keeps its step. The
    // next PlayMusic replaces it with the cap.
    song->fade.volume = volume;
    ApplyVolume(*song);
}

void BassMusicInterface::SetSongMaxVolume(int songId, double volume)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    song->fade.SetCap(volume);
    // Sent again because a new cap may have changed the current volume.
    ApplyVolume(*song);
}

bool BassMusicInterface::IsPlaying(int songId)
{
    BassMusicInfo* song = Find(songId);
    // A paused or stalled channel counts as not playing, and so does an unknown id.
    return song != nullptr && mBass->BASS_ChannelIsActive(song->Handle()) == BASS_ACTIVE_PLAYING;
}

void BassMusicInterface::SetVolume(double volume)
{
    // This call does not depend on a loaded song, so the empty map does not protect it and the
    // library is tested here.
    if (mBass == nullptr)
        return;
    if (mBass->newInterface)
    {
        mBass->BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, static_cast<std::uint32_t>(BassLevel(volume)));
        mBass->BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<std::uint32_t>(BassLevel(volume)));
    }
    else if (mBass->BASS_SetGlobalVolumes != nullptr)
    {
        // The older interface takes one scale of 0 to mMaxMusicVolume for its three volumes: 0.5
        // gives 20 of 40. Where the library lacks that function the call does nothing.
        const int level = static_cast<int>(volume * mMaxMusicVolume);
        mBass->BASS_SetGlobalVolumes(level, level, level);
    }
}

void BassMusicInterface::SetMusicAmplify(int songId, double amplification)
{
    // The amplification is scaled like a volume, so 0.5 is passed as 50.
    if (BassMusicInfo* song = Find(songId))
        mBass->BASS_MusicSetAttribute(song->Handle(), BASS_MUSIC_ATTRIB_AMPLIFY,
                                      static_cast<std::uint32_t>(BassLevel(amplification)));
}

} // namespace Vesk

// The sound-effect manager on DirectSound. Each of the 256 ids holds one whole decoded sound in
// a static buffer; instances play duplicates of it, at most 32 at a time. Sounds load from
// ".wav", ".ogg" (Tremor), ".au" and, while FMOD is in use, ".mp3" files; every decoded
// ".mp3", ".ogg" and ".au" is kept as a WAV file under the data folder's "cached\", read back
// on later runs for as long as its source is unchanged.
//
// Without a device (no window, or no audio output) loads succeed without loading anything and
// instances are silent.
//
// Threads: the loading thread loads sounds while the main thread makes and plays instances.
// The tables are guarded by one lock that is never held while a file is read or decoded: a
// sound is decoded into a buffer of its own and only then published in its id.
#pragma once

#include "framework/sound/SoundManager.h"
#include "framework/util/CriticalSection.h"
#include "platform/audio/DirectSound.h"
#include "platform/files/Files.h"

#include <array>
#include <cstdint>
#include <string>

namespace Vesk
{

class DSoundInstance;
struct FMOD_INSTANCE;

inline constexpr int kMaxSounds = 256;
inline constexpr int kMaxChannels = 32;

// The buffer attenuation (hundredths of a decibel) of a linear volume:
// trunc((log10(9 v + 1) - 1) * 2333), and -10000 (silence) for anything below -2000.
int VolumeToAttenuation(double volume);

// The last-write time of a loose file (the archives are not asked); 0 when it cannot be opened.
Platform::FILETIME GetLastWriteFileTime(const std::string& fileName);

// What identifies the state of a decoded sound's source: an archive entry's time and size when
// an archive holds the name (the archives serve it first), else the loose file's last-write time
// and size; all 0 when neither exists.
struct SoundSourceStamp
{
    Platform::FILETIME time;
    std::uint32_t size = 0;
};
SoundSourceStamp GetSoundSourceStamp(const std::string& fileName);

// Where the decoded copy of a sound file name (without extension) is kept: the data folder +
// "cached\" + name + ".wav". Empty for a name that would leave the cache folder or names no
// relative file: 2 characters or fewer, a root ('\' or '/' first), a drive ("C:"), or a ".."
// component.
std::string CachedSoundName(const std::string& fileName);

// Writes a decoded sound as a WAV file at cacheName that names its source with the source's
// stamp (a "dep " chunk), its data XOR-combined with key (an "xor " chunk; none for key 0, which
// any WAV reader plays as it is). Written whole to a temporary file and renamed; false when it
// could not be written.
bool WriteCachedWave(const std::string& cacheName, const std::string& sourceFileName, int channels,
                     int frameRate, int bitsPerSample, const void* data, std::uint32_t length,
                     std::uint8_t key);
// True when the file is a WAV file that names its source and the source is unchanged since.
bool CachedCopyIsCurrent(const std::string& cacheName);

class DSoundManager : public SoundManager
{
public:
    // The main window, or null to run without sound; useFmod decodes ".mp3" effects with FMOD.
    DSoundManager(Platform::HWND window, bool useFmod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool Initialized() override;
    int LoadSound(const std::string& fileName) override;
    bool LoadSound(unsigned int id, const std::string& fileName) override;
    void ReleaseSound(unsigned int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(unsigned int id, double volume) override;
    bool SetBasePan(unsigned int id, int pan) override;
    SoundInstance* GetSoundInstance(unsigned int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Flush() override {}
    void SetCooperativeWindow(Platform::HWND window, bool windowed) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;

    // The file loaders: each decodes the named file (with its extension) into the id's sound.
    // They are public for the tests and the fuzzers; LoadSound calls them in its fixed order.
    bool LoadWAVSound(unsigned int id, const std::string& fileName);
    bool LoadOGGSound(unsigned int id, const std::string& fileName);
    bool LoadAUSound(unsigned int id, const std::string& fileName);
    bool LoadFMODSound(unsigned int id, const std::string& fileName);
    // Writes the id's sound as a cached sound file stamped with its source; false when it
    // could not be written (the sound stays loaded).
    bool WriteCachedSound(unsigned int id, const std::string& sourceFileName, const std::string& cacheName);

    // The manager's effects volume, for its instances.
    double Volume() const { return mVolume; }
    Platform::IDirectSound* Device() const { return mDirectSound; }

private:
    // A decoded sound: a static buffer of the format filled with the bytes, published in the
    // id when it was made. The bytes are XOR-combined with key on the way in.
    bool PublishSound(unsigned int id, int channels, int bitsPerSample, int frameRate,
                      const std::uint8_t* bytes, std::size_t length, std::uint8_t key = 0);
    int FindFreeChannel();
    void ReleaseFreeChannels();

    mutable CriticalSection mLock;
    std::array<Platform::IDirectSoundBuffer*, kMaxSounds> mSourceSounds{};
    std::array<std::string, kMaxSounds> mSourceFileNames;
    Platform::IDirectSoundBuffer* mPrimaryBuffer = nullptr;
    std::array<std::uint32_t, kMaxSounds> mSourceDataSizes{};
    std::array<double, kMaxSounds> mBaseVolumes;
    std::array<int, kMaxSounds> mBasePans{};
    std::array<DSoundInstance*, kMaxChannels> mPlayingSounds{};
    double mVolume = 1.0;
    Platform::DWORD mLastReleaseTick = 0;
    Platform::IDirectSound* mDirectSound = nullptr;
    bool mUseFmod = false;
    FMOD_INSTANCE* mFmod = nullptr;
};

} // namespace Vesk

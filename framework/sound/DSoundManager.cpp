// The sound-effect manager: the device, the sound ids, the channels of instances, the effects
// and master volumes. The file loaders and the cache are in DSoundManagerLoaders.cpp.
#include "framework/sound/DSoundManager.h"

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/FmodInstance.h"
#include "framework/sound/WaveOutVolume.h"
#include "framework/util/Common.h"
#include "graphics/base/DirectXErrors.h"
#include "platform/audio/MultimediaMixer.h"
#include "platform/libraries/Library.h"
#include "platform/system/Clock.h"
#include "platform/system/Debug.h"

#include <cmath>
#include <new>

namespace Vesk
{

namespace
{

// Keeps decoded sound effects in DirectSound buffers by id and hands out instances that play
// duplicates of them. LoadSound tries the cached form and then the source formats, and
// PublishSound puts finished samples into the id's slot. GetSoundInstance duplicates that buffer
// into a free channel, and finished instances are deleted when a later request looks for a
// channel. mLock guards the tables of sounds and channels. Without a device loading still reports
// success and instances are silent, so callers need no special case.
constexpr const char* kDirectSoundLibrary = "dsound.dll";
// Steepness of the volume curve: volume 0 would land at -2333, which is below the floor and
// therefore becomes full silence.
constexpr double kAttenuationScale = 2333.0;
constexpr int kAttenuationFloor = -2000;
constexpr int kSilent = -10000;
// Finished one-shot instances are swept at most this often.
constexpr Platform::DWORD kChannelSweepMs = 1000;
// The output FMOD is started with: its buffer in milliseconds, rate, channels and flags.
constexpr int kFmodBufferMs = 200;
constexpr int kFmodMixRate = 44100;
constexpr int kFmodChannels = 64;
constexpr unsigned int kFmodInitFlags = 2;
// The primary buffer's format: 16-bit stereo at 44,100 frames per second.
constexpr Platform::WORD kPrimaryChannels = 2;
constexpr Platform::DWORD kPrimaryRate = 44100;
constexpr Platform::WORD kPrimaryBits = 16;
constexpr double kMixerScale = 65535.0;

} // namespace

// Maps a linear volume to DirectSound's hundredths of a decibel along a logarithmic curve. Volume
// 1.0 gives 0, 0.5 gives -605, and 0.0 gives -2333, which the floor turns into -10000. Volumes
// below about 0.043 are silent.
int VolumeToAttenuation(double volume)
{
    int attenuation = static_cast<int>((std::log10(9.0 * volume + 1.0) - 1.0) * kAttenuationScale);
    return attenuation < kAttenuationFloor ? kSilent : attenuation;
}

std::string CachedSoundName(const std::string& fileName)
{
    // An empty result tells the caller that this name has no cache file.
    if (fileName.size() <= 2 || !IsPathInsideFolder(fileName))
        return std::string();
    // The name's folders are repeated under the cache: "sounds\hit" ends in
    // "cached\sounds\hit.wav". The source's extension plays no part in it.
    return GetAppDataFolder() + "cached\\" + fileName + ".wav";
}

// ---- Creation and destruction ----

DSoundManager::DSoundManager(Platform::HWND window, bool useFmod) : mUseFmod(useFmod)
{
    mBaseVolumes.fill(1.0);
    // Without a window there is no device, and the manager works in its silent form.
    if (window == nullptr)
        return;

    // The library the application loaded when it was made.
    Platform::HMODULE dsound = Platform::GetModuleHandleA(kDirectSoundLibrary);
    // GetModuleHandleA neither loads the library nor adds a reference, so it gives null unless the
    // library is already in the process.
    auto create = reinterpret_cast<Platform::DirectSoundCreateFunc>(
        dsound != nullptr ? Platform::GetProcAddress(dsound, "DirectSoundCreate") : nullptr);
    if (create == nullptr || Platform::FAILED(create(nullptr, &mDirectSound, nullptr)))
    {
        // A null device is the one sign of the silent form that the other methods test, so it is
        // made certain here.
        mDirectSound = nullptr;
        return;
    }

    // Without the library, ".mp3" effects stay off and everything else plays.
    if (mUseFmod)
        mFmod = AcquireFmodInstance();
    if (mFmod != nullptr)
    {
        // The window and buffer size are set ahead of FSOUND_Init because FMOD reads them when it
        // starts.
        mFmod->FSOUND_SetHWND(window);
        mFmod->FSOUND_SetBufferSize(kFmodBufferMs);
        mFmod->FSOUND_Init(kFmodMixRate, kFmodChannels, kFmodInitFlags);
    }

    // DirectSound lets an application change the primary buffer's format at priority level only.
    // At the normal level the manager goes on without a primary buffer and keeps the system's
    // format.
    if (Platform::FAILED(mDirectSound->SetCooperativeLevel(window, Platform::DSSCL_PRIORITY)))
    {
        mDirectSound->SetCooperativeLevel(window, Platform::DSSCL_NORMAL);
        return;
    }
    Platform::DSBUFFERDESC desc;
    desc.dwSize = Platform::kDSBufferDescSize;
    desc.dwFlags = Platform::DSBCAPS_PRIMARYBUFFER;
    if (Platform::SUCCEEDED(mDirectSound->CreateSoundBuffer(&desc, &mPrimaryBuffer, nullptr)))
    {
        Platform::WAVEFORMATEX format;
        format.wFormatTag = Platform::WAVE_FORMAT_PCM;
        format.nChannels = kPrimaryChannels;
        format.nSamplesPerSec = kPrimaryRate;
        format.wBitsPerSample = kPrimaryBits;
        // Two channels of 16 bits make 4 bytes per frame, and so 176,400 bytes per second below.
        format.nBlockAlign = kPrimaryChannels * kPrimaryBits / 8;
        format.nAvgBytesPerSec = format.nBlockAlign * kPrimaryRate;
        mPrimaryBuffer->SetFormat(&format);
    }
}

DSoundManager::~DSoundManager()
{
    // Instances go first, then the sources they were duplicated from, then the primary buffer. The
    // device that made them is released after them, and FMOD's library is given back after FMOD is
    // closed.
    ReleaseChannels();
    ReleaseSounds();
    if (mPrimaryBuffer != nullptr)
        mPrimaryBuffer->Release();
    if (mDirectSound != nullptr && mFmod != nullptr)
        mFmod->FSOUND_Close();
    if (mDirectSound != nullptr)
        mDirectSound->Release();
    if (mFmod != nullptr)
        ReleaseFmodInstance();
}

bool DSoundManager::Initialized()
{
    return mDirectSound != nullptr;
}

// ---- Sounds by id ----

bool DSoundManager::LoadSound(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds)
        return false;
    // The old sound goes before the new one is tried, so a failed load leaves the id empty. It
    // also has to come before the name is stored, because ReleaseSound clears the name.
    ReleaseSound(id);
    // Success without a device lets the game carry on silently.
    if (mDirectSound == nullptr)
        return true;
    {
        // The lock covers just the name; the loading below runs without it.
        CriticalSectionLock lock(mLock);
        mSourceFileNames[id] = fileName;
    }

    const std::string cacheName = CachedSoundName(fileName);
    if (!cacheName.empty())
    {
        // The cached form is tried before the source files, so decoding is skipped when it loads.
        if (LoadWAVSound(id, cacheName))
            return true;
        // Made on a cache miss, so that the folders exist when a decoder's result is written.
        CreateFolderPath(GetFileDir(cacheName));
    }
    // A plain WAV effect is never cached: it is its own decoded form.
    if (LoadWAVSound(id, fileName + ".wav"))
        return true;
    // The kinds that need decoding, in the order they are tried; their result is cached.
    struct Decoder
    {
        const char* extension;
        bool (DSoundManager::*load)(unsigned int, const std::string&);
    };
    static constexpr Decoder kDecoders[] = {
        {".mp3", &DSoundManager::LoadFMODSound},
        {".ogg", &DSoundManager::LoadOGGSound},
        {".au", &DSoundManager::LoadAUSound},
    };
    // The first kind that loads wins: with both an ".mp3" and an ".ogg" present, the ".ogg" is
    // used only if the ".mp3" fails.
    for (const Decoder& decoder : kDecoders)
    {
        const std::string source = fileName + decoder.extension;
        // FMOD's loader declines at once when FMOD is not in use.
        if ((this->*decoder.load)(id, source))
        {
            // The load stands whatever becomes of the cache.
            WriteCachedSound(id, source, cacheName);
            return true;
        }
    }
    // Nothing of that name: the id stays free, without a name that a later lookup could find.
    CriticalSectionLock lock(mLock);
    mSourceFileNames[id].clear();
    return false;
}

// Gives back the id of a sound already loaded under exactly this name, letter case included;
// otherwise it loads the file into a free id. The result is -1 when the ids are used up or the
// load fails.
int DSoundManager::LoadSound(const std::string& fileName)
{
    int id = -1;
    {
        CriticalSectionLock lock(mLock);
        for (int i = 0; i < kMaxSounds; ++i)
        {
            // Only a loaded sound answers for its name: a failed load leaves no id behind.
            if (mSourceSounds[i] != nullptr && mSourceFileNames[i] == fileName)
                return i;
        }
        // Searched from the top, so the first sound loaded by name gets kMaxSounds - 1, while
        // GetFreeSoundId searches from 0.
        for (int i = kMaxSounds - 1; i >= 0 && id < 0; --i)
        {
            if (mSourceSounds[i] == nullptr)
                id = i;
        }
    }
    if (id < 0)
        return -1;
    return LoadSound(static_cast<unsigned int>(id), fileName) ? id : -1;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    if (id >= kMaxSounds)
        return;
    Platform::IDirectSoundBuffer* buffer = nullptr;
    {
        CriticalSectionLock lock(mLock);
        buffer = mSourceSounds[id];
        if (buffer == nullptr)
            return;
        // The slot is emptied under the lock before the buffer is released, so GetSoundInstance
        // cannot pick up a buffer that is going away.
        mSourceSounds[id] = nullptr;
        mSourceDataSizes[id] = 0;
        mSourceFileNames[id].clear();
    }
    // Instances playing it keep their duplicates, which keep the data.
    buffer->Release();
}

void DSoundManager::ReleaseSounds()
{
    for (unsigned int id = 0; id < kMaxSounds; ++id)
    {
        Platform::IDirectSoundBuffer* buffer = nullptr;
        {
            CriticalSectionLock lock(mLock);
            // The names stay behind, but they do no harm: the lookup by name also asks for a
            // buffer.
            std::swap(buffer, mSourceSounds[id]);
            mSourceDataSizes[id] = 0;
        }
        if (buffer != nullptr)
            buffer->Release();
    }
}

bool DSoundManager::SetBaseVolume(unsigned int id, double volume)
{
    // The id is unsigned, so a negative number passed in becomes a huge one and is refused here.
    if (id >= kMaxSounds)
        return false;
    CriticalSectionLock lock(mLock);
    // Read when an instance is made; instances already handed out keep the volume they have.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= kMaxSounds)
        return false;
    CriticalSectionLock lock(mLock);
    mBasePans[id] = pan;
    return true;
}

int DSoundManager::GetFreeSoundId()
{
    CriticalSectionLock lock(mLock);
    for (int i = 0; i < kMaxSounds; ++i)
    {
        // The id is found but not reserved: until something is loaded into it, the next call
        // returns the same one.
        if (mSourceSounds[i] == nullptr)
            return i;
    }
    return -1;
}

int DSoundManager::GetNumSounds()
{
    CriticalSectionLock lock(mLock);
    int count = 0;
    for (Platform::IDirectSoundBuffer* buffer : mSourceSounds)
        count += buffer != nullptr ? 1 : 0;
    return count;
}

// Copies finished PCM samples into a new buffer and makes it the id's sound. The slot changes only
// at the very end, so a failure at any step leaves the id's present sound in place.
bool DSoundManager::PublishSound(unsigned int id, int channels, int bitsPerSample, int frameRate,
                                 const std::uint8_t* bytes, std::size_t length, std::uint8_t key)
{
    // The size limit also makes the later casts of the length to 32 bits lossless.
    if (id >= kMaxSounds || mDirectSound == nullptr || length > Platform::DSBSIZE_MAX)
        return false;
    Platform::WAVEFORMATEX format;
    format.wFormatTag = Platform::WAVE_FORMAT_PCM;
    format.nChannels = static_cast<Platform::WORD>(channels);
    format.nSamplesPerSec = static_cast<Platform::DWORD>(frameRate);
    format.wBitsPerSample = static_cast<Platform::WORD>(bitsPerSample);
    format.nBlockAlign = static_cast<Platform::WORD>(channels * bitsPerSample / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    Platform::DSBUFFERDESC desc;
    desc.dwSize = Platform::kDSBufferDescSize;
    // The three control flags are what let an instance change frequency, pan and volume;
    // DirectSound refuses those calls on a buffer made without them. Global focus keeps the sound
    // audible while another window is in front.
    desc.dwFlags = Platform::DSBCAPS_STATIC | Platform::DSBCAPS_LOCSOFTWARE |
                   Platform::DSBCAPS_CTRLFREQUENCY | Platform::DSBCAPS_CTRLPAN |
                   Platform::DSBCAPS_CTRLVOLUME | Platform::DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = static_cast<Platform::DWORD>(length);
    desc.lpwfxFormat = &format;
    Platform::IDirectSoundBuffer* buffer = nullptr;
    if (Platform::FAILED(mDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr)))
        return false;

    void* part1 = nullptr;
    Platform::DWORD bytes1 = 0;
    // Locking the whole buffer from offset 0 cannot wrap around its end, so the second part is not
    // asked for.
    if (Platform::FAILED(buffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, nullptr, nullptr, 0)))
    {
        buffer->Release();
        return false;
    }
    auto* out = static_cast<std::uint8_t*>(part1);
    // The key is applied to each byte on its way into the buffer; the caller's data is not
    // changed.
    for (Platform::DWORD i = 0; i < bytes1; ++i)
        out[i] = bytes[i] ^ key;
    if (Platform::FAILED(buffer->Unlock(part1, bytes1, nullptr, 0)))
    {
        buffer->Release();
        return false;
    }

    Platform::IDirectSoundBuffer* old = nullptr;
    {
        CriticalSectionLock lock(mLock);
        old = mSourceSounds[id];
        mSourceSounds[id] = buffer;
        mSourceDataSizes[id] = static_cast<std::uint32_t>(length);
    }
    // The old buffer is released after the exchange and outside the lock, when the table no longer
    // leads to it.
    if (old != nullptr)
        old->Release();
    return true;
}

// ---- Instances ----

void DSoundManager::ReleaseFreeChannels()
{
    for (DSoundInstance*& channel : mPlayingSounds)
    {
        // IsReleased also gives back one-shots that have finished, so this check is what collects
        // them. The caller holds the lock.
        if (channel != nullptr && channel->IsReleased())
        {
            delete channel;
            channel = nullptr;
        }
    }
}

int DSoundManager::FindFreeChannel()
{
    const Platform::DWORD now = Platform::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 100 it is
    // 356, which is not yet time for a sweep.
    if (now - mLastReleaseTick > kChannelSweepMs)
    {
        ReleaseFreeChannels();
        mLastReleaseTick = now;
    }
    for (int i = 0; i < kMaxChannels; ++i)
    {
        if (mPlayingSounds[i] == nullptr)
            return i;
        // A channel that ended since the last sweep is reused at once. When all are in use the
        // result is -1; no playing sound is cut off for a new one.
        if (mPlayingSounds[i]->IsReleased())
        {
            delete mPlayingSounds[i];
            mPlayingSounds[i] = nullptr;
            return i;
        }
    }
    return -1;
}

// The manager keeps ownership: the caller returns the instance with Release or plays it with
// autoRelease, and must not delete it or use it after that. Null means a bad id, no free channel,
// no sound under the id or a failed duplicate.
SoundInstance* DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= kMaxSounds)
        return nullptr;
    CriticalSectionLock lock(mLock);
    const int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;

    DSoundInstance* instance = nullptr;
    if (mDirectSound == nullptr)
    {
        instance = new DSoundInstance(this, nullptr, nullptr);
    }
    else
    {
        Platform::IDirectSoundBuffer* source = mSourceSounds[id];
        if (source == nullptr)
            return nullptr;
        Platform::IDirectSoundBuffer* duplicate = nullptr;
        const Platform::HRESULT result = mDirectSound->DuplicateSoundBuffer(source, &duplicate);
        if (Platform::FAILED(result) || duplicate == nullptr)
        {
            // Out of voices or memory for the moment: this sound does not play, the game goes on.
            Platform::OutputDebugStringA(
                StrFormat("DuplicateSoundBuffer: %s\r\n", GetDirectXErrorName(result).c_str()).c_str());
            return nullptr;
        }
        instance = new DSoundInstance(this, source, duplicate);
    }
    mPlayingSounds[channel] = instance;
    // The id's pan and volume are copied at this moment, and each setter applies its value to the
    // buffer at once.
    instance->SetBasePan(mBasePans[id]);
    instance->SetBaseVolume(mBaseVolumes[id]);
    return instance;
}

void DSoundManager::ReleaseChannels()
{
    CriticalSectionLock lock(mLock);
    for (DSoundInstance*& channel : mPlayingSounds)
    {
        // Instances go even while they play, so pointers that callers still hold are dead
        // afterwards.
        delete channel;
        channel = nullptr;
    }
}

void DSoundManager::StopAllSounds()
{
    CriticalSectionLock lock(mLock);
    for (DSoundInstance* channel : mPlayingSounds)
    {
        if (channel == nullptr)
            continue;
        // A stopped one-shot sound is still collected by the next sweep.
        const bool autoRelease = channel->AutoRelease();
        // Stop clears the flag, which is why it is read before and put back after.
        channel->Stop();
        channel->SetAutoRelease(autoRelease);
    }
}

void DSoundManager::SetVolume(double volume)
{
    CriticalSectionLock lock(mLock);
    // Stored first, because ApplyVolume asks the manager for it.
    mVolume = volume;
    for (DSoundInstance* channel : mPlayingSounds)
    {
        if (channel != nullptr)
            channel->ApplyVolume();
    }
}

void DSoundManager::SetCooperativeWindow(Platform::HWND window, bool /*windowed*/)
{
    if (mDirectSound != nullptr)
        mDirectSound->SetCooperativeLevel(window, Platform::DSSCL_NORMAL);
}

// ---- The master volume: the wave output's volume control of mixer device 0 ----

double DSoundManager::GetMasterVolume()
{
    // Without a mixer or its control the volume cannot have been lowered: full volume.
    std::uint32_t value = static_cast<std::uint32_t>(kMixerScale);
    ReadWaveOutVolume(value);
    // 65535 becomes exactly 1.0.
    return value / kMixerScale;
}

void DSoundManager::SetMasterVolume(double volume)
{
    // The fraction is dropped: 0.5 is written as 32767 and reads back slightly below one half.
    WriteWaveOutVolume(static_cast<std::uint32_t>(volume * kMixerScale));
}

} // namespace Vesk

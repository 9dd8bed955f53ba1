// The DirectSound stand-in: the device object and the sound buffers over the mixer's voices.
#include "platform/audio/DirectSound.h"

#include "platform/audio/Mixer.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace Platform
{

namespace
{

// The older, shorter form of the buffer description (without the 3D algorithm) is accepted too.
constexpr DWORD kDSBufferDescShortSize = 20;
// Play refuses any other value in its reserved argument.
constexpr DWORD kPlayReserved = 0;

// Counts primary and secondary buffers alike: both constructors of BufferObject raise it and the
// destructor lowers it.
std::atomic<int> gLiveBuffers{0};

// A failure armed for one operation: the next skip calls pass, the call after them gets result,
// and the entry is then gone.
struct InjectedFailure
{
    HRESULT result = DS_OK;
    int skip = 0;
};

std::mutex& FailureMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Keyed by operation name, so an operation has at most one armed failure. Hold FailureMutex for as
// long as the map or an iterator into it is in use.
std::map<std::string, InjectedFailure>& Failures()
{
    static std::map<std::string, InjectedFailure> failures;
    return failures;
}

// Asked by an operation whether it should fail now. With skip 2, two calls return DS_OK while skip
// falls to 1 and 0, the third returns the armed result and removes the entry, and the fourth
// passes again.
HRESULT Injected(const char* operation)
{
    std::lock_guard lock(FailureMutex());
    auto it = Failures().find(operation);
    if (it == Failures().end())
        return DS_OK;
    if (it->second.skip > 0)
    {
        --it->second.skip;
        return DS_OK;
    }
    // Copied out first, since erasing the entry invalidates the iterator.
    HRESULT result = it->second.result;
    Failures().erase(it);
    return result;
}

// A format the mixer can play: PCM, 1 or 2 channels, 8 or 16 bits, a rate in range, and block
// and byte rates that agree with them.
HRESULT CheckFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return DSERR_INVALIDPARAM;
    if (format->wFormatTag != WAVE_FORMAT_PCM || (format->nChannels != 1 && format->nChannels != 2) ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_BADFORMAT;
    // Bytes in one frame: 2 channels of 16 bits give 2 * 16 / 8 = 4, and at 44100 frames a second
    // the byte rate must then be 176400.
    const DWORD blockAlign = DWORD(format->nChannels) * format->wBitsPerSample / 8;
    if (format->nBlockAlign != blockAlign || format->nAvgBytesPerSec != blockAlign * format->nSamplesPerSec)
        return DSERR_BADFORMAT;
    return DS_OK;
}

// What the device and its buffers share; the output stays open while any of them lives.
struct DeviceState
{
    DeviceState() = default;
    // Pairs with the AcquireOutput in DirectSoundCreate. Copying is deleted so that one acquire is
    // matched by one release.
    ~DeviceState() { GetMixer().ReleaseOutput(); }
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;

    // Guards window and level, which SetCooperativeLevel writes while a buffer's SetFormat may be
    // reading the level.
    std::mutex mutex;
    HWND window = nullptr;
    DWORD level = 0;
};

// An object behind one interface, counted like a COM object: the last Release deletes it.
template <typename Interface, const IID& kIid> class Counted : public Interface
{
public:
    Counted() = default;
    // Must stay virtual: Release deletes through this base class, and the derived destructor has
    // to run to remove the voice and drop the device state.
    virtual ~Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return DSERR_INVALIDPARAM;
        if (!(iid == kIid))
        {
            *object = nullptr;
            return DSERR_NOINTERFACE;
        }
        // The pointer handed out carries a reference of its own, which the caller gives back with
        // Release.
        AddRef();
        *object = static_cast<Interface*>(this);
        return DS_OK;
    }

    ULONG AddRef() override { return ++mRefs; }

    ULONG Release() override
    {
        // The count is kept in a local because the object, mRefs included, no longer exists after
        // the delete.
        ULONG left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // Starts at 1: that reference belongs to whoever receives the new object, so no AddRef follows
    // construction.
    std::atomic<ULONG> mRefs{1};
};

// A sound buffer in one of two forms. A primary has neither data nor voice, so methods must test
// mPrimary, mVoice or Has before touching them; a secondary has both. Duplicates share the sample
// data, but each has its own voice, volume, pan and lock flag.
class BufferObject final : public Counted<IDirectSoundBuffer, IID_IDirectSoundBuffer>
{
public:
    // A primary buffer: a format and nothing to play.
    explicit BufferObject(std::shared_ptr<DeviceState> device) : mDevice(std::move(device)), mPrimary(true)
    {
        mFormat.wFormatTag = WAVE_FORMAT_PCM;
        mFormat.nChannels = kMixerOutputChannels;
        mFormat.nSamplesPerSec = kMixerOutputRate;
        mFormat.wBitsPerSample = 16;
        // Two channels of 16 bits make 4 bytes a frame; this and the byte rate below agree with
        // kMixerOutputChannels only while that is 2.
        mFormat.nBlockAlign = 4;
        mFormat.nAvgBytesPerSec = 4 * kMixerOutputRate;
        ++gLiveBuffers;
    }

    // A secondary buffer over the data.
    BufferObject(std::shared_ptr<DeviceState> device, DWORD flags, const WAVEFORMATEX& format,
                 std::shared_ptr<SoundData> data, std::shared_ptr<MixerVoice> voice)
        : mDevice(std::move(device)), mPrimary(false), mFlags(flags), mFormat(format), mData(std::move(data)),
          mVoice(std::move(voice))
    {
        // Only the fixed record is copied, not extra format bytes that might follow it, so the
        // extra size is set to zero.
        mFormat.cbSize = 0;
        ++gLiveBuffers;
    }

    ~BufferObject() override
    {
        if (mVoice)
            GetMixer().RemoveVoice(mVoice);
        --gLiveBuffers;
    }

    BufferObject(const BufferObject&) = delete;
    BufferObject& operator=(const BufferObject&) = delete;

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        DWORD position = 0;
        // The voice counts frames while callers count bytes: frame 100 of a 4-byte format is
        // reported as 400. A primary buffer stays at 0, and both cursors get the same value.
        if (mVoice)
            position = mVoice->PositionFrames() * mFormat.nBlockAlign;
        if (play != nullptr)
            *play = position;
        if (write != nullptr)
            *write = position;
        return DS_OK;
    }

    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (format == nullptr)
        {
            // A null format asks only for the size of the record, so there must be somewhere to
            // write it.
            if (written == nullptr)
                return DSERR_INVALIDPARAM;
            *written = kWaveFormatExSize;
            return DS_OK;
        }
        // Only the bytes that fit in the room given are filled: the record's fields lie at the
        // offsets of Windows' packed record (the structure's padding comes after its last field).
        static_assert(offsetof(WAVEFORMATEX, cbSize) == kWaveFormatExSize - 2);
        WAVEFORMATEX out{};
        {
            // The primary's format can be replaced by SetFormat at the same time, so a whole copy
            // is taken under the lock.
            std::lock_guard lock(mMutex);
            out = mFormat;
        }
        // A caller with 16 bytes of room gets every field except cbSize, and written reports 16.
        const DWORD filled = std::min(size, kWaveFormatExSize);
        std::memcpy(format, &out, filled);
        if (written != nullptr)
            *written = filled;
        return DS_OK;
    }

    HRESULT GetVolume(LONG* volume) override
    {
        if (volume == nullptr)
            return DSERR_INVALIDPARAM;
        if (!Has(DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard lock(mMutex);
        *volume = mVolume;
        return DS_OK;
    }

    HRESULT GetPan(LONG* pan) override
    {
        if (pan == nullptr)
            return DSERR_INVALIDPARAM;
        if (!Has(DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard lock(mMutex);
        *pan = mPan;
        return DS_OK;
    }

    HRESULT GetFrequency(DWORD* frequency) override
    {
        if (frequency == nullptr)
            return DSERR_INVALIDPARAM;
        if (!Has(DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        *frequency = mVoice->Frequency();
        return DS_OK;
    }

    HRESULT GetStatus(DWORD* status) override
    {
        if (status == nullptr)
            return DSERR_INVALIDPARAM;
        *status = 0;
        // The looping bit is reported only together with the playing bit; a stopped buffer gives 0
        // even if it last played in a loop.
        if (mVoice && mVoice->IsPlaying())
            *status = DSBSTATUS_PLAYING | (mVoice->IsLooping() ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags) override
    {
        if (HRESULT failure = Injected("Lock"); FAILED(failure))
            return failure;
        if (mPrimary)
            return DSERR_PRIOLEVELNEEDED;
        if (part1 == nullptr || bytes1 == nullptr)
            return DSERR_INVALIDPARAM;
        const DWORD size = static_cast<DWORD>(mData->bytes.size());
        // The caller's offset is overwritten with the current position in bytes. This happens
        // before the range check, so the new offset is checked too.
        if ((flags & DSBLOCK_FROMWRITECURSOR) != 0)
            GetCurrentPosition(nullptr, &offset);
        // Only the length is replaced; the offset still counts, so a whole-buffer lock from the
        // middle comes back in two parts.
        if ((flags & DSBLOCK_ENTIREBUFFER) != 0)
            bytes = size;
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        std::lock_guard lock(mMutex);
        if (mLocked)
            return DSERR_INVALIDCALL;
        // The buffer is circular. With 1000 bytes, an offset of 900 and 300 asked for, the first
        // part is the last 100 bytes and the second is 200 bytes from the start.
        const DWORD first = std::min(bytes, size - offset);
        *part1 = mData->bytes.data() + offset;
        *bytes1 = first;
        if (part2 != nullptr)
            *part2 = bytes > first ? mData->bytes.data() : nullptr;
        // Without bytes2 a region that wraps cannot be described, so the call fails before mLocked
        // is set and no Unlock is owed.
        if (bytes2 != nullptr)
            *bytes2 = bytes - first;
        else if (bytes > first)
            return DSERR_INVALIDPARAM;
        mLocked = true;
        return DS_OK;
    }

    HRESULT Play(DWORD reserved, DWORD /*priority*/, DWORD flags) override
    {
        if (reserved != kPlayReserved)
            return DSERR_INVALIDPARAM;
        // There is no voice to start, yet the call succeeds.
        if (mPrimary)
            return DS_OK;
        mVoice->Play((flags & DSBPLAY_LOOPING) != 0);
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (mPrimary)
            return DSERR_INVALIDCALL;
        if (position >= mData->bytes.size())
            return DSERR_INVALIDPARAM;
        // Rounds down to a whole frame: byte 10 of a 4-byte format becomes frame 2.
        mVoice->SetPositionFrames(position / mFormat.nBlockAlign);
        return DS_OK;
    }

    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        if (!mPrimary)
            return DSERR_INVALIDCALL;
        {
            // The inner scope releases the device's mutex before the buffer's own is taken, so the
            // two are not held together here.
            std::lock_guard lock(mDevice->mutex);
            if (mDevice->level < DSSCL_PRIORITY)
                return DSERR_PRIOLEVELNEEDED;
        }
        if (HRESULT result = CheckFormat(format); FAILED(result))
            return result;
        // The mix keeps its own format; the primary only records what was asked of it.
        std::lock_guard lock(mMutex);
        mFormat = *format;
        mFormat.cbSize = 0;
        return DS_OK;
    }

    HRESULT SetVolume(LONG volume) override
    {
        if (!Has(DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard lock(mMutex);
        // A value out of range is brought to the nearest limit, not refused. The voice takes
        // volume and pan as a pair, so the lock spans both the store and the call; otherwise a
        // SetPan on another thread could send an outdated pair.
        mVolume = std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
        mVoice->SetAttenuation(mVolume, mPan);
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override
    {
        if (!Has(DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard lock(mMutex);
        mPan = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
        mVoice->SetAttenuation(mVolume, mPan);
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override
    {
        if (!Has(DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        // Must come before the range check, which would refuse the special value that asks for the
        // format's own rate.
        if (frequency == DSBFREQUENCY_ORIGINAL)
            frequency = mFormat.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
            return DSERR_INVALIDPARAM;
        mVoice->SetFrequency(frequency);
        return DS_OK;
    }

    HRESULT Stop() override
    {
        if (mVoice)
            mVoice->Stop();
        return DS_OK;
    }

    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override
    {
        if (HRESULT failure = Injected("Unlock"); FAILED(failure))
        {
            // The lock flag is cleared even though the call reports failure, so that a later Lock
            // is not refused with DSERR_INVALIDCALL.
            std::lock_guard lock(mMutex);
            mLocked = false;
            return failure;
        }
        if (mPrimary)
            return DSERR_INVALIDCALL;
        std::lock_guard lock(mMutex);
        std::uint8_t* begin = mData->bytes.data();
        const std::size_t size = mData->bytes.size();
        // Accepts a part that lies wholly within the data, or a null part of zero length, which is
        // what Lock gives when nothing wraps. The length is compared with the room left rather
        // than added to the pointer: in 1000 bytes, a part starting at 900 may have at most 100.
        auto inside = [&](void* part, DWORD bytes) {
            if (part == nullptr)
                return bytes == 0;
            auto* p = static_cast<std::uint8_t*>(part);
            return p >= begin && p <= begin + size && bytes <= size - std::size_t(p - begin);
        };
        // A refused call leaves the buffer locked, so the caller can still unlock it with the
        // right parts.
        if (!mLocked || !inside(part1, bytes1) || !inside(part2, bytes2))
            return DSERR_INVALIDPARAM;
        mLocked = false;
        return DS_OK;
    }

    // For the device's duplication.
    bool IsPrimary() const { return mPrimary; }
    DWORD Flags() const { return mFlags; }
    const WAVEFORMATEX& Format() const { return mFormat; }
    const std::shared_ptr<SoundData>& Data() const { return mData; }
    const std::shared_ptr<MixerVoice>& Voice() const { return mVoice; }
    // Used on a fresh duplicate; both buffers must be secondary. The two mutexes are taken one
    // after the other, never nested, so the order of the buffers cannot cause a deadlock. The
    // voice is set directly, so the settings carry over even where the control flags would refuse
    // SetVolume or SetFrequency.
    void CopySettingsTo(BufferObject& other)
    {
        LONG volume = 0;
        LONG pan = 0;
        {
            std::lock_guard lock(mMutex);
            volume = mVolume;
            pan = mPan;
        }
        std::lock_guard lock(other.mMutex);
        other.mVolume = volume;
        other.mPan = pan;
        other.mVoice->SetAttenuation(volume, pan);
        other.mVoice->SetFrequency(mVoice->Frequency());
    }

private:
    // False for a primary buffer whatever is asked, so code past this check may use mVoice without
    // testing it.
    bool Has(DWORD control) const { return !mPrimary && (mFlags & control) != 0; }

    std::shared_ptr<DeviceState> mDevice;
    const bool mPrimary;
    DWORD mFlags = 0;
    std::mutex mMutex;
    WAVEFORMATEX mFormat;
    std::shared_ptr<SoundData> mData;
    std::shared_ptr<MixerVoice> mVoice;
    LONG mVolume = DSBVOLUME_MAX;
    LONG mPan = DSBPAN_CENTER;
    bool mLocked = false;
};

// Creates and duplicates buffers, passing each one the shared state, so a buffer keeps working
// after the device itself has been released.
class DeviceObject final : public Counted<IDirectSound, IID_IDirectSound>
{
public:
    explicit DeviceObject(std::shared_ptr<DeviceState> state) : mState(std::move(state)) {}

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override
    {
        if (buffer == nullptr || desc == nullptr ||
            (desc->dwSize != kDSBufferDescSize && desc->dwSize != kDSBufferDescShortSize))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer != nullptr)
            return DSERR_NOAGGREGATION;
        if (HRESULT failure = Injected("CreateSoundBuffer"); FAILED(failure))
            return failure;
        if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0)
        {
            // A primary buffer is described without size or format; its format is changed later
            // through SetFormat.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr)
                return DSERR_INVALIDPARAM;
            *buffer = new BufferObject(mState);
            return DS_OK;
        }
        if (HRESULT result = CheckFormat(desc->lpwfxFormat); FAILED(result))
            return result;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        auto data = std::make_shared<SoundData>();
        // The size comes from the caller and may be large, so running out of memory here becomes a
        // result code instead of an exception crossing the interface.
        try
        {
            data->bytes.assign(desc->dwBufferBytes, 0);
        }
        catch (const std::bad_alloc&)
        {
            return DSERR_OUTOFMEMORY;
        }
        const WAVEFORMATEX& format = *desc->lpwfxFormat;
        data->channels = format.nChannels;
        data->bitsPerSample = format.wBitsPerSample;
        data->frameRate = static_cast<int>(format.nSamplesPerSec);
        // Called once the data has its bytes, channels, sample size and rate, so the mixer gets a
        // complete description of the sound.
        auto voice = GetMixer().CreateVoice(data);
        if (!voice)
            return DSERR_BADFORMAT;
        *buffer = new BufferObject(mState, desc->dwFlags, format, std::move(data), std::move(voice));
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override
    {
        if (original == nullptr || duplicate == nullptr)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        if (HRESULT failure = Injected("DuplicateSoundBuffer"); FAILED(failure))
            return failure;
        // Every buffer handed out by the stand-in is a BufferObject.
        auto* source = static_cast<BufferObject*>(original);
        if (source->IsPrimary())
            return DSERR_INVALIDCALL;
        // A new voice over the same SoundData: the copy plays independently, but bytes written
        // through either buffer change both.
        auto voice = GetMixer().CreateVoice(source->Data());
        if (!voice)
            return DSERR_OUTOFMEMORY;
        auto* copy =
            new BufferObject(mState, source->Flags(), source->Format(), source->Data(), std::move(voice));
        source->CopySettingsTo(*copy);
        *duplicate = copy;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        if (HRESULT failure = Injected("SetCooperativeLevel"); FAILED(failure))
            return failure;
        // Both ends of the level range are accepted; a null window is refused.
        if (window == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        std::lock_guard lock(mState->mutex);
        mState->window = window;
        mState->level = level;
        return DS_OK;
    }

private:
    std::shared_ptr<DeviceState> mState;
};

} // namespace

HRESULT DirectSoundCreate(GUID* device, IDirectSound** directSound, IUnknown* outer)
{
    if (directSound == nullptr)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    if (HRESULT failure = Injected("DirectSoundCreate"); FAILED(failure))
        return failure;
    // Only the default device exists.
    if (device != nullptr && !(*device == GUID{}))
        return DSERR_NODRIVER;
    // Comes after every other check, so an earlier failure has no output to give back. DeviceState
    // is made only once this succeeds, because its destructor releases the output.
    if (!GetMixer().AcquireOutput())
        return DSERR_NODRIVER;
    *directSound = new DeviceObject(std::make_shared<DeviceState>());
    return DS_OK;
}

// Arms one failure, replacing an earlier one for the same operation. A skip of 1 lets the next
// call pass and fails the second. The name must match the text the method hands to Injected, such
// as "Lock" or "CreateSoundBuffer", and result must be a failure code, since a success code is
// used up without effect.
void FailDirectSoundCall(const std::string& operation, HRESULT result, int skip)
{
    std::lock_guard lock(FailureMutex());
    Failures()[operation] = InjectedFailure{result, skip};
}

void ClearDirectSoundFailures()
{
    std::lock_guard lock(FailureMutex());
    Failures().clear();
}

int LiveSoundBufferCount()
{
    return gLiveBuffers;
}

} // namespace Platform

// The sound file loaders of the effect manager (WAV, Ogg Vorbis through Tremor, Sun audio, and
// MP3 through FMOD) and the cache of decoded sounds.
//
// Every size a file gives is checked, in 64-bit arithmetic, against the bytes it has left before
// anything is allocated or decoded, and every format is checked against what the mixer plays
// (1 or 2 channels, 8 or 16 bits, 100 to 100000 frames per second). A file that fails any check
// is refused whole: the id is left without a sound.
#include "framework/files/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/FmodInstance.h"
#include "framework/util/Common.h"
#include "platform/files/Files.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace Vesk
{

namespace
{

// The defaults of a WAV file until its "fmt " chunk says otherwise.
constexpr int kDefaultChannels = 1;
constexpr int kDefaultFrameRate = 22050;
constexpr int kDefaultBits = 16;
// The characters a chunk's tag is made of.
constexpr std::uint8_t kFirstTagCharacter = 0x20;
constexpr std::uint8_t kLastTagCharacter = 0x7E;
// A "dep " name is read up to this length; a longer one never matches.
constexpr std::size_t kMaxDependencyName = 255;
// The byte every cached sound's data is scrambled with.
constexpr std::uint8_t kCacheKey = 0xA7;
// The header of a cached sound counted in its RIFF size: "WAVE", the "fmt " chunk and the
// "data" chunk's header.
constexpr std::uint32_t kRiffHeaderBytes = 36;
constexpr std::uint32_t kFmtChunkBytes = 16;
// A "dep " chunk: the name's length, the name, the source's time and size.
constexpr std::uint32_t kDependencyFixedBytes = 2 + 8 + 4;
// A Sun audio header: magic and five numbers.
constexpr std::uint32_t kAuHeaderBytes = 24;
constexpr std::uint32_t kAuMuLaw = 1;
constexpr std::uint32_t kAuLinear8 = 2;
// The data size of a file whose writer did not know it (a stream): the data runs to the end.
constexpr std::uint32_t kAuUnknownSize = 0xFFFFFFFF;
// What mu-law adds to every magnitude before its segment's shift, and takes away after.
constexpr int kMuLawBias = 0x84;
// Ogg Vorbis is decoded in blocks of this size.
constexpr int kOggReadBlock = 4096;

bool PlayableFormat(std::uint64_t channels, std::uint64_t bits, std::uint64_t rate)
{
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
           rate >= Platform::DSBFREQUENCY_MIN && rate <= Platform::DSBFREQUENCY_MAX;
}

// A sound file opened through the pak layer, closed when it goes, with its size known so that
// every size read from it can be checked against what is left.
class SoundFile
{
public:
    explicit SoundFile(const std::string& fileName) : mFile(PakFOpen(fileName.c_str(), "rb"))
    {
        if (mFile == nullptr)
            return;
        if (PakFSeek(mFile, 0, SEEK_END) == 0)
            mSize = PakFTell(mFile);
        if (mSize < 0 || PakFSeek(mFile, 0, SEEK_SET) != 0)
        {
            PakFClose(mFile);
            mFile = nullptr;
        }
    }
    ~SoundFile()
    {
        if (mFile != nullptr)
            PakFClose(mFile);
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    explicit operator bool() const { return mFile != nullptr; }
    PakFile* Handle() const { return mFile; }
    // Hands the file over to a new owner that closes it.
    PakFile* Detach() { return std::exchange(mFile, nullptr); }

    std::int64_t Size() const { return mSize; }
    std::int64_t Tell() const { return PakFTell(mFile); }
    std::int64_t Left() const { return mSize - Tell(); }
    // False for a position outside the file.
    bool Seek(std::int64_t position)
    {
        if (position < 0 || position > mSize)
            return false;
        return PakFSeek(mFile, static_cast<std::int32_t>(position), SEEK_SET) == 0;
    }

    bool Read(void* out, std::size_t bytes)
    {
        if (bytes == 0)
            return true;
        const std::int64_t left = Left();
        if (left < 0 || static_cast<std::uint64_t>(left) < bytes)
            return false;
        return PakFRead(out, 1, static_cast<int>(bytes), mFile) == bytes;
    }
    bool ReadTag(char (&tag)[4]) { return Read(tag, 4); }
    bool ReadU8(std::uint8_t& value) { return Read(&value, 1); }
    bool ReadU16(std::uint16_t& value)
    {
        std::uint8_t b[2];
        if (!Read(b, 2))
            return false;
        value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool ReadU32(std::uint32_t& value)
    {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        value = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                (std::uint32_t(b[3]) << 24);
        return true;
    }
    bool ReadU32BigEndian(std::uint32_t& value)
    {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        value = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
                std::uint32_t(b[3]);
        return true;
    }

private:
    PakFile* mFile;
    std::int64_t mSize = -1;
};

bool IsTag(const char (&tag)[4], const char* name)
{
    return std::memcmp(tag, name, 4) == 0;
}

// Little-endian writing of a cached sound.
void Put(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The 16-bit sample of a mu-law byte as the telephone standard decodes it, the form every
// writer encodes to: the byte is stored inverted; its top bit is the sign (set: negative), then
// three bits of segment and four of step, each segment twice the size of the one before. The
// value is the middle of the step's interval, not its edge nearer zero.
std::int16_t MuLawSample(std::uint8_t b)
{
    const int u = ~b & 0xFF;
    const int segment = (u >> 4) & 0x07;
    const int step = u & 0x0F;
    const int magnitude = (((step << 3) + kMuLawBias) << segment) - kMuLawBias;
    return static_cast<std::int16_t>((u & 0x80) != 0 ? -magnitude : magnitude);
}

// ---- Tremor's callbacks over the pak layer ----

std::size_t OggReadCallback(void* out, std::size_t size, std::size_t count, void* source)
{
    if (source == nullptr || size == 0 || count > std::size_t(std::numeric_limits<int>::max()) / size)
        return 0;
    return PakFRead(out, static_cast<int>(size), static_cast<int>(count), static_cast<PakFile*>(source));
}

int OggCloseCallback(void* source)
{
    return source != nullptr ? PakFClose(static_cast<PakFile*>(source)) : 0;
}

long OggTellCallback(void* source)
{
    return source != nullptr ? PakFTell(static_cast<PakFile*>(source)) : -1;
}

// Reads a "dep " chunk's body: true when the source it names still has the time (and, in
// copies that carry it, the size) that the chunk recorded.
bool DependencyIsCurrent(SoundFile& file, std::uint32_t chunkSize)
{
    std::uint16_t nameLength = 0;
    if (!file.ReadU16(nameLength) || nameLength > kMaxDependencyName)
        return false;
    std::string source(nameLength, '\0');
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!file.Read(source.data(), nameLength) || !file.ReadU32(low) || !file.ReadU32(high))
        return false;
    const SoundSourceStamp current = GetSoundSourceStamp(source);
    if (low != current.time.dwLowDateTime || high != current.time.dwHighDateTime)
        return false;
    std::uint32_t size = 0;
    return chunkSize < nameLength + kDependencyFixedBytes || (file.ReadU32(size) && size == current.size);
}

} // namespace

// The seek callback given to Tremor. An offset the pak layer cannot hold in 32 bits is refused
// rather than cut, which would seek somewhere else.
int OggSeekCallback(void* source, ogg_int64_t offset, int origin)
{
    if (source == nullptr || offset < std::numeric_limits<std::int32_t>::min() ||
        offset > std::numeric_limits<std::int32_t>::max())
        return -1;
    return PakFSeek(static_cast<PakFile*>(source), static_cast<std::int32_t>(offset), origin);
}

// ---- Source stamps ----

Platform::FILETIME GetLastWriteFileTime(const std::string& fileName)
{
    Platform::FILETIME time;
    Platform::HANDLE file = Platform::CreateFileA(fileName.c_str(), Platform::GENERIC_READ, 0, nullptr,
                                                  Platform::OPEN_EXISTING, 0, nullptr);
    if (file == Platform::INVALID_HANDLE_VALUE)
        return time;
    Platform::GetFileTime(file, nullptr, nullptr, &time);
    Platform::CloseHandle(file);
    return time;
}

SoundSourceStamp GetSoundSourceStamp(const std::string& fileName)
{
    SoundSourceStamp stamp;
    std::string key;
    if (PakInterface* pak = GetPakPtr(); pak != nullptr && NormalizePakName(fileName, key))
    {
        auto entry = pak->GetDirectory().find(key);
        if (entry != pak->GetDirectory().end())
        {
            stamp.time = entry->second.fileTime;
            stamp.size = static_cast<std::uint32_t>(entry->second.size);
            return stamp;
        }
    }
    Platform::HANDLE file = Platform::CreateFileA(fileName.c_str(), Platform::GENERIC_READ, 0, nullptr,
                                                  Platform::OPEN_EXISTING, 0, nullptr);
    if (file == Platform::INVALID_HANDLE_VALUE)
        return stamp;
    Platform::GetFileTime(file, nullptr, nullptr, &stamp.time);
    stamp.size = Platform::GetFileSize(file, nullptr);
    Platform::CloseHandle(file);
    return stamp;
}

// ---- WAV ----

bool DSoundManager::LoadWAVSound(unsigned int id, const std::string& fileName)
{
    SoundFile file(fileName);
    if (!file)
        return false;
    char tag[4];
    std::uint32_t riffSize = 0;
    if (!file.ReadTag(tag) || !IsTag(tag, "RIFF") || !file.ReadU32(riffSize) || !file.ReadTag(tag) ||
        !IsTag(tag, "WAVE"))
        return false;

    std::uint32_t channels = kDefaultChannels;
    std::uint32_t frameRate = kDefaultFrameRate;
    std::uint32_t bits = kDefaultBits;
    std::uint8_t key = 0;
    for (;;)
    {
        std::uint32_t chunkSize = 0;
        if (!file.ReadTag(tag) || !file.ReadU32(chunkSize))
            return false;
        const std::int64_t next = file.Tell() + std::int64_t(chunkSize);
        if (IsTag(tag, "fmt "))
        {
            std::uint16_t formatTag = 0;
            std::uint16_t channels16 = 0;
            std::uint16_t blockAlign = 0;
            std::uint16_t bits16 = 0;
            std::uint32_t bytesPerSecond = 0;
            if (!file.ReadU16(formatTag) || formatTag != Platform::WAVE_FORMAT_PCM ||
                !file.ReadU16(channels16) || !file.ReadU32(frameRate) || !file.ReadU32(bytesPerSecond) ||
                !file.ReadU16(blockAlign) || !file.ReadU16(bits16))
                return false;
            channels = channels16;
            bits = bits16;
        }
        else if (IsTag(tag, "dep "))
        {
            if (!DependencyIsCurrent(file, chunkSize))
                return false; // the cached copy is out of date
        }
        else if (IsTag(tag, "xor "))
        {
            if (!file.ReadU8(key))
                return false;
        }
        else if (IsTag(tag, "data"))
        {
            if (std::int64_t(chunkSize) > file.Left() || !PlayableFormat(channels, bits, frameRate))
                return false;
            std::vector<std::uint8_t> bytes(chunkSize);
            if (!file.Read(bytes.data(), bytes.size()))
                return false;
            return PublishSound(id, int(channels), int(bits), int(frameRate), bytes.data(), bytes.size(),
                                key);
        }
        if (!file.Seek(next))
            return false;
        // Chunks of an odd size are followed by a pad byte, except in the cached copies, whose
        // writer leaves it out: a tag is made of printable characters, a pad byte is not one.
        if ((chunkSize & 1) != 0 && file.Left() > 0)
        {
            std::uint8_t pad = 0;
            if (!file.ReadU8(pad))
                return false;
            if (pad >= kFirstTagCharacter && pad <= kLastTagCharacter && !file.Seek(next))
                return false;
        }
    }
}

// ---- Ogg Vorbis ----

bool DSoundManager::LoadOGGSound(unsigned int id, const std::string& fileName)
{
    SoundFile file(fileName);
    if (!file)
        return false;
    ov_callbacks callbacks;
    callbacks.read_func = OggReadCallback;
    callbacks.seek_func = OggSeekCallback;
    callbacks.close_func = OggCloseCallback;
    callbacks.tell_func = OggTellCallback;
    OggVorbis_File vorbis;
    // A stream that does not open leaves the file to us.
    if (ov_open_callbacks(file.Handle(), &vorbis, nullptr, 0, callbacks) < 0)
        return false;
    file.Detach();
    // From here ov_clear closes the file.
    struct Clear
    {
        OggVorbis_File* vorbis;
        ~Clear() { ov_clear(vorbis); }
    } clear{&vorbis};

    vorbis_info* info = ov_info(&vorbis, -1);
    if (info == nullptr || !PlayableFormat(std::uint64_t(std::max(info->channels, 0)), 16,
                                           std::uint64_t(std::max(info->rate, 0L))))
        return false;
    const int channels = info->channels;
    const long frameRate = info->rate;
    const std::uint64_t blockAlign = std::uint64_t(channels) * 2;
    const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    if (frames <= 0 || std::uint64_t(frames) > Platform::DSBSIZE_MAX / blockAlign)
        return false;
    const std::size_t length = static_cast<std::size_t>(std::uint64_t(frames) * blockAlign);

    // The announced length is only a claim: the memory grows with what really decodes.
    std::vector<std::uint8_t> pcm;
    while (pcm.size() < length)
    {
        const std::size_t have = pcm.size();
        const int block = static_cast<int>(std::min<std::size_t>(kOggReadBlock, length - have));
        pcm.resize(have + std::size_t(block));
        int bitstream = 0;
        const long got = ov_read(&vorbis, reinterpret_cast<char*>(pcm.data() + have), block, &bitstream);
        if (got <= 0)
        {
            pcm.resize(have);
            break;
        }
        // A later link of a chained stream in another format would be played wrongly.
        vorbis_info* link = ov_info(&vorbis, bitstream);
        if (link == nullptr || link->channels != channels || link->rate != frameRate)
            return false;
        pcm.resize(have + std::size_t(got));
    }
    if (pcm.size() != length)
        return false;
    return PublishSound(id, channels, 16, int(frameRate), pcm.data(), pcm.size());
}

// ---- Sun audio ----

bool DSoundManager::LoadAUSound(unsigned int id, const std::string& fileName)
{
    SoundFile file(fileName);
    if (!file)
        return false;
    char tag[4];
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t encoding = 0;
    std::uint32_t frameRate = 0;
    std::uint32_t channels = 0;
    if (!file.ReadTag(tag) || !IsTag(tag, ".snd") || !file.ReadU32BigEndian(offset) ||
        !file.ReadU32BigEndian(size) || !file.ReadU32BigEndian(encoding) ||
        !file.ReadU32BigEndian(frameRate) || !file.ReadU32BigEndian(channels))
        return false;
    if (encoding != kAuMuLaw && encoding != kAuLinear8)
        return false;
    const std::uint32_t bits = encoding == kAuMuLaw ? 16 : 8;
    if (!PlayableFormat(channels, bits, frameRate) || offset < kAuHeaderBytes ||
        std::int64_t(offset) > file.Size())
        return false;
    if (size == kAuUnknownSize)
    {
        // Whole frames up to the end of the file.
        const std::int64_t rest = file.Size() - std::int64_t(offset);
        size = static_cast<std::uint32_t>(std::min<std::int64_t>(rest - rest % channels, kAuUnknownSize - 1));
    }
    if (std::int64_t(size) > file.Size() - std::int64_t(offset) || !file.Seek(offset))
        return false;
    std::vector<std::uint8_t> bytes(size);
    if (!file.Read(bytes.data(), bytes.size()))
        return false;

    if (encoding == kAuLinear8)
    {
        // Sun audio's 8-bit samples are signed, the buffer's are unsigned around 128.
        for (std::uint8_t& b : bytes)
            b ^= 0x80;
        return PublishSound(id, int(channels), 8, int(frameRate), bytes.data(), bytes.size());
    }
    std::vector<std::uint8_t> pcm(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const auto sample = static_cast<std::uint16_t>(MuLawSample(bytes[i]));
        pcm[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
        pcm[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    return PublishSound(id, int(channels), 16, int(frameRate), pcm.data(), pcm.size());
}

// ---- MP3 through FMOD ----

bool DSoundManager::LoadFMODSound(unsigned int id, const std::string& fileName)
{
    if (mFmod == nullptr)
        return false;
    // FMOD reads the file itself, so it has to be a loose file.
    const std::string nativeName = Platform::ResolvePath(fileName);
    FSOUND_SAMPLE* sample = mFmod->FSOUND_Sample_Load(FSOUND_FREE, nativeName.c_str(), 0, 0);
    if (sample == nullptr)
        return false;
    const unsigned int mode = mFmod->FSOUND_Sample_GetMode(sample);
    const int channels = (mode & FSOUND_MONO) != 0 ? 1 : 2;
    const int bits = (mode & FSOUND_8BITS) != 0 ? 8 : 16;
    int frameRate = 0;
    mFmod->FSOUND_Sample_GetDefaults(sample, &frameRate, nullptr, nullptr, nullptr);
    const std::uint64_t length =
        std::uint64_t(mFmod->FSOUND_Sample_GetLength(sample)) * std::uint64_t(channels * bits / 8);
    if (!PlayableFormat(std::uint64_t(channels), std::uint64_t(bits),
                        std::uint64_t(std::max(frameRate, 0))) ||
        length == 0 || length > Platform::DSBSIZE_MAX)
    {
        mFmod->FSOUND_Sample_Free(sample);
        return false;
    }

    // Silence where the sample cannot be read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), bits == 8 ? 0x80 : 0);
    void* part1 = nullptr;
    void* part2 = nullptr;
    unsigned int length1 = 0;
    unsigned int length2 = 0;
    if (mFmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(length), &part1, &part2, &length1, &length2) !=
        0)
    {
        if (part1 != nullptr)
            std::memcpy(bytes.data(), part1, std::min<std::size_t>(length1, bytes.size()));
        mFmod->FSOUND_Sample_Unlock(sample, part1, part2, length1, length2);
    }
    mFmod->FSOUND_Sample_Free(sample);
    return PublishSound(id, channels, bits, frameRate, bytes.data(), bytes.size());
}

// ---- The cache ----

bool DSoundManager::WriteCachedSound(unsigned int id, const std::string& sourceFileName,
                                     const std::string& cacheName)
{
    if (cacheName.empty() || id >= kMaxSounds || sourceFileName.size() > kMaxDependencyName)
        return false;
    Platform::IDirectSoundBuffer* buffer = nullptr;
    std::uint32_t length = 0;
    {
        CriticalSectionLock lock(mLock);
        buffer = mSourceSounds[id];
        length = mSourceDataSizes[id];
        if (buffer == nullptr)
            return false;
        buffer->AddRef();
    }
    void* part1 = nullptr;
    Platform::DWORD bytes1 = 0;
    if (Platform::FAILED(buffer->Lock(0, length, &part1, &bytes1, nullptr, nullptr, 0)))
    {
        buffer->Release();
        return false;
    }
    Platform::DWORD formatSize = 0;
    buffer->GetFormat(nullptr, 0, &formatSize);
    Platform::WAVEFORMATEX format;
    buffer->GetFormat(&format, std::min<Platform::DWORD>(formatSize, Platform::kWaveFormatExSize), nullptr);

    const bool written = WriteCachedWave(cacheName, sourceFileName, format.nChannels, format.nSamplesPerSec,
                                         format.wBitsPerSample, part1, bytes1, kCacheKey);
    const bool unlocked = Platform::SUCCEEDED(buffer->Unlock(part1, bytes1, nullptr, 0));
    buffer->Release();
    return written && unlocked;
}

bool WriteCachedWave(const std::string& cacheName, const std::string& sourceFileName, int channels,
                     int frameRate, int bitsPerSample, const void* data, std::uint32_t length,
                     std::uint8_t key)
{
    if (cacheName.empty() || sourceFileName.size() > kMaxDependencyName)
        return false;
    const SoundSourceStamp stamp = GetSoundSourceStamp(sourceFileName);
    const auto blockAlign = static_cast<std::uint32_t>(channels * bitsPerSample / 8);
    std::vector<std::uint8_t> out;
    out.reserve(length + 128 + sourceFileName.size());
    Put(out, "RIFF");
    // The size counts the plain header and the data only, as readers of these copies expect;
    // they walk the chunks by their own sizes.
    Put32(out, length + kRiffHeaderBytes);
    Put(out, "WAVE");
    Put(out, "fmt ");
    Put32(out, kFmtChunkBytes);
    Put16(out, Platform::WAVE_FORMAT_PCM);
    Put16(out, static_cast<std::uint32_t>(channels));
    Put32(out, static_cast<std::uint32_t>(frameRate));
    Put32(out, blockAlign * static_cast<std::uint32_t>(frameRate));
    Put16(out, blockAlign);
    Put16(out, static_cast<std::uint32_t>(bitsPerSample));
    Put(out, "dep ");
    Put32(out, static_cast<std::uint32_t>(sourceFileName.size()) + kDependencyFixedBytes);
    Put16(out, static_cast<std::uint32_t>(sourceFileName.size()));
    out.insert(out.end(), sourceFileName.begin(), sourceFileName.end());
    Put32(out, stamp.time.dwLowDateTime);
    Put32(out, stamp.time.dwHighDateTime);
    Put32(out, stamp.size);
    if (key != 0)
    {
        Put(out, "xor ");
        Put32(out, 1);
        out.push_back(key);
    }
    Put(out, "data");
    Put32(out, length);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t i = 0; i < length; ++i)
        out.push_back(bytes[i] ^ key);

    // Written whole beside the old copy and renamed over it: a run that stops half-way never
    // leaves a damaged copy.
    return Platform::WriteFileAtomically(cacheName, out.data(), out.size());
}

bool CachedCopyIsCurrent(const std::string& cacheName)
{
    SoundFile file(cacheName);
    char tag[4];
    std::uint32_t riffSize = 0;
    if (!file || !file.ReadTag(tag) || !IsTag(tag, "RIFF") || !file.ReadU32(riffSize) || !file.ReadTag(tag) ||
        !IsTag(tag, "WAVE"))
        return false;
    for (;;)
    {
        std::uint32_t chunkSize = 0;
        if (!file.ReadTag(tag) || !file.ReadU32(chunkSize) || IsTag(tag, "data"))
            return false; // a copy that names no source cannot be known to be current
        const std::int64_t next = file.Tell() + std::int64_t(chunkSize);
        if (IsTag(tag, "dep "))
            return DependencyIsCurrent(file, chunkSize);
        if (!file.Seek(next))
            return false;
    }
}

} // namespace Vesk

// The decoders of the music libraries.
#include "framework/sound/musiclibs/Decoder.h"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace MusicLib
{

namespace
{

constexpr std::uint16_t kWavePcm = 1;
// The most PCM one sample may hold: what a 32-bit length in bytes reaches.
constexpr std::uint64_t kMaxPcmBytes = std::numeric_limits<std::int32_t>::max();
// Whole files are decoded in blocks of this many frames.
constexpr std::size_t kDecodeBlock = 4096;

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::int16_t Sample8(std::uint8_t b)
{
    return static_cast<std::int16_t>((int(b) - 128) * 256);
}

// The bytes as a file: the reader position of the Ogg and MP3 decoders.
struct MemoryFile
{
    Bytes bytes;
    std::size_t position = 0;

    std::size_t Read(void* out, std::size_t count)
    {
        const std::size_t n = std::min(count, bytes.size() - position);
        std::memcpy(out, bytes.data() + position, n);
        position += n;
        return n;
    }
    // -1 for a position outside the file.
    std::int64_t Seek(std::int64_t offset, int origin)
    {
        std::int64_t base = origin == SEEK_SET   ? 0
                            : origin == SEEK_CUR ? std::int64_t(position)
                                                 : std::int64_t(bytes.size());
        const std::int64_t target = base + offset;
        if (target < 0 || target > std::int64_t(bytes.size()))
            return -1;
        position = static_cast<std::size_t>(target);
        return target;
    }
};

// ---- WAV ----

struct WaveLayout
{
    int channels = 0;
    int bits = 0;
    int rate = 0;
    std::size_t dataOffset = 0;
    std::size_t dataBytes = 0;
};

// True when four printable characters, as a chunk's tag is made of, stand at the offset.
bool IsTag(const Bytes& bytes, std::size_t at)
{
    if (bytes.size() < at + 4)
        return false;
    return std::all_of(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 4),
                       [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// The format and data of a PCM WAV file of 1 or 2 channels and 8 or 16 bits; chunks the reader
// does not know are skipped.
bool ParseWave(const Bytes& bytes, WaveLayout& layout)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    std::size_t at = 12;
    while (bytes.size() - at >= 8)
    {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = Get32(chunk + 4);
        const std::size_t left = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (size < 16 || left < 16)
                return false;
            const std::uint8_t* f = chunk + 8;
            layout.channels = Get16(f + 2);
            layout.rate = static_cast<int>(std::min<std::uint32_t>(Get32(f + 4), 1000000));
            layout.bits = Get16(f + 14);
            if (Get16(f) != kWavePcm || layout.channels < 1 || layout.channels > 2 ||
                (layout.bits != 8 && layout.bits != 16) || layout.rate < 1)
                return false;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return false;
            // A data chunk that claims more than the file holds plays what is there.
            layout.dataOffset = at + 8;
            layout.dataBytes = std::min<std::size_t>(size, left);
            const std::size_t block = std::size_t(layout.channels * layout.bits / 8);
            layout.dataBytes -= layout.dataBytes % block;
            return true;
        }
        if (size > left)
            return false;
        at += 8 + size;
        // Chunks of an odd size are followed by a pad byte, except in files whose writers leave
        // it out: the next tag tells which.
        if ((size & 1) != 0 && !IsTag(bytes, at))
            ++at;
    }
    return false;
}

class WaveDecoder final : public Decoder
{
public:
    WaveDecoder(Bytes bytes, const WaveLayout& layout) : mBytes(std::move(bytes)), mLayout(layout)
    {
        mChannels = layout.channels;
        mRate = layout.rate;
    }
    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t n = std::min<std::uint64_t>(frames, Length() - mPosition);
        const std::size_t samples = n * std::size_t(mChannels);
        const std::uint8_t* data = mBytes.data() + mLayout.dataOffset +
                                   mPosition * std::uint64_t(mChannels) * std::uint64_t(mLayout.bits / 8);
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = mLayout.bits == 8 ? Sample8(data[i]) : static_cast<std::int16_t>(Get16(data + 2 * i));
        mPosition += n;
        return n;
    }
    bool Seek(std::uint64_t frame) override
    {
        if (frame > Length())
            return false;
        mPosition = frame;
        return true;
    }
    std::uint64_t Length() override { return mLayout.dataBytes / std::size_t(mChannels * mLayout.bits / 8); }

private:
    Bytes mBytes;
    WaveLayout mLayout;
};

// ---- Ogg Vorbis ----

std::size_t OggRead(void* out, std::size_t size, std::size_t count, void* source)
{
    if (size == 0 || count > std::numeric_limits<std::size_t>::max() / size)
        return 0;
    return static_cast<MemoryFile*>(source)->Read(out, size * count) / size;
}

int OggSeek(void* source, ogg_int64_t offset, int origin)
{
    return static_cast<MemoryFile*>(source)->Seek(offset, origin) < 0 ? -1 : 0;
}

long OggTell(void* source)
{
    return static_cast<long>(static_cast<MemoryFile*>(source)->position);
}

class OggDecoder final : public Decoder
{
public:
    // Null when the bytes are no Vorbis stream the mixer can play.
    static std::unique_ptr<OggDecoder> Open(Bytes bytes)
    {
        std::unique_ptr<OggDecoder> decoder(new OggDecoder(std::move(bytes)));
        ov_callbacks callbacks;
        callbacks.read_func = OggRead;
        callbacks.seek_func = OggSeek;
        callbacks.close_func = nullptr;
        callbacks.tell_func = OggTell;
        if (ov_open_callbacks(&decoder->mFile, &decoder->mVorbis, nullptr, 0, callbacks) < 0)
            return nullptr;
        decoder->mOpen = true;
        vorbis_info* info = ov_info(&decoder->mVorbis, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1)
            return nullptr;
        decoder->mChannels = info->channels;
        decoder->mRate = static_cast<int>(info->rate);
        return decoder;
    }
    ~OggDecoder() override
    {
        if (mOpen)
            ov_clear(&mVorbis);
    }
    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t frameBytes = std::size_t(mChannels) * 2;
        std::size_t done = 0;
        while (done < frames && !mEnded)
        {
            const std::size_t want = std::min<std::size_t>((frames - done) * frameBytes, 1 << 16);
            int bitstream = 0;
            const long got = ov_read(&mVorbis, reinterpret_cast<char*>(out + done * std::size_t(mChannels)),
                                     int(want), &bitstream);
            vorbis_info* link = got > 0 ? ov_info(&mVorbis, bitstream) : nullptr;
            // A later link in another format would play wrongly: the stream ends before it.
            if (got <= 0 || link == nullptr || link->channels != mChannels || link->rate != mRate)
            {
                // A damaged page (a hole) is skipped; anything else ends the stream.
                if (got == OV_HOLE)
                    continue;
                mEnded = true;
                break;
            }
            done += std::size_t(got) / frameBytes;
        }
        mPosition += done;
        return done;
    }
    bool Seek(std::uint64_t frame) override
    {
        // Past the links that play there is nothing to play.
        if (frame > Length() || ov_pcm_seek(&mVorbis, static_cast<ogg_int64_t>(frame)) != 0)
            return false;
        mEnded = false;
        mPosition = frame;
        return true;
    }
    // What plays: the links up to the first in another format, where the stream ends.
    std::uint64_t Length() override
    {
        std::uint64_t total = 0;
        const long links = ov_streams(&mVorbis);
        for (long link = 0; link < links; ++link)
        {
            vorbis_info* info = ov_info(&mVorbis, int(link));
            if (info == nullptr || info->channels != mChannels || info->rate != mRate)
                break;
            const ogg_int64_t frames = ov_pcm_total(&mVorbis, int(link));
            if (frames < 0)
                return 0;
            total += std::uint64_t(frames);
        }
        return total;
    }

private:
    explicit OggDecoder(Bytes bytes) { mFile.bytes = std::move(bytes); }
    MemoryFile mFile;
    OggVorbis_File mVorbis{};
    bool mOpen = false;
    bool mEnded = false;
};

// ---- MP3 ----

mpg123_ssize_t Mp3Read(void* source, void* out, std::size_t count)
{
    return static_cast<mpg123_ssize_t>(static_cast<MemoryFile*>(source)->Read(out, count));
}

off_t Mp3Seek(void* source, off_t offset, int origin)
{
    return static_cast<off_t>(static_cast<MemoryFile*>(source)->Seek(offset, origin));
}

class Mp3Decoder final : public Decoder
{
public:
    static std::unique_ptr<Mp3Decoder> Open(Bytes bytes)
    {
        std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(bytes)));
        int error = MPG123_OK;
        decoder->mHandle = mpg123_new(nullptr, &error);
        mpg123_handle* h = decoder->mHandle;
        if (h == nullptr)
            return nullptr;
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_replace_reader_handle(h, Mp3Read, Mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(h, &decoder->mFile) != MPG123_OK)
            return nullptr;
        decoder->mOpen = true;
        if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate < 1 || channels < 1 ||
            channels > 2)
            return nullptr;
        // Whatever the decoder would give, it gives 16-bit samples of the stream's own layout.
        mpg123_format_none(h);
        if (mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return nullptr;
        mpg123_scan(h);
        decoder->mChannels = channels;
        decoder->mRate = static_cast<int>(rate);
        return decoder;
    }
    ~Mp3Decoder() override
    {
        if (mOpen)
            mpg123_close(mHandle);
        if (mHandle != nullptr)
            mpg123_delete(mHandle);
    }
    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t frameBytes = std::size_t(mChannels) * 2;
        std::size_t done = 0;
        while (done < frames && !mEnded)
        {
            std::size_t got = 0;
            const int result =
                mpg123_read(mHandle, out + done * std::size_t(mChannels), (frames - done) * frameBytes, &got);
            done += got / frameBytes;
            // A change of format in the middle would play wrongly: the stream ends there.
            if (result != MPG123_OK && !(result == MPG123_DONE && got > 0))
                mEnded = true;
            else if (got == 0)
                mEnded = true;
        }
        mPosition += done;
        return done;
    }
    bool Seek(std::uint64_t frame) override
    {
        if (mpg123_seek(mHandle, static_cast<off_t>(frame), SEEK_SET) < 0)
            return false;
        mEnded = false;
        mPosition = frame;
        return true;
    }
    std::uint64_t Length() override
    {
        const off_t length = mpg123_length(mHandle);
        return length > 0 ? std::uint64_t(length) : 0;
    }

private:
    explicit Mp3Decoder(Bytes bytes) { mFile.bytes = std::move(bytes); }
    MemoryFile mFile;
    mpg123_handle* mHandle = nullptr;
    bool mOpen = false;
    bool mEnded = false;
};

// An MP3 file starts with its tag or a frame's sync bits.
bool LooksLikeMp3(const Bytes& bytes)
{
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0)
        return true;
    return bytes.size() >= 4 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

} // namespace

bool ReadFileBytes(const char* path, std::uint64_t offset, std::uint64_t length, Bytes& out)
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bool read = false;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        if (size >= 0 && offset <= std::uint64_t(size))
        {
            std::uint64_t count = std::uint64_t(size) - offset;
            if (length != 0)
                count = std::min(count, length);
            if (count <= kMaxFileBytes && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0)
            {
                out.resize(static_cast<std::size_t>(count));
                read = std::fread(out.data(), 1, out.size(), file) == out.size();
            }
        }
    }
    std::fclose(file);
    return read;
}

Bytes CopyBytes(const void* data, std::uint64_t offset, std::uint64_t length)
{
    if (data == nullptr || length > kMaxFileBytes)
        return {};
    const auto* start = static_cast<const std::uint8_t*>(data) + offset;
    return Bytes(start, start + length);
}

std::unique_ptr<Decoder> OpenStream(Bytes bytes)
{
    if (WaveLayout layout; ParseWave(bytes, layout))
        return std::make_unique<WaveDecoder>(std::move(bytes), layout);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return OggDecoder::Open(std::move(bytes));
    if (LooksLikeMp3(bytes))
        return Mp3Decoder::Open(std::move(bytes));
    return nullptr;
}

std::shared_ptr<PcmData> DecodeWhole(Bytes bytes)
{
    auto pcm = std::make_shared<PcmData>();
    if (WaveLayout layout; ParseWave(bytes, layout))
    {
        pcm->channels = layout.channels;
        pcm->bits = layout.bits;
        pcm->rate = layout.rate;
        pcm->bytes.assign(bytes.begin() + std::ptrdiff_t(layout.dataOffset),
                          bytes.begin() + std::ptrdiff_t(layout.dataOffset + layout.dataBytes));
    }
    else
    {
        std::unique_ptr<Decoder> decoder = OpenStream(std::move(bytes));
        if (!decoder)
            return nullptr;
        pcm->channels = decoder->Channels();
        pcm->bits = 16;
        pcm->rate = decoder->Rate();
        std::vector<std::int16_t> block(kDecodeBlock * std::size_t(pcm->channels));
        for (;;)
        {
            const std::size_t got = decoder->Read(block.data(), kDecodeBlock);
            const std::size_t bytesGot = got * std::size_t(pcm->channels) * 2;
            if (pcm->bytes.size() + bytesGot > kMaxPcmBytes)
                return nullptr;
            const auto* raw = reinterpret_cast<const std::uint8_t*>(block.data());
            pcm->bytes.insert(pcm->bytes.end(), raw, raw + bytesGot);
            if (got < kDecodeBlock)
                break;
        }
    }
    if (pcm->bytes.empty())
        return nullptr;
    pcm->loopEnd = pcm->Frames();
    return pcm;
}

// ---- Modules ----

std::unique_ptr<ModuleDecoder> ModuleDecoder::Open(const Bytes& bytes)
{
    if (bytes.empty())
        return nullptr;
    int error = 0;
    openmpt_module* module =
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
    if (module == nullptr)
        return nullptr;
    return std::unique_ptr<ModuleDecoder>(new ModuleDecoder(module));
}

ModuleDecoder::ModuleDecoder(void* module) : mModule(module)
{
    mChannels = 2;
    mRate = kModuleRate;
    openmpt_module_set_repeat_count(static_cast<openmpt_module*>(mModule), 0);
}

ModuleDecoder::~ModuleDecoder()
{
    openmpt_module_destroy(static_cast<openmpt_module*>(mModule));
}

std::size_t ModuleDecoder::Read(std::int16_t* out, std::size_t frames)
{
    std::size_t done = 0;
    while (done < frames)
    {
        const std::size_t got = openmpt_module_read_interleaved_stereo(
            static_cast<openmpt_module*>(mModule), kModuleRate, frames - done, out + 2 * done);
        if (got == 0)
            break;
        done += got;
    }
    mPosition += done;
    return done;
}

bool ModuleDecoder::Seek(std::uint64_t frame)
{
    const double seconds = double(frame) / kModuleRate;
    if (seconds > openmpt_module_get_duration_seconds(static_cast<openmpt_module*>(mModule)))
        return false;
    const double reached =
        openmpt_module_set_position_seconds(static_cast<openmpt_module*>(mModule), seconds);
    mPosition = static_cast<std::uint64_t>(std::llround(reached * kModuleRate));
    return true;
}

std::uint64_t ModuleDecoder::Length()
{
    return static_cast<std::uint64_t>(std::llround(
        openmpt_module_get_duration_seconds(static_cast<openmpt_module*>(mModule)) * kModuleRate));
}

void ModuleDecoder::SetLooping(bool looping)
{
    Decoder::SetLooping(looping);
    openmpt_module_set_repeat_count(static_cast<openmpt_module*>(mModule), looping ? -1 : 0);
}

int ModuleDecoder::Orders() const
{
    return openmpt_module_get_num_orders(static_cast<openmpt_module*>(mModule));
}

bool ModuleDecoder::SetOrder(int order, int row)
{
    if (order < 0 || order >= Orders() || row < 0)
        return false;
    auto* module = static_cast<openmpt_module*>(mModule);
    const int pattern = openmpt_module_get_order_pattern(module, order);
    if (pattern < 0 || row >= std::max(openmpt_module_get_pattern_num_rows(module, pattern), 1))
        return false;
    const double reached = openmpt_module_set_position_order_row(module, order, row);
    mPosition = static_cast<std::uint64_t>(std::llround(std::max(reached, 0.0) * kModuleRate));
    return true;
}

int ModuleDecoder::CurrentOrder() const
{
    return openmpt_module_get_current_order(static_cast<openmpt_module*>(mModule));
}

int ModuleDecoder::CurrentRow() const
{
    return openmpt_module_get_current_row(static_cast<openmpt_module*>(mModule));
}

void ModuleDecoder::SetGainMillibel(int millibel)
{
    openmpt_module_set_render_param(static_cast<openmpt_module*>(mModule),
                                    OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, millibel);
}

// ---- PCM in memory ----

PcmDecoder::PcmDecoder(std::shared_ptr<PcmData> data) : mData(std::move(data))
{
    mChannels = mData->channels;
    mRate = mData->rate;
}

std::size_t PcmDecoder::Read(std::int16_t* out, std::size_t frames)
{
    const PcmData& data = *mData;
    const std::uint32_t total = data.Frames();
    const std::uint32_t channels = static_cast<std::uint32_t>(data.channels);
    std::size_t done = 0;
    while (done < frames)
    {
        std::uint32_t start = data.loopStart;
        std::uint32_t end = std::min(data.loopEnd.load(), total);
        const bool loops = mLooping && start < end;
        const std::uint64_t stop = loops ? end : total;
        if (mPosition >= stop)
        {
            if (!loops)
                break;
            mPosition = start;
        }
        const std::size_t n = std::min<std::uint64_t>(frames - done, stop - mPosition);
        const std::uint8_t* source = data.bytes.data() + mPosition * data.BlockAlign();
        std::int16_t* target = out + done * channels;
        for (std::size_t i = 0; i < n * channels; ++i)
            target[i] =
                data.bits == 8 ? Sample8(source[i]) : static_cast<std::int16_t>(Get16(source + 2 * i));
        done += n;
        mPosition += n;
    }
    return done;
}

bool PcmDecoder::Seek(std::uint64_t frame)
{
    if (frame > mData->Frames())
        return false;
    mPosition = frame;
    return true;
}

} // namespace MusicLib

// What the music libraries play: decoders that give 16-bit interleaved frames of a WAV, Ogg
// Vorbis (Tremor), MP3 (libmpg123) or module file (libopenmpt), and of a sample's PCM held in
// memory. Every decoder reads from its own copy of the file's bytes, so a caller's memory or
// file may go as soon as the decoder is made. A decoder is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MusicLib
{

using Bytes = std::vector<std::uint8_t>;

// Files larger than this are refused before they are read.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t(256) << 20;
// The rate modules are rendered at.
inline constexpr int kModuleRate = 44100;

// The whole file, or the part of it from offset (length 0: to its end); false when it cannot be
// read.
bool ReadFileBytes(const char* path, std::uint64_t offset, std::uint64_t length, Bytes& out);
// A copy of memory.
Bytes CopyBytes(const void* data, std::uint64_t offset, std::uint64_t length);

class Decoder
{
public:
    virtual ~Decoder() = default;
    int Channels() const { return mChannels; }
    int Rate() const { return mRate; }
    // The frame the next read gives.
    std::uint64_t Position() const { return mPosition; }

    // Writes up to frames frames and answers how many; fewer only at the end.
    virtual std::size_t Read(std::int16_t* out, std::size_t frames) = 0;
    // False when the frame is past the end or the decoder cannot get there.
    virtual bool Seek(std::uint64_t frame) = 0;
    // The length in frames; 0 when it is not known.
    virtual std::uint64_t Length() = 0;
    // Playing on past the end. Decoders that loop within themselves (modules, samples with loop
    // points) say so; the others are rewound by whoever plays them.
    virtual void SetLooping(bool looping) { mLooping = looping; }
    virtual bool LoopsItself() const { return false; }
    bool Looping() const { return mLooping; }

protected:
    int mChannels = 2;
    int mRate = 44100;
    std::uint64_t mPosition = 0;
    bool mLooping = false;
};

// A decoder of a WAV, Ogg Vorbis or MP3 file, told by its first bytes; null for anything else or
// a file that does not decode.
std::unique_ptr<Decoder> OpenStream(Bytes bytes);

// Music modules through libopenmpt, rendered in stereo at kModuleRate.
class ModuleDecoder : public Decoder
{
public:
    // Null when the bytes are no module libopenmpt knows.
    static std::unique_ptr<ModuleDecoder> Open(const Bytes& bytes);
    ~ModuleDecoder() override;

    std::size_t Read(std::int16_t* out, std::size_t frames) override;
    bool Seek(std::uint64_t frame) override;
    std::uint64_t Length() override;
    void SetLooping(bool looping) override;
    bool LoopsItself() const override { return true; }

    int Orders() const;
    // Jumps to the row of the order; false for an order or row outside the module.
    bool SetOrder(int order, int row);
    int CurrentOrder() const;
    int CurrentRow() const;
    // The gain of the whole module in hundredths of a decibel.
    void SetGainMillibel(int millibel);

private:
    explicit ModuleDecoder(void* module);
    void* mModule;
};

// PCM in memory: 1 or 2 channels, 8-bit unsigned or 16-bit signed little-endian, interleaved,
// with a loop region. Shared by the decoders that play it; the bytes may be written while it
// plays (a locked sample), the format may not change.
struct PcmData
{
    Bytes bytes;
    int channels = 1;
    int bits = 16;
    int rate = 44100;
    // The loop region in frames: from loopStart up to (not including) loopEnd.
    std::atomic<std::uint32_t> loopStart{0};
    std::atomic<std::uint32_t> loopEnd{0};

    std::uint32_t BlockAlign() const { return static_cast<std::uint32_t>(channels * bits / 8); }
    std::uint32_t Frames() const { return static_cast<std::uint32_t>(bytes.size() / BlockAlign()); }
};

// A whole file as PCM: a WAV file's data as it is stored, anything OpenStream decodes as 16-bit
// samples. Null when it does not decode or is too long to hold.
std::shared_ptr<PcmData> DecodeWhole(Bytes bytes);

// Plays PcmData; looping goes round its loop region.
class PcmDecoder : public Decoder
{
public:
    explicit PcmDecoder(std::shared_ptr<PcmData> data);
    std::size_t Read(std::int16_t* out, std::size_t frames) override;
    bool Seek(std::uint64_t frame) override;
    std::uint64_t Length() override { return mData->Frames(); }
    bool LoopsItself() const override { return true; }

private:
    std::shared_ptr<PcmData> mData;
};

} // namespace MusicLib

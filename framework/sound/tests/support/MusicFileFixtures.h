// Music files made by the tests: a tiny four-channel module with a looping square wave, and
// MPEG audio layer I frames of a steady tone, each built field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MusicTesting
{

// A module of the given number of orders, order i playing pattern i; each pattern sounds the
// square-wave instrument on its first row in channel 1 (period 428) and is otherwise empty.
inline std::string TinyModule(int orders = 2)
{
    std::string out(20, '\0');
    out.replace(0, 8, "hm-test\0", 8);
    constexpr int kWaveBytes = 32;
    auto put16be = [&out](int v) {
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
        out.push_back(static_cast<char>(v & 0xFF));
    };
    for (int i = 0; i < 31; ++i)
    {
        std::string name(22, '\0');
        out += name;
        const bool used = i == 0;
        put16be(used ? kWaveBytes / 2 : 0); // length in words
        out.push_back('\0');                // finetune
        out.push_back(static_cast<char>(used ? 64 : 0));
        put16be(0);                         // loop start
        put16be(used ? kWaveBytes / 2 : 1); // loop length in words
    }
    out.push_back(static_cast<char>(orders));
    out.push_back(static_cast<char>(127));
    for (int i = 0; i < 128; ++i)
        out.push_back(static_cast<char>(i < orders ? i : 0));
    out += "M.K.";
    constexpr int kPeriod = 428;
    for (int pattern = 0; pattern < orders; ++pattern)
    {
        for (int row = 0; row < 64; ++row)
        {
            for (int channel = 0; channel < 4; ++channel)
            {
                const bool note = row == 0 && channel == 0;
                const int sample = note ? 1 : 0;
                const int period = note ? kPeriod : 0;
                out.push_back(static_cast<char>((sample & 0xF0) | ((period >> 8) & 0x0F)));
                out.push_back(static_cast<char>(period & 0xFF));
                out.push_back(static_cast<char>((sample & 0x0F) << 4));
                out.push_back('\0');
            }
        }
    }
    for (int i = 0; i < kWaveBytes; ++i)
        out.push_back(static_cast<char>(i < kWaveBytes / 2 ? 100 : -100));
    return out;
}

// Bits written from the most significant end.
class BitWriter
{
public:
    void Put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
        {
            if (mBit == 0)
                mBytes.push_back(0);
            if ((value >> i) & 1)
                mBytes.back() = static_cast<char>(mBytes.back() | (0x80 >> mBit));
            mBit = (mBit + 1) % 8;
        }
    }
    std::string Bytes() const { return mBytes; }

private:
    std::string mBytes;
    int mBit = 0;
};

// MPEG-1 audio layer I at 48,000 Hz, mono, 384 kbit/s: frames of 384 bytes, each 384 samples
// of a tone in the third subband (about 1.9 kHz).
inline std::string MpegLayer1Tone(int frames)
{
    constexpr int kFrameBytes = 384;
    constexpr int kToneBand = 2;
    constexpr int kBitsPerSample = 4; // allocation code 3
    std::string out;
    for (int f = 0; f < frames; ++f)
    {
        BitWriter bits;
        bits.Put(0xFFF, 12); // sync
        bits.Put(1, 1);      // MPEG-1
        bits.Put(3, 2);      // layer I
        bits.Put(1, 1);      // no checksum
        bits.Put(12, 4);     // 384 kbit/s
        bits.Put(1, 2);      // 48,000 Hz
        bits.Put(0, 1);      // no padding
        bits.Put(0, 1);
        bits.Put(3, 2); // mono
        bits.Put(0, 2);
        bits.Put(0, 1);
        bits.Put(0, 1);
        bits.Put(0, 2);
        for (int band = 0; band < 32; ++band)
            bits.Put(band == kToneBand ? kBitsPerSample - 1 : 0, 4);
        bits.Put(3, 6); // scale factor of the tone's band
        for (int granule = 0; granule < 12; ++granule)
            bits.Put(granule % 2 == 0 ? 1 : 13, kBitsPerSample);
        std::string frame = bits.Bytes();
        frame.resize(kFrameBytes, '\0');
        out += frame;
    }
    return out;
}

} // namespace MusicTesting

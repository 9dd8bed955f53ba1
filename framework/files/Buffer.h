// A growable little-endian bit stream over a byte array: the store of recorded demo input and
// of registry values passed through a demo. Writing appends at a bit position; reading
// advances its own bit position. Bits are packed least significant first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vesk
{

class Buffer
{
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    void RewindRead();

    void WriteByte(std::uint8_t b);
    void WriteNumBits(int value, int bitCount);
    void WriteBoolean(bool b);
    void WriteShort(std::int16_t s);
    void WriteLong(std::int32_t l);
    void WriteString(const std::string& s);
    void WriteBytes(const std::uint8_t* data, int count);
    void AssignBytes(const void* data, int count);

    // Reads past the stored bytes give zeros and set the overrun flag.
    std::uint8_t ReadByte();
    int ReadNumBits(int bitCount, bool isSigned);
    bool ReadBoolean();
    std::int16_t ReadShort();
    std::int32_t ReadLong();
    std::string ReadString();
    void ReadBytes(std::uint8_t* data, int count);

    const std::uint8_t* GetDataPtr() const;
    int GetDataLen() const;
    // The stored data in bits (the last byte may be partly used).
    int GetBitLength() const { return mBitLength; }
    bool AtEnd() const;
    // The read position in bits, to look ahead and go back.
    int GetReadBitPos() const { return mReadBitPos; }
    void SetReadBitPos(int position) { mReadBitPos = position < 0 ? 0 : position; }
    // True once any read asked for bits past the stored data (cleared by Clear and RewindRead).
    bool ReadOverrun() const { return mReadOverrun; }

private:
    // The byte under a write; a fresh byte (the write starts it) is zeroed first.
    std::uint8_t& WriteTarget(int byteIndex, bool fresh);

    std::vector<std::uint8_t> mData;
    int mBitLength = 0;
    int mReadBitPos = 0;
    int mWriteBitPos = 0;
    bool mReadOverrun = false;
};

} // namespace Vesk

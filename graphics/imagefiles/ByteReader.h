// A bounded little-endian cursor over a file's bytes in memory, for the program's own
// decoders: every read states whether the bytes were there, so no header field can send a
// decoder past the end of its data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ImageLib
{

class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(data ? size : 0) {}

    std::size_t Left() const { return mSize - mPos; }
    std::size_t Position() const { return mPos; }

    // n bytes from the position, advancing past them; null (position unchanged) when fewer are left.
    const std::uint8_t* Take(std::size_t n)
    {
        if (n > Left())
            return nullptr;
        const std::uint8_t* p = mData + mPos;
        mPos += n;
        return p;
    }
    bool Skip(std::size_t n) { return Take(n) != nullptr || n == 0; }

    bool ReadU8(std::uint8_t& value)
    {
        const std::uint8_t* p = Take(1);
        if (p == nullptr)
            return false;
        value = p[0];
        return true;
    }
    bool ReadU16(std::uint16_t& value)
    {
        const std::uint8_t* p = Take(2);
        if (p == nullptr)
            return false;
        value = std::uint16_t(p[0] | p[1] << 8);
        return true;
    }
    bool ReadU32(std::uint32_t& value)
    {
        const std::uint8_t* p = Take(4);
        if (p == nullptr)
            return false;
        value = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                std::uint32_t(p[3]) << 24;
        return true;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

} // namespace ImageLib

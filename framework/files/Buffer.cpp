// A growable little-endian bit stream over a byte array.
#include "framework/files/Buffer.h"

namespace Vesk
{

namespace
{

constexpr int kBitsPerByte = 8;
constexpr int kIntBits = 32;

} // namespace

// Both positions, the length and the overrun flag go back to zero together with the bytes.
// AssignBytes, by contrast, replaces only the bytes and the length.
void Buffer::Clear()
{
    mData.clear();
    mBitLength = 0;
    mReadBitPos = 0;
    mWriteBitPos = 0;
    mReadOverrun = false;
}

// The bytes, the length and the write position stay, so the same stream can be read again from its
// first bit.
void Buffer::RewindRead()
{
    mReadBitPos = 0;
    mReadOverrun = false;
}

// Writes land on the byte under the write position. When writing follows reading without a
// Clear, AssignBytes may have left fewer bytes than the write position covers: the data then
// grows with zeros up to it, so a write never touches memory outside the array.
std::uint8_t& Buffer::WriteTarget(int byteIndex, bool fresh)
{
    std::size_t index = static_cast<std::size_t>(byteIndex);
    // A new element comes from resize already zeroed, so only an existing one needs the reset for
    // a fresh write. The resize may move the array, so a returned reference holds only until the
    // next call.
    if (index >= mData.size())
        mData.resize(index + 1, 0);
    else if (fresh)
        mData[index] = 0;
    return mData[index];
}

void Buffer::WriteByte(std::uint8_t b)
{
    int byteIndex = mWriteBitPos / kBitsPerByte;
    int shift = mWriteBitPos % kBitsPerByte;
    // Off a byte boundary the value is split over two bytes. With shift 3, 0xB5 puts its low five
    // bits into the first byte as 0xA8 and its high three into the next as 0x05.
    if (shift == 0)
    {
        WriteTarget(byteIndex, true) = b;
    }
    else
    {
        WriteTarget(byteIndex, false) |= static_cast<std::uint8_t>(b << shift);
        // The second byte is started fresh, so the bits above the new write position are zero and
        // later writes can OR into them.
        WriteTarget(byteIndex + 1, true) = static_cast<std::uint8_t>(b >> (kBitsPerByte - shift));
    }
    mWriteBitPos += kBitsPerByte;
    if (mWriteBitPos > mBitLength)
        mBitLength = mWriteBitPos;
}

// Takes the low bits of the value first. The modulo keeps the shift below 32, so a count above 32
// repeats the value's bits from bit 0.
void Buffer::WriteNumBits(int value, int bitCount)
{
    unsigned bits = static_cast<unsigned>(value);
    for (int i = 0; i < bitCount; ++i)
    {
        int shift = mWriteBitPos % kBitsPerByte;
        std::uint8_t& target = WriteTarget(mWriteBitPos / kBitsPerByte, shift == 0);
        if (bits & (1u << (i % kIntBits)))
            target |= static_cast<std::uint8_t>(1u << shift);
        ++mWriteBitPos;
    }
    if (mWriteBitPos > mBitLength)
        mBitLength = mWriteBitPos;
}

// A boolean takes a whole byte, not one bit, and ReadBoolean reads it back as one.
void Buffer::WriteBoolean(bool b)
{
    WriteByte(b ? 1 : 0);
}

void Buffer::WriteShort(std::int16_t s)
{
    auto bits = static_cast<std::uint16_t>(s);
    WriteByte(static_cast<std::uint8_t>(bits & 0xFF));
    WriteByte(static_cast<std::uint8_t>(bits >> 8));
}

// Lowest byte first: 0x11223344 is written as 44 33 22 11.
void Buffer::WriteLong(std::int32_t l)
{
    auto bits = static_cast<std::uint32_t>(l);
    for (int i = 0; i < 4; ++i)
        WriteByte(static_cast<std::uint8_t>((bits >> (i * kBitsPerByte)) & 0xFF));
}

void Buffer::WriteString(const std::string& s)
{
    // Only the low 16 bits of the length are kept; readers take it as signed, so strings
    // round-trip up to 32767 bytes.
    WriteShort(static_cast<std::int16_t>(static_cast<std::uint16_t>(s.size())));
    WriteBytes(reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<int>(s.size()));
}

void Buffer::WriteBytes(const std::uint8_t* data, int count)
{
    for (int i = 0; i < count; ++i)
        WriteByte(data[i]);
}

// The read position, write position and overrun flag are left alone; RewindRead starts the reading
// of the new bytes from their beginning.
void Buffer::AssignBytes(const void* data, int count)
{
    if (count <= 0 || data == nullptr)
    {
        mData.clear();
        mBitLength = 0;
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    mData.assign(bytes, bytes + count);
    mBitLength = count * kBitsPerByte;
}

std::uint8_t Buffer::ReadByte()
{
    // All eight bits must lie inside the stored bytes; otherwise the read gives 0, stays where
    // it is and marks the overrun.
    long long storedBits = static_cast<long long>(mData.size()) * kBitsPerByte;
    if (mReadBitPos + kBitsPerByte > storedBits)
    {
        mReadOverrun = true;
        return 0;
    }
    std::size_t index = static_cast<std::size_t>(mReadBitPos / kBitsPerByte);
    int shift = mReadBitPos % kBitsPerByte;
    std::uint8_t b = mData[index];
    // The bounds check above covers index + 1 too: off a boundary, eight more bits can only fit
    // when another byte is stored.
    if (shift != 0)
        b = static_cast<std::uint8_t>((b >> shift) | (mData[index + 1] << (kBitsPerByte - shift)));
    mReadBitPos += kBitsPerByte;
    return b;
}

// Bounds are checked bit by bit, so a read that runs out returns the bits it got, where ReadByte
// takes all eight or none.
int Buffer::ReadNumBits(int bitCount, bool isSigned)
{
    unsigned value = 0;
    bool lastBit = false;
    int taken = 0;
    for (int i = 0; i < bitCount; ++i)
    {
        std::size_t index = static_cast<std::size_t>(mReadBitPos / kBitsPerByte);
        if (index >= mData.size())
        {
            mReadOverrun = true;
            break;
        }
        lastBit = (mData[index] >> (mReadBitPos % kBitsPerByte)) & 1;
        if (lastBit)
            value |= 1u << (i % kIntBits);
        ++mReadBitPos;
        ++taken;
    }
    // The last bit read is the sign and is spread over the bits above. Three bits 101 give 5
    // unsigned and -3 signed. A full 32-bit value needs no spreading, and a shift by 32 would be
    // undefined.
    if (isSigned && taken > 0 && lastBit && bitCount < kIntBits)
        value |= ~0u << bitCount;
    return static_cast<int>(value);
}

bool Buffer::ReadBoolean()
{
    return ReadByte() != 0;
}

std::int16_t Buffer::ReadShort()
{
    // Separate statements fix the order of the two reads, low byte first.
    unsigned low = ReadByte();
    unsigned high = ReadByte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::int32_t Buffer::ReadLong()
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(ReadByte()) << (i * kBitsPerByte);
    return static_cast<std::int32_t>(bits);
}

// A zero or negative length gives an empty string. When the data ends early the string keeps its
// stated length, with zero bytes for what was missing.
std::string Buffer::ReadString()
{
    int length = ReadShort();
    if (length <= 0)
        return std::string();
    std::string s(static_cast<std::size_t>(length), '\0');
    for (char& c : s)
        c = static_cast<char>(ReadByte());
    return s;
}

void Buffer::ReadBytes(std::uint8_t* data, int count)
{
    for (int i = 0; i < count; ++i)
        data[i] = ReadByte();
}

// The pointer holds only until the bytes are next changed.
const std::uint8_t* Buffer::GetDataPtr() const
{
    return mData.empty() ? nullptr : mData.data();
}

int Buffer::GetDataLen() const
{
    // Rounds up to whole bytes: 11 bits need (11 + 7) / 8 = 2.
    return (mBitLength + 7) / kBitsPerByte;
}

bool Buffer::AtEnd() const
{
    // Measured in written bits, while the overrun checks go by whole stored bytes. After 11
    // written bits this is true from bit 11, yet bits 11 to 15 still read without an overrun.
    return mReadBitPos >= mBitLength;
}

} // namespace Vesk

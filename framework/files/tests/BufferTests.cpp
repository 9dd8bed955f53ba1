// The byte buffer: bit layout, little-endian values, strings, and reads past the end.
#include "framework/files/Buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<std::uint8_t> Bytes(const Vesk::Buffer& buffer)
{
    const std::uint8_t* data = buffer.GetDataPtr();
    return data ? std::vector<std::uint8_t>(data, data + buffer.GetDataLen()) : std::vector<std::uint8_t>();
}

} // namespace

TEST(Buffer, BitsArePackedLeastSignificantFirst)
{
    Vesk::Buffer buffer;
    buffer.WriteNumBits(5, 3);
    buffer.WriteByte(0xFF);
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(buffer.GetDataLen(), 2);

    EXPECT_EQ(buffer.ReadNumBits(3, false), 5);
    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    EXPECT_FALSE(buffer.ReadOverrun());

    Vesk::Buffer bits;
    bits.WriteNumBits(1, 1);
    bits.WriteNumBits(0, 1);
    bits.WriteNumBits(3, 2);
    bits.WriteNumBits(1, 5); // crosses into a second byte
    EXPECT_EQ(Bytes(bits), (std::vector<std::uint8_t>{0x1D, 0x00}));
    EXPECT_EQ(bits.GetDataLen(), 2); // 9 bits
}

TEST(Buffer, ValuesAreLittleEndianAndRoundTrip)
{
    Vesk::Buffer buffer;
    buffer.WriteShort(-2);
    buffer.WriteLong(0x12345678);
    buffer.WriteBoolean(true);
    buffer.WriteBoolean(false);
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x01, 0x00}));

    EXPECT_EQ(buffer.ReadShort(), -2);
    EXPECT_EQ(buffer.ReadLong(), 0x12345678);
    EXPECT_TRUE(buffer.ReadBoolean());
    EXPECT_FALSE(buffer.ReadBoolean());
    EXPECT_TRUE(buffer.AtEnd());

    // The same values written after an odd number of bits read back the same.
    Vesk::Buffer shifted;
    shifted.WriteNumBits(1, 3);
    shifted.WriteLong(-123456789);
    shifted.WriteString("hello");
    EXPECT_EQ(shifted.ReadNumBits(3, false), 1);
    EXPECT_EQ(shifted.ReadLong(), -123456789);
    EXPECT_EQ(shifted.ReadString(), "hello");
    EXPECT_FALSE(shifted.ReadOverrun());
}

TEST(Buffer, SignedFieldsExtendTheirTopBit)
{
    struct Case
    {
        int value;
        int bits;
        bool isSigned;
        int expected;
    };
    const Case cases[] = {
        {11, 4, true, -5}, {11, 4, false, 11}, {3, 4, true, 3}, {1, 1, true, -1}, {-1, 32, true, -1},
    };
    for (const Case& c : cases)
    {
        Vesk::Buffer buffer;
        buffer.WriteNumBits(c.value, c.bits);
        EXPECT_EQ(buffer.ReadNumBits(c.bits, c.isSigned), c.expected) << c.value << " in " << c.bits;
    }
}

TEST(Buffer, StringsCarryASixteenBitLength)
{
    Vesk::Buffer buffer;
    buffer.WriteString("");
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0x00, 0x00}));
    EXPECT_EQ(buffer.ReadString(), "");

    // A stored length that reads as negative gives the empty string.
    Vesk::Buffer negative;
    negative.WriteShort(-1);
    EXPECT_EQ(negative.ReadString(), "");
}

TEST(Buffer, EndOfBitsAndEndOfBytesDiffer)
{
    Vesk::Buffer buffer;
    buffer.WriteNumBits(7, 3);
    buffer.ReadNumBits(3, false);
    EXPECT_TRUE(buffer.AtEnd());
    buffer.RewindRead();
    EXPECT_EQ(buffer.ReadByte(), 7); // the unwritten bits of the stored byte read as 0
    EXPECT_FALSE(buffer.ReadOverrun());
}

TEST(Buffer, ReadsPastTheEndGiveZerosAndSetTheFlag)
{
    Vesk::Buffer empty;
    EXPECT_EQ(empty.GetDataPtr(), nullptr);
    EXPECT_EQ(empty.ReadByte(), 0);
    EXPECT_TRUE(empty.ReadOverrun());

    const std::uint8_t stored[] = {0xAB, 0xCD};
    Vesk::Buffer buffer;
    buffer.AssignBytes(stored, 2);
    EXPECT_EQ(buffer.ReadNumBits(4, false), 0xB);
    EXPECT_EQ(buffer.ReadByte(), 0xDA); // bits 4 to 11, still inside
    // Only four bits are left: a whole byte cannot be read, and the position stays.
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_TRUE(buffer.ReadOverrun());
    EXPECT_EQ(buffer.ReadNumBits(4, false), 0xC);
    // Bit reads stop at the end and keep what they took.
    buffer.RewindRead();
    EXPECT_FALSE(buffer.ReadOverrun());
    buffer.ReadByte();
    EXPECT_EQ(buffer.ReadNumBits(12, false), 0xCD);
    EXPECT_TRUE(buffer.ReadOverrun());

    std::uint8_t out[4] = {1, 1, 1, 1};
    buffer.RewindRead();
    buffer.ReadBytes(out, 4);
    EXPECT_EQ(out[1], 0xCD);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(buffer.ReadLong(), 0);
    EXPECT_TRUE(buffer.ReadOverrun());

    buffer.Clear();
    EXPECT_FALSE(buffer.ReadOverrun());
    EXPECT_EQ(buffer.GetDataLen(), 0);
}

TEST(Buffer, WritesAfterAssigningFewerBytesStayInsideTheData)
{
    Vesk::Buffer buffer;
    buffer.WriteLong(0);
    const std::uint8_t one = 0x11;
    buffer.AssignBytes(&one, 1);
    EXPECT_EQ(buffer.GetDataLen(), 1);
    buffer.WriteByte(0xAB); // the write position is still 32
    EXPECT_EQ(Bytes(buffer), (std::vector<std::uint8_t>{0x11, 0x00, 0x00, 0x00, 0xAB}));
    buffer.WriteNumBits(1, 1);
    EXPECT_EQ(buffer.GetDataLen(), 6);
}

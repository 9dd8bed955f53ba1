// The ".psi" record read and written field by field.
#include "engine/effects/ParticlePreset.h"

#include "graphics/imagefiles/ByteReader.h"

#include <bit>

namespace Ruv
{

namespace
{

// Offsets the reader skips over: the relative flag is one byte followed by three unused ones.
constexpr std::size_t kRelativePadding = 3;

// Takes the record's fields one after another from the front. No call names an offset, so the
// order of calls in Read is the file layout: moving, adding or dropping one shifts every field
// after it. The results of the byte reads are not checked here, which is why Read tests the size
// before it makes a reader.
class FieldReader
{
public:
    FieldReader(const std::uint8_t* data, std::size_t size) : mBytes(data, size) {}

    std::uint32_t U32()
    {
        std::uint32_t value = 0;
        mBytes.ReadU32(value);
        return value;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    std::uint8_t U8()
    {
        std::uint8_t value = 0;
        mBytes.ReadU8(value);
        return value;
    }
    void Skip(std::size_t n) { mBytes.Skip(n); }
    Color RGBA()
    {
        Color c;
        c.r = F32();
        c.g = F32();
        c.b = F32();
        c.a = F32();
        return c;
    }

private:
    ImageLib::ByteReader mBytes;
};

// The counterpart of FieldReader, with the same rule that the order of calls is the layout. It
// does not know the buffer's size, so the calls must not add up to more bytes than the caller's
// array holds.
class FieldWriter
{
public:
    explicit FieldWriter(std::uint8_t* out) : mOut(out) {}

    void U32(std::uint32_t value)
    {
        // Low byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            mOut[mPos++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }
    void U8(std::uint8_t value) { mOut[mPos++] = value; }
    void Zeros(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            mOut[mPos++] = 0;
    }
    void RGBA(const Color& c)
    {
        F32(c.r);
        F32(c.g);
        F32(c.b);
        F32(c.a);
    }

private:
    std::uint8_t* mOut;
    std::size_t mPos = 0;
};

} // namespace

void ParticlePreset::SetSprite(int cell, int blendCode)
{
    // The mask keeps a negative cell's sign bits out of the blend code. Cell -1 with blend code 4
    // gives 0x000400FF, from which CellIndex reads -1 and BlendCode 4.
    sprite = (static_cast<std::uint32_t>(cell) & 0xFFu) | (static_cast<std::uint32_t>(blendCode) << 16);
}

bool ParticlePreset::Read(const std::uint8_t* data, std::size_t size)
{
    // The whole record is there or nothing is taken: a short file would leave fields unset.
    if (data == nullptr || size < kParticlePresetSize)
        return false;
    FieldReader in(data, size);
    sprite = in.U32();
    emission = static_cast<std::int32_t>(in.U32());
    lifetime = in.F32();
    particleLifeMin = in.F32();
    particleLifeMax = in.F32();
    direction = in.F32();
    spread = in.F32();
    // Any nonzero byte counts as true, while Write stores exactly 1.
    relative = in.U8() != 0;
    in.Skip(kRelativePadding);
    speedMin = in.F32();
    speedMax = in.F32();
    gravityMin = in.F32();
    gravityMax = in.F32();
    radialAccelMin = in.F32();
    radialAccelMax = in.F32();
    tangentialAccelMin = in.F32();
    tangentialAccelMax = in.F32();
    sizeStart = in.F32();
    sizeEnd = in.F32();
    sizeVar = in.F32();
    spinStart = in.F32();
    spinEnd = in.F32();
    spinVar = in.F32();
    colorStart = in.RGBA();
    colorEnd = in.RGBA();
    colorVar = in.F32();
    alphaVar = in.F32();
    return true;
}

void ParticlePreset::Write(std::uint8_t (&out)[kParticlePresetSize]) const
{
    // Must follow the order of Read. The fields fill the array exactly: 28 bytes up to the spread,
    // 4 for the flag and its padding, 56 for the next fourteen floats, 32 for the two colours and
    // 8 for the last two variations, 128 in all.
    FieldWriter w(out);
    w.U32(sprite);
    w.U32(static_cast<std::uint32_t>(emission));
    w.F32(lifetime);
    w.F32(particleLifeMin);
    w.F32(particleLifeMax);
    w.F32(direction);
    w.F32(spread);
    w.U8(relative ? 1 : 0);
    w.Zeros(kRelativePadding);
    w.F32(speedMin);
    w.F32(speedMax);
    w.F32(gravityMin);
    w.F32(gravityMax);
    w.F32(radialAccelMin);
    w.F32(radialAccelMax);
    w.F32(tangentialAccelMin);
    w.F32(tangentialAccelMax);
    w.F32(sizeStart);
    w.F32(sizeEnd);
    w.F32(sizeVar);
    w.F32(spinStart);
    w.F32(spinEnd);
    w.F32(spinVar);
    w.RGBA(colorStart);
    w.RGBA(colorEnd);
    w.F32(colorVar);
    w.F32(alphaVar);
}

} // namespace Ruv

// ".gif" files: the first image of a GIF87a or GIF89a file, with the program's own LZW
// decoder. A transparent index from a graphic control block reads as fully transparent black.
// Codes outside the table and root code sizes outside 2..8 refuse the file; a table that fills
// without a clear code is used as it is; indexes past the colour table read a zeroed colour;
// data that ends early leaves the rest of the picture zero.
#include "graphics/imagefiles/GifFile.h"
#include "graphics/imagefiles/ImageFile.h"
#include "graphics/imagefiles/ImageLib.h"

#include <cstring>
#include <vector>

namespace ImageLib
{

namespace
{

constexpr std::uint8_t kGifExtension = 0x21;
constexpr std::uint8_t kGifImage = 0x2C;
constexpr std::uint8_t kGifTrailer = 0x3B;
constexpr std::uint8_t kGifGraphicControl = 0xF9;
constexpr std::uint8_t kGifHasColourTable = 0x80;
constexpr std::uint8_t kGifInterlaced = 0x40;
constexpr std::uint8_t kGifColourTableBits = 0x07;
constexpr std::uint8_t kGifTransparentFlag = 0x01;
constexpr int kGifTransparentByte = 3;
constexpr std::size_t kGifSignatureLength = 6;

bool ReadColourTable(ByteReader& in, std::uint8_t flags, std::vector<std::uint32_t>& table)
{
    const std::size_t count = std::size_t(2) << (flags & kGifColourTableBits);
    const std::uint8_t* p = in.Take(count * 3);
    if (p == nullptr)
        return false;
    table.resize(count);
    for (std::size_t i = 0; i < count; ++i, p += 3)
        table[i] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    return true;
}

void SkipSubBlocks(ByteReader& in)
{
    std::uint8_t block[kGifBlockSize];
    while (GifGetDataBlock(in, block) != 0)
    {
    }
}

// The order in which an image's rows arrive: top to bottom, or the four interlace passes.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced)
    {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kPassStart[pass]; y < height; y += kPassStep[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

int GifGetDataBlock(ByteReader& in, std::uint8_t* buffer)
{
    std::uint8_t count = 0;
    if (!in.ReadU8(count))
        return 0;
    const std::size_t n = count <= in.Left() ? count : in.Left();
    std::memcpy(buffer, in.Take(n), n);
    return int(n);
}

GifLzwDecoder::GifLzwDecoder(ByteReader& in, int rootBits)
    : mIn(in), mRootBits(rootBits), mClearCode(1 << rootBits), mEndCode((1 << rootBits) + 1)
{
    for (int i = 0; i < mClearCode; ++i)
        mSuffix[i] = std::uint8_t(i);
    Reset();
}

void GifLzwDecoder::Reset()
{
    mCodeSize = mRootBits + 1;
    mCodeMask = (1 << mCodeSize) - 1;
    mFreeCode = mClearCode + 2;
    mPrevCode = -1;
}

int GifLzwDecoder::ReadCode()
{
    // Codes are packed least significant bit first across the sub-blocks.
    while (mBitCount < mCodeSize)
    {
        if (mBlockPos == mBlockLength)
        {
            if (mDataEnded)
                return kEnd;
            mBlockLength = GifGetDataBlock(mIn, mBlock);
            mBlockPos = 0;
            if (mBlockLength == 0)
            {
                mDataEnded = true;
                return kEnd;
            }
        }
        mBitBuffer |= std::uint32_t(mBlock[mBlockPos++]) << mBitCount;
        mBitCount += 8;
    }
    const int code = int(mBitBuffer & std::uint32_t(mCodeMask));
    mBitBuffer >>= mCodeSize;
    mBitCount -= mCodeSize;
    return code;
}

bool GifLzwDecoder::Push(std::uint8_t value)
{
    if (mStackTop >= int(sizeof mStack))
        return false;
    mStack[mStackTop++] = value;
    return true;
}

int GifLzwDecoder::NextIndex()
{
    if (mStackTop > 0)
        return mStack[--mStackTop];

    int code = ReadCode();
    while (code == mClearCode)
    {
        Reset();
        code = ReadCode();
    }
    if (code == kEnd || code == mEndCode)
        return kEnd;
    if (code > mFreeCode)
        return kBad;

    if (mPrevCode < 0)
    {
        // Right after a clear only a root code can follow: nothing else is in the table yet.
        if (code >= mClearCode)
            return kBad;
        mFirstChar = code;
        mPrevCode = code;
        return mSuffix[code];
    }

    const int in = code;
    if (code == mFreeCode)
    {
        // The code being defined right now: the previous string plus its own first character.
        Push(std::uint8_t(mFirstChar));
        code = mPrevCode;
    }
    while (code >= mClearCode)
    {
        if (!Push(mSuffix[code]))
            return kBad;
        code = mPrefix[code];
    }
    mFirstChar = mSuffix[code];
    if (!Push(std::uint8_t(mFirstChar)))
        return kBad;
    // A full table stays as it is until a clear code comes (a deferred clear): the codes go on
    // at the largest size and add nothing.
    if (mFreeCode < kTableSize)
    {
        mPrefix[mFreeCode] = std::uint16_t(mPrevCode);
        mSuffix[mFreeCode] = std::uint8_t(mFirstChar);
        ++mFreeCode;
        if ((mFreeCode & mCodeMask) == 0 && mFreeCode < kTableSize && mCodeSize < kMaxCodeBits)
        {
            ++mCodeSize;
            mCodeMask = mCodeMask * 2 + 1;
        }
    }
    mPrevCode = in;
    return mStack[--mStackTop];
}

bool DecodeGif(const std::uint8_t* data, std::size_t size, Image& image)
{
    image.Clear();
    ByteReader in(data, size);
    const std::uint8_t* signature = in.Take(kGifSignatureLength);
    if (signature == nullptr ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return false;

    std::uint16_t screenWidth = 0, screenHeight = 0;
    std::uint8_t screenFlags = 0, background = 0, aspect = 0;
    if (!in.ReadU16(screenWidth) || !in.ReadU16(screenHeight) || !in.ReadU8(screenFlags) ||
        !in.ReadU8(background) || !in.ReadU8(aspect))
        return false;
    std::vector<std::uint32_t> globalTable;
    if ((screenFlags & kGifHasColourTable) != 0 && !ReadColourTable(in, screenFlags, globalTable))
        return false;

    int transparent = -1;
    for (;;)
    {
        std::uint8_t introducer = 0;
        if (!in.ReadU8(introducer) || introducer == kGifTrailer)
            return false;
        if (introducer == kGifImage)
            break;
        if (introducer != kGifExtension)
            continue;
        std::uint8_t label = 0;
        if (!in.ReadU8(label))
            return false;
        if (label == kGifGraphicControl)
        {
            std::uint8_t block[kGifBlockSize];
            const int count = GifGetDataBlock(in, block);
            if (count > kGifTransparentByte && (block[0] & kGifTransparentFlag) != 0)
                transparent = block[kGifTransparentByte];
            if (count == 0)
                continue;
        }
        SkipSubBlocks(in);
    }

    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::uint8_t flags = 0;
    if (!in.ReadU16(left) || !in.ReadU16(top) || !in.ReadU16(width) || !in.ReadU16(height) ||
        !in.ReadU8(flags))
        return false;
    std::vector<std::uint32_t> localTable;
    if ((flags & kGifHasColourTable) != 0 && !ReadColourTable(in, flags, localTable))
        return false;
    const std::vector<std::uint32_t>& table = (flags & kGifHasColourTable) != 0 ? localTable : globalTable;

    std::uint8_t rootBits = 0;
    if (!in.ReadU8(rootBits) || rootBits < GifLzwDecoder::kMinRootBits ||
        rootBits > GifLzwDecoder::kMaxRootBits)
        return false;
    if (!image.Create(width, height))
        return false;

    // The decoder's tables are large; keep them off the stack.
    auto decoder = std::make_unique<GifLzwDecoder>(in, rootBits);
    std::uint32_t* bits = image.GetBits();
    for (int y : RowOrder(height, (flags & kGifInterlaced) != 0))
    {
        std::uint32_t* row = bits + std::size_t(y) * width;
        for (int x = 0; x < width; ++x)
        {
            const int index = decoder->NextIndex();
            if (index == GifLzwDecoder::kBad)
            {
                image.Clear();
                return false;
            }
            if (index == GifLzwDecoder::kEnd)
                return true;
            row[x] =
                index == transparent || std::size_t(index) >= table.size() ? 0 : table[std::size_t(index)];
        }
    }
    return true;
}

std::unique_ptr<Image> LoadGif(const std::string& name)
{
    return LoadWithDecoder(name, DecodeGif);
}

} // namespace ImageLib

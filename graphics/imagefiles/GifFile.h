// Pieces of the ".gif" decoder that the tests and the fuzzer reach directly: the sub-block
// reader and the LZW code decoder of one image's data.
#pragma once

#include "graphics/imagefiles/ByteReader.h"

#include <cstdint>

namespace ImageLib
{

inline constexpr int kGifBlockSize = 256;

// Reads one sub-block (a count byte, then that many bytes) into a 256-byte buffer; the number
// of bytes it holds, 0 when nothing could be read. A sub-block cut short by the end of the
// data gives the bytes that are there.
int GifGetDataBlock(ByteReader& in, std::uint8_t* buffer);

// Turns the LZW codes of an image's sub-blocks into palette indexes, one a call.
class GifLzwDecoder
{
public:
    static constexpr int kTableSize = 4096;
    static constexpr int kMaxCodeBits = 12;
    static constexpr int kMinRootBits = 2;
    static constexpr int kMaxRootBits = 8;

    // The next index, or kEnd when decoding stops (end code, end of the data), or
    // kBad when a code lies outside the table: the file is then refused.
    static constexpr int kEnd = -1;
    static constexpr int kBad = -2;

    // rootBits must lie in kMinRootBits..kMaxRootBits (the caller refuses other files).
    GifLzwDecoder(ByteReader& in, int rootBits);
    int NextIndex();

private:
    int ReadCode();
    void Reset();
    bool Push(std::uint8_t value);

    ByteReader& mIn;
    std::uint8_t mBlock[kGifBlockSize] = {};
    int mBlockLength = 0;
    int mBlockPos = 0;
    bool mDataEnded = false;
    std::uint32_t mBitBuffer = 0;
    int mBitCount = 0;

    int mRootBits;
    int mClearCode;
    int mEndCode;
    int mFreeCode = 0;
    int mCodeSize = 0;
    int mCodeMask = 0;
    int mPrevCode = -1;
    int mFirstChar = 0;

    std::uint16_t mPrefix[kTableSize] = {};
    std::uint8_t mSuffix[kTableSize] = {};
    std::uint8_t mStack[kTableSize + 1] = {};
    int mStackTop = 0;
};

} // namespace ImageLib

// How the software blitters read a source memory image: its palette form when it has one,
// else its ARGB pixels, both indexed by y x width + x.
#pragma once

#include "graphics/images/MemoryImage.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

struct BitsSource
{
    const std::uint32_t* mBits;
    std::uint32_t operator()(int i) const { return mBits[i]; }
};

struct PaletteSource
{
    const std::uint32_t* mTable;
    const std::uint8_t* mIndices;
    std::uint32_t operator()(int i) const { return mTable[mIndices[i]]; }
};

// Calls body(accessor) with the accessor that fits the source, so that each pixel loop is
// compiled once for each form. A source whose pixels are in no memory form (a display image
// whose surface cannot be read) is not drawn from: false, and body is not called.
template <typename Body> bool WithSourcePixels(MemoryImage* source, Body body)
{
    if (source->mColorTable && source->mColorIndices)
    {
        body(PaletteSource{source->mColorTable.get(), source->mColorIndices.get()});
        return true;
    }
    const std::uint32_t* bits = source->GetBits();
    if (bits == nullptr)
        return false;
    body(BitsSource{bits});
    return true;
}

// Contiguous runs of source pixels for the row kernels: the pixels themselves when the source
// keeps one word a pixel, else the colour table's entries copied into a buffer kept for the
// draw. Row(i, n) stays valid until the next call.
class SourceRows
{
public:
    explicit SourceRows(BitsSource bits) : mBits(bits.mBits) {}
    explicit SourceRows(PaletteSource palette) : mTable(palette.mTable), mIndices(palette.mIndices) {}

    const std::uint32_t* Row(int i, int n)
    {
        if (mBits != nullptr)
            return mBits + i;
        if (static_cast<int>(mBuffer.size()) < n)
            mBuffer.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            mBuffer[k] = mTable[mIndices[i + k]];
        return mBuffer.data();
    }

private:
    const std::uint32_t* mBits = nullptr;
    const std::uint32_t* mTable = nullptr;
    const std::uint8_t* mIndices = nullptr;
    std::vector<std::uint32_t> mBuffer;
};

} // namespace Vesk

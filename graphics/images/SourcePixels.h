// How the software blitters read a source memory image: its palette form when it has one,
// else its ARGB pixels, both indexed by y x width + x.
#pragma once

#include "graphics/images/MemoryImage.h"

#include <cstdint>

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
// compiled once for each form.
template <typename Body> void WithSourcePixels(MemoryImage* source, Body body)
{
    if (source->mColorTable)
        body(PaletteSource{source->mColorTable.get(), source->mColorIndices.get()});
    else
        body(BitsSource{source->GetBits()});
}

} // namespace Vesk

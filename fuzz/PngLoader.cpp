// Fuzz target: the ".png" loader (libpng through the pak layer) over arbitrary bytes.
#include "fuzz/ImageDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzImageLoader(ImageLib::LoadPng, "png", data, size);
}

// Fuzz target: the ".gif" decoder over arbitrary bytes.
#include "fuzz/ImageDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzImageDecoder(ImageLib::DecodeGif, data, size);
}

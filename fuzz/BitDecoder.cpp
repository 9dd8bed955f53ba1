// Fuzz target: the ".bit" decoder over arbitrary bytes.
#include "fuzz/ImageDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzImageDecoder(ImageLib::DecodeBit, data, size);
}

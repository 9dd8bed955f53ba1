// Fuzz target: the ".jpg" loader (libjpeg through the pak layer) over arbitrary bytes.
#include "fuzz/ImageDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzImageLoader(ImageLib::LoadJpeg, "jpg", data, size);
}

// Fuzz target: the Ogg Vorbis sound loader over arbitrary bytes.
#include "fuzz/SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSoundLoader(&Vesk::DSoundManager::LoadOGGSound, ".ogg", data, size);
}

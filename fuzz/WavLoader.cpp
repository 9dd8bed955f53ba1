// Fuzz target: the WAV sound loader (and the cached-sound reader) over arbitrary bytes.
#include "fuzz/SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSoundLoader(&Vesk::DSoundManager::LoadWAVSound, ".wav", data, size);
}

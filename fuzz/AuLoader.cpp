// Fuzz target: the Sun audio sound loader over arbitrary bytes.
#include "fuzz/SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSoundLoader(&Vesk::DSoundManager::LoadAUSound, ".au", data, size);
}

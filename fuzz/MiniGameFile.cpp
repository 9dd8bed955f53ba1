// Fuzzes the bonus-game file reader: the input is a bonus game's file. The reader must finish,
// and every item it keeps must have a slot and a picture name inside the game's picture folder,
// and the time must be one the clock can count.
#include "screens/minigame/MiniGameFile.h"
#include "fuzz/FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput("-minigame.xml", data, size);
    if (path.empty())
        return 0;
    const MiniGameFileContent content = ReadMiniGameFile(path);
    for (const MiniGameFileItem& item : content.items)
    {
        if (item.group < 0 || item.group >= MiniGameFileContent::kGroupCount || !IsSafeMiniGamePicture(item.img))
            std::abort();
    }
    if (content.hasBackground && !IsSafeMiniGamePicture(content.background))
        std::abort();
    if (content.totalTime < 100)
        std::abort();
    return 0;
}

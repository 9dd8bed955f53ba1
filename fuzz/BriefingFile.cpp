// Fuzzes the briefing-file reader: the input is a level's briefing file. The reader must finish,
// and every picture name it keeps must stay below the help folder.
#include "screens/briefing/BriefingFile.h"
#include "engine/core/String.h"
#include "fuzz/FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput("-brief.xml", data, size);
    if (path.empty())
        return 0;
    for (const BriefingFileEntry& entry : ReadBriefingFile(path))
    {
        if (entry.file.empty())
            continue;
        if (!IsSafeBriefingPicture(entry.file) || entry.file.find(u"..") != String::npos ||
            entry.file[0] == u'\\' || entry.file[0] == u'/' || entry.file.find(u':') != String::npos)
            std::abort();
    }
    return 0;
}

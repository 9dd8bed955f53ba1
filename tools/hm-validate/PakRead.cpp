// Whole files through the pak layer.
#include "tools/hm-validate/PakRead.h"

#include "framework/files/PakInterface.h"

namespace Validate
{

bool ReadWhole(const std::string& name, std::string& bytes)
{
    PakFile* file = PakFOpen(name.c_str(), "rb");
    if (file == nullptr)
        return false;
    // Emptied only after the open has succeeded, so a name that is not found leaves the caller's
    // bytes as they were; an empty file gives an empty string.
    bytes.clear();
    char chunk[8192];
    std::size_t got = 0;
    while ((got = PakFRead(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    PakFClose(file);
    return true;
}

} // namespace Validate

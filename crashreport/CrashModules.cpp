// The memory map of the faulting process, read from its capture.
#include "crashreport/CrashModules.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace CrashModules
{

namespace
{

// One file-backed mapping of the faulting process.
struct Mapping
{
    // The range takes in start but not end.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t fileOffset = 0;
    std::string path;
};

std::vector<Mapping> gMappings;
// Tells by address which fault the tables belong to. A fault refilled in place looks the same, so
// Forget has to be called before its new map is read.
const CrashCapture::Fault* gMappingsOf = nullptr;
// A null image records a file that would not load, so it is not tried again for each address.
std::map<std::string, std::unique_ptr<Platform::ElfImage>> gImages;

void ReadMappings(const CrashCapture::Fault& fault)
{
    if (gMappingsOf == &fault)
        return;
    gMappingsOf = &fault;
    gMappings.clear();
    gImages.clear();
    std::istringstream lines(fault.modules);
    std::string line;
    while (std::getline(lines, line))
    {
        // start-end perms offset device inode path
        std::istringstream fields(line);
        std::string range;
        std::string permissions;
        std::string offset;
        std::string device;
        std::string inode;
        fields >> range >> permissions >> offset >> device >> inode;
        std::string path;
        // The rest of the line is taken whole because a path may contain spaces.
        std::getline(fields, path);
        const std::size_t first = path.find_first_not_of(' ');
        path = first == std::string::npos ? std::string() : path.substr(first);
        const std::size_t dash = range.find('-');
        // Keeps only absolute paths, which drops anonymous memory and entries such as [heap] and
        // [stack].
        if (path.empty() || path[0] != '/' || dash == std::string::npos)
            continue;
        // Linux adds this to the path of a file removed while mapped. Without it, a new file at
        // the same path can be found.
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() &&
            path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        Mapping mapping;
        char* end = nullptr;
        // The conversion stops at the dash, so the whole range can be passed for the start.
        mapping.start = std::strtoull(range.c_str(), &end, 16);
        mapping.end = std::strtoull(range.c_str() + dash + 1, &end, 16);
        mapping.fileOffset = std::strtoull(offset.c_str(), &end, 16);
        mapping.path = path;
        if (mapping.end > mapping.start)
            gMappings.push_back(std::move(mapping));
    }
}

} // namespace

// The pointer belongs to gImages and is valid until Forget or the map of another fault clears it.
const Platform::ElfImage* Image(const std::string& path)
{
    auto found = gImages.find(path);
    if (found == gImages.end())
    {
        auto image = std::make_unique<Platform::ElfImage>();
        std::string error;
        if (!image->LoadFile(path, error))
            image.reset();
        found = gImages.emplace(path, std::move(image)).first;
    }
    return found->second.get();
}

bool Find(const CrashCapture::Fault* fault, std::uint64_t address, std::string& path,
          std::uint64_t& fileAddress, const Platform::ElfImage*& image)
{
    if (fault == nullptr)
        return false;
    ReadMappings(*fault);
    for (const Mapping& mapping : gMappings)
    {
        if (address < mapping.start || address >= mapping.end)
            continue;
        image = Image(mapping.path);
        // Turns the address into a file offset, then into the image's own address. With a start of
        // 0x7f0000001000 and an offset of 0x2000, address 0x7f0000001234 gives file offset 0x2234.
        // The search ends here on failure, since mappings do not overlap.
        if (image == nullptr ||
            !image->FileOffsetToAddress(address - mapping.start + mapping.fileOffset, fileAddress))
            return false;
        // Set only on success, whereas image may have changed even when the result is false.
        path = mapping.path;
        return true;
    }
    return false;
}

void Forget()
{
    gMappings.clear();
    gMappingsOf = nullptr;
    gImages.clear();
}

} // namespace CrashModules

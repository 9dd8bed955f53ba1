// Opening and reading picture files through the pak layer.
#include "graphics/imagefiles/ImageFile.h"

namespace ImageLib
{

namespace
{
constexpr std::size_t kReadChunk = 64 * 1024;
}

PakFilePtr OpenImageFile(const std::string& name)
{
    return PakFilePtr(PakFOpen(name.c_str(), "rb"));
}

bool ReadImageFile(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    PakFilePtr file = OpenImageFile(name);
    if (!file)
        return false;
    // Read in chunks up to the end rather than trusting a size taken beforehand: the read
    // itself says where the data ends, and the cap holds either way.
    for (;;)
    {
        const std::size_t had = bytes.size();
        if (had > kMaxImageFileBytes)
        {
            bytes.clear();
            return false;
        }
        bytes.resize(had + kReadChunk);
        const auto got = PakFRead(bytes.data() + had, 1, int(kReadChunk), file.get());
        const std::size_t count = got > 0 ? std::size_t(got) : 0;
        bytes.resize(had + count);
        if (count < kReadChunk)
            return true;
    }
}

std::unique_ptr<Image> LoadWithDecoder(const std::string& name,
                                       bool (*decode)(const std::uint8_t* data, std::size_t size,
                                                      Image& image))
{
    std::vector<std::uint8_t> bytes;
    if (!ReadImageFile(name, bytes))
        return nullptr;
    auto image = std::make_unique<Image>();
    if (!decode(bytes.data(), bytes.size(), *image))
        return nullptr;
    return image;
}

} // namespace ImageLib

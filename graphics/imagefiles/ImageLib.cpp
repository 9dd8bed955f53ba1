// LoadImageByName: the loader order, and the merging of a separately stored alpha picture.
#include "graphics/imagefiles/ImageLib.h"

#include "framework/files/PakInterface.h"
#include "platform/files/Files.h"

#include <strings.h>

namespace ImageLib
{

namespace
{

struct FormatLoader
{
    const char* extension;
    std::unique_ptr<Image> (*load)(const std::string& fileName);
};

// Without an extension the first format found in this order wins.
constexpr FormatLoader kLoaders[] = {
    {".bit", LoadBit}, {".png", LoadPng}, {".jpg", LoadJpeg}, {".tga", LoadTga},
    {".gif", LoadGif}, {".j2k", LoadJ2K}, {".jp2", LoadJ2K},
};

constexpr std::uint32_t kColourMask = 0x00FFFFFF;

// Index of the last path separator, '\' or '/', whichever comes later; npos without one.
std::size_t LastSeparator(const std::string& name)
{
    return name.find_last_of("\\/");
}

bool FolderOnDisk(const std::string& folder)
{
    if (folder.empty())
        return true;
    const Platform::DWORD attributes = Platform::GetFileAttributesA(folder.c_str());
    return attributes != Platform::INVALID_FILE_ATTRIBUTES && (attributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::unique_ptr<Image> LoadFormats(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t separator = LastSeparator(name);
    std::string base = name;
    std::string extension;
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    {
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
    // The archives are asked first for every format, then the disk: a picture the archives hold
    // is found without a look at the disk for the formats before its own. A folder the disk
    // lacks holds none of them: the disk is not asked name by name (most pictures have no alpha
    // files, and their names are looked for in every format).
    for (bool archive : {true, false})
    {
        if (!archive && !FolderOnDisk(separator == std::string::npos ? std::string() : name.substr(0, separator)))
            continue;
        for (const FormatLoader& loader : kLoaders)
        {
            if (!extension.empty() && strcasecmp(extension.c_str(), loader.extension) != 0)
                continue;
            const std::string file = base + loader.extension;
            if (PakHoldsFile(file.c_str()) != archive)
                continue;
            if (std::unique_ptr<Image> image = loader.load(file))
                return image;
        }
    }
    return nullptr;
}

// The alpha picture of a name: "folder\_file" first, then "name_".
std::unique_ptr<Image> LoadAlphaPicture(const std::string& name)
{
    const std::size_t separator = LastSeparator(name);
    const std::size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    if (auto alpha = LoadImageByName(name.substr(0, fileStart) + "_" + name.substr(fileStart), false))
        return alpha;
    return LoadImageByName(name + "_", false);
}

} // namespace

namespace
{
thread_local std::uint32_t gAlphaComposeColor = kDefaultAlphaComposeColor;
} // namespace

void SetAlphaComposeColor(std::uint32_t color)
{
    gAlphaComposeColor = color;
}

std::uint32_t GetAlphaComposeColor()
{
    return gAlphaComposeColor;
}

std::unique_ptr<Image> LoadImageByName(const std::string& name, bool lookForAlpha,
                                       std::uint32_t alphaComposeColor)
{
    std::unique_ptr<Image> image = LoadFormats(name);
    if (!lookForAlpha)
        return image;
    std::unique_ptr<Image> alpha = LoadAlphaPicture(name);
    if (!alpha)
        return image;

    if (!image)
    {
        // An alpha file alone: its blue channel is the alpha of a picture in the compose colour.
        const std::uint32_t colour = alphaComposeColor & kColourMask;
        std::uint32_t* bits = alpha->GetBits();
        for (std::size_t i = 0, n = std::size_t(alpha->mWidth) * alpha->mHeight; i < n; ++i)
            bits[i] = bits[i] << 24 | colour;
        return alpha;
    }
    if (alpha->mWidth == image->mWidth && alpha->mHeight == image->mHeight)
    {
        std::uint32_t* bits = image->GetBits();
        const std::uint32_t* alphaBits = alpha->GetBits();
        for (std::size_t i = 0, n = std::size_t(image->mWidth) * image->mHeight; i < n; ++i)
            bits[i] = (bits[i] & kColourMask) | alphaBits[i] << 24;
    }
    return image;
}

} // namespace ImageLib

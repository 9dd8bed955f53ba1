// Helpers of the animation tests: animation packs and their sheets written into a scratch
// folder, the way the game's content tools lay them out (the XML beside the sheet, both named
// after the pack path).
#pragma once

#include "engine/core/String.h"
#include "graphics/imagefiles/Image.h"
#include "graphics/imagefiles/ImageLib.h"
#include "testing/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Testing
{

// The pack path of a pack in the folder, as the registry is given it (any letter case).
inline String PackPath(const TempFolder& folder, const std::string& name)
{
    return WidenString(folder.Str() + name);
}

// Lower case, as the registry forms every file name of a pack.
inline std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The pack's file on disk: lower-cased as the content tools name it, the program's '\\' as '/'.
inline std::string DiskName(const std::string& name)
{
    std::string disk = Lower(name);
    std::replace(disk.begin(), disk.end(), '\\', '/');
    return disk;
}

// Writes the pack's XML.
inline void WritePack(const TempFolder& folder, const std::string& name, const std::string& xml)
{
    folder.Write(DiskName(name) + ".xml", xml);
}

// Writes a sheet of the given pixels (row by row) as the PNG that belongs to the pack.
inline bool WriteSheet(const TempFolder& folder, const std::string& name, int width, int height,
                       const std::vector<std::uint32_t>& pixels)
{
    std::string disk = DiskName(name);
    ImageLib::Image picture;
    if (!picture.Create(width, height))
        return false;
    std::copy(pixels.begin(), pixels.end(), picture.GetBits());
    std::filesystem::create_directories((folder.Path() / disk).parent_path());
    return ImageLib::SavePng(folder.Str() + disk + ".png", picture);
}

// A sheet of frames laid side by side, frame k filled with colours[k].
inline std::vector<std::uint32_t> StripPixels(int frameWidth, int height,
                                              const std::vector<std::uint32_t>& colours)
{
    int width = frameWidth * static_cast<int>(colours.size());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                colours[static_cast<std::size_t>(x / frameWidth)];
    }
    return pixels;
}

// "<Sprite .../>" elements for frames laid side by side.
inline std::string StripSprites(int frameWidth, int height, int count)
{
    std::string xml;
    for (int k = 0; k < count; ++k)
    {
        xml += "<Sprite Left=\"" + std::to_string(k * frameWidth) + "\" Top=\"0\" Width=\"" +
               std::to_string(frameWidth) + "\" Height=\"" + std::to_string(height) + "\"/>";
    }
    return xml;
}

} // namespace Testing

// The narrow ".tga" subset the program reads: uncompressed true colour, 32 bits a pixel with
// 8 alpha bits, first row at the top. Everything else is refused, and so is a file shorter
// than its header says.
#include "graphics/imagefiles/ByteReader.h"
#include "graphics/imagefiles/ImageFile.h"
#include "graphics/imagefiles/ImageLib.h"

namespace ImageLib
{

namespace
{
constexpr std::uint8_t kTgaTrueColour = 2;
constexpr std::uint8_t kTgaDepth = 32;
// 8 alpha bits (low nibble) and the top-left origin (bit 5).
constexpr std::uint8_t kTgaDescriptor = 0x28;
constexpr std::uint8_t kTgaHasColourMap = 1;
} // namespace

bool DecodeTga(const std::uint8_t* data, std::size_t size, Image& image)
{
    image.Clear();
    ByteReader in(data, size);
    std::uint8_t idLength = 0, colourMapType = 0, imageType = 0, colourMapBits = 0, depth = 0, descriptor = 0;
    std::uint16_t colourMapFirst = 0, colourMapLength = 0, xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    if (!in.ReadU8(idLength) || !in.ReadU8(colourMapType) || !in.ReadU8(imageType) ||
        !in.ReadU16(colourMapFirst) || !in.ReadU16(colourMapLength) || !in.ReadU8(colourMapBits) ||
        !in.ReadU16(xOrigin) || !in.ReadU16(yOrigin) || !in.ReadU16(width) || !in.ReadU16(height) ||
        !in.ReadU8(depth) || !in.ReadU8(descriptor))
        return false;
    if (imageType != kTgaTrueColour || depth != kTgaDepth || descriptor != kTgaDescriptor)
        return false;

    std::size_t skip = idLength;
    if (colourMapType == kTgaHasColourMap)
        skip += std::size_t(colourMapLength) * ((colourMapBits + 7u) / 8u);
    const std::size_t pixelBytes = std::size_t(width) * height * 4;
    if (!in.Skip(skip) || in.Left() < pixelBytes || !image.Create(width, height))
        return false;

    // The stored bytes are blue, green, red, alpha: the picture's own pixel layout.
    const std::uint8_t* p = in.Take(pixelBytes);
    std::uint32_t* out = image.GetBits();
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i, p += 4)
        out[i] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                 std::uint32_t(p[3]) << 24;
    return true;
}

std::unique_ptr<Image> LoadTga(const std::string& name)
{
    return LoadWithDecoder(name, DecodeTga);
}

} // namespace ImageLib

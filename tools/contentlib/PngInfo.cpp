// PNG header and text-chunk reader.
#include "tools/contentlib/PngInfo.h"

#include <cstring>

namespace Content
{

namespace
{

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkOverhead = 12; // length, type, CRC
constexpr std::uint32_t kMaxSide = 1u << 16;

// The caller makes sure that four bytes exist at the offset. The casts through unsigned char keep
// bytes of 0x80 and above from being sign-extended.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

} // namespace

bool ReadPngInfo(const std::string& bytes, PngInfo& info)
{
    info = PngInfo();
    if (bytes.size() < sizeof(kSignature) || std::memcmp(bytes.data(), kSignature, sizeof(kSignature)) != 0)
        return false;
    std::size_t at = sizeof(kSignature);
    bool sawHeader = false;
    while (at + kChunkOverhead <= bytes.size())
    {
        const std::uint32_t length = BigEndian32(bytes, at);
        // The loop condition keeps this subtraction from going below zero, and comparing this way
        // avoids a sum that could overflow.
        if (length > bytes.size() - at - kChunkOverhead)
            return false;
        const std::string type = bytes.substr(at + 4, 4);
        const std::size_t data = at + 8;
        if (!sawHeader)
        {
            if (type != "IHDR" || length < 8)
                return false;
            const std::uint32_t w = BigEndian32(bytes, data);
            const std::uint32_t h = BigEndian32(bytes, data + 4);
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
                return false;
            info.width = static_cast<int>(w);
            info.height = static_cast<int>(h);
            sawHeader = true;
        }
        else if (type == "tEXt")
        {
            const std::string text = bytes.substr(data, length);
            const std::size_t zero = text.find('\0');
            if (zero != std::string::npos && text.substr(0, zero) == kPlaceholderKeyword &&
                text.substr(zero + 1) == kPlaceholderValue)
                info.placeholder = true;
        }
        else if (type == "IDAT" || type == "IEND")
        {
            break;
        }
        // A 13-byte header chunk at 8 takes 25 bytes, so the next chunk starts at 33.
        at += kChunkOverhead + length;
    }
    return sawHeader;
}

} // namespace Content

// hm-image: converts a picture of any format the program reads into a PNG file.
//   hm-image convert IN OUT.png
// IN is loaded as the program loads pictures (with its separate alpha picture, when there is
// one), so a name without an extension finds the first format present. Only plain files are
// read: a named pipe, a device or a folder is refused with a message.
#include "graphics/imagefiles/ImageLib.h"
#include "platform/files/Files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage()
{
    std::fprintf(stderr, "usage: hm-image convert IN OUT.png\n");
    return kExitUsage;
}

int Convert(const std::string& in, const std::string& out)
{
    // A named pipe or a device would block the read, and a folder holds no picture.
    const Platform::DWORD attributes = Platform::GetFileAttributesA(in.c_str());
    if (attributes != Platform::INVALID_FILE_ATTRIBUTES &&
        (attributes & (Platform::FILE_ATTRIBUTE_DIRECTORY | Platform::FILE_ATTRIBUTE_DEVICE)) != 0)
    {
        std::fprintf(stderr, "hm-image: '%s' is not a plain file\n", in.c_str());
        return kExitFailed;
    }
    ImageLib::LoadJ2KCodec();
    std::unique_ptr<ImageLib::Image> image = ImageLib::LoadImageByName(in, true);
    ImageLib::FreeJ2KCodec();
    if (!image)
    {
        std::fprintf(stderr, "hm-image: '%s' is missing or is not a picture in a format it can read\n",
                     in.c_str());
        return kExitFailed;
    }
    if (!ImageLib::SavePng(out, *image))
    {
        std::fprintf(stderr, "hm-image: could not write '%s'\n", out.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], "convert") != 0)
        return Usage();
    return Convert(argv[2], argv[3]);
}

// Writes test pictures as PNG files with libpng.
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <png.h>

#include <cstdio>

namespace Testing
{

// Encodes the image as an 8-bit RGBA PNG, one row at a time, and returns true only when both the
// encoding and the closing of the file succeed.
bool WritePng(Vesk::MemoryImage& image, const std::filesystem::path& file)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // setjmp gives 0 on the direct call. A libpng error jumps back here with another value, so the
    // block is skipped and ok stays false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        int width = image.mWidth;
        int height = image.mHeight;
        png_init_io(png, out);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const std::uint32_t* bits = image.GetBits();
        std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                std::uint32_t p = bits[y * width + x];
                // Pixels are 0xAARRGGBB and PNG wants the bytes R, G, B, A: 0x80FF4020 becomes FF
                // 40 20 80.
                row[x * 4 + 0] = static_cast<png_byte>(p >> 16);
                row[x * 4 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 4 + 2] = static_cast<png_byte>(p);
                row[x * 4 + 3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when ok is false; it also reports
    // buffered data that could not be written.
    return std::fclose(out) == 0 && ok;
}

} // namespace Testing

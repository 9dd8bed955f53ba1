// PNG writing with libpng.
#include "tools/hm-content/PngWrite.h"

#include "tools/contentlib/PngInfo.h"
#include "tools/hm-content/FileOut.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace Generator
{

namespace
{

// Fast deflate: the pictures are flat colours, which compress well at any level, and the
// whole set has to be made in well under a minute.
constexpr int kCompressionLevel = 3;

} // namespace

// Turns Cairo's premultiplied ARGB pixels into straight RGBA bytes first, then streams them
// through libpng into a temporary file beside the target. CommitTemporary is reached only after
// the file has closed without an error, so a failed write never replaces an existing picture. The
// surface stays the caller's to destroy.
bool WritePng(const std::string& path, cairo_surface_t* surface, bool placeholder, std::string& error)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
    {
        // Cairo may pad its rows, so the step is the stride and not w * 4. Reading whole native
        // 32-bit values keeps the shifts below independent of byte order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
        {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Alpha 0 would divide by zero and alpha 255 needs no change. Otherwise the colour is
            // divided by alpha and rounded: r = 64 with a = 128 gives (16320 + 64) / 128 = 128.
            if (a != 0 && a != 255)
            {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            unsigned char* out = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            out[0] = static_cast<unsigned char>(r);
            out[1] = static_cast<unsigned char>(g);
            out[2] = static_cast<unsigned char>(b);
            out[3] = static_cast<unsigned char>(a);
        }
    }

    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string temp = TemporaryName(path);
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
    {
        error = "cannot write " + temp;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = "out of memory writing " + path;
        return false;
    }
    // libpng reports an error by jumping back here, so this branch cleans up for every libpng call
    // below it. The jump has to be set before the first of them.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(temp.c_str());
        error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, kCompressionLevel);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_text text{};
    if (placeholder)
    {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(Content::kPlaceholderKeyword);
        text.text = const_cast<char*>(Content::kPlaceholderValue);
        // The text must be set before png_write_info, which writes it ahead of the image rows.
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, &rgba[static_cast<std::size_t>(y) * w * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show as a failed close.
    if (std::fclose(file) != 0)
    {
        std::remove(temp.c_str());
        error = "cannot finish " + temp;
        return false;
    }
    return CommitTemporary(path, error);
}

} // namespace Generator

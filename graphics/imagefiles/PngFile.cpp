// PNG files through libpng: the loader reads through the pak layer and has libpng turn every
// kind of file (palette, grey, 16-bit, interlaced, with or without transparency) into 8-bit
// blue, green, red, alpha rows; the writer makes 8-bit RGBA files.
#include "graphics/imagefiles/ImageFile.h"
#include "graphics/imagefiles/ImageLib.h"
#include "platform/files/Files.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace ImageLib
{

// libpng's read function: length bytes through the pak layer, a libpng error when fewer come.
void PngReadData(png_structp png, png_bytep data, png_size_t length);

namespace
{

constexpr int kPngBitDepth = 8;
constexpr int kPngChannels = 4;

void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Everything that changes between the jump point and a jump back lives here, outside the
// frame that calls setjmp, so nothing it needs afterwards can be lost in a register.
struct PngRead
{
    Image* image = nullptr;
    std::vector<png_bytep> rows;
};

bool DecodePng(PakFile* file, PngRead& state)
{
    // The header version we are built with: libpng checks it against the library it runs.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        state.image->Clear();
        return false;
    }

    png_set_read_fn(png, file, PngReadData);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (std::uint64_t(width) * height > kMaxImagePixels)
        png_error(png, "Image too large");

    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Whatever the file held, each row must now be exactly width pixels of four bytes.
    if (png_get_bit_depth(png, info) != kPngBitDepth || png_get_channels(png, info) != kPngChannels ||
        png_get_rowbytes(png, info) != std::size_t(width) * kPngChannels)
        png_error(png, "Unexpected row layout");
    if (!state.image->Create(int(width), int(height)))
        png_error(png, "Out of memory");

    state.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = reinterpret_cast<png_bytep>(state.image->GetBits() + std::size_t(y) * width);
    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void PngWriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

bool EncodePng(const Image& image, std::vector<std::uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngWriteData, PngFlush);
    png_color_8 significant = {};
    significant.red = significant.green = significant.blue = significant.alpha = kPngBitDepth;
    png_set_IHDR(png, info, png_uint_32(image.mWidth), png_uint_32(image.mHeight), kPngBitDepth,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < image.mHeight; ++y)
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(image.GetBits() + std::size_t(y) * image.mWidth));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void PngReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<PakFile*>(png_get_io_ptr(png));
    if (length > std::size_t(INT32_MAX) || std::size_t(PakFRead(data, 1, int(length), file)) != length)
        png_error(png, "Read Error");
}

std::unique_ptr<Image> LoadPng(const std::string& name)
{
    PakFilePtr file = OpenImageFile(name);
    if (!file)
        return nullptr;
    auto image = std::make_unique<Image>();
    PngRead state;
    state.image = image.get();
    if (!DecodePng(file.get(), state))
        return nullptr;
    return image;
}

bool SavePng(const std::string& name, const Image& image)
{
    if (image.GetBits() == nullptr || image.mWidth <= 0 || image.mHeight <= 0)
        return false;
    std::vector<std::uint8_t> bytes;
    if (!EncodePng(image, bytes))
        return false;
    return Platform::WriteFileAtomically(name, bytes.data(), bytes.size());
}

} // namespace ImageLib

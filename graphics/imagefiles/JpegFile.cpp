// JPEG files through libjpeg: the loader reads through the pak layer with the program's own
// source manager and makes opaque pixels of grey, RGB and CMYK files (CMYK and YCCK files are
// converted from their inks, never read as RGB triplets); the writer makes baseline files of
// quality 80.
#include "graphics/imagefiles/ImageFile.h"
#include "graphics/imagefiles/ImageLib.h"
#include "platform/files/Files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg's header needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace ImageLib
{

// libjpeg's fatal-error exit: the library writes its message, then control jumps back.
void JpegErrorExit(j_common_ptr info);

namespace
{

constexpr std::size_t kJpegInputBufferSize = 4096;
constexpr int kJpegQuality = 80;
constexpr int kRgbComponents = 3;
constexpr int kCmykComponents = 4;
constexpr std::uint32_t kOpaque = 0xFF000000;

// The wrapper that lets a libjpeg error reach its jump point. The library only knows the
// jpeg_error_mgr inside, so pub must stay the first member: JpegErrorExit casts the library's
// pointer back to this struct to find jump.
struct JpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The source manager reading a pak file in blocks of 4096 bytes.
struct JpegPakSource
{
    // Must stay first, because the callbacks cast info->src back to JpegPakSource.
    jpeg_source_mgr pub;
    PakFile* file;
    JOCTET* buffer;
    // True until a block has been delivered; it tells an empty file from one that ends early.
    bool startOfFile;
};

void JpegInitSource(j_decompress_ptr info)
{
    reinterpret_cast<JpegPakSource*>(info->src)->startOfFile = true;
}

// Called when the library has used up its block. It always delivers at least two bytes or leaves
// through the error exit, so the decoder never has to suspend and callers can ignore the result.
boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegPakSource*>(info->src);
    auto got = PakFRead(source->buffer, 1, int(kJpegInputBufferSize), source->file);
    std::size_t count = got > 0 ? std::size_t(got) : 0;
    if (count == 0)
    {
        // ERREXIT does not return: it ends in the longjmp of JpegErrorExit. WARNMS below does
        // return, so decoding goes on.
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        // A file cut short ends as if its end-of-image marker were there.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    source->startOfFile = false;
    return TRUE;
}

// Skips data the decoder does not want, which may reach past the current block. With 1000 bytes
// buffered and a count of 5000, the loop takes off 1000, refills with 4096, and the last two lines
// step over 4000, leaving 96. Past the end of the file each refill yields the two marker bytes, so
// the loop still finishes.
void JpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (std::size_t(count) > source->bytes_in_buffer)
    {
        count -= long(source->bytes_in_buffer);
        JpegFillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= std::size_t(count);
}

void JpegTermSource(j_decompress_ptr) {}

// Must run after jpeg_create_decompress, which sets up the memory manager used here, and before
// jpeg_read_header. Both blocks come from the permanent pool, so jpeg_destroy_decompress releases
// them, also after an error.
void JpegPakSourceSetup(j_decompress_ptr info, PakFile* file)
{
    auto* source = static_cast<JpegPakSource*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegPakSource)));
    source->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kJpegInputBufferSize * sizeof(JOCTET)));
    source->file = file;
    source->startOfFile = true;
    source->pub.init_source = JpegInitSource;
    source->pub.fill_input_buffer = JpegFillInputBuffer;
    source->pub.skip_input_data = JpegSkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = JpegTermSource;
    // An empty buffer makes the library call JpegFillInputBuffer for its first byte.
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    info->src = &source->pub;
}

// Product of two 0..255 values scaled back to 0..255, rounded to nearest. 255 leaves the other
// factor unchanged, and 200 with 100 gives 20127 / 255 = 78.
std::uint32_t Scale255(std::uint32_t a, std::uint32_t b)
{
    return (a * b + 127) / 255;
}

// One scan line into a row of pixels. CMYK files by Adobe's applications, which say so in
// their marker, store inverted inks (255 is no ink); others store the inks themselves.
void ConvertRow(const JSAMPLE* in, int components, bool invertedInks, std::uint32_t* out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x)
    {
        if (components == 1)
        {
            const std::uint32_t g = in[x];
            out[x] = kOpaque | g << 16 | g << 8 | g;
        }
        else if (components == kRgbComponents)
        {
            const JSAMPLE* p = in + x * kRgbComponents;
            out[x] = kOpaque | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
        else
        {
            const JSAMPLE* p = in + x * kCmykComponents;
            std::uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
            if (!invertedInks)
            {
                // After this, 255 means no ink in both kinds of file, so each colour is simply its
                // ink value scaled by black: c = 255 with k = 128 gives red 128, and k = 0 gives
                // black.
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            out[x] = kOpaque | Scale255(c, k) << 16 | Scale255(m, k) << 8 | Scale255(y, k);
        }
    }
}

// Everything the decoder changes that is needed after a jump back.
struct JpegRead
{
    Image* image = nullptr;
    jpeg_decompress_struct info;
    JpegErrorManager error;
};

// Any libjpeg error below jumps back to the setjmp, so what is needed afterwards lives in state,
// outside this frame, where a jump cannot leave it indeterminate. For the same reason, keep
// objects with destructors out of this function.
bool DecodeJpeg(PakFile* file, JpegRead& state)
{
    jpeg_decompress_struct& info = state.info;
    info.err = jpeg_std_error(&state.error.pub);
    // Has to follow jpeg_std_error, which fills in the default handler that ends the process.
    state.error.pub.error_exit = JpegErrorExit;
    if (setjmp(state.error.jump))
    {
        jpeg_destroy_decompress(&info);
        state.image->Clear();
        return false;
    }
    jpeg_create_decompress(&info);
    JpegPakSourceSetup(&info, file);
    jpeg_read_header(&info, TRUE);
    // Checked from the header alone, before jpeg_start_decompress allocates its working memory.
    if (std::uint64_t(info.image_width) * info.image_height > kMaxImagePixels)
        ERREXIT(&info, JERR_IMAGE_TOO_BIG);
    // libjpeg can turn YCCK into CMYK but neither into RGB, so it stops at inks and ConvertRow
    // does the rest.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);

    const int components = info.output_components;
    const bool cmyk = info.out_color_space == JCS_CMYK && components == kCmykComponents;
    // ConvertRow treats whatever is not one or three components as CMYK, so other layouts must be
    // stopped here.
    if (!(components == 1 && info.out_color_space == JCS_GRAYSCALE) &&
        !(components == kRgbComponents && info.out_color_space == JCS_RGB) && !cmyk)
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    if (!state.image->Create(int(info.output_width), int(info.output_height)))
        ERREXIT(&info, JERR_IMAGE_TOO_BIG);

    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(components), 1);
    const bool invertedInks = info.saw_Adobe_marker != 0;
    while (info.output_scanline < info.output_height)
    {
        // Read before the call, since jpeg_read_scanlines advances output_scanline.
        const JDIMENSION y = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            ERREXIT(&info, JERR_INPUT_EOF);
        ConvertRow(row[0], components, invertedInks,
                   state.image->GetBits() + std::size_t(y) * info.output_width, info.output_width);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct JpegWrite
{
    jpeg_compress_struct info;
    JpegErrorManager error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Held here rather than in EncodeJpeg, so that a jump out of that function skips no
    // destructor.
    std::vector<JSAMPLE> row;
};

// Compresses into memory. state.buffer and state.size describe the whole file only once
// jpeg_finish_compress has run.
bool EncodeJpeg(const Image& image, JpegWrite& state)
{
    jpeg_compress_struct& info = state.info;
    info.err = jpeg_std_error(&state.error.pub);
    state.error.pub.error_exit = JpegErrorExit;
    if (setjmp(state.error.jump))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &state.buffer, &state.size);
    info.image_width = JDIMENSION(image.mWidth);
    info.image_height = JDIMENSION(image.mHeight);
    info.input_components = kRgbComponents;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space set already, and resets the quality, so jpeg_set_quality comes after
    // it. The TRUE there limits quantization entries to 255, as baseline files require.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    state.row.resize(std::size_t(image.mWidth) * kRgbComponents);
    for (int y = 0; y < image.mHeight; ++y)
    {
        const std::uint32_t* in = image.GetBits() + std::size_t(y) * image.mWidth;
        for (int x = 0; x < image.mWidth; ++x)
        {
            // The casts keep the low eight bits: 0xFF336699 is stored as 0x33, 0x66, 0x99, and the
            // alpha falls away.
            state.row[std::size_t(x) * 3] = JSAMPLE(in[x] >> 16);
            state.row[std::size_t(x) * 3 + 1] = JSAMPLE(in[x] >> 8);
            state.row[std::size_t(x) * 3 + 2] = JSAMPLE(in[x]);
        }
        JSAMPROW rowPointer = state.row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    // Lands in the setjmp branch of DecodeJpeg or EncodeJpeg, whichever is running; that function
    // must not have returned yet.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

std::unique_ptr<Image> LoadJpeg(const std::string& name)
{
    PakFilePtr file = OpenImageFile(name);
    if (!file)
        return nullptr;
    auto image = std::make_unique<Image>();
    auto state = std::make_unique<JpegRead>();
    // Only borrowed: the picture stays owned here, and a failed decode clears it before it is
    // dropped.
    state->image = image.get();
    if (!DecodeJpeg(file.get(), *state))
        return nullptr;
    return image;
}

bool SaveJpeg(const std::string& name, const Image& image)
{
    if (image.GetBits() == nullptr || image.mWidth <= 0 || image.mHeight <= 0)
        return false;
    auto state = std::make_unique<JpegWrite>();
    const bool encoded = EncodeJpeg(image, *state);
    // Nothing is written unless encoding succeeded, so an encoding error leaves an existing file
    // untouched.
    const bool written = encoded && Platform::WriteFileAtomically(name, state->buffer, state->size);
    // The memory destination's buffer is the library's malloc, kept after the compressor.
    std::free(state->buffer);
    return written;
}

} // namespace ImageLib

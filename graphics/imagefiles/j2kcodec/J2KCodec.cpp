// "j2k-codec.dll": the project's JPEG 2000 codec library, loaded by the picture loader at run
// time, over OpenJPEG. A codec image holds the whole file in memory (read once through the
// caller's callbacks), its format told by its first bytes (a JP2 box file or a bare J2K code
// stream), and its header read when it is opened. Decoding writes 8-bit pixels into the
// caller's buffer, after checking that the buffer holds them.
#include "graphics/imagefiles/J2KCodecApi.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Exports a small C interface: an open call reads the file into memory and passes the bytes to
// Open, which returns a CodecImage as an opaque handle; the size queries and the decode take that
// handle, and J2K_Close frees it. OpenJPEG pulls its input back out of that memory through the
// Stream functions, so the object must stay at one address while its stream lives. Errors are kept
// per thread, so they have to be asked for on the thread that made the failing call. A handle
// decodes once; another resolution or pixel layout needs the file opened again.
#define J2K_EXPORT extern "C" __attribute__((visibility("default")))

using namespace ImageLib;

namespace
{

constexpr std::size_t kReadChunk = 64 * 1024;
// Files and pictures above these sizes are refused before anything large is allocated.
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;
// The limit is on the product, not on each side: 16384 by 4096 just passes. As no side can then
// exceed 67108864, a row of four-byte pixels still fits an int.
constexpr std::uint64_t kMaxPixels = 8192ull * 8192ull;
// Exclusive: levels 0 to 31 pass, which also keeps the shift in CeilShift valid.
constexpr int kMaxResolutionLevel = 32;

constexpr unsigned char kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                           0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr unsigned char kJ2KSignature[] = {0xFF, 0x4F, 0xFF, 0x51};

thread_local int tLastError = kJ2KOk;

// Owns the OpenJPEG objects through plain pointers and has no destructor for them, so it must be
// freed with Destroy, not with a bare delete.
struct CodecImage
{
    std::vector<unsigned char> data;
    // Kept within 0 and data.size() by the stream functions; the unsigned subtraction in
    // StreamRead relies on it.
    std::size_t position = 0;
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    // Set as decoding starts, not when it succeeds, so a failed decode uses up the handle too: the
    // stream has already been read from.
    bool decoded = false;
};

// Returns false so that a bool function can record the error and leave in one statement; functions
// returning a pointer ignore the result.
bool Fail(int error)
{
    tLastError = error;
    return false;
}

int ErrorCode(int error)
{
    tLastError = error;
    return error;
}

// OpenJPEG takes a size of -1 as the end of the stream. With 10 bytes left and 64 asked for, this
// call gives 10 and the next gives -1.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* image = static_cast<CodecImage*>(user);
    const std::size_t left = image->data.size() - image->position;
    if (left == 0)
        return OPJ_SIZE_T(-1);
    const std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, image->data.data() + image->position, n);
    image->position += n;
    return n;
}

// Moves as far as the data allows and returns the distance really moved: a skip of 20 from
// position 90 of 100 returns 10.
OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* image = static_cast<CodecImage*>(user);
    const OPJ_OFF_T target =
        std::clamp<OPJ_OFF_T>(OPJ_OFF_T(image->position) + count, 0, OPJ_OFF_T(image->data.size()));
    const OPJ_OFF_T moved = target - OPJ_OFF_T(image->position);
    image->position = std::size_t(target);
    return moved;
}

// Unlike a skip, a seek outside the data is refused and leaves the position alone. An offset equal
// to the size is allowed; the next read then reports the end.
OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    auto* image = static_cast<CodecImage*>(user);
    if (offset < 0 || std::uint64_t(offset) > image->data.size())
        return OPJ_FALSE;
    image->position = std::size_t(offset);
    return OPJ_TRUE;
}

void QuietMessage(const char*, void*) {}

// Takes null and half-built objects, since Open calls it at several stages of construction. The
// stream goes before the CodecImage that its user data points to.
void Destroy(CodecImage* image)
{
    if (image == nullptr)
        return;
    if (image->image != nullptr)
        opj_image_destroy(image->image);
    if (image->stream != nullptr)
        opj_stream_destroy(image->stream);
    if (image->codec != nullptr)
        opj_destroy_codec(image->codec);
    delete image;
}

// Tells the format from the first bytes, makes the codec and the stream and reads the header.
CodecImage* Open(std::vector<unsigned char> bytes)
{
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    // The size is tested before each comparison, so an empty or very short file is not read past
    // its end and ends as kJ2KErrorFormat.
    if (bytes.size() >= sizeof kJp2Signature &&
        std::memcmp(bytes.data(), kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (bytes.size() >= sizeof kJ2KSignature &&
             std::memcmp(bytes.data(), kJ2KSignature, sizeof kJ2KSignature) == 0)
        format = OPJ_CODEC_J2K;
    if (format == OPJ_CODEC_UNKNOWN)
    {
        Fail(kJ2KErrorFormat);
        return nullptr;
    }

    auto* image = new (std::nothrow) CodecImage;
    if (image == nullptr)
    {
        Fail(kJ2KErrorMemory);
        return nullptr;
    }
    // From here on the length has to come from image->data, as bytes has been moved from.
    image->data = std::move(bytes);
    image->codec = opj_create_decompress(format);
    image->stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (image->codec == nullptr || image->stream == nullptr)
    {
        Destroy(image);
        Fail(kJ2KErrorMemory);
        return nullptr;
    }
    opj_set_error_handler(image->codec, QuietMessage, nullptr);
    opj_set_warning_handler(image->codec, QuietMessage, nullptr);
    opj_set_info_handler(image->codec, QuietMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_stream_set_read_function(image->stream, StreamRead);
    opj_stream_set_skip_function(image->stream, StreamSkip);
    opj_stream_set_seek_function(image->stream, StreamSeek);
    // The null last argument gives OpenJPEG no function for freeing the user data, so destroying
    // the stream leaves the CodecImage itself to Destroy.
    opj_stream_set_user_data(image->stream, image, nullptr);
    opj_stream_set_user_data_length(image->stream, image->data.size());
    // The edge checks must come before the unsigned subtractions below, which would wrap for a
    // picture whose right edge lies left of its left one.
    if (!opj_setup_decoder(image->codec, &parameters) ||
        !opj_read_header(image->stream, image->codec, &image->image) || image->image == nullptr ||
        image->image->numcomps == 0 || image->image->x1 <= image->image->x0 ||
        image->image->y1 <= image->image->y0)
    {
        Destroy(image);
        Fail(kJ2KErrorHeader);
        return nullptr;
    }
    // Widened first, because the product of two 32-bit sides can need 64 bits.
    const std::uint64_t pixels =
        std::uint64_t(image->image->x1 - image->image->x0) * (image->image->y1 - image->image->y0);
    if (pixels > kMaxPixels)
    {
        Destroy(image);
        Fail(kJ2KErrorTooLarge);
        return nullptr;
    }
    tLastError = kJ2KOk;
    return image;
}

// Divides by a power of two, rounding up: 5 shifted by 1 gives 3. The sum is made in 64 bits so
// that values near the 32-bit limit do not wrap.
OPJ_UINT32 CeilShift(OPJ_UINT32 value, int shift)
{
    return OPJ_UINT32((std::uint64_t(value) + (std::uint64_t(1) << shift) - 1) >> shift);
}

// Scales both edges and then subtracts, because the picture need not start at 0: edges 1 and 6 at
// level 1 become 1 and 3, a width of 2, where scaling the width 5 would give 3.
bool Dimensions(const CodecImage* image, int level, int* width, int* height)
{
    if (level < 0 || level >= kMaxResolutionLevel)
        return false;
    const opj_image_t* header = image->image;
    *width = int(CeilShift(header->x1, level) - CeilShift(header->x0, level));
    *height = int(CeilShift(header->y1, level) - CeilShift(header->y0, level));
    // A narrow picture can vanish at a high level: edges 1 and 2 both become 1 at level 1.
    return *width > 0 && *height > 0;
}

// The number of resolution levels the code stream holds; a level must lie below it.
int ResolutionCount(const CodecImage* image)
{
    opj_codestream_info_v2_t* info = opj_get_cstr_info(image->codec);
    if (info == nullptr)
        return 1;
    int count = 1;
    // The first component's count stands for the whole picture. A count of 6 allows levels 0 to 5;
    // without the information only level 0 is left.
    if (info->m_default_tile_info.tccp_info != nullptr)
        count = int(info->m_default_tile_info.tccp_info[0].numresolutions);
    opj_destroy_cstr_info(&info);
    return std::max(count, 1);
}

// Reads comma-separated key=value items: "bpp=3,rl=1" gives three bytes per pixel at level 1.
// Null, empty text and empty items keep the defaults, a repeated key takes its last value, and one
// unknown key or bad value refuses the whole string.
bool ParseOptions(const char* options, int* bytesPerPixel, int* level)
{
    *bytesPerPixel = 4;
    *level = 0;
    if (options == nullptr)
        return true;
    std::string text = options;
    std::size_t start = 0;
    while (start <= text.size())
    {
        // Without a further comma find returns npos, the largest size_t, which min turns into the
        // end of the text; start then passes the size and the loop ends.
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = item.substr(0, equals);
        char* stop = nullptr;
        const long value = std::strtol(item.c_str() + equals + 1, &stop, 10);
        // Refuses a value without digits and one with trailing characters, such as "3x". Numbers
        // too big for a long come back as its limits and fail the range tests below.
        if (stop == item.c_str() + equals + 1 || *stop != '\0')
            return false;
        if (key == "bpp" && (value == 1 || value == 3 || value == 4))
            *bytesPerPixel = int(value);
        else if (key == "rl" && value >= 0 && value < kMaxResolutionLevel)
            *level = int(value);
        else
            return false;
    }
    return true;
}

// One component's sample at an output pixel, made unsigned and scaled to 8 bits.
int Sample(const opj_image_comp_t& component, int x, int y, int width, int height)
{
    // Takes the nearest stored sample, so components with fewer samples than the picture fit too:
    // x = 5 of width 8 reads column 2 of a component 4 wide. As x is below width, cx stays below
    // component.w.
    const std::size_t cx = std::size_t(x) * component.w / std::size_t(width);
    const std::size_t cy = std::size_t(y) * component.h / std::size_t(height);
    std::int64_t value = component.data[cy * component.w + cx];
    // The lower bound keeps top at 1 or more for the division, and the shift below from going
    // negative.
    const int precision = int(std::clamp<OPJ_UINT32>(component.prec, 1, 31));
    // Moves signed samples up by half the range: at 8 bits, -128 to 127 becomes 0 to 255.
    if (component.sgnd)
        value += std::int64_t(1) << (precision - 1);
    const std::int64_t top = (std::int64_t(1) << precision) - 1;
    value = std::clamp<std::int64_t>(value, 0, top);
    // Adding top / 2 rounds to nearest: a 12-bit 2048 gives (522240 + 2047) / 4095 = 128.
    return int(precision == 8 ? value : (value * 255 + top / 2) / top);
}

int Clamp255(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

// Arguments and buffer are checked before decoded is set, so after such a refusal the caller can
// try again with the same handle.
bool Decode(CodecImage* image, unsigned char* buffer, int size, const char* options, int pitch)
{
    int bytesPerPixel = 0;
    int level = 0;
    if (image->decoded || buffer == nullptr || !ParseOptions(options, &bytesPerPixel, &level))
        return Fail(kJ2KErrorArgument);
    int width = 0;
    int height = 0;
    if (level >= ResolutionCount(image) || !Dimensions(image, level, &width, &height))
        return Fail(kJ2KErrorArgument);
    // The last row needs only its pixels, not a full pitch: 3 by 2 pixels of 4 bytes at pitch 16
    // need 16 + 12 = 28 bytes. The first test also rules out a negative pitch.
    if (pitch < width * bytesPerPixel ||
        std::int64_t(pitch) * (height - 1) + std::int64_t(width) * bytesPerPixel > size)
        return Fail(kJ2KErrorBuffer);

    image->decoded = true;
    // The resolution factor has to be set after the header is read and before the decode, as it
    // decides how many levels are left out.
    if (!opj_set_decoded_resolution_factor(image->codec, OPJ_UINT32(level)) ||
        !opj_decode(image->codec, image->stream, image->image) ||
        !opj_end_decompress(image->codec, image->stream))
        return Fail(kJ2KErrorDecode);

    const opj_image_t* picture = image->image;
    for (OPJ_UINT32 c = 0; c < picture->numcomps; ++c)
        if (picture->comps[c].data == nullptr || picture->comps[c].w == 0 || picture->comps[c].h == 0)
            return Fail(kJ2KErrorDecode);

    const bool colour = picture->numcomps >= 3;
    const bool ycc = colour && picture->color_space == OPJ_CLRSPC_SYCC;
    // Two components are grey with alpha and four are colour with alpha; one or three have none
    // and come out opaque.
    const OPJ_UINT32 alphaComponent = colour ? 3 : 1;
    const bool hasAlpha = picture->numcomps > alphaComponent;
    for (int y = 0; y < height; ++y)
    {
        unsigned char* out = buffer + std::size_t(y) * std::size_t(pitch);
        for (int x = 0; x < width; ++x, out += bytesPerPixel)
        {
            int red = Sample(picture->comps[0], x, y, width, height);
            int green = red;
            int blue = red;
            if (colour)
            {
                green = Sample(picture->comps[1], x, y, width, height);
                blue = Sample(picture->comps[2], x, y, width, height);
                if (ycc)
                {
                    // Sample has made the chroma unsigned, so 128 is its neutral value;
                    // subtracting it leaves greys unchanged by the formulas below.
                    const double luma = red, cb = green - 128.0, cr = blue - 128.0;
                    red = Clamp255(luma + 1.402 * cr);
                    green = Clamp255(luma - 0.344136 * cb - 0.714136 * cr);
                    blue = Clamp255(luma + 1.772 * cb);
                }
            }
            const int alpha = hasAlpha ? Sample(picture->comps[alphaComponent], x, y, width, height) : 255;
            if (bytesPerPixel == 1)
            {
                // The weights add up to 1000 and the 500 rounds, so white stays 255 and pure blue
                // becomes 29. Alpha is dropped in this layout.
                out[0] = (unsigned char)((red * 299 + green * 587 + blue * 114 + 500) / 1000);
                continue;
            }
            out[0] = (unsigned char)blue;
            out[1] = (unsigned char)green;
            out[2] = (unsigned char)red;
            if (bytesPerPixel == 4)
                out[3] = (unsigned char)alpha;
        }
    }
    tLastError = kJ2KOk;
    return true;
}

} // namespace

J2K_EXPORT int J2K_getVersion()
{
    return kJ2KCodecVersion;
}

// Once the callbacks are accepted, their close is called whether or not reading worked, so the
// caller must not close the file again; when they are refused, the file stays the caller's.
J2K_EXPORT void* J2K_OpenCustom(void* file, const J2KCallbacks* callbacks)
{
    if (callbacks == nullptr || callbacks->read == nullptr || callbacks->seek == nullptr)
    {
        Fail(kJ2KErrorArgument);
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    bool ok = callbacks->seek(file, 0) == 0;
    while (ok)
    {
        const std::size_t had = bytes.size();
        if (had > kMaxFileBytes)
        {
            ok = false;
            break;
        }
        bytes.resize(had + kReadChunk);
        const int got = callbacks->read(bytes.data() + had, int(kReadChunk), file);
        bytes.resize(had + std::size_t(std::max(got, 0)));
        // A short count is taken as the end of the data, so the callback must fill the whole chunk
        // while more remains.
        if (got < int(kReadChunk))
            break;
    }
    if (callbacks->close != nullptr)
        callbacks->close(file);
    if (!ok)
    {
        Fail(kJ2KErrorRead);
        return nullptr;
    }
    return Open(std::move(bytes));
}

// A plain file only, opened without waiting: a named pipe would block the read for good.
static std::FILE* OpenPlainFile(const char* nativeFileName)
{
    int fd = nativeFileName ? ::open(nativeFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0)
        return nullptr;
    struct stat st;
    // The flags are read so that only O_NONBLOCK is taken off again, once the descriptor is known
    // to be a regular file.
    int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = ::fdopen(fd, "rb");
    // After a successful fdopen the descriptor belongs to the FILE and fclose closes it; it is
    // closed here only when no FILE took it over.
    if (file == nullptr)
        ::close(fd);
    return file;
}

J2K_EXPORT void* J2K_OpenFile(const char* nativeFileName)
{
    std::FILE* file = OpenPlainFile(nativeFileName);
    if (file == nullptr)
    {
        Fail(kJ2KErrorRead);
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[kReadChunk];
    std::size_t got = 0;
    // Past the limit, one more chunk may be read but is not kept, and the test below refuses the
    // file; exactly 256 MiB passes.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= kMaxFileBytes)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    if (bytes.size() > kMaxFileBytes)
    {
        Fail(kJ2KErrorRead);
        return nullptr;
    }
    return Open(std::move(bytes));
}

J2K_EXPORT void J2K_Close(void* image)
{
    Destroy(static_cast<CodecImage*>(image));
}

// Gives the size at full resolution and the component count of the file, not of the decoded
// layout. Each output pointer may be null.
J2K_EXPORT int J2K_GetInfo(void* handle, int* width, int* height, int* components)
{
    auto* image = static_cast<CodecImage*>(handle);
    int w = 0, h = 0;
    if (image == nullptr || !Dimensions(image, 0, &w, &h))
        return ErrorCode(kJ2KErrorArgument);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (components)
        *components = int(image->image->numcomps);
    return kJ2KOk;
}

J2K_EXPORT int J2K_GetResolutionDimensions(void* handle, int resolution, int* width, int* height)
{
    auto* image = static_cast<CodecImage*>(handle);
    int w = 0, h = 0;
    if (image == nullptr || resolution >= ResolutionCount(image) || !Dimensions(image, resolution, &w, &h))
        return ErrorCode(kJ2KErrorArgument);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return kJ2KOk;
}

// The buffer, size and pitch are only read through their pointers: the caller allocates the memory
// and nothing is written back to them.
J2K_EXPORT int J2K_Decode(void* handle, unsigned char** buffer, int* size, const char* options, int* pitch)
{
    auto* image = static_cast<CodecImage*>(handle);
    if (image == nullptr || buffer == nullptr || size == nullptr || pitch == nullptr)
        return ErrorCode(kJ2KErrorArgument);
    return Decode(image, *buffer, *size, options, *pitch) ? kJ2KOk : tLastError;
}

// A successful open or decode resets the value; a successful size query leaves an earlier error
// standing.
J2K_EXPORT int J2K_getLastError()
{
    return tLastError;
}

J2K_EXPORT const char* J2K_getErrorStr(int error)
{
    switch (error)
    {
    case kJ2KOk:
        return "No error";
    case kJ2KErrorArgument:
        return "Invalid argument";
    case kJ2KErrorRead:
        return "The file could not be read";
    case kJ2KErrorFormat:
        return "Not a JPEG 2000 file";
    case kJ2KErrorHeader:
        return "The file's header is damaged";
    case kJ2KErrorDecode:
        return "The picture could not be decoded";
    case kJ2KErrorBuffer:
        return "The buffer is too small for the picture";
    case kJ2KErrorTooLarge:
        return "The picture is too large";
    case kJ2KErrorMemory:
        return "Out of memory";
    default:
        return "Unknown error";
    }
}

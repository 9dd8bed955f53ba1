// ".j2k" and ".jp2" files through the JPEG 2000 codec library loaded at run time. Without the
// library, or with one that lacks an entry point or is too old, these formats give nothing.
// The entry points are looked up on the first load after the library was loaded; a lock keeps
// that set-up, and the unloading, apart from loads running on other threads.
#include "graphics/imagefiles/ImageFile.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/J2KCodecApi.h"
#include "platform/libraries/Library.h"

#include <cstdio>
#include <mutex>
#include <shared_mutex>

namespace ImageLib
{

// The callbacks through which the codec reads a pak file.
int J2KSeek(void* file, int offset);
int J2KRead(void* buffer, int size, void* file);
void J2KClose(void* file);

namespace
{

constexpr int kJ2KBytesPerPixel = 4;
constexpr char kJ2KDecodeOptions[] = "bpp=4,rl=0";
constexpr std::uint32_t kOpaque = 0xFF000000;

struct J2KCodecState
{
    std::shared_mutex lock;
    Platform::HMODULE module = nullptr;
    bool firstUse = true;
    bool ready = false;
    J2KGetVersionFn getVersion = nullptr;
    J2KOpenCustomFn openCustom = nullptr;
    J2KOpenFileFn openFile = nullptr;
    J2KCloseFn close = nullptr;
    J2KGetInfoFn getInfo = nullptr;
    J2KGetResolutionDimensionsFn getResolutionDimensions = nullptr;
    J2KDecodeFn decode = nullptr;
    J2KGetLastErrorFn getLastError = nullptr;
    J2KGetErrorStrFn getErrorStr = nullptr;
};

J2KCodecState& Codec()
{
    static J2KCodecState state;
    return state;
}

// The codec's entry points are asked for by their decorated names; the loader finds the
// plain form that a shared object exports.
template <typename Fn> bool FindEntry(Platform::HMODULE module, const char* decorated, Fn& entry)
{
    entry = reinterpret_cast<Fn>(Platform::GetProcAddress(module, decorated));
    return entry != nullptr;
}

void ClearEntries(J2KCodecState& codec)
{
    codec.ready = false;
    codec.getVersion = nullptr;
    codec.openCustom = nullptr;
    codec.openFile = nullptr;
    codec.close = nullptr;
    codec.getInfo = nullptr;
    codec.getResolutionDimensions = nullptr;
    codec.decode = nullptr;
    codec.getLastError = nullptr;
    codec.getErrorStr = nullptr;
}

void FreeLocked(J2KCodecState& codec)
{
    if (codec.module != nullptr)
        Platform::FreeLibrary(codec.module);
    codec.module = nullptr;
    ClearEntries(codec);
}

// Runs once per loaded library; false (and the library unloaded) when it is not usable.
bool SetUpLocked(J2KCodecState& codec)
{
    if (!codec.firstUse)
        return codec.ready;
    codec.firstUse = false;
    const bool found =
        FindEntry(codec.module, kJ2KGetVersionName, codec.getVersion) &&
        FindEntry(codec.module, kJ2KOpenCustomName, codec.openCustom) &&
        FindEntry(codec.module, kJ2KOpenFileName, codec.openFile) &&
        FindEntry(codec.module, kJ2KCloseName, codec.close) &&
        FindEntry(codec.module, kJ2KGetInfoName, codec.getInfo) &&
        FindEntry(codec.module, kJ2KGetResolutionDimensionsName, codec.getResolutionDimensions) &&
        FindEntry(codec.module, kJ2KDecodeName, codec.decode) &&
        FindEntry(codec.module, kJ2KGetLastErrorName, codec.getLastError) &&
        FindEntry(codec.module, kJ2KGetErrorStrName, codec.getErrorStr);
    if (!found || codec.getVersion() < kJ2KMinVersion)
    {
        FreeLocked(codec);
        return false;
    }
    codec.ready = true;
    return true;
}

std::unique_ptr<Image> DecodeJ2K(J2KCodecState& codec, PakFile* file)
{
    static const J2KCallbacks kCallbacks = {J2KSeek, J2KRead, J2KClose};
    void* stream = codec.openCustom(file, &kCallbacks);
    if (stream == nullptr)
    {
        // The codec's reason is not shown to anyone; the format simply gives no picture.
        static_cast<void>(codec.getErrorStr(codec.getLastError()));
        return nullptr;
    }
    int width = 0, height = 0, components = 0;
    auto image = std::make_unique<Image>();
    bool ok = codec.getInfo(stream, &width, &height, &components) == 0 &&
              codec.getResolutionDimensions(stream, 0, &width, &height) == 0 && image->Create(width, height);
    if (ok)
    {
        unsigned char* buffer = reinterpret_cast<unsigned char*>(image->GetBits());
        int size = width * height * kJ2KBytesPerPixel;
        int pitch = width * kJ2KBytesPerPixel;
        ok = codec.decode(stream, &buffer, &size, kJ2KDecodeOptions, &pitch) == 0;
    }
    codec.close(stream);
    if (!ok)
        return nullptr;
    // JPEG 2000 pictures come out opaque, whatever alpha the file holds.
    std::uint32_t* bits = image->GetBits();
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i)
        bits[i] |= kOpaque;
    return image;
}

} // namespace

int J2KSeek(void* file, int offset)
{
    return PakFSeek(static_cast<PakFile*>(file), offset, SEEK_SET);
}

int J2KRead(void* buffer, int size, void* file)
{
    const auto got = PakFRead(buffer, 1, size, static_cast<PakFile*>(file));
    return got > 0 ? int(got) : 0;
}

void J2KClose(void*) {}

void LoadJ2KCodec()
{
    J2KCodecState& codec = Codec();
    std::unique_lock lock(codec.lock);
    if (codec.module != nullptr)
        return;
    codec.module = Platform::LoadLibraryA(kJ2KCodecLibrary);
    // A library loaded again has its entry points looked up again: the old ones are gone.
    codec.firstUse = true;
    ClearEntries(codec);
}

void FreeJ2KCodec()
{
    J2KCodecState& codec = Codec();
    std::unique_lock lock(codec.lock);
    FreeLocked(codec);
}

std::unique_ptr<Image> LoadJ2K(const std::string& name)
{
    J2KCodecState& codec = Codec();
    {
        std::shared_lock lock(codec.lock);
        if (codec.module == nullptr)
            return nullptr;
    }
    PakFilePtr file = OpenImageFile(name);
    if (!file)
        return nullptr;
    {
        std::unique_lock lock(codec.lock);
        if (codec.module == nullptr || !SetUpLocked(codec))
            return nullptr;
    }
    // Shared while decoding: loads on several threads run side by side, and the library
    // cannot be unloaded under them.
    std::shared_lock lock(codec.lock);
    if (!codec.ready)
        return nullptr;
    return DecodeJ2K(codec, file.get());
}

} // namespace ImageLib

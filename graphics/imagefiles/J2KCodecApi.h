// The calls between the JPEG 2000 loader and the codec library "j2k-codec.dll" that it loads
// at run time: the entry point names the loader looks up, their signatures, and the callback
// record through which the codec reads a file of the pak layer.
#pragma once

namespace ImageLib
{

// The lowest codec version the loader accepts.
inline constexpr int kJ2KMinVersion = 0x120000;
// The version the project's own codec reports.
inline constexpr int kJ2KCodecVersion = 0x120000;

inline constexpr const char kJ2KCodecLibrary[] = "j2k-codec.dll";

// Entry point names as the loader asks for them. A shared object cannot export names with
// '@' in them, so the codec exports each without its leading '_' and its "@n" suffix
// ("J2K_getVersion"), which the platform loader finds for the decorated name.
inline constexpr const char kJ2KGetVersionName[] = "_J2K_getVersion@0";
inline constexpr const char kJ2KOpenCustomName[] = "_J2K_OpenCustom@8";
inline constexpr const char kJ2KOpenFileName[] = "_J2K_OpenFile@4";
inline constexpr const char kJ2KCloseName[] = "_J2K_Close@4";
inline constexpr const char kJ2KGetInfoName[] = "_J2K_GetInfo@16";
inline constexpr const char kJ2KGetResolutionDimensionsName[] = "_J2K_GetResolutionDimensions@16";
inline constexpr const char kJ2KDecodeName[] = "_J2K_Decode@20";
inline constexpr const char kJ2KGetLastErrorName[] = "_J2K_getLastError@0";
inline constexpr const char kJ2KGetErrorStrName[] = "_J2K_getErrorStr@4";

// Error codes of the codec (J2K_getLastError); 0 is no error.
enum J2KError : int
{
    kJ2KOk = 0,
    kJ2KErrorArgument = 1,
    kJ2KErrorRead = 2,
    kJ2KErrorFormat = 3,
    kJ2KErrorHeader = 4,
    kJ2KErrorDecode = 5,
    kJ2KErrorBuffer = 6,
    kJ2KErrorTooLarge = 7,
    kJ2KErrorMemory = 8,
};

extern "C" {
// How the codec reads a stream it did not open itself. The file is the caller's handle.
struct J2KCallbacks
{
    // Moves to offset from the start; 0 on success.
    int (*seek)(void* file, int offset);
    // Reads up to size bytes; the number read, 0 at the end.
    int (*read)(void* buffer, int size, void* file);
    // Called when the codec is done with the file; the caller still owns it.
    void (*close)(void* file);
};

using J2KGetVersionFn = int (*)();
// A codec image over the callbacks, its header read; null on failure (see J2KGetLastError).
using J2KOpenCustomFn = void* (*)(void* file, const J2KCallbacks* callbacks);
using J2KOpenFileFn = void* (*)(const char* nativeFileName);
using J2KCloseFn = void (*)(void* image);
// Full size and number of components; 0 on success.
using J2KGetInfoFn = int (*)(void* image, int* width, int* height, int* components);
// The size at a resolution level (0 full, each level halves); 0 on success.
using J2KGetResolutionDimensionsFn = int (*)(void* image, int resolution, int* width, int* height);
// Decodes into the caller's buffer of *size bytes, rows *pitch bytes apart. Options:
// "bpp=N" (4: blue, green, red, alpha; 3: blue, green, red; 1: grey) and "rl=N" (the
// resolution level), comma-separated. 0 on success.
using J2KDecodeFn = int (*)(void* image, unsigned char** buffer, int* size, const char* options, int* pitch);
// The calling thread's last error code, and its text.
using J2KGetLastErrorFn = int (*)();
using J2KGetErrorStrFn = const char* (*)(int error);
}

} // namespace ImageLib

// The image file service: finds a picture in one of seven formats (".bit", ".png", ".jpg",
// ".tga", ".gif", ".j2k", ".jp2"), decodes it into an ImageLib::Image, merges a separately
// stored alpha picture, and writes pictures as PNG and JPEG files. Every read goes through the
// pak layer, so pictures come from archives or loose files alike. No loader reports an error
// text: a missing, unknown or damaged file gives no picture, and the next format is tried.
#pragma once

#include "graphics/imagefiles/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib
{

// The colour (0x00RRGGBB) of a picture that consists of an alpha file only, unless the caller
// gives another for that load.
inline constexpr std::uint32_t kDefaultAlphaComposeColor = 0xFFFFFF;

// The compose colour that loads on this thread use when their caller gives none: the default
// until it is set. The resource manager sets a manifest entry's colour around that entry's load
// and sets the default back afterwards. Kept per thread, so a load on the loading thread never
// colours a picture that the main thread loads meanwhile.
void SetAlphaComposeColor(std::uint32_t color);
std::uint32_t GetAlphaComposeColor();

// Loads "name": with an extension, only the loader of that extension (ignoring case); without
// one, the first format found in the fixed order .bit, .png, .jpg, .tga, .gif, .j2k, .jp2.
// With lookForAlpha, the alpha picture "folder\_file" (else "name_") is merged: its blue
// channel becomes the alpha; alone it makes a picture of alphaComposeColor. Null when nothing
// loads.
std::unique_ptr<Image> LoadImageByName(const std::string& name, bool lookForAlpha,
                                       std::uint32_t alphaComposeColor = GetAlphaComposeColor());

// One format each, given the full file name. Null when the file is missing or does not decode.
std::unique_ptr<Image> LoadBit(const std::string& name);
std::unique_ptr<Image> LoadPng(const std::string& name);
std::unique_ptr<Image> LoadJpeg(const std::string& name);
std::unique_ptr<Image> LoadTga(const std::string& name);
std::unique_ptr<Image> LoadGif(const std::string& name);
// ".j2k" and ".jp2" alike, through the run-time-loaded codec; null while it is not loaded.
std::unique_ptr<Image> LoadJ2K(const std::string& name);

// The program's own decoders over a file's bytes. False, leaving the picture empty, when the
// bytes are not a whole, consistent file of the format.
bool DecodeBit(const std::uint8_t* data, std::size_t size, Image& image);
bool DecodeTga(const std::uint8_t* data, std::size_t size, Image& image);
bool DecodeGif(const std::uint8_t* data, std::size_t size, Image& image);

// Writers: 8-bit RGBA PNG, and baseline JPEG of quality 80 (alpha dropped). The file is
// written whole to a temporary file and renamed over the name, so a failure leaves any old
// file as it was. False on any failure.
bool SavePng(const std::string& name, const Image& image);
bool SaveJpeg(const std::string& name, const Image& image);

// Loads "j2k-codec.dll" (the application's constructor calls it once) and unloads it (at
// shut-down, or when its set-up fails). Without it the JPEG 2000 loaders give nothing.
void LoadJ2KCodec();
void FreeJ2KCodec();

} // namespace ImageLib

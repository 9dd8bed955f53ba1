// Opening and reading picture files through the pak layer, for the loaders of this folder.
#pragma once

#include "framework/files/PakInterface.h"
#include "graphics/imagefiles/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ImageLib
{

// Picture files above this size are refused before they are read into memory.
inline constexpr std::size_t kMaxImageFileBytes = std::size_t(512) << 20;

struct PakFileCloser
{
    void operator()(PakFile* file) const { PakFClose(file); }
};
using PakFilePtr = std::unique_ptr<PakFile, PakFileCloser>;

// The file opened for reading ("rb") from an archive or the disk; null when it does not open.
PakFilePtr OpenImageFile(const std::string& name);

// The whole file; false when it does not open or is larger than kMaxImageFileBytes.
bool ReadImageFile(const std::string& name, std::vector<std::uint8_t>& bytes);

// Reads a whole file and decodes it with one of the program's own decoders; null when the file
// does not open or does not decode.
std::unique_ptr<Image> LoadWithDecoder(const std::string& name,
                                       bool (*decode)(const std::uint8_t* data, std::size_t size,
                                                      Image& image));

} // namespace ImageLib

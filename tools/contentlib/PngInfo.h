// What the content checks need of a PNG file without decoding it: its size and whether the
// generator marked it as a stand-in still waiting for its drawing.
#pragma once

#include <cstdint>
#include <string>

namespace Content
{

// The text keyword and value that mark a stand-in picture.
inline constexpr const char* kPlaceholderKeyword = "Comment";
inline constexpr const char* kPlaceholderValue = "placeholder";

struct PngInfo
{
    int width = 0;
    int height = 0;
    bool placeholder = false;
};

// Reads the signature, the header and the text chunks before the image data. False for bytes
// that are not a PNG file (a short or damaged header, chunk lengths past the end).
bool ReadPngInfo(const std::string& bytes, PngInfo& info);

} // namespace Content

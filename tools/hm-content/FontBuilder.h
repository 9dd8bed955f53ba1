// Image fonts rendered from DejaVu with FreeType: one glyph sheet and one font description
// (one layer: image map, offsets, advances, ascent and line height) per font.
#pragma once

#include "tools/contentlib/ContentTables.h"

#include <string>

namespace Generator
{

// The folder where the DejaVu faces are installed.
std::string FindFaceFolder();

// Writes the description at descriptionPath and its sheet beside it. False with the reason.
bool BuildFont(const Content::FontEntry& font, const std::string& faceFolder,
               const std::string& descriptionPath, std::string& error);

} // namespace Generator

// Writes a Cairo picture as an 8-bit RGBA PNG with straight alpha, marked as a stand-in when
// asked, through a temporary file renamed over the name.
#pragma once

#include <cairo.h>

#include <string>

namespace Generator
{

bool WritePng(const std::string& path, cairo_surface_t* surface, bool placeholder, std::string& error);

} // namespace Generator

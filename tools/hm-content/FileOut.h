// Files of the content set are written whole to a temporary file beside their place and then
// renamed over it, so an interrupted run never leaves half a file that looks up to date.
#pragma once

#include <string>

namespace Generator
{

// The temporary name a file is written under first.
std::string TemporaryName(const std::string& path);
// Renames the finished temporary file over the path (its folders exist). False with the reason;
// the temporary file is removed then.
bool CommitTemporary(const std::string& path, std::string& error);
// Writes the bytes to the path that way, making its folders.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

} // namespace Generator

// Reading a whole file of the content set the way the game reads it: through the pak layer,
// which finds it in an added archive or as a loose file.
#pragma once

#include <string>

namespace Content
{

// False when the file is in no archive and not on disk.
bool ReadPakFile(const std::string& name, std::string& bytes);

} // namespace Content

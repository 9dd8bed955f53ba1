// Reading a whole file of the content set through the pak layer, as the game reads it: from the
// archives that have been added, else from the disk.
#pragma once

#include <string>

namespace Validate
{

// False when no archive and no file on disk has the name.
bool ReadWhole(const std::string& name, std::string& bytes);

} // namespace Validate

// Setting a damaged file aside: the file the program could not read is renamed beside itself
// as "<name>.damaged-N", N one above the highest copy already there, so that nothing of it is
// lost and the program can start afresh. Only the last few copies are kept.
#pragma once

#include <string>
#include <system_error>

namespace Platform
{

// How many set-aside copies of one file are kept; older ones are removed.
constexpr int kKeptDamagedCopies = 5;

// The number of a set-aside copy of the file ("<fileName>.damaged-N"), or 0 for another name.
int DamagedCopyNumber(const std::string& copyName, const std::string& fileName);

// Renames the file at the native path to its next numbered copy and removes the copies that
// fall out of the last kKeptDamagedCopies. The copy's native path; `error` says whether the
// rename failed (the file then stays where it was).
std::string SetAsideDamagedFile(const std::string& nativePath, std::error_code& error);

} // namespace Platform

// The user's own folder for the files through which the program's processes find each other
// (the single-instance lock, the message sockets): "hollowmere" in $XDG_RUNTIME_DIR when that
// names an absolute folder, else "hollowmere/run" in the settings folder ($XDG_CONFIG_HOME,
// default ~/.config). The folder is made with owner-only permissions; a folder that is a link,
// not a folder, or belongs to another user is refused, and one of the user's own that others
// could reach is closed to them first. So nothing in it can be reached or replaced by another
// user, whatever the folder above it allows.
#pragma once

#include <string>

namespace Platform
{

// The folder's native path, made when missing; empty when no safe folder can be had (the last
// error then says why).
std::string GetUserRuntimeFolder();

// A name turned into a file name part: ASCII letters, digits, '-', '_' and '.' kept, anything
// else (a separator above all) '_', at most maxLength characters.
std::string RuntimeFileStem(const std::string& name, std::size_t maxLength = 64);

} // namespace Platform

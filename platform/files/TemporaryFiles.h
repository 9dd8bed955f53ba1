// The temporary files of the program's safe writes. A file is written beside its target under
// the target's name + ".tmp-" + the writer's process id + "-" + a counter, then renamed over
// the target. A writer that is killed leaves its temporary file behind; the name tells which
// process wrote it, so that a later run can remove the files of writers that no longer run.
#pragma once

#include <string>

namespace Platform
{

// Makes a new, empty temporary file beside the native path, with the permissions of the target
// when it exists (else those of any new file). The descriptor, or -1 with errno set;
// `temporary` receives the name either way.
int CreateTemporaryBeside(const std::string& nativePath, std::string& temporary);

// True when the name (a file name, or a path whose last component is taken) is one that
// CreateTemporaryBeside makes; `writer` receives the process id in it.
bool ParseTemporaryName(const std::string& name, long& writer);

// Removes the temporary files in the folder (a program path) whose writer process no longer
// runs; files of running processes, this one included, are left alone. Answers how many files
// were removed. With `subfolders` the folders below it are swept too (never through a link), so
// one sweep of the data folder reaches the saves, the cached sounds and the properties.
int RemoveStaleTemporaryFiles(const std::string& folder, bool subfolders = false);

} // namespace Platform

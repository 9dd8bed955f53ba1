// Builds a pak archive: files are added by name and written in that order, scrambled, as the
// pak layer reads them.
#pragma once

#include "platform/files/Files.h"

#include <map>
#include <string>
#include <vector>

class PakWriter
{
public:
    // Adds one file under a name with '\' between folders. False (with the reason) for a
    // name longer than the directory can hold, a name the archive lookup could never reach
    // (IsReachablePakName), a name the lookup takes for one added before (letters differing
    // only in case), or an archive that would grow too large.
    bool AddFile(const std::string& name, const std::string& data, Platform::FILETIME fileTime);
    // The whole archive as it is stored on disk.
    std::string GetBytes() const;
    // Writes the archive to a file safely (a temporary file renamed over the old one).
    bool WriteArchive(const std::string& path);
    const std::string& GetErrorText() const { return mErrorText; }

private:
    struct File
    {
        std::string name;
        std::string data;
        Platform::FILETIME fileTime;
    };
    std::vector<File> mFiles;
    // The lookup's key of every name added, to the name.
    std::map<std::string, std::string> mKeys;
    std::int64_t mArchiveSize = 0;
    std::string mErrorText;
};

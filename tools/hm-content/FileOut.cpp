// Whole-file writes through a temporary file.
#include "tools/hm-content/FileOut.h"

#include <filesystem>
#include <fstream>

namespace Generator
{

// Builds a whole file under a temporary name in the target's own folder, then renames it into
// place, reporting failure through a bool and an error text.
std::string TemporaryName(const std::string& path)
{
    return path + ".tmp";
}

bool CommitTemporary(const std::string& path, std::string& error)
{
    std::error_code ec;
    std::filesystem::rename(TemporaryName(path), path, ec);
    if (ec)
    {
        // The remove reuses ec, so its own outcome is dropped and only the failed rename is
        // reported.
        std::filesystem::remove(TemporaryName(path), ec);
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    {
        // The block closes the stream before the rename below.
        std::ofstream out(TemporaryName(path), std::ios::binary);
        out << bytes;
        if (!out)
        {
            error = "cannot write " + TemporaryName(path);
            return false;
        }
    }
    return CommitTemporary(path, error);
}

} // namespace Generator

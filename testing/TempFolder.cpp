/*
 * Gives each object its own numbered folder (t0, t1, ...) below the process's scratch folder,
 * which must be set first.
 */
#include "testing/TempFolder.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace Testing
{

namespace
{
std::atomic<int> gCounter{0};
}

TempFolder::TempFolder()
{
    mPath = ProcessScratch() / ("t" + std::to_string(gCounter++));
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
    std::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::filesystem::path TempFolder::Write(const std::string& relative, const std::string& bytes) const
{
    // An absolute path would replace mPath here and land outside the folder.
    std::filesystem::path file = mPath / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // The stream closes on return, so callers find the bytes flushed.
    out << bytes;
    return file;
}

std::string TempFolder::Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace Testing

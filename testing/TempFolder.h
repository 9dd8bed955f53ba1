// A scratch folder for one test, made fresh and removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace Testing
{

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    // The folder as a native path string, with a trailing '/'.
    std::string Str() const
    {
        std::string s = mPath.string();
        s.push_back('/');
        return s;
    }
    // Writes a file (creating its folders) and returns its native path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;
    // Reads a whole file; empty when it does not exist.
    static std::string Read(const std::filesystem::path& file);

private:
    std::filesystem::path mPath;
};

// The process-wide scratch folder that the test main made; XDG_DATA_HOME and XDG_CONFIG_HOME
// point below it, so no test touches a real user's files.
const std::filesystem::path& ProcessScratch();

} // namespace Testing

// The main of every test program: headless drivers, and the user's folders redirected to a
// scratch folder that is removed when the program ends.
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Testing
{

namespace
{
std::filesystem::path gScratch;
}

const std::filesystem::path& ProcessScratch()
{
    return gScratch;
}

} // namespace Testing

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hm-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 2;
    Testing::gScratch = pattern;
    std::filesystem::create_directories(Testing::gScratch / "data");
    std::filesystem::create_directories(Testing::gScratch / "config");
    setenv("XDG_DATA_HOME", (Testing::gScratch / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Testing::gScratch / "config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("HM_HEADLESS", "1", 0);

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    std::error_code ec;
    std::filesystem::remove_all(Testing::gScratch, ec);
    return result;
}

// The main of every test program: headless drivers, the user's folders (data, settings, run
// time) redirected to a scratch
// folder that is removed when the program ends, and system fonts resolved among the DejaVu faces
// alone, so that pictures with text come out the same whatever else the machine has installed.
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Testing
{

namespace
{

std::filesystem::path gScratch;
pid_t gScratchOwner = 0;

// Also when a test ends the program itself (a fatal stop, a second instance): only by the
// process that made the folder, never by a copy of it that a death test forked off.
void RemoveScratch()
{
    if (gScratch.empty() || ::getpid() != gScratchOwner)
        return;
    std::error_code ec;
    std::filesystem::remove_all(gScratch, ec);
}

// Where Debian's fonts-dejavu-core puts its faces.
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// A fontconfig configuration of the DejaVu faces only, with its cache in the scratch folder.
void UseOnlyDejaVuFonts()
{
    std::error_code ec;
    if (!std::filesystem::is_directory(kDejaVuFolder, ec))
        return;
    const std::filesystem::path config = gScratch / "fonts.conf";
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>" << kDejaVuFolder << "</dir>\n"
        << "  <cachedir>" << (gScratch / "fontconfig").string() << "</cachedir>\n</fontconfig>\n";
    out.close();
    if (out)
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
}

} // namespace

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
    Testing::gScratchOwner = ::getpid();
    std::atexit(Testing::RemoveScratch);
    std::filesystem::create_directories(Testing::gScratch / "data");
    std::filesystem::create_directories(Testing::gScratch / "config");
    setenv("XDG_DATA_HOME", (Testing::gScratch / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Testing::gScratch / "config").c_str(), 1);
    // The single-instance lock and the message sockets of the applications under test stay
    // with this program: test programs running side by side never take each other for a
    // second instance.
    std::filesystem::create_directories(Testing::gScratch / "runtime");
    std::filesystem::permissions(Testing::gScratch / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (Testing::gScratch / "runtime").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("HM_HEADLESS", "1", 0);
    Testing::UseOnlyDejaVuFonts();

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

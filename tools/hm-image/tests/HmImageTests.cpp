// hm-image convert: any picture the program reads, with its alpha picture, becomes a PNG; a
// file that does not decode, one that is not a plain file, and a wrong command line, end with a
// message and a failure code.
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/imagefiles/tests/support/ImageFixtures.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

class HmImage : public ::testing::Test
{
protected:
    // Runs hm-image with the arguments; its exit code, with what it wrote to stderr kept. A run
    // that blocks (on a named pipe, say) is ended after a minute, far more than any run takes.
    int Run(const std::string& arguments)
    {
        const std::string command = "timeout 60 " + std::string(HM_BINARY_DIR) + "/bin/hm-image " +
                                    arguments + " 2>" + folder.Str() + "stderr.txt";
        const int status = std::system(command.c_str());
        errors = Testing::TempFolder::Read(folder.Path() / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Path(const std::string& name) const { return folder.Str() + name; }

    Testing::TempFolder folder;
    std::string errors;
};

TEST_F(HmImage, ConvertsWithTheAlphaPicture)
{
    folder.Write("tree.tga", ImageFixtures::MakeTga({.width = 2, .height = 1}, {0xFF102030, 0xFF405060}));
    folder.Write("_tree.tga", ImageFixtures::MakeTga({.width = 2, .height = 1}, {0xFF000080, 0xFF0000FF}));
    ASSERT_EQ(Run("convert " + Path("tree.tga") + " " + Path("tree.png")), 0) << errors;
    auto image = ImageLib::LoadPng(Path("tree.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0x80102030u);
    EXPECT_EQ(image->GetBits()[1], 0xFF405060u);
}

TEST_F(HmImage, NameWithoutExtensionFindsTheFormat)
{
    const std::string data = std::string(HM_SOURCE_DIR) + "/graphics/imagefiles/tests/fixtures/j2k/";
    folder.Write("stone.gif", ImageFixtures::MakeGif(3, 1, {0xABCDEF, 0x010203}, {1, 0, 1}));
    ASSERT_EQ(Run("convert " + Path("stone") + " " + Path("stone.png")), 0) << errors;
    auto gif = ImageLib::LoadPng(Path("stone.png"));
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->GetBits()[1], 0xFFABCDEFu);

    // JPEG 2000 through the codec library that sits beside the program.
    ASSERT_EQ(Run("convert " + data + "pattern.j2k " + Path("pattern.png")), 0) << errors;
    auto j2k = ImageLib::LoadPng(Path("pattern.png"));
    ASSERT_NE(j2k, nullptr);
    EXPECT_EQ(j2k->mWidth, 7);
}

TEST_F(HmImage, FailsCleanly)
{
    folder.Write("broken.gif", "GIF89a but nothing after it");
    EXPECT_EQ(Run("convert " + Path("broken.gif") + " " + Path("out.png")), 1);
    EXPECT_NE(errors.find("is not a picture"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(Path("out.png")));

    EXPECT_EQ(Run("convert " + Path("missing.png") + " " + Path("out.png")), 1);
    EXPECT_NE(errors.find("missing.png"), std::string::npos) << errors;

    folder.Write("fine.tga", ImageFixtures::MakeTga({.width = 1, .height = 1}, {0xFFFFFFFF}));
    EXPECT_EQ(Run("convert " + Path("fine.tga") + " " + Path("no/folder/out.png")), 1);
    EXPECT_NE(errors.find("could not write"), std::string::npos) << errors;

    for (const char* arguments : {"", "convert only-one", "resize a b"})
    {
        EXPECT_EQ(Run(arguments), 2) << arguments;
        EXPECT_NE(errors.find("usage: hm-image convert IN OUT.png"), std::string::npos) << errors;
    }
}

// A named pipe would block the read until something writes to it; a folder holds no picture.
TEST_F(HmImage, RefusesWhatIsNotAPlainFile)
{
    ASSERT_EQ(::mkfifo(Path("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directories(Path("folder.png"));
    for (const char* name : {"pipe.png", "folder.png"})
    {
        EXPECT_EQ(Run("convert " + Path(name) + " " + Path("out.png")), 1) << name;
        EXPECT_NE(errors.find("'" + Path(name) + "' is not a plain file"), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
    }
}

} // namespace

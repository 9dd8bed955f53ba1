// Loading the manifest's groups and looking resources up: a manifest of every kind of entry
// loads group by group with the right counts, images get their alpha pictures, grids, flags and
// animations, fonts come from descriptions, width files, the system and other fonts, sounds go
// into the sound manager with their volume and pan; every load error has its text, the throwing
// lookups throw with the standing one, and a group loads on the loading thread while the main
// thread keeps presenting frames.
#include "framework/resources/tests/support/ResourceTestSupport.h"

#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/tests/support/SoundFileFixtures.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/fonts/SysFont.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/DDImage.h"
#include "platform/audio/Mixer.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using ResourceTesting::GameGroup;
using Vesk::ResourceManager;

// The alpha of a mask pixel is its blue channel; its other channels must not leak in.
std::uint32_t MaskPixel(int x, int y)
{
    return 0xFF336600u | static_cast<std::uint32_t>((x * 16 + y * 3) & 0xFF);
}

void WritePng(const Testing::TempFolder& folder, const std::string& name, int width, int height,
              const std::function<std::uint32_t(int, int)>& pixel)
{
    ImageLib::Image picture;
    picture.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.GetBits()[y * width + x] = pixel(x, y);
    std::filesystem::create_directories((folder.Path() / name).parent_path());
    ASSERT_TRUE(ImageLib::SavePng((folder.Path() / name).string(), picture));
}

// The files every test's manifest may name, below the current folder.
void WriteResourceFiles(const ResourceTesting::WorkingFolder& work)
{
    const Testing::TempFolder& folder = work.folder;
    WritePng(folder, "images/logo.png", 8, 4, [](int, int) { return 0xFFCC0000u; });
    WritePng(folder, "images/ball.png", 4, 4,
             [](int x, int) { return 0xFF00FF00u | static_cast<std::uint32_t>(x); });
    WritePng(folder, "images/ball_mask.png", 4, 4, MaskPixel);
    WritePng(folder, "images/small_mask.png", 3, 4, MaskPixel);
    WritePng(folder, "images/cells.png", 80, 40, [](int, int) { return 0xFF0000FFu; });
    WritePng(folder, "images/cell_mask.png", 20, 20, MaskPixel);
    WritePng(folder, "images/hen.png", 64, 16,
             [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x); });
    // An alpha picture without its picture: its blue channel is the alpha of a picture of the
    // entry's colour.
    WritePng(folder, "images/_cloud.png", 6, 2, MaskPixel);
    // Two colours, and partly transparent: fit a palette, not a surface.
    WritePng(folder, "images/glass.png", 4, 2, [](int x, int) { return x < 2 ? 0x80FFFFFFu : 0xFF000000u; });
    Testing::TempFolder fonts; // the test font is written here, then copied below the folder
    const std::string description = Testing::WriteTestFont(fonts);
    work.Write("fonts/testfont.txt", Testing::TempFolder::Read(description));
    work.Write("fonts/testfont.png", Testing::TempFolder::Read(fonts.Path() / "testfont.png"));
    work.Write("fonts/broken.txt", "CreateLayer Main;\nNoSuchCommand 1;\n");
    // A width file: the space's width, the ascent, then each character with its width.
    WritePng(folder, "fonts/widths.png", 10, 7, [](int, int) { return 0xFFFFFFFFu; });
    work.Write("fonts/widths.txt", "3 7\nA 5\nB 5\n");
    work.Write("sounds/click.wav", SoundTesting::Wav({1000, 2000, 3000, 4000}));
}

// Every kind of entry, over two groups and a group that is never loaded as a whole.
const char* const kFullManifest =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ResourceManifest>\n"
    "<Resources id=\"Intro\">\n"
    "<SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n"
    "<Image id=\"LOGO\" path=\"logo\"/>\n"
    "<Image id=\"CURSOR\" path=\"!program\"/>\n"
    "<SetDefaults path=\"fonts\" idprefix=\"FONT_\"/>\n"
    "<Font id=\"BUTTON\" path=\"testfont.txt\"/>\n"
    "</Resources>\n"
    "<Resources id=\"Game\">\n"
    "<SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n"
    "<Image id=\"BALL\" path=\"ball\" alphaimage=\"ball_mask\"/>\n"
    "<Image id=\"CELLS\" path=\"cells\" alphagrid=\"cell_mask\" rows=\"2\" "
    "cols=\"4\"/>\n"
    "<Image id=\"HEN\" path=\"hen\" cols=\"4\" anim=\"loop\" framedelay=\"3\"/>\n"
    "<Image id=\"CLOUD\" path=\"cloud\" alphacolor=\"ff0000\"/>\n"
    "<SetDefaults path=\"sounds\" idprefix=\"SOUND_\"/>\n"
    "<Sound id=\"CLICK\" path=\"click\" volume=\"0.5\" pan=\"200\"/>\n"
    "<SetDefaults path=\"fonts\" idprefix=\"FONT_\"/>\n"
    "<Font id=\"SHADOWED\" path=\"!ref:FONT_BUTTON\" tags=\"Shadow\"/>\n"
    "<Font id=\"SYSTEM\" path=\"!sys:DejaVu Sans\" size=\"10\" shadow=\"\"/>\n"
    "<Font id=\"WIDTHS\" path=\"widths.txt\" image=\"fonts\\widths\"/>\n"
    "</Resources>\n"
    "<Resources id=\"Extended\">\n"
    "<Font id=\"EXTENDED\" path=\"testfont.txt\"/>\n"
    "</Resources>\n"
    "</ResourceManifest>\n";

// An application as the game makes it, started headless with its display and a sound device
// whose mix nobody pulls.
class ResourceApp : public Vesk::VeskAppBase
{
public:
    bool ChangeDirHook(const std::string&) override { return true; }
    void Popup(const std::string& text) override { popups.push_back(text); }
    void PopupW(const Vesk::WString& text) override { popups.push_back(Vesk::WStringToString(text)); }
    std::vector<std::string> popups;
};

std::uint32_t Alpha(std::uint32_t pixel)
{
    return pixel >> 24;
}

class LoadingTest : public ::testing::Test
{
protected:
    LoadingTest()
    {
        Platform::SetAudioPullMode(true);
        WriteResourceFiles(mFolder);
        mApp.Init();
        mManager = mApp.resourceManager;
    }

    bool Parse(const std::string& text)
    {
        mFolder.WriteManifest(text);
        return mManager->ParseResourcesFile(ResourceTesting::kManifestName);
    }

    // The failure text of loading the group of one manifest, or "" when it loaded.
    std::string LoadError(const std::string& entries)
    {
        EXPECT_TRUE(Parse(GameGroup(entries))) << mManager->GetErrorText();
        return mManager->LoadResources("Game") ? std::string() : mManager->GetErrorText();
    }

    Vesk::MemoryImage* LoadedImage(const std::string& id)
    {
        return dynamic_cast<Vesk::MemoryImage*>(mManager->GetImageThrow(id).GetImage());
    }

    ResourceTesting::WorkingFolder mFolder;
    Platform::ManualClock mClock{Testing::kClockStartMicros};
    Platform::ScopedClock mScoped{mClock};
    ResourceApp mApp;
    ResourceManager* mManager = nullptr;
};

TEST_F(LoadingTest, AManifestOfEveryKindLoadsGroupByGroupWithItsCounts)
{
    ASSERT_TRUE(Parse(kFullManifest)) << mManager->GetErrorText();
    // What the program supplies is not counted.
    EXPECT_EQ(mManager->GetNumResources("Intro"), 2);
    EXPECT_EQ(mManager->GetNumImages("Game"), 4);
    EXPECT_EQ(mManager->GetNumSounds("Game"), 1);
    EXPECT_EQ(mManager->GetNumFonts("Game"), 3);
    EXPECT_EQ(mManager->GetNumResources("Game"), 8);
    EXPECT_EQ(mManager->GetNumFonts(""), 5);
    EXPECT_EQ(mManager->GetNumResources("Unknown"), 0);

    ASSERT_TRUE(mManager->LoadResources("Intro")) << mManager->GetErrorText();
    EXPECT_TRUE(mManager->IsGroupLoaded("Intro"));
    EXPECT_EQ(mManager->GetImageThrow("IMAGE_LOGO").GetImage()->GetWidth(), 8);

    // The game's loading step: one resource a call, as many calls as the count.
    const int total = mManager->GetNumResources("Game");
    mManager->StartLoadResources("Game");
    int steps = 0;
    while (mManager->LoadNextResource())
        ++steps;
    EXPECT_EQ(steps, total);
    EXPECT_FALSE(mManager->HadError()) << mManager->GetErrorText();
    EXPECT_FALSE(mManager->IsGroupLoaded("Game")); // only a whole load marks a group

    // The separate alpha picture's blue channel is the alpha; the colours stay.
    Vesk::MemoryImage* ball = LoadedImage("IMAGE_BALL");
    ASSERT_NE(ball, nullptr);
    const std::uint32_t* bits = ball->GetBits();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(Alpha(bits[y * 4 + x]), MaskPixel(x, y) & 0xFF) << x << "," << y;
            EXPECT_EQ(bits[y * 4 + x] & 0xFFFFFF, 0x00FF00u | static_cast<std::uint32_t>(x));
        }

    // The grid's alpha is repeated in every cel.
    Vesk::MemoryImage* cells = LoadedImage("IMAGE_CELLS");
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->mNumRows, 2);
    EXPECT_EQ(cells->mNumCols, 4);
    bits = cells->GetBits();
    for (int y : {0, 7, 19, 20, 39})
        for (int x : {0, 5, 19, 20, 61, 79})
            EXPECT_EQ(Alpha(bits[y * 80 + x]), MaskPixel(x % 20, y % 20) & 0xFF) << x << "," << y;

    Vesk::MemoryImage* hen = LoadedImage("IMAGE_HEN");
    ASSERT_NE(hen, nullptr);
    ASSERT_NE(hen->mAnimInfo, nullptr);
    EXPECT_EQ(hen->mAnimInfo->mKind, Vesk::AnimInfo::ANIM_LOOP);
    EXPECT_EQ(hen->mAnimInfo->mNumFrames, 4);
    EXPECT_EQ(hen->mAnimInfo->mTotalAnimTime, 12);
    EXPECT_EQ(hen->mNumCols, 4);
    EXPECT_EQ(LoadedImage("IMAGE_BALL")->mAnimInfo, nullptr);

    // A picture made of its alpha file alone takes the entry's colour, and the colour goes
    // back to white for every later load.
    Vesk::MemoryImage* cloud = LoadedImage("IMAGE_CLOUD");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->GetBits()[1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Alpha(cloud->GetBits()[1]), MaskPixel(1, 0) & 0xFF);
    EXPECT_EQ(ImageLib::GetAlphaComposeColor(), ImageLib::kDefaultAlphaComposeColor);

    const int click = mManager->GetSoundThrow("SOUND_CLICK");
    EXPECT_GE(click, 0);
    Vesk::SoundInstance* instance = mApp.soundManager->GetSoundInstance(static_cast<unsigned int>(click));
    ASSERT_NE(instance, nullptr);
    instance->Release();

    auto* button = dynamic_cast<Vesk::ImageFont*>(mManager->GetFontThrow("FONT_BUTTON"));
    auto* shadowed = dynamic_cast<Vesk::ImageFont*>(mManager->GetFontThrow("FONT_SHADOWED"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(shadowed, nullptr);
    EXPECT_NE(button, shadowed); // a copy of its own, with its own tags
    EXPECT_FALSE(button->HasTag(u"SHADOW"));
    EXPECT_TRUE(shadowed->HasTag(u"SHADOW"));
    EXPECT_EQ(shadowed->StringWidth(u"AB"), button->StringWidth(u"AB"));
    EXPECT_GT(button->StringWidth(u"AB"), 0);

    auto* system = dynamic_cast<Vesk::SysFont*>(mManager->GetFontThrow("FONT_SYSTEM"));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->mDrawShadow);
    EXPECT_GT(system->StringWidth(u"Hen"), 0);

    auto* widths = dynamic_cast<Vesk::ImageFont*>(mManager->GetFontThrow("FONT_WIDTHS"));
    ASSERT_NE(widths, nullptr);
    EXPECT_EQ(widths->StringWidth(u"AB"), 10);
    EXPECT_NE(static_cast<ResourceManager::FontRes*>(mManager->mFontMap["FONT_WIDTHS"].get())->mImage,
              nullptr);

    // The program's own entry is never loaded from a file.
    EXPECT_THROW(mManager->GetImageThrow("IMAGE_CURSOR"), Vesk::ResourceManagerException);

    // A font of a group nobody loaded is loaded when it is asked for.
    EXPECT_EQ(mManager->FindFont("FONT_EXTENDED"), nullptr);
    Vesk::Font* extended = mManager->GetFont("FONT_EXTENDED");
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(mManager->FindFont("FONT_EXTENDED"), extended);
    EXPECT_EQ(mManager->GetFont("FONT_EXTENDED"), extended);
}

TEST_F(LoadingTest, ImageEntriesSetTheImagesFlags)
{
    ASSERT_EQ(LoadError("<Image id=\"FLAGS\" path=\"images/logo\" a4r4g4b4=\"\" a8r8g8b8=\"\" "
                        "minsubdivide=\"\" nopal=\"\"/>\n"
                        "<Image id=\"SURFACE\" path=\"images/hen\" ddsurface=\"\"/>\n"
                        "<Image id=\"GLASS\" path=\"images/glass\" ddsurface=\"\"/>\n"
                        "<Image id=\"DROPPED\" path=\"images/cells\" nobits=\"\"/>\n"),
              "");
    Vesk::MemoryImage* flags = LoadedImage("FLAGS");
    EXPECT_EQ(flags->GetTextureFlags(),
              Vesk::kTextureFormatA4R4G4B4 | Vesk::kTextureFormatA8R8G8B8 | Vesk::kTextureFormatMinSubdivide);
    EXPECT_EQ(flags->mColorTable, nullptr); // "nopal"
    // Palettised unless told not to.
    EXPECT_NE(LoadedImage("GLASS")->mColorTable, nullptr);
    // Only an image without partial alpha can live on a surface.
    EXPECT_TRUE(dynamic_cast<Vesk::DDImage*>(LoadedImage("SURFACE"))->mWantsSurface);
    EXPECT_TRUE(LoadedImage("SURFACE")->mDropBitsRequested);
    EXPECT_FALSE(dynamic_cast<Vesk::DDImage*>(LoadedImage("GLASS"))->mWantsSurface);
    EXPECT_FALSE(LoadedImage("GLASS")->mDropBitsRequested);
    EXPECT_TRUE(LoadedImage("DROPPED")->mDropBitsRequested);
    EXPECT_FALSE(LoadedImage("FLAGS")->mDropBitsRequested);
}

TEST_F(LoadingTest, TagsAreSplitAndUpperCased)
{
    ASSERT_EQ(LoadError("<Font id=\"F\" path=\"fonts/testfont.txt\" tags=\"Outline, Shadow\r\n\tBig,,\"/>\n"),
              "");
    auto* font = dynamic_cast<Vesk::ImageFont*>(mManager->GetFontThrow("F"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->mTagVector, (std::vector<Vesk::WString>{u"OUTLINE", u"SHADOW", u"BIG"}));
}

TEST_F(LoadingTest, SystemFontsTakeTheirStyles)
{
    ASSERT_EQ(LoadError("<Font id=\"PLAIN\" path=\"!sys:DejaVu Sans\" size=\"12\"/>\n"
                        "<Font id=\"STYLED\" path=\"!sys:DejaVu Sans\" size=\"12\" bold=\"\" italic=\"\" "
                        "underline=\"\" shadow=\"\"/>\n"),
              "");
    struct Style
    {
        const char* id;
        Platform::LONG weight;
        Platform::BYTE flags;
        bool shadow;
    };
    for (const Style& style : {Style{"PLAIN", 0, 0, false}, Style{"STYLED", Platform::FW_BOLD, 1, true}})
    {
        auto* font = dynamic_cast<Vesk::SysFont*>(mManager->GetFontThrow(style.id));
        ASSERT_NE(font, nullptr) << style.id;
        Platform::LOGFONTA logFont;
        ASSERT_EQ(Platform::GetObjectA(font->mHFont, sizeof logFont, &logFont), int(sizeof logFont));
        EXPECT_EQ(logFont.lfWeight >= Platform::FW_BOLD, style.weight == Platform::FW_BOLD) << style.id;
        EXPECT_EQ(logFont.lfItalic, style.flags) << style.id;
        EXPECT_EQ(logFont.lfUnderline, style.flags) << style.id;
        EXPECT_STREQ(logFont.lfFaceName, "DejaVu Sans");
        EXPECT_EQ(font->mDrawShadow, style.shadow);
        // Bold comes from the face, not from drawing twice.
        EXPECT_FALSE(font->mSimulateBold);
    }
}

struct LoadErrorCase
{
    const char* name;
    const char* entries;
    const char* error;
};

class LoadErrors : public LoadingTest, public ::testing::WithParamInterface<LoadErrorCase>
{
};

TEST_P(LoadErrors, StopTheGroupWithTheirText)
{
    EXPECT_EQ(LoadError(GetParam().entries), GetParam().error);
    EXPECT_FALSE(mManager->IsGroupLoaded("Game"));
    // The error stands: nothing more loads until the group is started again.
    EXPECT_FALSE(mManager->LoadNextResource());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LoadErrors,
    ::testing::Values(
        LoadErrorCase{"MissingImage", "<Image id=\"X\" path=\"images/missing\"/>\n",
                      "Failed to load image: images/missing"},
        LoadErrorCase{"MissingAlphaImage",
                      "<Image id=\"X\" path=\"images/ball\" alphaimage=\"images/none\"/>\n",
                      "Failed to load image: images/none"},
        LoadErrorCase{"AlphaImageOfAnotherSize",
                      "<Image id=\"X\" path=\"images/ball\" alphaimage=\"images/small_mask\"/>\n",
                      "AlphaImage size mismatch between images/ball and images/small_mask"},
        LoadErrorCase{"MissingAlphaGrid",
                      "<Image id=\"X\" path=\"images/cells\" alphagrid=\"images/none\"/>\n",
                      "Failed to load image: images/none"},
        LoadErrorCase{"GridOfAnotherCelSize",
                      "<Image id=\"X\" path=\"images/cells\" alphagrid=\"images/cell_mask\" rows=\"2\" "
                      "cols=\"3\"/>\n",
                      "GridAlphaImage size mismatch between images/cells and images/cell_mask"},
        LoadErrorCase{"MissingSound", "<Sound id=\"X\" path=\"sounds/none\"/>\n",
                      "Failed to load sound: sounds/none"},
        LoadErrorCase{"MissingFontImage", "<Font id=\"X\" path=\"fonts/widths.txt\" image=\"fonts/none\"/>\n",
                      "Failed to load image: fonts/none"},
        LoadErrorCase{"MissingDescription", "<Font id=\"X\" path=\"fonts/none.txt\"/>\n",
                      "Failed to load font: fonts/none.txt"},
        LoadErrorCase{"BrokenDescription", "<Font id=\"X\" path=\"fonts/broken.txt\"/>\n",
                      "Failed to load font: fonts/broken.txt"},
        LoadErrorCase{"WidthFileThatDoesNotFit",
                      "<Font id=\"X\" path=\"fonts/widths.txt\" image=\"images/ball\"/>\n",
                      "Failed to load font: fonts/widths.txt"},
        // A copy needs its original loaded first: manifest order matters.
        LoadErrorCase{
            "RefBeforeItsFont",
            "<Font id=\"COPY\" path=\"!ref:LATER\"/>\n<Font id=\"LATER\" path=\"fonts/testfont.txt\"/>\n",
            "Ref font not found: LATER"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingTest, AGridAsLargeAsOneCelIsAccepted)
{
    EXPECT_EQ(LoadError("<Image id=\"X\" path=\"images/cells\" alphagrid=\"images/cell_mask\" rows=\"2\" "
                        "cols=\"4\"/>\n"),
              "");
}

TEST_F(LoadingTest, AGroupLoadsUpToItsFirstFailure)
{
    EXPECT_EQ(LoadError("<Image id=\"A\" path=\"images/logo\"/>\n<Image id=\"B\" path=\"images/missing\"/>\n"
                        "<Image id=\"C\" path=\"images/hen\"/>\n"),
              "Failed to load image: images/missing");
    EXPECT_NE(mManager->GetImage("A").GetImage(), nullptr);
    EXPECT_EQ(mManager->GetImage("C").GetImage(), nullptr);
    EXPECT_EQ(mManager->GetImage("NONE").GetImage(), nullptr);
}

TEST_F(LoadingTest, LoadingAGroupTwiceLoadsNothingTheSecondTime)
{
    ASSERT_EQ(
        LoadError("<Image id=\"A\" path=\"images/logo\"/>\n<Font id=\"F\" path=\"fonts/testfont.txt\"/>\n"),
        "");
    Vesk::Image* image = mManager->GetImageThrow("A").GetImage();
    Vesk::Font* font = mManager->GetFontThrow("F");
    mManager->StartLoadResources("Game");
    EXPECT_FALSE(mManager->LoadNextResource());
    EXPECT_FALSE(mManager->HadError());
    EXPECT_TRUE(mManager->LoadResources("Game"));
    EXPECT_EQ(mManager->GetImageThrow("A").GetImage(), image);
    EXPECT_EQ(mManager->GetFontThrow("F"), font);
}

TEST_F(LoadingTest, ThrowingLookupsThrowTheStandingError)
{
    ASSERT_EQ(
        LoadError("<Image id=\"A\" path=\"images/logo\"/>\n<Sound id=\"S\" path=\"sounds/click\"/>\n"
                  "<Font id=\"F\" path=\"fonts/testfont.txt\"/>\n<Image id=\"P\" path=\"!program\"/>\n"),
        "");
    struct Lookup
    {
        std::function<void()> call;
        const char* error;
    };
    const Lookup lookups[] = {
        {[this] { mManager->GetImageThrow("S"); }, "Image resource not found: S"},
        {[this] { mManager->GetImageThrow("P"); }, "Image resource not found: P"},
        {[this] { mManager->GetSoundThrow("A"); }, "Sound resource not found: A"},
        {[this] { mManager->GetFontThrow("A"); }, "Font resource not found: A"},
    };
    for (const Lookup& lookup : lookups)
    {
        mManager->StartLoadResources("Game"); // clears the error
        try
        {
            lookup.call();
            ADD_FAILURE() << lookup.error << " did not throw";
        }
        catch (const Vesk::ResourceManagerException& e)
        {
            EXPECT_EQ(e.mWhat, lookup.error);
            EXPECT_STREQ(e.what(), lookup.error);
            EXPECT_EQ(mManager->GetErrorText(), lookup.error);
        }
    }
    // With an error standing, the exception carries that one.
    try
    {
        mManager->GetFontThrow("NONE");
        ADD_FAILURE() << "no exception";
    }
    catch (const Vesk::ResourceManagerException& e)
    {
        EXPECT_EQ(e.mWhat, "Font resource not found: A");
    }
}

TEST_F(LoadingTest, DeletedGroupsLoadAgain)
{
    ASSERT_EQ(LoadError("<Image id=\"A\" path=\"images/logo\"/>\n<Sound id=\"S\" path=\"sounds/click\"/>\n"
                        "<Font id=\"F\" path=\"fonts/testfont.txt\"/>\n"),
              "");
    ASSERT_TRUE(mManager->IsGroupLoaded("Game"));
    const int sounds = mApp.soundManager->GetNumSounds();
    mManager->DeleteResources("Game");
    EXPECT_FALSE(mManager->IsGroupLoaded("Game"));
    EXPECT_EQ(mApp.soundManager->GetNumSounds(), sounds - 1);
    EXPECT_EQ(mManager->FindFont("F"), nullptr);
    mManager->StartLoadResources("Game");
    try
    {
        mManager->GetImageThrow("A");
        ADD_FAILURE() << "no exception";
    }
    catch (const Vesk::ResourceManagerException& e)
    {
        EXPECT_EQ(e.mWhat, "Image resource not found: A");
    }
    // The records stay: loading the group again brings everything back.
    ASSERT_TRUE(mManager->LoadResources("Game")) << mManager->GetErrorText();
    EXPECT_NE(mManager->GetImageThrow("A").GetImage(), nullptr);
    EXPECT_GE(mManager->GetSoundThrow("S"), 0);
    EXPECT_NE(mManager->GetFontThrow("F"), nullptr);
    // Deleting a group that another group's ids share nothing with leaves it alone.
    mManager->DeleteResources("Intro");
    EXPECT_NE(mManager->GetImageThrow("A").GetImage(), nullptr);
}

// A sound manager that keeps what it is asked.
class RecordingSoundManager : public Vesk::SoundManager
{
public:
    bool Initialized() override { return true; }
    int LoadSound(const std::string&) override { return -1; }
    bool LoadSound(unsigned int id, const std::string& fileName) override
    {
        loads.push_back(fileName);
        if (fileName.find("missing") != std::string::npos)
            return false;
        used.push_back(static_cast<int>(id));
        return true;
    }
    void ReleaseSound(unsigned int id) override { released.push_back(static_cast<int>(id)); }
    void SetVolume(double) override {}
    bool SetBaseVolume(unsigned int id, double volume) override
    {
        volumes.emplace_back(static_cast<int>(id), volume);
        return true;
    }
    bool SetBasePan(unsigned int id, int pan) override
    {
        pans.emplace_back(static_cast<int>(id), pan);
        return true;
    }
    Vesk::SoundInstance* GetSoundInstance(unsigned int) override { return nullptr; }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void Flush() override {}
    void SetCooperativeWindow(Platform::HWND, bool) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override { return full ? -1 : static_cast<int>(used.size()); }
    int GetNumSounds() override { return static_cast<int>(used.size()); }

    bool full = false;
    std::vector<std::string> loads;
    std::vector<int> used;
    std::vector<int> released;
    std::vector<std::pair<int, double>> volumes;
    std::vector<std::pair<int, int>> pans;
};

TEST_F(LoadingTest, SoundsTakeTheirVolumeAndPanOnlyWhenGiven)
{
    auto* sounds = new RecordingSoundManager;
    delete mApp.soundManager;
    mApp.soundManager = sounds;
    ASSERT_EQ(LoadError("<Sound id=\"PLAIN\" path=\"sounds/a\"/>\n"
                        "<Sound id=\"QUIET\" path=\"sounds/b\" volume=\"0\"/>\n"
                        "<Sound id=\"LEFT\" path=\"sounds/c\" volume=\"0.75\" pan=\"-500\"/>\n"),
              "");
    EXPECT_EQ(sounds->loads, (std::vector<std::string>{"sounds/a", "sounds/b", "sounds/c"}));
    EXPECT_EQ(mManager->GetSoundThrow("PLAIN"), 0);
    EXPECT_EQ(mManager->GetSoundThrow("QUIET"), 1);
    EXPECT_EQ(mManager->GetSoundThrow("LEFT"), 2);
    // Without "volume" the manager's own default stays; a volume of 0 is a volume.
    EXPECT_EQ(sounds->volumes, (std::vector<std::pair<int, double>>{{1, 0.0}, {2, 0.75}}));
    EXPECT_EQ(sounds->pans, (std::vector<std::pair<int, int>>{{2, -500}}));

    mManager->DeleteResources("Game");
    EXPECT_EQ(sounds->released, (std::vector<int>{2, 0, 1})); // in id order of the map
    EXPECT_THROW(mManager->GetSoundThrow("PLAIN"), Vesk::ResourceManagerException);

    sounds->full = true;
    EXPECT_FALSE(mManager->LoadResources("Game"));
    EXPECT_EQ(mManager->GetErrorText(), "Out of free sound ids");
}

// The game's loading thread loads the group one resource a step and waits after each step
// for the main thread to present a frame; the main thread presents frames until loading has
// completed, watching the progress.
TEST(LoadingThreadTest, AGroupLoadsOnTheLoadingThreadWhileFramesArePresented)
{
    Platform::SetAudioPullMode(true);
    ResourceTesting::WorkingFolder folder;
    WriteResourceFiles(folder);
    folder.WriteManifest(kFullManifest);
    Platform::ManualClock clock{Testing::kClockStartMicros};
    Platform::ScopedClock scoped{clock};

    class LoadingApp : public Testing::WindowApp
    {
    public:
        void LoadingThreadProc() override
        {
            ResourceManager* manager = resourceManager;
            loadingThread = std::this_thread::get_id();
            {
                // The loading screen is up before the first resource loads.
                std::unique_lock lock(mutex);
                framePresented.wait(lock, [&] { return frames > 0; });
            }
            manager->StartLoadResources("Game");
            loadingTaskCount = manager->GetNumResources("Game");
            while (manager->LoadNextResource())
            {
                std::unique_lock lock(mutex);
                ++loadingTasksDone;
                const int framesBefore = frames;
                stepDone.notify_all();
                framePresented.wait(lock, [&] { return frames > framesBefore; });
            }
            std::lock_guard lock(mutex);
            loadedWithoutError = !manager->HadError();
            finished = true;
            stepDone.notify_all();
        }

        std::mutex mutex;
        std::condition_variable stepDone;
        std::condition_variable framePresented;
        int frames = 0;
        bool finished = false;
        std::thread::id loadingThread;
        bool loadedWithoutError = false;
    };

    LoadingApp app;
    app.Start();
    ASSERT_TRUE(app.resourceManager->ParseResourcesFile(ResourceTesting::kManifestName))
        << app.resourceManager->GetErrorText();
    ASSERT_TRUE(app.resourceManager->LoadResources("Intro"));
    const int presentedAtStart = Platform::GetLastPresentedFrame().count;

    app.StartLoadingThread();
    std::vector<int> progressSeen;
    std::unique_lock lock(app.mutex);
    for (;;)
    {
        // The frame is drawn while the loading thread may be loading. While loading, draws are
        // paced to leave the loading thread its time, so the clock moves on until one is due.
        lock.unlock();
        bool presented = false;
        for (int attempt = 0; attempt < 100 && !presented; ++attempt)
        {
            clock.AdvanceMs(10);
            app.forceDraw = true;
            presented = app.DrawDirty();
        }
        lock.lock();
        // On failure the loading thread is still let go, so that the test ends.
        EXPECT_TRUE(presented);
        ++app.frames;
        progressSeen.push_back(app.loadingTasksDone);
        app.framePresented.notify_all();
        if (app.finished)
            break;
        const int done = app.loadingTasksDone;
        app.stepDone.wait(lock, [&] { return app.loadingTasksDone != done || app.finished; });
    }
    lock.unlock();
    app.WaitForLoadingThread();

    EXPECT_NE(app.loadingThread, std::this_thread::get_id());
    EXPECT_TRUE(app.loadedWithoutError) << app.resourceManager->GetErrorText();
    EXPECT_EQ(app.loadingTaskCount, 8);
    EXPECT_EQ(app.loadingTasksDone, 8);
    // A frame was presented before the first step, after each one and at the end, and the
    // frames saw the progress one step at a time.
    EXPECT_EQ(Platform::GetLastPresentedFrame().count - presentedAtStart, 10);
    EXPECT_EQ(progressSeen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 8}));
    EXPECT_NE(app.resourceManager->GetImageThrow("IMAGE_CELLS").GetImage(), nullptr);
    EXPECT_NE(app.resourceManager->GetFontThrow("FONT_SYSTEM"), nullptr);
}

} // namespace

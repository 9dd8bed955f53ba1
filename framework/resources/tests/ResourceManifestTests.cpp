// Reading the resource manifest: ids, paths and defaults, the attributes of each kind of entry,
// groups in manifest order, and every error the reader gives, each with its line and file.
#include "framework/resources/tests/support/ResourceTestSupport.h"

#include "framework/app/VeskAppBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using ResourceTesting::At;
using ResourceTesting::GameGroup;
using Vesk::ResourceManager;

// Every test here writes manifest text into a working folder, has the manager parse it, and then
// looks straight into the manager's record maps and groups. Parsing only builds records: the
// pictures, sounds and fonts that the entries name do not exist here, so the paths can be
// arbitrary. The fixture gives each test a fresh folder, application and manager, and records can
// be looked up only after the parse. Failing manifests run through the same fixture as a table of
// texts and expected errors, and the last tests cover what is left behind after a failure.
class ManifestTest : public ::testing::Test
{
protected:
    // Returns the reader's own result and leaves the error text in the manager. Records and a
    // standing error stay there too, so a second manifest in one test needs a manager of its own.
    bool Parse(const std::string& text)
    {
        mFolder.WriteManifest(text);
        return mManager.ParseResourcesFile(ResourceTesting::kManifestName);
    }

    // Looks up with find, because operator[] would enter an empty record for an unknown id and
    // change the map under test. The cast is unchecked: Res must be the type that the map holds,
    // which the three helpers below take care of by pairing them. The pointer still belongs to the
    // map, and it is null when the id is missing.
    template <typename Res> Res* Record(ResourceManager::ResMap& map, const std::string& id)
    {
        auto found = map.find(id);
        return found != map.end() ? static_cast<Res*>(found->second.get()) : nullptr;
    }
    ResourceManager::ImageRes* Image(const std::string& id)
    {
        return Record<ResourceManager::ImageRes>(mManager.mImageMap, id);
    }
    ResourceManager::SoundRes* Sound(const std::string& id)
    {
        return Record<ResourceManager::SoundRes>(mManager.mSoundMap, id);
    }
    ResourceManager::FontRes* Font(const std::string& id)
    {
        return Record<ResourceManager::FontRes>(mManager.mFontMap, id);
    }

    ResourceTesting::WorkingFolder mFolder;
    Vesk::VeskAppBase mApp; // no display: drawing does not go through 3D
    // Declared after mApp because it is given that object's address: members are built in order
    // and destroyed in reverse, so the application outlives the manager.
    ResourceManager mManager{&mApp};
};

TEST_F(ManifestTest, DefaultsPrefixPathsAndIdsUntilSetAgain)
{
    // Each SetDefaults changes only the attributes it names. The second gives a path alone, so
    // LOGO still gets the IMAGE_ prefix; the third gives a prefix alone, so the folder stays
    // "images".
    ASSERT_TRUE(Parse("<ResourceManifest>\n"
                      "<Resources id=\"Intro\">\n"
                      "<SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n"
                      "<Image path=\"ui/Button.png\"/>\n"
                      "<SetDefaults path=\"images/\"/>\n"
                      "<Image id=\"LOGO\" path=\"logo\"/>\n"
                      "</Resources>\n"
                      "<Resources id=\"Game\">\n"
                      "<Image path=\"ui\\Coin\"/>\n"
                      "<SetDefaults idprefix=\"SOUND_\\\"/>\n"
                      "<Sound path=\"!program\"/>\n"
                      "<SetDefaults path=\"\" idprefix=\"\"/>\n"
                      "<Font id=\"FONT\" path=\"fonts\\text.txt\"/>\n"
                      "</Resources>\n"
                      "</ResourceManifest>\n"))
        << mManager.GetErrorText();
    // Without an id the file name serves, less its folder and extension: "ui/Button.png" becomes
    // "Button", and the prefix makes it "IMAGE_Button".
    ASSERT_NE(Image("IMAGE_Button"), nullptr);
    EXPECT_EQ(Image("IMAGE_Button")->mPath, "images/ui/Button.png");
    // One slash between the folder and the file, however the folder was written.
    EXPECT_EQ(Image("IMAGE_LOGO")->mPath, "images/logo");
    // Defaults hold on into the next group.
    ASSERT_NE(Image("IMAGE_Coin"), nullptr);
    // Only the joining slash is added; the backslash inside the entry's own path stays as written.
    // It still separates folder from file when the id is formed, which gives "Coin" and not
    // "ui\Coin".
    EXPECT_EQ(Image("IMAGE_Coin")->mPath, "images/ui\\Coin");
    EXPECT_EQ(Image("IMAGE_Coin")->mResGroup, "Game");
    // "!" paths are kept as written, and name the id when there is none.
    ASSERT_NE(Sound("SOUND_!program"), nullptr);
    // The prefix was written with a backslash at its end, "SOUND_\", yet the id has none: a
    // trailing slash is dropped from the prefix as it is from the folder.
    EXPECT_EQ(Sound("SOUND_!program")->mPath, "!program");
    EXPECT_TRUE(Sound("SOUND_!program")->mFromProgram);
    EXPECT_FALSE(Image("IMAGE_Coin")->mFromProgram);
    // An empty default path means no folder at all, not the root.
    ASSERT_NE(Font("FONT"), nullptr);
    EXPECT_EQ(Font("FONT")->mPath, "fonts\\text.txt");
    EXPECT_FALSE(mManager.HadError());
}

TEST_F(ManifestTest, GroupsListTheirRecordsInManifestOrderAcrossElements)
{
    // "Game" is opened twice with "Intro" in between; the second element must add to the first
    // one's list and not replace it.
    ASSERT_TRUE(Parse("<ResourceManifest>\n"
                      "<Resources id=\"Game\"><Image path=\"a\"/><Sound id=\"a\" path=\"a\"/></Resources>\n"
                      "<Resources id=\"Intro\"><Font path=\"f.txt\"/></Resources>\n"
                      "<Resources id=\"Game\"><Image path=\"b\"/></Resources>\n"
                      "</ResourceManifest>\n"))
        << mManager.GetErrorText();
    std::vector<std::string> game;
    // The group lists point at the same records that the type maps own. The type's number is put
    // before the id because the image and the sound are both called "a".
    for (const ResourceManager::BaseRes* res : mManager.mResGroupMap["Game"])
        game.push_back(std::to_string(res->mType) + res->mId);
    // 0 marks an image and 1 a sound, so this reads: image a, sound a, then image b from the later
    // element.
    EXPECT_EQ(game, (std::vector<std::string>{"0a", "1a", "0b"}));
    // Asserted, not merely expected, because front() on an empty list is undefined.
    ASSERT_EQ(mManager.mResGroupMap["Intro"].size(), 1u);
    EXPECT_EQ(mManager.mResGroupMap["Intro"].front()->mId, "f");
}

TEST_F(ManifestTest, ImageAttributesAndTheirDefaults)
{
    ASSERT_TRUE(Parse(GameGroup(
        "<Image id=\"PLAIN\" path=\"plain\"/>\n"
        "<Image id=\"ALL\" path=\"all\" alphaimage=\"all_a\" alphagrid=\"grid\" variant=\"Big\" noalpha=\"\" "
        "nopal=\"no\" a4r4g4b4=\"\" a8r8g8b8=\"\" ddsurface=\"\" nobits=\"\" minsubdivide=\"\" rows=\"2\" "
        "cols=\" 4x\" alphacolor=\"ff8000\" custom=\"kept\"/>\n"
        "<Image id=\"NOBITS3D\" path=\"p\" nobits3d=\"\"/>\n"
        "<Image id=\"NOBITS2D\" path=\"p\" nobits2d=\"\"/>\n"
        "<Image id=\"PINGPONG\" path=\"p\" cols=\"4\" anim=\"PingPong\" framedelay=\"5\"/>\n"
        "<Image id=\"LOOP\" path=\"p\" rows=\"3\" anim=\"loop\" framedelay=\"2\" begindelay=\"7\" "
        "enddelay=\"9\" perframedelay=\"0,4,\"/>\n"
        "<Image id=\"MAPPED\" path=\"p\" cols=\"3\" anim=\"once\" framemap=\"2, 0,1,2\"/>\n"
        "<Image id=\"STILL\" path=\"p\" cols=\"3\" framedelay=\"5\"/>\n")))
        << mManager.GetErrorText();

    const ResourceManager::ImageRes* plain = Image("PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mAlphaImage, "");
    EXPECT_EQ(plain->mAlphaGridImage, "");
    EXPECT_TRUE(plain->mAutoFindAlpha);
    EXPECT_TRUE(plain->mPalletize);
    EXPECT_FALSE(plain->mA4R4G4B4 || plain->mA8R8G8B8 || plain->mDDSurface || plain->mPurgeBits ||
                 plain->mMinimizeSubdivisions);
    EXPECT_EQ(plain->mRows, 1);
    EXPECT_EQ(plain->mCols, 1);
    EXPECT_EQ(plain->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(plain->mAnimInfo.mKind, Vesk::AnimInfo::ANIM_NONE);

    const ResourceManager::ImageRes* all = Image("ALL");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->mAlphaImage, "all_a");
    EXPECT_EQ(all->mAlphaGridImage, "grid");
    EXPECT_EQ(all->mVariant, "Big");
    // A flag counts by being there, whatever it says.
    EXPECT_FALSE(all->mAutoFindAlpha);
    // The entry says nopal="no" and palettising is off all the same.
    EXPECT_FALSE(all->mPalletize);
    EXPECT_TRUE(all->mA4R4G4B4 && all->mA8R8G8B8 && all->mDDSurface && all->mPurgeBits &&
                all->mMinimizeSubdivisions);
    EXPECT_EQ(all->mRows, 2);
    EXPECT_EQ(all->mCols, 4); // the leading number, as atoi reads it
    // Read as hexadecimal without a leading "0x" or "#", and no alpha bits are added on top.
    EXPECT_EQ(all->mAlphaColor, 0xFF8000u);
    // An attribute the reader has no use for is no error; it is kept with the others under its own
    // name.
    EXPECT_EQ(all->mXMLAttributes.at(u"custom"), u"kept");
    // All the attributes written on the entry count, including id, path and the unknown "custom".
    EXPECT_EQ(all->mXMLAttributes.size(), 16u);

    // Without 3D acceleration only the 2D request drops the bits.
    EXPECT_FALSE(Image("NOBITS3D")->mPurgeBits);
    EXPECT_TRUE(Image("NOBITS2D")->mPurgeBits);

    const Vesk::AnimInfo& pingPong = Image("PINGPONG")->mAnimInfo;
    EXPECT_EQ(pingPong.mKind, Vesk::AnimInfo::ANIM_PINGPONG);
    // Four cels run forward and then back without repeating either end: 0 1 2 3, then 2 1. That is
    // 6 frames, and at a delay of 5 each the whole takes 30.
    EXPECT_EQ(pingPong.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pingPong.mNumFrames, 6);
    EXPECT_EQ(pingPong.mTotalAnimTime, 30);

    // The cel count is the larger of rows and cols; the begin and end delays sit on the first
    // and last frames, and a delay of 0 takes the frame delay.
    const Vesk::AnimInfo& loop = Image("LOOP")->mAnimInfo;
    EXPECT_EQ(loop.mKind, Vesk::AnimInfo::ANIM_LOOP);
    EXPECT_EQ(loop.mNumFrames, 3);
    // Three rows and the default single column give 3 cels. The list "0,4," sets only the middle
    // delay that lasts, 4; the begin delay 7 and the end delay 9 replace the outer two. The sum is
    // 7 + 4 + 9 = 20, so the frame delay of 2 does not show.
    EXPECT_EQ(loop.mPerFrameDelay, (std::vector<int>{7, 4, 9}));
    EXPECT_EQ(loop.mTotalAnimTime, 20);

    const Vesk::AnimInfo& mapped = Image("MAPPED")->mAnimInfo;
    EXPECT_EQ(mapped.mKind, Vesk::AnimInfo::ANIM_ONCE);
    // The map replaces the plain cel order and may show a cel more than once. The number of frames
    // is therefore the map's length, 4, and not the 3 cels; the space after the comma does no
    // harm.
    EXPECT_EQ(mapped.mFrameMap, (std::vector<int>{2, 0, 1, 2}));
    EXPECT_EQ(mapped.mNumFrames, 4);

    // Without "anim" the animation attributes are not read.
    EXPECT_EQ(Image("STILL")->mAnimInfo.mKind, Vesk::AnimInfo::ANIM_NONE);
    // The entry says framedelay="5", but the default of 1 remains.
    EXPECT_EQ(Image("STILL")->mAnimInfo.mFrameDelay, 1);
}

TEST_F(ManifestTest, SoundAndFontAttributes)
{
    ASSERT_TRUE(
        Parse(GameGroup("<Sound id=\"PLAIN\" path=\"s\"/>\n"
                        "<Sound id=\"SET\" path=\"s\" volume=\"0.25\" pan=\"-300\"/>\n"
                        "<Font id=\"DESC\" path=\"fonts/a.txt\" tags=\"Outline, Shadow\"/>\n"
                        "<Font id=\"WIDTHS\" path=\"fonts/w.txt\" image=\"fonts/w\"/>\n"
                        "<Font id=\"SYS\" path=\"!sys:DejaVu Sans\" size=\"12\" bold=\"\" "
                        "underline=\"0\"/>\n"
                        "<Font id=\"ITALIC\" path=\"!sys:Serif\" size=\"9\" italic=\"\" shadow=\"\"/>\n"
                        "<Font id=\"COPY\" path=\"!ref:DESC\"/>\n")))
        << mManager.GetErrorText();
    // A negative volume stands for "not given", since 0 is a volume an entry may ask for.
    EXPECT_EQ(Sound("PLAIN")->mVolume, -1.0);
    EXPECT_EQ(Sound("PLAIN")->mPanning, 0);
    // No sound has been loaded yet. The mark is -1 because 0 is a valid sound id.
    EXPECT_EQ(Sound("PLAIN")->mSoundId, -1);
    EXPECT_EQ(Sound("SET")->mVolume, 0.25);
    EXPECT_EQ(Sound("SET")->mPanning, -300);

    // The tags stay one string here; they are split and upper-cased when the font is loaded.
    EXPECT_EQ(Font("DESC")->mTags, "Outline, Shadow");
    EXPECT_FALSE(Font("DESC")->mSysFont);
    // The picture of a width file is not under the default path's rule: it is taken as written.
    EXPECT_EQ(Font("WIDTHS")->mImagePath, "fonts/w");
    const ResourceManager::FontRes* sys = Font("SYS");
    EXPECT_TRUE(sys->mSysFont);
    EXPECT_EQ(sys->mPath, "!sys:DejaVu Sans");
    EXPECT_EQ(sys->mSize, 12);
    // underline="0" still underlines, by the same rule as the image flags.
    EXPECT_TRUE(sys->mBold && sys->mUnderline);
    EXPECT_FALSE(sys->mItalic || sys->mShadow);
    EXPECT_TRUE(Font("ITALIC")->mItalic && Font("ITALIC")->mShadow);
    EXPECT_FALSE(Font("COPY")->mSysFont);
    // The reference is stored as text, prefix included, and is resolved when the font is loaded.
    EXPECT_EQ(Font("COPY")->mPath, "!ref:DESC");
}

TEST_F(ManifestTest, OneIdMayNameAnImageASoundAndAFont)
{
    ASSERT_TRUE(Parse(GameGroup("<Image id=\"X\" path=\"a\"/>\n<Sound id=\"X\" path=\"a\"/>\n"
                                "<Font id=\"X\" path=\"a\"/>\n")))
        << mManager.GetErrorText();
    // Ids need to be unique only within one kind, as each kind has its own map; the group still
    // counts three records.
    EXPECT_EQ(mManager.GetNumResources("Game"), 3);
}

struct ErrorCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Strings and not character pointers, because GameGroup and At build their texts at run time
    // and the table has to keep them.
    std::string manifest;
    std::string error; // the whole text, suffix included
};

class ManifestErrors : public ManifestTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(ManifestErrors, FailWithTheirText)
{
    EXPECT_FALSE(Parse(GetParam().manifest));
    EXPECT_TRUE(mManager.HadError());
    EXPECT_EQ(mManager.GetErrorText(), GetParam().error);
    // The parser must be gone after a failed read too, not just after a good one.
    EXPECT_EQ(mManager.mXMLParser, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestErrors,
    ::testing::Values(
        ErrorCase{"Empty", "", "Expecting ResourceManifest tag" + At(1)},
        ErrorCase{"DeclarationOnly", "<?xml version=\"1.0\"?>\n", "Expecting ResourceManifest tag" + At(2)},
        ErrorCase{"OtherRoot", "<?xml version=\"1.0\"?>\n<Manifest>\n</Manifest>\n",
                  "Expecting ResourceManifest tag" + At(2)},
        ErrorCase{"BrokenXml", "<ResourceManifest>\n<Resources id=\"Game\">\n</Manifest>\n",
                  "End 'Manifest' Doesn't Match Start 'Resources'" + At(3)},
        ErrorCase{"GroupWithoutId", "<ResourceManifest>\n<Resources>\n</Resources>\n</ResourceManifest>\n",
                  "No id specified." + At(2)},
        ErrorCase{"GroupWithEmptyId",
                  "<ResourceManifest>\n<Resources id=\"\">\n</Resources>\n</ResourceManifest>\n",
                  "No id specified." + At(2)},
        ErrorCase{"OtherSectionAtTop", "<ResourceManifest>\n<Music id=\"Game\"/>\n</ResourceManifest>\n",
                  "Invalid Section 'Music'" + At(2)},
        ErrorCase{"TextAtTop",
                  "<ResourceManifest>\n<Resources id=\"Game\"/>stray<Resources id=\"B\"/>\n"
                  "</ResourceManifest>\n",
                  "Element Not Expected 'stray'" + At(2)},
        ErrorCase{"OtherEntry", GameGroup("<Image path=\"a\"/>\n<Music path=\"m\"/>\n"),
                  "Invalid Section 'Music'" + At(5)},
        ErrorCase{"TextInGroup", GameGroup("<Image path=\"a\"/>words\n"),
                  "Element Not Expected 'words'" + At(5)},
        ErrorCase{"TextInsideAnEntry", GameGroup("<Image path=\"a\">\ntext</Image>\n"),
                  "Unexpected element found." + At(5)},
        ErrorCase{"ChildInsideAnEntry", GameGroup("<Image path=\"a\"><Sound path=\"b\"/></Image>\n"),
                  "Unexpected element found." + At(4)},
        ErrorCase{"NoPath", GameGroup("<Image path=\"a\"/>\n<Sound id=\"S\"/>\n"),
                  "No path specified." + At(5)},
        ErrorCase{"EmptyPath", GameGroup("<Font id=\"F\" path=\"\"/>\n"), "No path specified." + At(4)},
        ErrorCase{"SameImageTwice",
                  GameGroup("<Image id=\"A\" path=\"a\"/>\n<Sound id=\"A\" path=\"a\"/>\n"
                            "<Image id=\"A\" path=\"b\"/>\n"),
                  "Resource already defined." + At(6)},
        ErrorCase{"SameIdByFileName", GameGroup("<Image path=\"x\\a.png\"/>\n<Image path=\"y/a.jpg\"/>\n"),
                  "Resource already defined." + At(5)},
        ErrorCase{"UnknownAnimation", GameGroup("<Image path=\"a\" anim=\"bounce\"/>\n"),
                  "Invalid animation type." + At(4)},
        ErrorCase{"SysFontWithoutSize", GameGroup("<Font path=\"!sys:Sans\"/>\n"),
                  "SysFont needs point size" + At(4)},
        ErrorCase{"SysFontOfSizeZero", GameGroup("<Font path=\"!sys:Sans\" size=\"0\"/>\n"),
                  "SysFont needs point size" + At(4)},
        ErrorCase{"NoRows", GameGroup("<Image path=\"a\" rows=\"0\" cols=\"4\"/>\n"),
                  "Invalid number of rows or cols." + At(4)},
        ErrorCase{"NegativeCols", GameGroup("<Image path=\"a\" cols=\"-2\"/>\n"),
                  "Invalid number of rows or cols." + At(4)},
        ErrorCase{"PathUpwards", GameGroup("<Image path=\"images\\..\\..\\secret\"/>\n"),
                  "Path leaves the data folder: images\\..\\..\\secret" + At(4)},
        ErrorCase{"PathFromTheRoot", GameGroup("<Sound path=\"/etc/passwd\"/>\n"),
                  "Path leaves the data folder: /etc/passwd" + At(4)},
        ErrorCase{"PathOnADrive", GameGroup("<Font path=\"C:\\fonts\\a.txt\"/>\n"),
                  "Path leaves the data folder: C:\\fonts\\a.txt" + At(4)},
        ErrorCase{"DefaultPathUpwards", GameGroup("<SetDefaults path=\"..\"/>\n<Image path=\"a\"/>\n"),
                  "Path leaves the data folder: ../a" + At(5)},
        ErrorCase{"AlphaImageUpwards", GameGroup("<Image path=\"a\" alphaimage=\"../a_\"/>\n"),
                  "Path leaves the data folder: ../a_" + At(4)},
        ErrorCase{"AlphaGridFromTheRoot", GameGroup("<Image path=\"a\" alphagrid=\"\\grid\"/>\n"),
                  "Path leaves the data folder: \\grid" + At(4)},
        ErrorCase{"FontImageUpwards", GameGroup("<Font path=\"f.txt\" image=\"..\\f\"/>\n"),
                  "Path leaves the data folder: ..\\f" + At(4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManifestTest, AMissingFileNamesItselfWithoutLine)
{
    // With no file open there is no line to report, so the text has no suffix and names the path
    // as it was passed in.
    EXPECT_FALSE(mManager.ParseResourcesFile("properties\\none.xml"));
    EXPECT_EQ(mManager.GetErrorText(), "Resource file not found: properties\\none.xml");
    EXPECT_EQ(mManager.mXMLParser, nullptr);
}

TEST_F(ManifestTest, TheFirstErrorStandsAndTheRestIsStillRead)
{
    // A wrong first tag fails, yet the groups after it are still read.
    EXPECT_FALSE(Parse("<Manifest>\n<Resources id=\"Game\">\n<Image path=\"a\"/>\n<Image path=\"a\"/>\n"
                       "</Resources>\n</Manifest>\n"));
    EXPECT_EQ(mManager.GetErrorText(), "Expecting ResourceManifest tag" + At(1));
    EXPECT_NE(Image("a"), nullptr);
    // Errors after a standing one change nothing.
    EXPECT_FALSE(mManager.Fail("later"));
    EXPECT_EQ(mManager.GetErrorText(), "Expecting ResourceManifest tag" + At(1));
}

TEST_F(ManifestTest, RecordsThatFailKeepWhatTheManifestCannotBreak)
{
    // The entry is refused after it was entered: it stays, with a grid that divides.
    EXPECT_FALSE(Parse(GameGroup("<Image id=\"GRID\" path=\"a\" rows=\"0\"/>\n")));
    ASSERT_NE(Image("GRID"), nullptr);
    // The manifest asked for 0 rows; the stored record has 1, so code that divides a picture by
    // its grid cannot divide by zero.
    EXPECT_EQ(Image("GRID")->mRows, 1);
    EXPECT_EQ(Image("GRID")->mCols, 1);
    // A path that leaves the folder is never entered.
    ResourceManager other(&mApp);
    // This overwrites the first manifest. It is read by a second manager because the first already
    // has an error standing.
    mFolder.WriteManifest(GameGroup("<Image id=\"OUT\" path=\"../x\"/>\n"));
    EXPECT_FALSE(other.ParseResourcesFile(ResourceTesting::kManifestName));
    EXPECT_EQ(other.mImageMap.count("OUT"), 0u);
    // operator[] makes an empty list if the group was never entered, so this holds either way;
    // what matters is that no record was added to it.
    EXPECT_TRUE(other.mResGroupMap["Game"].empty());
}

} // namespace

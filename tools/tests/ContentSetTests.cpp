// The content programs on a small content set of their own: the generator makes every output
// and remakes only what changed, the archives and loose files pass the validator, the
// validator finds each kind of fault, and what the generator writes reads back through the
// program's own readers (the font description, the string table, the PNG marks).
#include "framework/files/XMLParser.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "testing/TempFolder.h"
#include "tools/contentlib/PngInfo.h"
#include "tools/tests/support/ContentToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

using Testing::ToolRun;

// The sources of a set with one of everything, and one picture whose recipe no drawer knows.
const char* const kImages = "# id\tgroup\tpath\twidth\theight\tdrawing\n"
                            "IMAGE_CURSOR_ARROW\tIntro\tData\\Images\\Cursor\\arrow\t32\t32\tcursor\n"
                            "IMAGE_GUI_COIN\tGame\tData\\Images\\Gui\\coin\t32\t32\tcoin\n"
                            "IMAGE_MYSTERY\tGame\tData\\Images\\Misc\\mystery\t20\t10\tnothing-draws-this\n";
const char* const kPacks =
    "# row\tpath\tkey\tName\tframes\twidth\theight\tdelay\ttype\tdrawing\n"
    "1\tdata\\images\\goose\\goosewalkright\tGoose\\\tGooseWalkRight\t8\t70\t70\t80\tForward\t"
    "animal:goose:walk:right\n";
const char* const kFonts = "FONT_FONT\tGame\tData\\Fonts\\text.txt\tDejaVuSans.ttf\t24\tplain\ttext\n";
const char* const kSounds = "SOUND_BUY\tData\\Sounds\\buy\tchirp:600:1200:0.1\n";
const char* const kStrings = "LANGUAGE\tEnglish\n"
                             "LEVEL COMPLETE\tLevel complete!\n"
                             "TRICKY\tFish & *chips* <today>\\nand more\n";
const char* const kPrices = "cowmilk\t0 12\n";
const char* const kTable =
    "1\tdata\\images\\goose\\goosewalkright.xml\tGoose\\\tGooseWalkRight\tgoose\\goosewalkright\n";

class ContentSetTest : public ::testing::Test
{
protected:
    ContentSetTest() { WriteSources(); }

    void WriteSources()
    {
        Write("images.tsv", kImages);
        Write("animations.tsv", kPacks);
        Write("fonts.tsv", kFonts);
        Write("sounds.tsv", kSounds);
        Write("text/strings.tsv", kStrings);
        Write("text/prices.tsv", kPrices);
        Write("tables/intro-ids.txt", "IMAGE_CURSOR_ARROW\n");
        Write("tables/game-ids.txt", "FONT_FONT\nIMAGE_GUI_COIN\nSOUND_BUY\n");
        Write("tables/animation-table.tsv", kTable);
        Write("tables/string-keys.txt", "LANGUAGE\nLEVEL COMPLETE\n");
    }

    void Write(const std::string& name, const std::string& text) { folder.Write("content/" + name, text); }

    ToolRun Tool(const std::string& arguments) { return Testing::RunContentTool(folder, arguments); }

    ToolRun Generate() { return Tool("hm-content '" + Content() + "' '" + Stage() + "' --jobs 2"); }

    // Packs the stage as the build script does: two archives and the loose files.
    void Pack()
    {
        fs::create_directories(Game());
        ASSERT_EQ(Tool("hm-pak create '" + Game() + "main.pak' '" + Stage() + "main'").exitCode, 0);
        ASSERT_EQ(Tool("hm-pak create '" + Game() + "data.pak' '" + Stage() + "data'").exitCode, 0);
        fs::copy(Stage() + "loose", Game(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    ToolRun Validate() { return Tool("hm-validate '" + Content() + "' '" + Game() + "'"); }

    std::string Content() const { return folder.Str() + "content"; }
    std::string Stage() const { return folder.Str() + "stage/"; }
    std::string Game() const { return folder.Str() + "game/"; }

    Testing::TempFolder folder;
};

TEST_F(ContentSetTest, MakesASetThatPassesTheValidator)
{
    const ToolRun made = Generate();
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("stand-ins left: 1 pictures, 1 sounds"), std::string::npos) << made.out;
    Pack();
    const ToolRun checked = Validate();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // The cursor, the coin and the sheet are drawn; only the unknown recipe is a stand-in, and
    // it is not bound, so it is not counted among the bound pictures.
    EXPECT_NE(checked.out.find("stand-ins remaining: 0 of 3 pictures and sheets, 1 of 1 sounds"),
              std::string::npos)
        << checked.out;
    // What no binding names is still in the manifest and marked as a stand-in on disk.
    Content::PngInfo info;
    ASSERT_TRUE(
        Content::ReadPngInfo(Testing::TempFolder::Read(Stage() + "data/data/images/misc/mystery.png"), info));
    EXPECT_TRUE(info.placeholder);
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 10);
    ASSERT_TRUE(
        Content::ReadPngInfo(Testing::TempFolder::Read(Stage() + "data/data/images/gui/coin.png"), info));
    EXPECT_FALSE(info.placeholder);
}

TEST_F(ContentSetTest, RemakesOnlyWhatChanged)
{
    ASSERT_EQ(Generate().exitCode, 0);
    EXPECT_NE(Generate().out.find(" 0 made, 0 removed"), std::string::npos);
    Write("images.tsv", std::string(kImages).replace(std::string(kImages).find("\tcoin\n"), 6, "\tcursor\n"));
    EXPECT_NE(Generate().out.find(" 1 made, 0 removed"), std::string::npos);
    // A picture no source names any more leaves the stage, so it leaves the archives too.
    Write("images.tsv", "IMAGE_CURSOR_ARROW\tIntro\tData\\Images\\Cursor\\arrow\t32\t32\tcursor\n");
    const ToolRun run = Generate();
    EXPECT_NE(run.out.find(" 1 made, 2 removed"), std::string::npos) << run.out; // the manifest, two pictures
    EXPECT_FALSE(fs::exists(Stage() + "data/data/images/gui/coin.png"));
}

TEST_F(ContentSetTest, ValidatorFindsEachKindOfFault)
{
    struct Case
    {
        const char* file;
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"tables/animation-table.tsv",
         "1\tdata\\images\\goose\\goosewalkright.xml\tGoose\\\tGooseRun\tgoose\\goosewalkleft\n",
         "registers no goose\\goosewalkleft"},
        {"tables/animation-table.tsv", "1\tdata\\images\\goose\\absent.xml\tGoose\\\tX\tgoose\\x\n",
         "no pack"},
        {"animations.tsv",
         "1\tdata\\images\\goose\\goosewalkright\tGoose\\\tGooseWalkRight\t8\t70\t70\t5\tForward\tanimal:"
         "goose:walk\n",
         "delay below one update step"},
        {"tables/game-ids.txt", "FONT_FONT\nIMAGE_GUI_COIN\nIMAGE_GUI_MONEY\nSOUND_BUY\n",
         "IMAGE_GUI_MONEY is not in the manifest"},
        {"tables/intro-ids.txt", "IMAGE_GUI_COIN\n", "is in group Game, not Intro"},
        {"tables/string-keys.txt", "LANGUAGE\nGAME TITLE\n", "no \"GAME TITLE\""},
        {"text/strings.tsv", "LEVEL COMPLETE\tLevel complete!\nLANGUAGE\tC\n",
         "first entry is LEVEL COMPLETE"},
    };
    for (const Case& c : cases)
    {
        WriteSources(); // the sound set, then this case's one fault
        Write(c.file, c.text);
        ASSERT_EQ(Generate().exitCode, 0) << c.file;
        fs::remove_all(Game());
        Pack();
        const ToolRun checked = Validate();
        EXPECT_EQ(checked.exitCode, 1) << c.fault;
        EXPECT_NE(checked.err.find(c.fault), std::string::npos) << checked.err;
    }
}

TEST_F(ContentSetTest, ValidatorReadsAndLoadsTheManifestThroughTheResourceManager)
{
    ASSERT_EQ(Generate().exitCode, 0);
    // A picture that does not decode is refused by the loaders the game loads it with.
    folder.Write("stage/data/data/images/gui/coin.png", "not a picture");
    Pack();
    ToolRun checked = Validate();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("Game: Failed to load image: Data\\Images\\Gui\\coin"), std::string::npos)
        << checked.err;

    // A manifest the resource manager refuses is reported with the manager's own text.
    folder.Write("stage/main/properties/resources.xml",
                 "<ResourceManifest>\n<Resources id=\"Intro\">\n<Image id=\"A\" path=\"a\"/>\n"
                 "<Image id=\"A\" path=\"b\"/>\n</Resources>\n</ResourceManifest>\n");
    fs::remove_all(Game());
    Pack();
    checked = Validate();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("the manifest: Resource already defined. on Line 4 in File "
                               "'properties\\resources.xml'"),
              std::string::npos)
        << checked.err;
}

TEST_F(ContentSetTest, FontDescriptionLoadsInTheFontReader)
{
    ASSERT_EQ(Generate().exitCode, 0);
    Testing::FontTestApp app;
    Vesk::FontData data;
    ASSERT_TRUE(data.Load(&app, Stage() + "data/data/fonts/text.txt"))
        << (app.popups.empty() ? "" : app.popups[0]);
    EXPECT_TRUE(app.popups.empty());
    ASSERT_EQ(data.mFontLayerList.size(), 1u);
    const Vesk::FontLayer& layer = data.mFontLayerList.front();
    EXPECT_EQ(layer.mHeight, 24);
    EXPECT_GT(layer.mAscent, 12);
    EXPECT_EQ(data.GetCharacterCount(), 65536); // written as UTF-8, so every code has a record
    // The characters the description has to quote specially come through too.
    for (char16_t c : {u'A', u'g', u'"', u'\\', u'\'', u'#', u';', u'\u00E9'})
    {
        const Vesk::FontLayer::CharData* record = layer.GetCharData(c);
        ASSERT_NE(record, nullptr);
        EXPECT_GT(record->mWidth, 0) << static_cast<int>(c);
        EXPECT_GT(record->mImageRect.width, 0) << static_cast<int>(c);
    }
    EXPECT_GT(layer.GetCharData(u' ')->mWidth, 0);
    EXPECT_EQ(layer.GetCharData(u' ')->mImageRect.width, 0);
}

TEST_F(ContentSetTest, StringTableReadsBackItsTexts)
{
    ASSERT_EQ(Generate().exitCode, 0);
    Vesk::XMLParser parser;
    parser.SetUTF8Encoding();
    ASSERT_TRUE(parser.OpenFile(Stage() + "loose/properties/strings.xml"));
    Vesk::XMLElement e;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    while (parser.NextElement(&e))
        if (e.mType == Vesk::XMLElement::TYPE_START && e.mValue == u"String")
            entries.emplace_back(e.mAttributes[u"id"], e.mAttributes[u"text"]);
    EXPECT_FALSE(parser.HasFailed());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, u"LANGUAGE");
    // '*' stays for the string table to turn into quotes; the escapes come back as written.
    EXPECT_EQ(entries[2].second, u"Fish & *chips* <today>\nand more");
}

TEST(PngInfoTest, RefusesWhatIsNotAWholeHeader)
{
    Testing::TempFolder folder;
    Testing::WritePicture(folder, "pic.png", 7, 5, 0xFF00FF00);
    const std::string bytes = Testing::TempFolder::Read(folder.Path() / "pic.png");
    Content::PngInfo info;
    ASSERT_TRUE(Content::ReadPngInfo(bytes, info));
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, 5);
    EXPECT_FALSE(info.placeholder);
    for (const std::string& damaged :
         {bytes.substr(0, 20), std::string("GIF89a") + bytes.substr(6), std::string()})
        EXPECT_FALSE(Content::ReadPngInfo(damaged, info));
    std::string longChunk = bytes;
    longChunk[8] = '\x7F'; // the header chunk claims far more bytes than there are
    EXPECT_FALSE(Content::ReadPngInfo(longChunk, info));
}

} // namespace

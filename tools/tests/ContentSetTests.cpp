// The content programs on a small content set of their own: the generator makes every output
// and remakes only what changed, the archives and loose files pass the validator, the
// validator finds each kind of fault, descriptions of sounds and songs that do not read stop
// the build with the reason, and what the generator writes reads back through the program's
// own readers (the font description, the string table, the PNG marks, the homestead's recipe
// table, vehicle speeds, tracks and presets).
#include "engine/effects/NaturalCubicSpline.h"
#include "engine/effects/ParticlePreset.h"
#include "framework/files/XMLParser.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/tests/support/FontTestSupport.h"
#include "testing/TempFolder.h"
#include "tools/contentlib/PngInfo.h"
#include "tools/tests/support/ContentToolRun.h"
#include "tools/tests/support/SmallHomestead.h"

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
// One sound no family makes (a stand-in), one made and stored as WAV.
const char* const kSounds = "SOUND_BUY\tData\\Sounds\\buy\togg\tchirp:600:1200:0.1\n"
                            "SOUND_MENU_CLICK\tData\\Sounds\\click\twav\tclick pitch=1500 length=0.03\n";
// A song of two bars.
const char* const kSong = "file Data\\Sounds\\Tune.ogg\ntempo 120\nmeter 4/4\nkey G major\nlength 3\n"
                          "section A I V7 | I\nform A\npart melody flute\npart bass bass\n";
const char* const kTracks = "1\tData\\Sounds\\Tune.ogg\n";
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
        Write("tables/game-ids.txt", "FONT_FONT\nIMAGE_GUI_COIN\nSOUND_BUY\nSOUND_MENU_CLICK\n");
        Write("music/tune.song", kSong);
        Write("tables/music-tracks.tsv", kTracks);
        Write("tables/animation-table.tsv", kTable);
        Write("tables/string-keys.txt", "LANGUAGE\nLEVEL COMPLETE\n");
        WriteHomestead();
    }

    void WriteHomestead()
    {
        Testing::WriteSmallHomestead(
            [this](const std::string& name, const std::string& text) { Write(name, text); });
        Write("tables/frame-rules.tsv", "goose\\goosewalkright\tframes>=8 forward\n");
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

    // The small set is checked against small tables of its own: the program's tables name every
    // resource of the game.
    ToolRun Validate()
    {
        return Tool("hm-validate '" + Content() + "' '" + Game() + "' --tables '" + Content() + "/tables'");
    }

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
    EXPECT_NE(
        checked.out.find("stand-ins remaining: 0 of 3 pictures and sheets, 1 of 2 sounds, 0 of 1 songs"),
        std::string::npos)
        << checked.out;
    // The song is a loose file (the music players read the disk); the sounds are archived.
    EXPECT_TRUE(fs::exists(Game() + "data/sounds/tune.ogg"));
    EXPECT_TRUE(fs::exists(Stage() + "data/data/sounds/click.wav"));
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

TEST_F(ContentSetTest, ParticlePresetDescriptionsBecomeRecords)
{
    Write("particles/Sparks.txt", "rate = 100\nlife = 0.5 1\nblend = additive\n");
    ASSERT_EQ(Generate().exitCode, 0);
    // Named as the preset, below Data\Particles\ in data.pak's tree.
    EXPECT_EQ(Testing::TempFolder::Read(Stage() + "data/data/particles/sparks.psi").size(), 128u);
    EXPECT_NE(Generate().out.find(" 0 made, 0 removed"), std::string::npos);

    Write("particles/Sparks.txt", "rate = 100\nlife = 0.5 1\nblend = sideways\n");
    const ToolRun refused = Generate();
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("particles/Sparks.txt: line 3"), std::string::npos) << refused.err;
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
        {"tables/music-tracks.tsv", "1\tData\\Sounds\\Tune.ogg\n4\tData\\Sounds\\GameOver.ogg\n",
         "song 4 (Data\\Sounds\\GameOver.ogg) is missing"},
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

// Files that are there but do not decode, and a song that only an archive holds.
TEST_F(ContentSetTest, ValidatorDecodesEverySoundAndSong)
{
    ASSERT_EQ(Generate().exitCode, 0);
    folder.Write("stage/data/data/sounds/click.wav", "RIFF\x04\0\0\0WAVE");
    folder.Write("stage/loose/data/sounds/tune.ogg", "OggS but nothing after it");
    Pack();
    ToolRun checked = Validate();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("SOUND_MENU_CLICK: Data\\Sounds\\click.wav does not decode"),
              std::string::npos)
        << checked.err;
    EXPECT_NE(checked.err.find("song 1 (Data\\Sounds\\Tune.ogg) does not decode"), std::string::npos)
        << checked.err;

    // Made again whole, the song is moved from the loose files into an archive.
    fs::remove_all(Stage());
    fs::remove_all(Game());
    ASSERT_EQ(Generate().exitCode, 0);
    fs::create_directories(Stage() + "data/data/sounds");
    fs::rename(Stage() + "loose/data/sounds/tune.ogg", Stage() + "data/data/sounds/tune.ogg");
    Pack();
    checked = Validate();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("is only in an archive"), std::string::npos) << checked.err;
}

// A description the generator cannot read stops the build and names what is wrong.
TEST_F(ContentSetTest, DescriptionsThatDoNotReadStopTheBuild)
{
    struct Case
    {
        const char* file;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"sounds.tsv", "SOUND_BUY\tData\\Sounds\\buy\togg\tclick pich=100\n", "unknown parameter pich=100"},
        {"sounds.tsv", "SOUND_BUY\tData\\Sounds\\buy\togg\tclick pitch=high\n", "pitch=high"},
        {"sounds.tsv", "SOUND_BUY\tData\\Sounds\\buy\tmp3\tclick\n", "file kind (ogg or wav)"},
        {"music/tune.song", std::string(kSong) + "section B I | IX\n", "line 10: \"IX\" is not a chord"},
        {"music/tune.song", std::string(kSong) + "length 30\n", "less than its length"},
        {"music/tune.song", std::string(kSong) + "part melody kazoo\n", "cannot play the instrument kazoo"},
        {"music/tune.song", std::string(kSong) + "part melody flute style=grumpy\n", "no style grumpy"},
        {"music/tune.song", std::string(kSong) + "part drums kit pattern=k.x.\n", "has the letter x"},
    };
    for (const Case& c : cases)
    {
        WriteSources();
        Write(c.file, c.text);
        const ToolRun made = Generate();
        EXPECT_NE(made.exitCode, 0) << c.reason;
        EXPECT_NE(made.err.find(c.reason), std::string::npos) << made.err;
    }
}

TEST_F(ContentSetTest, ValidatorChecksAgainstTheProgramsOwnTablesByDefault)
{
    ASSERT_EQ(Generate().exitCode, 0);
    Pack();
    const ToolRun checked = Tool("hm-validate '" + Content() + "' '" + Game() + "'");
    EXPECT_EQ(checked.exitCode, 1);
    // Ids of both bindings that the small set lacks.
    EXPECT_NE(checked.err.find("binding id FONT_BUTTON is not in the manifest"), std::string::npos)
        << checked.err;
    EXPECT_NE(checked.err.find("binding id FONT_GAMEFONT is not in the manifest"), std::string::npos)
        << checked.err;
    EXPECT_NE(checked.out.find("11 + 919 bound ids, 1003 animation rows"), std::string::npos) << checked.out;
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

// The side room of a font row widens every glyph with ink by exactly that many pixels and
// leaves the blank as the face has it, and a new side room makes the font again; a side room that is not a
// count of pixels up to the line height stops the build.
TEST_F(ContentSetTest, AFontsSideRoomWidensItsVisibleGlyphsOnly)
{
    Write("fonts.tsv", std::string(kFonts) +
                           "FONT_ROOMY\tGame\tData\\Fonts\\roomy.txt\tDejaVuSans.ttf\t24\tplain\ttext\t6\n");
    ASSERT_EQ(Generate().exitCode, 0);
    Testing::FontTestApp app;
    Vesk::FontData plain, roomy;
    ASSERT_TRUE(plain.Load(&app, Stage() + "data/data/fonts/text.txt"));
    ASSERT_TRUE(roomy.Load(&app, Stage() + "data/data/fonts/roomy.txt"));
    const Vesk::FontLayer& a = plain.mFontLayerList.front();
    const Vesk::FontLayer& b = roomy.mFontLayerList.front();
    for (char16_t c : {u'A', u'i', u'W', u'.', u'\u00E9'})
        EXPECT_EQ(b.GetCharData(c)->mWidth, a.GetCharData(c)->mWidth + 6) << static_cast<int>(c);
    EXPECT_EQ(b.GetCharData(u' ')->mWidth, a.GetCharData(u' ')->mWidth);

    // A change of the side room alone makes the font again.
    Write("fonts.tsv", std::string(kFonts) +
                           "FONT_ROOMY\tGame\tData\\Fonts\\roomy.txt\tDejaVuSans.ttf\t24\tplain\ttext\t9\n");
    ASSERT_EQ(Generate().exitCode, 0);
    Vesk::FontData remade;
    ASSERT_TRUE(remade.Load(&app, Stage() + "data/data/fonts/roomy.txt"));
    EXPECT_EQ(remade.mFontLayerList.front().GetCharData(u'A')->mWidth, a.GetCharData(u'A')->mWidth + 9);

    for (const char* room : {"-1", "25", "wide"})
    {
        Write("fonts.tsv",
              std::string("FONT_FONT\tGame\tData\\Fonts\\text.txt\tDejaVuSans.ttf\t24\tplain\ttext\t") +
                  room + "\n");
        const ToolRun made = Generate();
        EXPECT_NE(made.exitCode, 0) << room;
        EXPECT_NE(made.err.find("fonts.tsv"), std::string::npos) << room << ": " << made.err;
    }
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

// The homestead's files as the generator writes them read back in the program's own readers.
TEST_F(ContentSetTest, HomesteadFilesReadBack)
{
    ASSERT_EQ(Generate().exitCode, 0);
    // The recipe table: each kind with its time and its inputs in slot order.
    Vesk::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(Stage() + "data/properties/buildings.xml"));
    std::vector<std::u16string> read;
    Vesk::XMLElement e;
    while (parser.NextElement(&e))
        if (e.mType == Vesk::XMLElement::TYPE_START)
            read.push_back(e.mValue + u":" + e.mAttributes[u"value"]);
    EXPECT_FALSE(parser.HasFailed());
    const std::vector<std::u16string> recipes = {u"buildings:", u"windmill:", u"time:4",     u"item:grain",
                                                 u"bakery:",    u"time:6",    u"item:flour", u"item:water"};
    EXPECT_EQ(read, recipes);
    // The vehicle speeds, under the root spelled as the loader compares it.
    Vesk::XMLParser bikes;
    ASSERT_TRUE(bikes.OpenFile(Stage() + "data/properties/bikes.xml"));
    int vehicles = 0;
    while (bikes.NextElement(&e))
        if (e.mType == Vesk::XMLElement::TYPE_START && e.mSection == u"Bikes")
            ++vehicles;
    EXPECT_EQ(vehicles, 5);
    // A track through the spline reader.
    NaturalCubicSpline track;
    ASSERT_TRUE(track.LoadFile(Stage() + "data/data/images/brownhare/track11.xml"));
    ASSERT_EQ(track.GetPointCount(), 5);
    EXPECT_EQ(track.GetPoint(0), (SplinePoint{370, 650}));
    EXPECT_EQ(track.GetPoint(4), (SplinePoint{497, 468}));
    EXPECT_FALSE(track.IsClosed());
    EXPECT_EQ(track.GetGranularity(), 24);
    // The preset the preset tool made from its description.
    const std::string bytes = Testing::TempFolder::Read(Stage() + "data/data/particles/coin.psi");
    Ruv::ParticlePreset preset;
    ASSERT_EQ(bytes.size(), Ruv::kParticlePresetSize);
    ASSERT_TRUE(preset.Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(preset.emission, 20);
    EXPECT_FLOAT_EQ(preset.particleLifeMin, 0.5f);
    EXPECT_FLOAT_EQ(preset.particleLifeMax, 1.0f);
    // The validator prints the economy: bread sells for 3.5 times its flour (a sixth of a field).
    Pack();
    const ToolRun checked = Validate();
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("bakery               6  flour (10) water (0)"), std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("3.50"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("grainfield   costs   60, feeds at least   90"), std::string::npos)
        << checked.out;
}

// A damaged copy of each homestead file fails with the file, the line and the rule it breaks.
TEST_F(ContentSetTest, ValidatorFindsEachHomesteadFault)
{
    const std::string recipes = "<buildings>\n<windmill>\n<time value=\"4\"/>\n<item value=\"grain\"/>\n"
                                "</windmill>\n<bakery>\n<time value=\"6\"/>\n";
    const std::string bikes = "<Bikes>\n<bike inspeed=\"50\" outspeed=\"60\"/>\n<scooter inspeed=\"70\" "
                              "outspeed=\"80\"/>\n<motorcycle inspeed=\"90\" outspeed=\"100\"/>\n<minitruck "
                              "inspeed=\"110\" outspeed=\"120\"/>\n";
    const std::string spline = "<NaturalCubicSpline isClosed=\"false\" granularity=\"24\">\n";
    struct Case
    {
        const char* file; // in the stage (packed into the archives), or in the game folder
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"stage:data/properties/buildings.xml",
         recipes + "<item value=\"flour\"/>\n<item value=\"water\"/>\n<item value=\"water\"/>\n"
                   "<item value=\"grain\"/>\n</bakery>\n</buildings>\n",
         "properties\\buildings.xml, line 11: bakery has a fourth input \"grain\" (at most 3 count)"},
        {"stage:data/properties/buildings.xml",
         recipes + "<item value=\"flour\"/>\n<item value=\"sugar\"/>\n</bakery>\n</buildings>\n",
         "line 9: \"sugar\" is no input a building takes"},
        {"stage:data/properties/buildings.xml",
         "<buildings>\n<windmill>\n<time value=\"0\"/>\n<item value=\"grain\"/>\n</windmill>\n</buildings>\n",
         "line 3: a \"time\" must be a whole number of seconds above 0"},
        {"stage:data/properties/buildings.xml",
         "<buildings>\n<windmill>\n<time value=\"4\"/>\n<item value=\"grain\"/>\n</windmill>\n</buildings>\n",
         "properties\\buildings.xml: no recipe for bakery"},
        {"stage:data/properties/buildings.xml",
         recipes + "<item value=\"water\"/>\n</bakery>\n</buildings>\n",
         "line 6: bakery is a bakery kind and takes no flour"},
        {"stage:data/properties/buildings.xml", recipes + "<item value=\"flour\"/>\n</bakery>\n<buildings>\n",
         "properties\\buildings.xml, line 11: does not parse"},
        {"stage:data/properties/bikes.xml", "<bikes>\n<bike inspeed=\"50\" outspeed=\"60\"/>\n</bikes>\n",
         "line 1: the root must be spelled \"Bikes\""},
        {"stage:data/properties/bikes.xml", bikes + "<truck inspeed=\"-100\" outspeed=\"140\"/>\n</Bikes>\n",
         "line 6: truck: inspeed -100 must be above -100"},
        {"stage:data/properties/bikes.xml", bikes + "<truck inspeed=\"100\" outspeed=\"140\"/>\n</Bikes>\n",
         "line 6: truck is no quicker than the minitruck before it"},
        {"stage:data/properties/bikes.xml", bikes + "</Bikes>\n",
         "truck needs both \"inspeed\" and \"outspeed\""},
        {"stage:data/data/images/brownhare/track11.xml",
         spline + "<Point x=\"10\" y=\"650\"/>\n<Point x=\"20\" y=\"500\"/>\n<Point x=\"15\" y=\"400\"/>\n"
                  "<Point x=\"497\" y=\"468\"/>\n</NaturalCubicSpline>\n",
         "track11.xml, line 4: x must rise along a hare track"},
        {"stage:data/data/images/brownhare/track11.xml",
         spline + "<Point x=\"10\" y=\"550\"/>\n<Point x=\"20\" y=\"500\"/>\n<Point x=\"30\" y=\"400\"/>\n"
                  "<Point x=\"497\" y=\"468\"/>\n</NaturalCubicSpline>\n",
         "track11.xml, line 2: point 0 must lie off the screen"},
        {"stage:data/data/images/brownhare/track11.xml",
         spline + "<Point x=\"10\" y=\"650\"/>\n<Point x=\"20\"/>\n<Point x=\"30\" y=\"400\"/>\n"
                  "<Point x=\"40\" y=\"468\"/>\n<Point x=\"497\" y=\"468\"/>\n</NaturalCubicSpline>\n",
         "track11.xml, line 3: a Point needs whole numbers x and y"},
        {"stage:data/data/images/brownhare/track11.xml",
         spline + "<Point x=\"10\" y=\"650\"/>\n<Point x=\"20\" y=\"500\"/>\n<Point x=\"30\" y=\"400\"/>\n"
                  "<Point x=\"40\" y=\"300\"/>\n</NaturalCubicSpline>\n",
         "line 5: the last point must lie beside the planting places"},
        {"stage:data/data/images/coin_track.xml",
         spline + "<Point x=\"600\" y=\"300\"/>\n<Point x=\"300\" y=\"400\"/>\n<Point x=\"100\" y=\"500\"/>\n"
                  "</NaturalCubicSpline>\n",
         "coin_track.xml, line 4: the last point must be at (93, 572)"},
        {"stage:data/data/particles/coin.psi", std::string(100, '\0'),
         "Data\\Particles\\coin.psi: 100 bytes, a preset holds 128"},
        {"game:properties/prices.xml",
         "<Prices>\n<bread buy=\"0\" sell=\"11\"/>\n<henegg sell=\"15\"/>\n"
         "<grainfield buy=\"60\"/>\n</Prices>\n",
         "bread sells for 11, below 1.2 x its inputs"},
        {"game:properties/prices.xml",
         "<Prices>\n<bread sell=\"35\"/>\n<henegg sell=\"15\"/>\n"
         "<grainfield buy=\"90\"/>\n</Prices>\n",
         "grainfield costs 90, not less than what its six portions feed (90)"},
        {"game:properties/prices.xml",
         "<Prices>\n<bread sell=\"35\"/>\n<henegg sell=\"0\"/>\n<grainfield buy=\"60\"/>\n</Prices>\n",
         "henegg needs a sell price above 0"},
        {"game:properties/prices.xml",
         "<Prices>\n<bread sell=\"35\"/>\n<henegg sell=\"15\"/>\n<bread sell=\"3x\"/>\n"
         "<grainfield buy=\"60\"/>\n</Prices>\n",
         "properties\\prices.xml, line 4: bread is priced twice"},
        {"game:properties/prices.xml", "<Prices>\n<bread sell=\"35\"/>\n<henegg sell=\"15\"/>\n</Prices>\n",
         "properties\\prices.xml has no price for grainfield"},
        {"game:properties/hints.xml", "<hints>\n<hint id=\"41\"/>\n</hints>\n",
         "properties\\hints.xml has no hint 40"},
        {"game:properties/hints.xml", "<hints>\n<hint id=\"40\"/>\n</hints>\n", "no \"HINT 40\""},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(Stage());
        fs::remove_all(Game());
        ASSERT_EQ(Generate().exitCode, 0);
        const std::string file = c.file;
        if (file.rfind("stage:", 0) == 0)
            folder.Write("stage/" + file.substr(6), c.text);
        Pack();
        if (file.rfind("game:", 0) == 0)
            folder.Write("game/" + file.substr(5), c.text);
        const ToolRun checked = Validate();
        EXPECT_EQ(checked.exitCode, 1) << c.fault;
        EXPECT_NE(checked.err.find(c.fault), std::string::npos) << checked.err;
    }
}

// The frame counts the program relies on, and the pests' outline packs: the same frames, two
// pixels larger on each side.
TEST_F(ContentSetTest, ValidatorChecksFramesAndOutlines)
{
    const std::string outlined =
        std::string(kPacks) +
        "2\tdata\\images\\goose\\goosewalkright_stroke\t\tGoose\\GooseWalkRight_Stroke\t8\t"
        "74\t74\t80\tForward\toutline-around:animal:goose:walk:right\n";
    const std::string table = std::string(kTable) +
                              "2\tdata\\images\\goose\\goosewalkright_stroke.xml\t\tGoose\\"
                              "GooseWalkRight_Stroke\tgoose\\goosewalkright_stroke\n";
    struct Case
    {
        std::string packs;
        std::string rules;
        const char* fault; // none: the set passes
    };
    const Case cases[] = {
        {outlined, "goose\\goosewalkright\toutlined\n", nullptr},
        {std::string(outlined).replace(outlined.find("\t74\t74\t"), 7, "\t72\t74\t"),
         "goose\\goosewalkright\toutlined\n",
         "goose\\goosewalkright its outline pack needs the same frames, 2 pixels larger on each side"},
        {std::string(outlined).replace(outlined.find("\t8\t74"), 5, "\t6\t74"),
         "goose\\goosewalkright\toutlined\n", "its outline pack needs the same frames"},
        {outlined, "goose\\goosewalkright\tframes>=10\n",
         "goose\\goosewalkright needs at least 10 frames, has 8"},
        {outlined, "goose\\goose*\teven pingpong\n", "goose\\goosewalkright must play ping-pong"},
        {outlined, "goose\\goosewalkright\tframes=9\n", "needs exactly 9 frames, has 8"},
        {outlined, "goose\\goosewalkright_stroke\tframes-of:goose\\goosewalkright delay>=9\n",
         "needs a delay of at least 9 update steps, has 8"},
        {outlined, "goose\\nothing*\teven\n",
         "frame-rules.tsv, line 1: no pack is registered as goose\\nothing*"},
    };
    for (const Case& c : cases)
    {
        WriteSources();
        Write("animations.tsv", c.packs);
        Write("tables/animation-table.tsv", table);
        Write("tables/frame-rules.tsv", c.rules);
        ASSERT_EQ(Generate().exitCode, 0);
        fs::remove_all(Game());
        Pack();
        const ToolRun checked = Validate();
        EXPECT_EQ(checked.exitCode, c.fault ? 1 : 0) << c.rules << checked.err;
        if (c.fault)
        {
            EXPECT_NE(checked.err.find(c.fault), std::string::npos) << checked.err;
        }
    }
}

// Homestead sources the generator cannot use stop the build and say where.
TEST_F(ContentSetTest, HomesteadSourcesThatDoNotReadStopTheBuild)
{
    struct Case
    {
        const char* file;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"homestead/recipes.tsv", "windmill\t4\tgrain\nbakery\tsix\tflour\n",
         "recipes.tsv, line 2: expected kind, seconds, inputs"},
        {"homestead/recipes.tsv", "Windmill\t4\tgrain\n", "must be lower-case names"},
        {"homestead/vehicles.tsv", "bike\t50\n", "vehicles.tsv, line 1: expected kind, inspeed, outspeed"},
        {"homestead/tracks.tsv", "Data\\Images\\coin_track.xml\topen\t24\t600,300 262\n",
         "tracks.tsv, line 1: expected path, open or closed, granularity, points written x,y"},
        {"particles/coin.txt", "cell = 0\nrate = 20\nlife = 0\n", "particles/coin.txt: line 3"},
    };
    for (const Case& c : cases)
    {
        WriteSources();
        Write(c.file, c.text);
        const ToolRun made = Generate();
        EXPECT_NE(made.exitCode, 0) << c.reason;
        EXPECT_NE(made.err.find(c.reason), std::string::npos) << made.err;
    }
}

// The contact sheet draws each track over the homestead on a page of its own.
TEST_F(ContentSetTest, ContactSheetDrawsTheTracks)
{
    ASSERT_EQ(Generate().exitCode, 0);
    const ToolRun drawn = Tool("hm-contact '" + Content() + "' '" + Stage() + "' '" + folder.Str() +
                               "sheet.png' --only tracks");
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_NE(drawn.out.find("2 tracks over the homestead"), std::string::npos) << drawn.out;
    Content::PngInfo info;
    ASSERT_TRUE(Content::ReadPngInfo(Testing::TempFolder::Read(folder.Str() + "sheet-tracks.png"), info));
    EXPECT_GT(info.width, 2 * 360); // two views side by side
    // A track whose file is missing is drawn red and counted.
    fs::remove(Stage() + "data/data/images/coin_track.xml");
    const ToolRun missing = Tool("hm-contact '" + Content() + "' '" + Stage() + "' '" + folder.Str() +
                                 "sheet.png' --only tracks");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("1 missing"), std::string::npos) << missing.out;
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

// The files of the debugging aids and the crash: the screenshot of F11 and its numbering, the
// image dump of Shift+F11 with its list, pictures and thumbnails (and nothing of anyone else's
// touched), the crash information text, reading a file whole, and opening web addresses.
#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"

#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/DDImage.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "platform/system/Threads.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace
{

using namespace Platform;
using Vesk::Color;
using Vesk::Rect;
namespace fs = std::filesystem;

// Gives each test a started app on a clock that only moves when told to, and a data folder with no
// earlier screenshots or dumps. The empty folders matter because the tests judge by which files
// exist and which number comes next, so a leftover image3.png would shift the numbering.
class DebugFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mApp.Start();
        mApp.Pump();
        // The data folder as this system names it ("\\" becomes '/').
        std::string native = ResolvePath(Vesk::GetAppDataFolder());
        // The emptiness check comes first because back() must not be called on an empty string.
        while (!native.empty() && native.back() == '/')
            native.pop_back();
        mData = native;
        fs::create_directories(mData);
        // A folder that is missing is no error here, and if _dump is a link left by another test
        // only the link goes, not the folder it points to.
        fs::remove_all(mData / "_screenshots");
        fs::remove_all(mData / "_dump");
    }

    // The order of these members matters: the clock is built first and put in force before the app
    // is built, and they are destroyed in reverse, so the app never outlives the clock it reads.
    ManualClock mClock{Testing::kClockStartMicros};
    ScopedClock mScoped{mClock};
    Testing::WindowApp mApp{u"Debug Files"};
    fs::path mData;
};

// ---- The screenshot ----

TEST_F(DebugFilesTest, F11WritesTheScreenAsTheNextNumberedPicture)
{
    Vesk::DDImage* screen = mApp.display->GetScreenImage();
    // The whole screen gets one colour and the bottom right 100 x 100 square another, so that a
    // picture that is cut off, flipped or shifted can be told from a right one.
    screen->FillRect(Rect<int>(0, 0, 800, 600), Color(0x10, 0x20, 0x40), Vesk::DRAWMODE_NORMAL);
    screen->FillRect(Rect<int>(700, 500, 100, 100), Color(0xF8, 0xC8, 0x08), Vesk::DRAWMODE_NORMAL);
    mApp.debugKeysEnabled = true;
    mApp.Deliver(WM_KEYDOWN, VK_F11, 0);
#ifdef HM_DEBUG_KEYS
    const fs::path first = mData / "_screenshots" / "image1.png";
    ASSERT_TRUE(fs::exists(first));
    auto picture = ImageLib::LoadPng(first.string());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 800);
    ASSERT_EQ(picture->GetHeight(), 600);
    // The file holds the surface's pixels as they read back from it.
    const std::uint32_t* shownBits = screen->GetBits();
    ASSERT_NE(shownBits, nullptr);
    EXPECT_TRUE(std::equal(shownBits, shownBits + 800 * 600, picture->GetBits()));
    // Index 599 * 800 + 799 is the last pixel, inside the square, while the one in row 499 lies
    // just above it and must still have the colour of the background.
    EXPECT_NE(picture->GetBits()[0], picture->GetBits()[599 * 800 + 799]);
    EXPECT_EQ(picture->GetBits()[0], picture->GetBits()[499 * 800 + 799]);
    // The shift binds tighter than the mask, so this takes the red byte. The margin of 8 accepts
    // 0xF0 to 0xFF.
    EXPECT_NEAR(static_cast<int>(picture->GetBits()[599 * 800 + 799] >> 16 & 0xFF), 0xF8, 8);
    // The key reached no widget.
    EXPECT_TRUE(mApp.widget.Of("key").empty());

    // The numbering follows the files there, whatever else lies beside them.
    std::filesystem::copy_file(first, mData / "_screenshots" / "image7.png");
    std::filesystem::copy_file(first, mData / "_screenshots" / "image.png");
    std::filesystem::copy_file(first, mData / "_screenshots" / "photo30.png");
    std::filesystem::copy_file(first, mData / "_screenshots" / "image12.jpg");
    // Of the files now there only image1.png and image7.png count, so the next number is 7 + 1 = 8
    // and the gap from 2 to 6 is not filled. A name without a number, another prefix or another
    // extension is passed over. The path returned keeps the app's own spelling with a backslash,
    // which is why the file itself is looked up through mData.
    EXPECT_EQ(mApp.TakeScreenshot(), Vesk::GetAppDataFolder() + "_screenshots\\image8.png");
    EXPECT_TRUE(fs::exists(mData / "_screenshots" / "image8.png"));
    // The display has its surface back and goes on drawing.
    EXPECT_NE(mApp.display->drawSurface, nullptr);
#else
    // Without the debug keys F11 is an ordinary key: it reaches the widget once, and not even the
    // folder is made.
    EXPECT_FALSE(fs::exists(mData / "_screenshots"));
    EXPECT_EQ(mApp.widget.Of("key").size(), 1u);
#endif
}

TEST(Screenshot, WithoutADisplayNothingIsWritten)
{
    ManualClock clock(Testing::kClockStartMicros);
    ScopedClock scoped(clock);
    Testing::LoopApp app(clock);
    EXPECT_EQ(app.TakeScreenshot(), "");
}

// ---- The image dump ----

// The HTML row of the image with the file path, or empty.
std::string RowOf(const std::string& html, const std::string& path, int* index)
{
    // The path must be given as it stands in the HTML, with its special characters already
    // escaped. When it is not found, index keeps the value the caller gave it.
    std::size_t at = html.find("<TD>" + path + "</TD>");
    if (at == std::string::npos)
        return std::string();
    // The search runs backwards from the path cell to the nearest row start, then forwards to the
    // row's end. The 6 added below is the length of the closing tag with its newline, so the row
    // is returned whole.
    std::size_t start = html.rfind("<TR>\n", at);
    std::size_t end = html.find("</TR>\n", at);
    const std::string row = html.substr(start, end + 6 - start);
    const std::size_t img = row.find("HREF=img");
    // "HREF=img" is 8 characters long and the number after it has four digits, so "img0002.png"
    // gives 2.
    if (img != std::string::npos)
        *index = std::stoi(row.substr(img + 8, 4));
    return row;
}

TEST_F(DebugFilesTest, ShiftF11DumpsEveryImageWithItsMemoryUse)
{
    // 100 x 50 with its pixels and a surface: 20,000 bytes each.
    auto shown = std::make_unique<Vesk::DDImage>(mApp.display);
    shown->Create(100, 50);
    std::fill(shown->GetBits(), shown->GetBits() + 5000, 0xFF336699u);
    // One pixel differs from the rest so that the written picture can be checked at its very
    // start. The pixels are changed directly in the array, so BitsChanged has to follow before the
    // surface is made.
    shown->mBits[0] = 0xFFFF0000u;
    shown->BitsChanged();
    ASSERT_TRUE(shown->MakeSurface());
    shown->mFilePath = "Data\\Images\\Barn";
    // Two colours, palettised, with its premultiplied form: 1,024 bytes for that form.
    auto palettised = std::make_unique<Vesk::MemoryImage>();
    palettised->Create(10, 10);
    // The half-transparent white gives the image its alpha, and the single opaque black pixel is
    // the second colour.
    std::fill(palettised->GetBits(), palettised->GetBits() + 100, 0x80FFFFFFu);
    palettised->mBits[5] = 0xFF000000u;
    palettised->BitsChanged();
    ASSERT_TRUE(palettised->Palettize());
    ASSERT_NE(palettised->GetPremultipliedBits(mApp.display), nullptr);
    // The name holds the three characters that HTML needs escaped, and the row is later looked up
    // by the escaped form.
    palettised->mFilePath = "Data\\Images\\<Hen & Egg>";

    // Files already there: only the dump's own go; a link goes as a link.
    Testing::TempFolder outside;
    const fs::path target = outside.Write("precious.png", "mine");
    fs::create_directories(mData / "_dump" / "keep");
    std::filesystem::copy_file(target, mData / "_dump" / "notes.txt");
    // The number 999 is far above what this dump reaches, so if the file is gone afterwards it was
    // removed and not merely written over.
    std::filesystem::copy_file(target, mData / "_dump" / "img0999.png");
    // The link has a name of the dump's own pattern but points outside the folder. It must go
    // while the file behind it keeps its text.
    fs::create_symlink(target, mData / "_dump" / "thumb0998.jpg");

    mApp.debugKeysEnabled = true;
    // Shift is set straight in the key table and cleared again after the delivery, so that only
    // this F11 counts as shifted.
    mApp.widgetManager->keyDown[VK_SHIFT] = true;
    mApp.Deliver(WM_KEYDOWN, VK_F11, 0);
    mApp.widgetManager->keyDown[VK_SHIFT] = false;
#ifndef HM_DEBUG_KEYS
    EXPECT_TRUE(fs::exists(mData / "_dump" / "img0999.png"));
    GTEST_SKIP() << "the file-writing debug keys are left out of this build";
#endif
    const fs::path dump = mData / "_dump";
    const std::string html = Testing::TempFolder::Read(dump / "imagelist.html");
    ASSERT_FALSE(html.empty());
    EXPECT_TRUE(fs::exists(dump / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(dump / "keep"));
    EXPECT_FALSE(fs::exists(dump / "img0999.png"));
    EXPECT_FALSE(fs::is_symlink(dump / "thumb0998.jpg"));
    EXPECT_EQ(Testing::TempFolder::Read(target), "mine");

    // The heading: the time as the C library writes it, then the total.
    const std::string start = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    ASSERT_EQ(html.compare(0, start.size(), start), 0) << html.substr(0, 200);
    const std::size_t timeEnd = html.find('\n', start.size());
    // The C library's time text, such as "Thu Jan  1 00:00:00 1970", has 24 characters before its
    // newline.
    EXPECT_EQ(timeEnd - start.size(), 24u) << html.substr(0, 200);
    const std::string afterTime = "\n</B></FONT><BR>\nTotal Image Allocation: ";
    EXPECT_EQ(html.compare(timeEnd, afterTime.size(), afterTime), 0) << html.substr(0, 200);
    const std::size_t tableAt = html.find(" bytes<BR>\n<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n<TR>\n");
    ASSERT_NE(tableAt, std::string::npos);
    // The app holds images besides the two made here, so the sum is not compared with a fixed
    // number, only checked to be digits and commas.
    const std::string total = html.substr(timeEnd + afterTime.size(), tableAt - timeEnd - afterTime.size());
    EXPECT_EQ(total.find_first_not_of("0123456789,"), std::string::npos) << total;

    int shownIndex = -1;
    const std::string shownRow = RowOf(html, "Data\\Images\\Barn", &shownIndex);
    ASSERT_FALSE(shownRow.empty()) << html;
    // The second cell is the sum of the memory cells, 20,000 + 20,000 = 40,000. A kind of memory
    // the image does not use shows as a blank cell, so the order of the columns is tested too.
    const std::string expectedShown = Vesk::StrFormat(
        "<TR>\n<TD><A HREF=img%04d.png><IMG SRC=thumb%04d.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
        "<TD ALIGN=RIGHT>100 x 50<BR>40,000 bytes</TD>\n<TD>mBits<BR>20,000</TD>\n<TD>&nbsp;</TD>\n"
        "<TD>DDSurface<BR>20,000</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>Data\\Images\\Barn</TD>\n</"
        "TR>\n",
        shownIndex, shownIndex);
    EXPECT_EQ(shownRow, expectedShown);

    int paletteIndex = -1;
    const std::string paletteRow = RowOf(html, "Data\\Images\\&lt;Hen &amp; Egg&gt;", &paletteIndex);
    ASSERT_FALSE(paletteRow.empty()) << html;
    // One index byte for each of the 100 pixels and 256 colours of 4 bytes make 100 + 1,024 =
    // 1,124. The premultiplied form adds only a second set of colours, 1,024 bytes, as the indexes
    // serve both.
    EXPECT_NE(paletteRow.find("<TD>Palletized<BR>1,124</TD>"), std::string::npos) << paletteRow;
    EXPECT_NE(paletteRow.find("<TD>NativeAlpha<BR>1,024</TD>"), std::string::npos) << paletteRow;
    EXPECT_NE(paletteRow.find("<TD>HasAlpha</TD>"), std::string::npos) << paletteRow;
    EXPECT_NE(paletteRow.find("<TD>&nbsp;</TD>\n<TD>HasAlpha</TD>\n<TD>&nbsp;</TD>"), std::string::npos)
        << paletteRow;
    // Larger first.
    EXPECT_LT(shownIndex, paletteIndex);

    // The pictures of the row: the whole image, and its thumbnail.
    auto full = ImageLib::LoadPng((dump / Vesk::StrFormat("img%04d.png", shownIndex)).string());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetWidth(), 100);
    EXPECT_EQ(full->GetBits()[0], 0xFFFF0000u);
    // Index 4999 is the last of 100 x 50 pixels, so together with the red first pixel both ends of
    // the picture are checked.
    EXPECT_EQ(full->GetBits()[4999], 0xFF336699u);
    auto thumb = ImageLib::LoadJpeg((dump / Vesk::StrFormat("thumb%04d.jpg", shownIndex)).string());
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 64);
    EXPECT_EQ(thumb->GetHeight(), 64);
    const std::uint32_t middle = thumb->GetBits()[32 * 64 + 32];
    // JPEG loses some detail, so the colour is only compared to within 8, and in the middle, far
    // from the one red pixel in the corner.
    EXPECT_NEAR(static_cast<int>((middle >> 16) & 0xFF), 0x33, 8);
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 0x99, 8);

    // Every row has its files; the totals row closes the table.
    int rows = 0;
    // Closing tags do not match this text and the totals have no opening tag, so the count is that
    // of the images. The numbers run from 0 without a gap, which lets the loop below name each
    // file from the count alone.
    for (std::size_t at = html.find("<TR>"); at != std::string::npos; at = html.find("<TR>", at + 1))
        ++rows;
    EXPECT_GE(rows, 3);
    for (int i = 0; i < rows; ++i)
        EXPECT_TRUE(fs::exists(dump / Vesk::StrFormat("img%04d.png", i))) << i;
    EXPECT_NE(html.find("</TR>\n<TD>Totals</TD>\n"), std::string::npos);
    // The closing text is exactly 32 characters with its newline. The size is tested first because
    // size() - 32 is unsigned and would wrap on a shorter text.
    EXPECT_TRUE(html.size() > 40 &&
                html.compare(html.size() - 32, 32, "</TABLE></CENTER></BODY></HTML>\n") == 0);
}

TEST_F(DebugFilesTest, ADumpFolderThatIsALinkOrAFileIsLeftAlone)
{
    Testing::TempFolder elsewhere;
    elsewhere.Write("imagelist.html", "someone else's");
    // If the dump followed this link it would replace the list and write its pictures in a folder
    // that is not its own.
    fs::create_directory_symlink(elsewhere.Path(), mData / "_dump");
    EXPECT_FALSE(mApp.DumpImages());
    EXPECT_EQ(Testing::TempFolder::Read(elsewhere.Path() / "imagelist.html"), "someone else's");
    EXPECT_FALSE(fs::exists(elsewhere.Path() / "img0000.png"));

    // This removes the link and not the folder behind it, so the name is free for the second
    // obstacle, a plain file, and the text can still be copied from there.
    fs::remove(mData / "_dump");
    std::filesystem::copy_file(elsewhere.Path() / "imagelist.html", mData / "_dump");
    EXPECT_FALSE(mApp.DumpImages());
    EXPECT_EQ(Testing::TempFolder::Read(mData / "_dump"), "someone else's");
}

TEST(ImageDump, WithoutImagesTheListHasOnlyItsTotals)
{
    Testing::TempFolder data;
    Vesk::SetAppDataFolder(data.Str());
    Vesk::VeskAppBase app;
    ASSERT_TRUE(app.memoryImages.empty());
    EXPECT_TRUE(app.DumpImages());
    std::string html = Testing::TempFolder::Read(data.Path() / "_dump" / "imagelist.html");
    const std::size_t timeAt = html.find("<B>");
    const std::size_t timeEnd = html.find("\n</B>");
    ASSERT_TRUE(timeAt != std::string::npos && timeEnd != std::string::npos);
    // The time differs with each run, so it is replaced by a fixed word before the whole page is
    // compared. The 3 skips the "<B>" itself.
    html.replace(timeAt + 3, timeEnd - timeAt - 3, "TIME");
    EXPECT_EQ(html, "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>TIME\n</B></FONT><BR>\n"
                    "Total Image Allocation: 0 bytes<BR>\n<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n"
                    "<TD>Totals</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n"
                    "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
                    "<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>&nbsp;</TD>\n</TABLE></CENTER></BODY></HTML>\n");
    // The data folder is a setting outside the app object, so it is given up before the temporary
    // folder is deleted.
    Vesk::SetAppDataFolder("");
}

// ---- The crash information and the crash's files ----

struct RunTimeCase
{
    Platform::DWORD seconds;
    const char* shown;
};

class CrashInfo : public ::testing::TestWithParam<RunTimeCase>
{
};

TEST_P(CrashInfo, NamesTheProductVersionRunTimeModeAndThread)
{
    ManualClock clock(Testing::kClockStartMicros);
    ScopedClock scoped(clock);
    Vesk::VeskAppBase app;
    app.productName = "Hollowmere";
    app.productVersion = "1.0";
    app.isWindowed = false;
    app.primaryThreadId = 0xBEEF;
    app.timeLoaded = GetTickCount();
    // The extra 999 ms must be dropped and not rounded up: 0 seconds still shows as 00:00:00.
    clock.AdvanceMs(static_cast<std::int64_t>(GetParam().seconds) * 1000 + 999);
    EXPECT_EQ(app.GetCrashInfoText(), std::string("Product: Hollowmere\r\nVersion: 1.0\r\nTime Loaded: ") +
                                          GetParam().shown +
                                          "\r\nFullscreen: Yes\r\nPrimary ThreadId: BEEF\r\n");
}

// 3665 seconds are 1 hour, 1 minute and 5 seconds. The last case shows that hours neither start
// again after a day nor stop at two digits.
INSTANTIATE_TEST_SUITE_P(RunTimes, CrashInfo,
                         ::testing::Values(RunTimeCase{0, "00:00:00"}, RunTimeCase{3665, "01:01:05"},
                                           RunTimeCase{100 * 3600, "100:00:00"}));

TEST(CrashInfoText, ATickCountThatWrappedStillGivesTheRunTime)
{
    ManualClock clock(0);
    ScopedClock scoped(clock);
    Vesk::VeskAppBase app;
    // The clock then stands at 61,000 ms. The unsigned difference 61,000 - (2^32 - 1,000) wraps to
    // 62,000 ms, which is 1 minute and 2 seconds.
    app.timeLoaded = 0xFFFFFFFFu - 999; // one second before the count wraps
    clock.AdvanceMs(61 * 1000);
    EXPECT_NE(app.GetCrashInfoText().find("Time Loaded: 00:01:02\r\n"), std::string::npos)
        << app.GetCrashInfoText();
}

TEST_F(DebugFilesTest, AfterACrashTheWindowHidesAndTheMusicStops)
{
    mApp.HandleCrash();
    EXPECT_TRUE(mApp.crashed);
    EXPECT_FALSE(IsWindowVisible(mApp.mainWindow));
    EXPECT_EQ(mApp.GetMusicVolume(), 0.0);
}

TEST(ReadBuffer, AFileIsReadWholeAndAMissingOneChangesNothing)
{
    Testing::TempFolder folder;
    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after four characters.
    std::string bytes("demo\0data\xFF", 10);
    const fs::path file = folder.Write("crash.dmo", bytes);
    Vesk::VeskAppBase app;
    Vesk::Buffer buffer;
    // A byte is put in beforehand to show that reading replaces the contents: appending would give
    // 11 bytes and not 10.
    buffer.WriteByte(7);
    ASSERT_TRUE(app.ReadBufferFromFile(file.string(), buffer));
    ASSERT_EQ(buffer.GetDataLen(), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), 10), bytes);
    EXPECT_FALSE(app.ReadBufferFromFile((folder.Path() / "none.dmo").string(), buffer));
    EXPECT_EQ(buffer.GetDataLen(), 10);
}

TEST_F(DebugFilesTest, ACursorImageIsSetByItsNumber)
{
    Vesk::MemoryImage arrow;
    arrow.Create(16, 16);
    // The app keeps the pointer itself and not a copy, so the image has to live as long as it is
    // set. The last call clears the slot before arrow goes out of scope.
    mApp.SetCursorImage(0, &arrow);
    EXPECT_EQ(mApp.cursorImages[0], &arrow);
    // This number and -1 lie just outside the valid range at either end.
    mApp.SetCursorImage(Vesk::kCursorCount, &arrow);
    mApp.SetCursorImage(-1, &arrow);
    mApp.SetCursorImage(0, nullptr);
    EXPECT_EQ(mApp.cursorImages[0], nullptr);
}

// ---- Opening web addresses ----

class OpenUrlTest : public DebugFilesTest
{
protected:
    void SetUp() override
    {
        DebugFilesTest::SetUp();
        // The script takes the browser's place. It appends its first argument as a line to a file
        // beside itself, so both the number and the order of the openings can be read afterwards.
        mOpener = mFolder.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.out\"\n");
        fs::permissions(mOpener, fs::perms::owner_all);
        SetWebOpenerProgram(mOpener.string());
        // The list of shown messages is shared between tests, and a test here counts its entries.
        ClearShownMessageBoxes();
    }
    void TearDown() override
    {
        // An opener may still be running and writing into the temporary folder, so it is waited
        // for before that folder is deleted.
        WaitForWebOpeners();
        SetWebOpenerProgram("");
    }
    std::string Opened()
    {
        // The openers run on their own, so reading without waiting could miss a line. If none ran
        // there is no file, and the result is empty.
        WaitForWebOpeners();
        return Testing::TempFolder::Read(mOpener.string() + ".out");
    }

    Testing::TempFolder mFolder;
    fs::path mOpener;
};

TEST_F(OpenUrlTest, OnlyWebAddressesAreOpenedAndOthersAreRefusedWithAMessage)
{
    EXPECT_FALSE(mApp.OpenURL("file:///etc/passwd", false));
    EXPECT_FALSE(mApp.urlOpening);
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text,
              "Only web addresses (http or https) can be opened: file:///etc/passwd");
    // This one has no scheme at all, and the text after the semicolon would be a command if a
    // shell ever saw it.
    EXPECT_FALSE(mApp.OpenURL("hollowmere.example; rm -rf ~", false));
    EXPECT_EQ(Opened(), "");

    EXPECT_TRUE(mApp.OpenURL("https://hollowmere.example/news", false));
    EXPECT_TRUE(mApp.urlOpening);
    // The same address while it is being opened is not handed on again.
    EXPECT_TRUE(mApp.OpenURL("https://hollowmere.example/news", false));
    // Both calls answered true, yet only one line was written.
    EXPECT_EQ(Opened(), "https://hollowmere.example/news\n");
    // Another one is a new attempt.
    EXPECT_TRUE(mApp.OpenURL("http://hollowmere.example/help", false));
    EXPECT_EQ(Opened(), "https://hollowmere.example/news\nhttp://hollowmere.example/help\n");
    EXPECT_EQ(mApp.url, "http://hollowmere.example/help");
}

TEST_F(OpenUrlTest, ABrowserComingToTheFrontIsSuccess)
{
    ASSERT_TRUE(mApp.OpenURL("https://hollowmere.example/", true));
    // FALSE means that this program lost the activation, which is taken as the sign that the
    // browser came up.
    mApp.Deliver(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(mApp.urlOpening);
    // Asked to end afterwards, the program does.
    EXPECT_TRUE(mApp.shutdown);
}

TEST_F(OpenUrlTest, AWindowStillActiveAfterTwelveSecondsIsFailure)
{
    ASSERT_TRUE(mApp.OpenURL("https://hollowmere.example/", true));
    // 1199 passes of 10 ms make 11,990 ms, just short of the limit, and the 20 ms after the loop
    // bring it to 12,010. The loop also ends if the attempt is given up early, and the check after
    // it then fails.
    for (int pass = 0; pass < 1199 && mApp.urlOpening; ++pass)
    {
        mClock.AdvanceMs(10);
        mApp.Deliver(WM_TIMER, 100, 0);
    }
    EXPECT_TRUE(mApp.urlOpening);
    mClock.AdvanceMs(20);
    mApp.Deliver(WM_TIMER, 100, 0);
    EXPECT_FALSE(mApp.urlOpening);
    // The request to end the program holds only for success, so after a failure it keeps running.
    EXPECT_FALSE(mApp.shutdown);
}

} // namespace

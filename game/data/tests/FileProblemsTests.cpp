// Telling the player about problems with the files: every text in the log, one box per cause
// and start, the failed save's text with its reason, and a game file's damage in words.
#include "game/data/FileProblems.h"
#include "game/data/tests/support/SaveFolder.h"
#include "platform/system/WinTypes.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace
{

using FileProblemsTest = GameDataTesting::SaveFolderTest;

// Checks that a file problem reaches the player in one message box per cause while every text goes
// to the debugger output, and that the texts are put together correctly. The boxes are read back
// from Platform::ShownMessageBoxes and the log from the fixture's debugOutput. The second test
// feeds the text builders with reasons, paths and the platform's last error.
TEST_F(FileProblemsTest, EachCauseIsShownOnceAStartAndLoggedEveryTime)
{
    EXPECT_TRUE(TellFileProblem("saving", "Your progress could not be saved: the disk is full."));
    // The first argument is the cause and decides alone: the same cause with a different text
    // shows no second box and returns false.
    EXPECT_FALSE(TellFileProblem("saving", "Your progress could not be saved: access is denied."));
    EXPECT_TRUE(TellFileProblem("/data/scores.xml", "The high-score file is damaged."));
    LogFileProblem("The profile screen says this itself.");

    const auto& boxes = Platform::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Hollowmere");
    EXPECT_EQ(boxes[0].text, "Your progress could not be saved: the disk is full.");
    EXPECT_EQ(boxes[0].type, Platform::MB_OK | Platform::MB_ICONWARNING);
    EXPECT_EQ(boxes[1].text, "The high-score file is damaged.");
    // The fragments include the text that got no box, and the newline in each shows that the
    // message ends its line.
    for (const char* logged :
         {"the disk is full.\n", "access is denied.\n", "is damaged.\n", "says this itself.\n"})
        EXPECT_NE(debugOutput.find(logged), std::string::npos) << logged << "\n" << debugOutput;

    // The next start tells its causes again.
    ForgetToldFileProblems();
    EXPECT_TRUE(TellFileProblem("saving", "Your progress could not be saved: the disk is full."));
    // Forgetting the causes does not clear the list of boxes shown, so the new one is the third.
    EXPECT_EQ(Platform::ShownMessageBoxes().size(), 3u);
}

TEST_F(FileProblemsTest, TextsNameTheReasonAndTheFile)
{
    EXPECT_EQ(SaveProblemText("the disk is full", "/home/a/Hollowmere/player1.xml"),
              "Your progress could not be saved: the disk is full (/home/a/Hollowmere/player1.xml).");
    // An empty path drops the parentheses along with the path.
    EXPECT_EQ(SaveProblemText("the player has no file", ""),
              "Your progress could not be saved: the player has no file.");
    Platform::SetLastError(Platform::ERROR_DISK_FULL);
    EXPECT_EQ(LastErrorReason(), "the disk is full");
    // The errno value is first translated to a platform error code, since LastErrorReason works
    // from the last error set.
    Platform::SetLastError(Platform::ErrorFromErrno(EFBIG));
    EXPECT_EQ(LastErrorReason(), "the file is larger than the system allows");

    GameFileProblem damaged{"properties\\level05.xml", u"Unexpected End of File", 12};
    EXPECT_TRUE(damaged.Failed());
    EXPECT_EQ(GameFileProblemText(damaged),
              "The game's file properties\\level05.xml could not be read "
              "(Unexpected End of File, line 12); the game cannot start without it.");
    GameFileProblem missing{"properties\\prices.xml", u"Unable to open file properties\\prices.xml", 0};
    EXPECT_EQ(GameFileProblemText(missing),
              "The game's file properties\\prices.xml could not be read (Unable to "
              "open file properties\\prices.xml); the game cannot start without it.");
    const GameFileProblem whole{"properties\\hints.xml", u"", 0};
    EXPECT_FALSE(whole.Failed());
}

} // namespace

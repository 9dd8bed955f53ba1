// The profile screen on the real content set, driven update by update on a hand-driven clock:
// players made on it, the sorted list and its selection by typing in any letter case, deleting
// with the question (the later files renumbered, the rows still leading to the players they
// show), the current player after a deletion, choosing a player (the settings file and the
// main menu's welcome line), the screen that cannot be left while no player exists, and what
// it says when a name is refused or a player file cannot be written or deleted.
#include "framework/util/Common.h"
#include "framework/widgets/ListWidget.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/Settings.h"
#include "game/ui/Button.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "platform/files/Files.h"
#include "platform/system/Random.h"
#include "profiles/newplayer/PlayerNameRules.h"
#include "profiles/profile/Profile.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/message/Message.h"
#include "testing/FileSizeLimit.h"
#include "testing/TempFolder.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Testing::TitleGame;

constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;
constexpr int kKeyBackspace = 8;
// The loading screen's logo, from its first frame on.
constexpr int kLogoUpdates = 267;
// The list's lines on the screen.
constexpr int kListX = 302;
constexpr int kListY = 220;
constexpr int kLineHeight = 30;

// A part of the frame at half size, compared with its golden picture: the title sign above swings
// with the main menu's own clock, so only the part that the test is about is kept.
::testing::AssertionResult PartMatches(TitleGame& title, int x, int y, int width, int height,
                                       const std::string& name)
{
    std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title.Draw());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    const std::uint32_t* bits = half->GetBits();
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
            pixels[static_cast<std::size_t>(row * width + column)] =
                bits[(y + row) * half->GetWidth() + x + column];
    }
    Vesk::MemoryImage part(nullptr);
    part.SetBits(pixels.data(), width, height);
    return Testing::MatchesGoldenPicture(part, "profiles/profile/tests/fixtures/golden/" + name + ".png");
}

class ProfileScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TitleGame::CanStart())
            GTEST_FAIL() << "the content set is made by scripts/build-content.sh";
        Platform::srand(7);
        title = std::make_unique<TitleGame>();
        title->Update(kLogoUpdates);
        title->FinishLoading();
        title->Update(1);
        ASSERT_TRUE(game().mainMenu);
        title->Update(201);
        ASSERT_EQ(menu().children.Count(), 1) << "a first start asks for a name";
        title->Type(u"ANN");
        // The name entry's OK, and with it Enter, answers from the update after the typing on.
        title->Update(1);
        title->Key(kKeyEnter);
        title->Update(1);
        ASSERT_EQ(menu().children.Count(), 0);
    }

    Game& game() { return title->game(); }
    MainMenu& menu() { return *game().mainMenu; }

    // The profile screen opened from the main menu.
    Profile& Open()
    {
        menu().OnChangeProfile(nullptr);
        title->Update(1);
        EXPECT_EQ(menu().children.Count(), 1);
        return *dynamic_cast<Profile*>(menu().children.At(0).Get());
    }

    bool IsOpen() { return menu().children.Count() > 0; }

    std::vector<std::u16string> Lines(Profile& profile)
    {
        std::vector<std::u16string> lines;
        for (int i = 0; i < profile.list->GetLineCount(); ++i)
            lines.push_back(profile.list->GetStringAt(i));
        return lines;
    }

    // The player file of a number as the disk has it, or empty.
    std::string PlayerFile(int number)
    {
        return Testing::TempFolder::Read(
            Platform::ResolvePath(NarrowString(game().playerFiles.GetPlayerFile(number))));
    }
    // Whether the file of the number holds the player of that name.
    bool FileNames(int number, const std::string& name)
    {
        const std::string file = PlayerFile(number);
        const std::size_t line = file.find("<Name Value=");
        const std::size_t open = file.find('"', line);
        const std::size_t close = file.find('"', open + 1);
        return line != std::string::npos && close != std::string::npos &&
               file.substr(open + 1, close - open - 1) == name;
    }

    void ClickLine(int line)
    {
        title->Click(kListX + 40, kListY + kLineHeight * line + kLineHeight / 2);
        title->Update(1);
    }
    void ClickCentre(const Button& button)
    {
        title->Click(static_cast<int>(button.rect.x + button.rect.width / 2),
                     static_cast<int>(button.rect.y + button.rect.height / 2));
        title->Update(1);
    }

    // Empties the field, which opens with the current player's name.
    void ClearField()
    {
        for (int i = 0; i < kPlayerNameMaxLength; ++i)
            title->Key(kKeyBackspace);
        title->Update(1);
    }

    // Opens the screen, types the name and confirms with Enter.
    void Create(const std::u16string& name)
    {
        Open();
        ClearField();
        title->Type(name);
        title->Key(kKeyEnter);
        title->Update(1);
        ASSERT_FALSE(IsOpen());
    }

    std::unique_ptr<TitleGame> title;
};

TEST_F(ProfileScreenTest, OpensWithTheCurrentPlayerSelected)
{
    Profile& profile = Open();
    title->Update(1);
    EXPECT_EQ(profile.editBox->text, u"ANN");
    EXPECT_EQ(profile.list->selectIdx, 0);
    EXPECT_TRUE(profile.deleteButton->visible);
    EXPECT_EQ(profile.okButton->label.text, game().strings.Get(u"OK").text);
    EXPECT_TRUE(profile.cancelButton->visible);
    title->Update(50); // the menu below has dimmed
    // The panel, its list, field and buttons.
    EXPECT_TRUE(PartMatches(*title, 70, 60, 270, 200, "profile-open"));
}

TEST_F(ProfileScreenTest, TypingSelectsInAnyLetterCaseAndANewNameIsCreated)
{
    Profile& profile = Open();
    ClearField();
    title->Type(u"an");
    title->Update(1);
    EXPECT_EQ(profile.editBox->text, u"AN") << "typed letters are upper-cased";
    EXPECT_EQ(profile.list->selectIdx, -1);
    EXPECT_FALSE(profile.deleteButton->visible);
    EXPECT_EQ(profile.okButton->label.text, game().strings.Get(u"CREATE").text);

    // Pasted text keeps its case; it still finds the line.
    profile.OnTextChanged(u"ann");
    title->Update(1);
    EXPECT_EQ(profile.list->selectIdx, 0);
    EXPECT_EQ(profile.okButton->label.text, game().strings.Get(u"OK").text);

    title->Type(u"ABELLE");
    title->Update(1);
    EXPECT_EQ(profile.editBox->text, u"ANABELLE");
    title->Key(kKeyEnter);
    title->Update(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(game().player->name, u"ANABELLE");
    EXPECT_TRUE(FileNames(2, "ANABELLE")) << PlayerFile(2);
    EXPECT_EQ(game().settings->playerName, u"ANABELLE") << "the chosen player's settings are applied";
}

// Three players, the second deleted through the question, the third chosen: the files on disk,
// the rows and the welcome line all follow.
TEST_F(ProfileScreenTest, DeletingTheSecondAndChoosingTheThird)
{
    Create(u"CY");
    Create(u"BO");
    EXPECT_TRUE(FileNames(1, "ANN"));
    EXPECT_TRUE(FileNames(2, "CY"));
    EXPECT_TRUE(FileNames(3, "BO"));

    Profile& profile = Open();
    EXPECT_EQ(Lines(profile), (std::vector<std::u16string>{u"ANN", u"BO", u"CY"}))
        << "sorted, not in file order";
    // The second player's file is CY's, shown on the third line.
    ClickLine(2);
    EXPECT_EQ(profile.editBox->text, u"CY");
    ClickCentre(*profile.deleteButton);
    ASSERT_EQ(profile.children.Count(), 1);
    auto* question = dynamic_cast<Message*>(profile.children.At(0).Get());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text.text, game().strings.Get(u"DELETE CONFIRM").text);
    // "NO" deletes nothing.
    ClickCentre(*question->buttons.At(Message::kAnswerNo));
    title->Update(1);
    EXPECT_EQ(profile.children.Count(), 0);
    EXPECT_TRUE(FileNames(2, "CY"));

    ClickCentre(*profile.deleteButton);
    question = dynamic_cast<Message*>(profile.children.At(0).Get());
    ClickCentre(*question->buttons.At(Message::kAnswerYes));
    title->Update(1);
    EXPECT_EQ(profile.children.Count(), 0);
    EXPECT_TRUE(FileNames(1, "ANN"));
    EXPECT_TRUE(FileNames(2, "BO")) << "the later file moved down: " << PlayerFile(2);
    EXPECT_TRUE(PlayerFile(3).empty());
    EXPECT_EQ(Lines(profile), (std::vector<std::u16string>{u"ANN", u"BO"}));
    EXPECT_EQ(profile.editBox->text, u"");

    // The third player, now in file 2, on the second line.
    ClickLine(1);
    EXPECT_EQ(profile.editBox->text, u"BO");
    ClickCentre(*profile.okButton);
    title->Update(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(game().player->name, u"BO");
    EXPECT_EQ(game().player->fileNumber, 2);
    EXPECT_EQ(game().settings->playerName, u"BO");
    Settings written;
    written.Load();
    EXPECT_EQ(written.playerName, u"BO");

    // The current player's saves go to its renumbered file, nowhere else.
    game().player->soundVolume = 0.25f;
    ASSERT_TRUE(game().player->Save());
    EXPECT_TRUE(FileNames(2, "BO"));
    EXPECT_TRUE(PlayerFile(3).empty());
    EXPECT_TRUE(FileNames(1, "ANN"));

    // The welcome line names the chosen player.
    title->Update(50);
    EXPECT_TRUE(PartMatches(*title, 280, 0, 120, 40, "welcome-bo"));
}

TEST_F(ProfileScreenTest, DeletingTheCurrentPlayerLeavesAnotherCurrent)
{
    Create(u"BO");
    ASSERT_EQ(game().player->name, u"BO");
    Profile& profile = Open();
    ASSERT_EQ(profile.editBox->text, u"BO");
    ClickCentre(*profile.deleteButton);
    ClickCentre(*dynamic_cast<Message*>(profile.children.At(0).Get())->buttons.At(Message::kAnswerYes));
    title->Update(1);
    EXPECT_TRUE(PlayerFile(2).empty());
    ASSERT_TRUE(game().player);
    EXPECT_EQ(game().player->name, u"ANN");
    EXPECT_EQ(game().player->fileNumber, 1);

    // Cancel right away: the game goes on with ANN, and no save brings BO back.
    title->Key(kKeyEscape);
    title->Update(1);
    EXPECT_FALSE(IsOpen());
    game().player->Save();
    EXPECT_TRUE(PlayerFile(2).empty());
    EXPECT_TRUE(FileNames(1, "ANN"));
}

TEST_F(ProfileScreenTest, WithNoPlayerLeftTheScreenCannotBeLeftUntilOneIsMade)
{
    Profile& profile = Open();
    ClickCentre(*profile.deleteButton);
    ClickCentre(*dynamic_cast<Message*>(profile.children.At(0).Get())->buttons.At(Message::kAnswerYes));
    title->Update(1);
    EXPECT_TRUE(PlayerFile(1).empty());
    EXPECT_EQ(profile.list->GetLineCount(), 0);
    EXPECT_FALSE(profile.cancelButton->visible);
    ASSERT_TRUE(game().player);
    EXPECT_EQ(game().player->fileNumber, 0) << "a fresh player without a file";

    title->Key(kKeyEscape);
    title->Update(1);
    EXPECT_TRUE(IsOpen()) << "Escape does not leave while no player exists";
    title->Type(u"DEE");
    title->Key(kKeyEnter);
    title->Update(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(game().player->name, u"DEE");
    EXPECT_TRUE(FileNames(1, "DEE"));
}

TEST_F(ProfileScreenTest, ABlankOrTakenNameIsRefusedWithItsReasonUntilTheNameIsEdited)
{
    struct Case
    {
        const char16_t* typed;
        const char16_t* reason;
    };
    // Blanks alone are no name; a blank after a player's name hides the match from the list
    // but not from the rule.
    for (const Case& c : {Case{u"   ", u"NAME EMPTY"}, Case{u"ANN ", u"NAME TAKEN"}})
    {
        Profile& profile = Open();
        ClearField();
        title->Type(c.typed);
        title->Update(1);
        ASSERT_EQ(profile.list->selectIdx, -1) << NarrowString(c.typed);
        title->Key(kKeyEnter);
        title->Update(1);
        EXPECT_TRUE(IsOpen()) << NarrowString(c.typed);
        ASSERT_NE(profile.problem, nullptr) << NarrowString(c.typed);
        EXPECT_EQ(String(profile.problem), String(c.reason));
        EXPECT_EQ(game().player->name, u"ANN");
        EXPECT_TRUE(PlayerFile(2).empty()) << "no player was made";
        if (String(c.reason) == u"NAME TAKEN")
        {
            title->Update(50); // the menu below has dimmed
            EXPECT_TRUE(PartMatches(*title, 70, 60, 270, 200, "profile-name-taken"));
        }
        // Editing the name takes the message away.
        title->Key(kKeyBackspace);
        title->Update(1);
        EXPECT_EQ(profile.problem, nullptr);
        title->Key(kKeyEscape);
        title->Update(1);
        ASSERT_FALSE(IsOpen());
    }
}

TEST_F(ProfileScreenTest, APlayerFileThatCannotBeWrittenKeepsTheScreenAndSaysSo)
{
    Profile& profile = Open();
    ClearField();
    title->Type(u"BO");
    title->Update(1);
    {
        // The new file runs out of room at once, as on a full disk.
        Testing::FileSizeLimit full(0);
        title->Key(kKeyEnter);
        title->Update(1);
    }
    EXPECT_TRUE(IsOpen());
    ASSERT_NE(profile.problem, nullptr);
    EXPECT_EQ(String(profile.problem), u"PLAYER NOT SAVED");
    EXPECT_EQ(game().player->name, u"ANN") << "a player without a file is not played";
    EXPECT_TRUE(PlayerFile(2).empty());
    // The message goes after four seconds.
    title->Update(400);
    EXPECT_EQ(profile.problem, nullptr);
    // With room again the same name is made.
    title->Key(kKeyEnter);
    title->Update(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(game().player->name, u"BO");
    EXPECT_TRUE(FileNames(2, "BO"));
}

// Sets or clears the file's immutable flag, which stops even its owner from deleting it; false
// where the file system or the user's rights do not allow it.
bool SetImmutable(const std::filesystem::path& file, bool on)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done)
    {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

TEST_F(ProfileScreenTest, AFailedDeletionSaysSoAndKeepsTheCurrentPlayer)
{
    Create(u"BO");
    ASSERT_EQ(game().player->fileNumber, 2);
    Profile& profile = Open();
    ASSERT_EQ(profile.editBox->text, u"BO");
    // BO's file cannot be deleted.
    const std::filesystem::path file =
        Platform::ResolvePath(NarrowString(game().playerFiles.GetPlayerFile(2)));
    if (!SetImmutable(file, true))
        GTEST_SKIP() << "the file system does not let this user make a file undeletable";
    ClickCentre(*profile.deleteButton);
    ClickCentre(*dynamic_cast<Message*>(profile.children.At(0).Get())->buttons.At(Message::kAnswerYes));
    title->Update(1);
    SetImmutable(file, false);
    ASSERT_NE(profile.problem, nullptr);
    EXPECT_EQ(String(profile.problem), u"PLAYER NOT DELETED");
    EXPECT_TRUE(FileNames(2, "BO"));
    EXPECT_EQ(game().player->name, u"BO") << "the current player stays what it was";
    EXPECT_EQ(game().player->fileNumber, 2);
    EXPECT_EQ(Lines(profile), (std::vector<std::u16string>{u"ANN", u"BO"}));
}

} // namespace

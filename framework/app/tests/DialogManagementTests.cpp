// The application's dialogs by id (making, laying out, modal hooks, button ids, deferred
// deletion), message boxes and popups around the display, the screen-saver log, and the two
// boxes of demo playback driven through the window's messages.
#include "framework/app/tests/support/WindowApp.h"

#include "framework/app/DemoDialogs.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{

using namespace Platform;
using Vesk::Dialog;

// Keeps the application's own button events and the modal hooks, with the base-modal widget
// that each hook saw.
class DialogApp : public Testing::WindowApp
{
public:
    DialogApp() : WindowApp(u"Dialog Test") {}

    using Testing::WindowApp::ButtonPress;
    // Records the id before handing it on, so the press stays in the list even when the handler
    // kills the dialog that sent it. The using declaration above keeps the base's other
    // ButtonPress overloads visible, which this override would otherwise hide.
    void ButtonPress(int id) override
    {
        pressed.push_back(id);
        if (onPress)
            onPress(id);
    }
    void ButtonDepress(int id) override
    {
        depressed.push_back(id);
        if (onDepress)
            onDepress(id);
    }
    // Each hook samples the modal stack at the moment it is called. That is how a test can tell
    // whether the application calls the hook before or after it changes the stack.
    void ModalOpen() override { hooks.push_back({"open", NewestModal()}); }
    void ModalClose() override { hooks.push_back({"close", NewestModal()}); }
    // The top of the widget manager's modal stack.
    Vesk::Widget* NewestModal()
    {
        const auto& stack = widgetManager->preModalInfoList;
        // An empty stack has no back(), so it is answered with null.
        return stack.empty() ? nullptr : stack.back().baseModalWidget;
    }
    // A test's hand on the screen while a demo box runs its own loop: called at each of its draws.
    bool DrawDirty() override
    {
        if (onDraw)
        {
            // The handler is copied out and the member emptied before the call, so it runs for a
            // single draw and a handler set from inside it is kept for the next one. The copy also
            // keeps the running closure alive while the member is cleared. Emptying it matters for
            // tests whose handlers capture their locals by reference.
            auto once = onDraw;
            onDraw = nullptr;
            once();
        }
        return WindowApp::DrawDirty();
    }

    struct Hook
    {
        std::string kind;
        // Kept for comparing with a dialog's address; null if the stack was empty when the hook
        // ran.
        Vesk::Widget* baseModal = nullptr;
    };
    std::vector<int> pressed;
    std::vector<int> depressed;
    std::vector<Hook> hooks;
    std::function<void(int)> onPress;
    std::function<void(int)> onDepress;
    std::function<void()> onDraw;
};

// A dialog that tells when it is gone.
class WatchedDialog : public Dialog
{
public:
    // The flag must outlive the dialog, because the destructor writes through this pointer.
    WatchedDialog(int id, bool* gone)
        : Dialog(id, false, u"Watched", u"", u"", Vesk::kDialogButtonsNone), mGone(gone)
    {
    }
    ~WatchedDialog() override { *mGone = true; }

private:
    bool* mGone;
};

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mApp.Start();
        mApp.Pump();
    }

    bool InTree(Vesk::Widget* widget) { return mApp.widgetManager->HasWidget(widget); }
    bool QueuedForDeletion(Vesk::Widget* widget)
    {
        // Compares addresses without following the pointer that was passed in.
        for (const auto& entry : mApp.safeDeleteList)
        {
            if (entry.widget == widget)
                return true;
        }
        return false;
    }

    // A new application for each test. Dialogs that a test leaves open are deleted along with it,
    // so tests do not clean them up.
    DialogApp mApp;
};

TEST_F(DialogTest, ADialogWithoutASizeIsCentredInTheUpperPart)
{
    Dialog* dialog = mApp.DoDialog(5, false, u"Sell the cow?", u"She gives the best milk.", u"",
                                   Vesk::kDialogButtonsYesNo);
    ASSERT_NE(dialog, nullptr);
    // Width 400 at x 200 leaves 200 on the right of an 800-wide screen. The height is not fixed:
    // it is what the dialog itself asks for at that width.
    EXPECT_EQ(dialog->x, 200);
    EXPECT_EQ(dialog->y, 120);
    EXPECT_EQ(dialog->width, 400);
    EXPECT_EQ(dialog->height, dialog->GetPreferredHeight(400));
    EXPECT_TRUE(InTree(dialog));
    EXPECT_EQ(mApp.GetDialog(5), dialog);
    EXPECT_EQ(mApp.GetDialogCount(), 1);
    EXPECT_EQ(mApp.dialogList.front(), dialog);
    // The cast picks the listener base of the application, whose address may differ from that of
    // the whole object.
    EXPECT_EQ(dialog->dialogListener, static_cast<Vesk::DialogListener*>(&mApp));

    // One given a size keeps it.
    auto* sized = new Dialog(6, false, u"Sized", u"", u"", Vesk::kDialogButtonsNone);
    // The size has to be set before AddDialog, since a dialog that comes without one is given its
    // place by the application. The one-argument AddDialog files the dialog under its own id.
    sized->Resize(10, 20, 300, 100);
    mApp.AddDialog(sized);
    EXPECT_EQ(sized->x, 10);
    EXPECT_EQ(sized->width, 300);
    EXPECT_EQ(mApp.GetDialog(6), sized);
}

TEST_F(DialogTest, ADialogUnderAnOpenIdReplacesTheOldOne)
{
    Dialog* old = mApp.DoDialog(5, false, u"Old", u"", u"", Vesk::kDialogButtonsNone);
    Dialog* replacement = mApp.DoDialog(5, false, u"New", u"", u"", Vesk::kDialogButtonsNone);
    EXPECT_EQ(mApp.GetDialogCount(), 1);
    EXPECT_EQ(mApp.dialogList.size(), 1u);
    EXPECT_EQ(mApp.GetDialog(5), replacement);
    // The old dialog leaves the tree at once but is merely queued for deletion, so its pointer is
    // still good here. After ProcessSafeDeleteList it is not, and the test then looks at nothing
    // but the list.
    EXPECT_FALSE(InTree(old));
    EXPECT_TRUE(QueuedForDeletion(old));
    mApp.ProcessSafeDeleteList();
    EXPECT_TRUE(mApp.safeDeleteList.empty());
}

TEST_F(DialogTest, AModalDialogClosesItsHookBeforeLeavingTheModalStack)
{
    Dialog* dialog = mApp.DoDialog(8, true, u"Modal", u"", u"", Vesk::kDialogButtonsOkCancel);
    EXPECT_EQ(mApp.widgetManager->baseModalWidget, dialog);
    EXPECT_TRUE(mApp.KillDialog(dialog));
    EXPECT_EQ(mApp.widgetManager->baseModalWidget, nullptr);
    EXPECT_TRUE(mApp.widgetManager->preModalInfoList.empty());
    // By now the stack is empty, yet the close hook must have seen the dialog on top of it. Had
    // the stack been popped before the hook ran, the second record would hold null.
    ASSERT_EQ(mApp.hooks.size(), 2u);
    EXPECT_EQ(mApp.hooks[0].kind, "open");
    EXPECT_EQ(mApp.hooks[0].baseModal, dialog);
    EXPECT_EQ(mApp.hooks[1].kind, "close");
    EXPECT_EQ(mApp.hooks[1].baseModal, dialog);
    // Killing an id that is no longer open, or a null dialog, is answered with false and does no
    // harm.
    EXPECT_FALSE(mApp.KillDialog(8));
    EXPECT_FALSE(mApp.KillDialog(nullptr));
}

TEST_F(DialogTest, KillingWithoutRemoveOrDeleteOnlyForgetsTheDialog)
{
    bool gone = false;
    auto* dialog = new WatchedDialog(3, &gone);
    mApp.AddDialog(3, dialog);
    // The first flag takes the widget out of the tree, the second queues it for deletion. With
    // both off, the id is forgotten while the widget stays where it was, so it can be added again
    // below.
    EXPECT_TRUE(mApp.KillDialog(3, false, false));
    EXPECT_EQ(mApp.GetDialog(3), nullptr);
    EXPECT_TRUE(InTree(dialog));
    EXPECT_FALSE(QueuedForDeletion(dialog));
    // Removing only hands it back to the caller.
    mApp.AddDialog(3, dialog);
    EXPECT_TRUE(mApp.KillDialog(3, true, false));
    EXPECT_FALSE(InTree(dialog));
    EXPECT_FALSE(gone);
    // Removed but not queued, the dialog belongs to the caller, who has to delete it.
    delete dialog;
    EXPECT_TRUE(gone);
}

TEST_F(DialogTest, YesAndNoReachTheApplicationAsTheirOwnButtons)
{
    Dialog* dialog = mApp.DoDialog(7, false, u"Buttons", u"", u"", Vesk::kDialogButtonsYesNo);
    dialog->ButtonPress(Vesk::kDialogYes);
    dialog->ButtonPress(Vesk::kDialogNo);
    dialog->ButtonPress(42);
    dialog->ButtonDepress(Vesk::kDialogYes);
    dialog->ButtonDepress(Vesk::kDialogNo);
    // A yes arrives as 2000 plus the dialog's id and a no as 3000 plus it, so dialog 7 gives 2007
    // and 3007. Button 42 is neither and adds nothing to the list.
    EXPECT_EQ(mApp.pressed, (std::vector<int>{2007, 3007}));
    EXPECT_EQ(mApp.depressed, (std::vector<int>{2007, 3007}));
    mApp.DialogButtonPress(7, 1002);
    EXPECT_EQ(mApp.pressed.size(), 2u);
}

TEST_F(DialogTest, ADialogKilledFromItsOwnButtonLivesUntilTheUpdateEnds)
{
    Dialog* dialog = mApp.DoDialog(9, true, u"Leave?", u"", u"", Vesk::kDialogButtonsYesNo);
    mApp.onPress = [this](int id) {
        if (id == 2009)
            mApp.KillDialog(9);
    };
    // The press runs inside the dialog's own handler, which goes on after the kill.
    dialog->ButtonPress(Vesk::kDialogYes);
    // The id is free at once while the object waits in the deletion list. Deleting it inside the
    // kill would pull the dialog away from under its own ButtonPress, which is still on the call
    // stack.
    EXPECT_EQ(mApp.GetDialog(9), nullptr);
    EXPECT_TRUE(QueuedForDeletion(dialog));
    mApp.ProcessSafeDeleteList();
    EXPECT_TRUE(mApp.safeDeleteList.empty());
}

// A yes/no dialog that answers itself (its yes button released) at its third update, and
// tells when it is gone.
class SelfAnsweringDialog : public Dialog
{
public:
    SelfAnsweringDialog(int id, bool* gone)
        : Dialog(id, true, u"Leave?", u"", u"", Vesk::kDialogButtonsYesNo), mGone(gone)
    {
    }
    ~SelfAnsweringDialog() override { *mGone = true; }
    // The base update runs first and the answer comes last, because the release may lead the
    // application to kill this dialog. Comparing for equality with 3 makes it answer once, however
    // many updates follow.
    void Update() override
    {
        Dialog::Update();
        if (++mUpdates == 3)
            ButtonDepress(Vesk::kDialogYes);
    }

private:
    bool* mGone;
    int mUpdates = 0;
};

TEST_F(DialogTest, AWaitOutlivesAKillFromTheDialogsOwnButton)
{
    // The application's loop and deferred deletion, as they are: the answer's handler kills the
    // dialog inside one of the wait's steps, which deletes what that step queued at its end.
    for (bool autoKill : {false, true})
    {
        SCOPED_TRACE(autoKill ? "auto kill" : "kept");
        bool gone = false;
        auto* dialog = new SelfAnsweringDialog(9, &gone);
        mApp.AddDialog(dialog);
        mApp.onDepress = [this](int id) {
            if (id == 2009)
                mApp.KillDialog(9);
        };
        // Runs the application's loop until the third update releases the yes button. The
        // handler's kill then queues the dialog inside a step of that loop, and the wait still has
        // to read the result from it.
        const int answer = dialog->WaitForResult(autoKill);
        EXPECT_EQ(answer, Vesk::kDialogYes);
        EXPECT_FALSE(gone) << "the wait read a deleted dialog";
        EXPECT_EQ(mApp.GetDialog(9), nullptr);
        EXPECT_TRUE(QueuedForDeletion(dialog));
        // The wait holds the widget against deletion while it runs and must let go before it
        // returns. A hold left behind would show here.
        EXPECT_TRUE(mApp.heldWidgets.empty());
        // Back at the wait's own nesting, the deletion happens.
        mApp.ProcessSafeDeleteList();
        EXPECT_TRUE(gone);
        EXPECT_TRUE(mApp.safeDeleteList.empty());
        mApp.onDepress = nullptr;
    }
}

// Uses no fixture, so that the inner block decides when the application dies. The flag sits
// outside the block because the dialog writes to it during that destruction.
TEST(DialogLifetime, TheApplicationDeletesTheDialogsStillOpen)
{
    bool gone = false;
    {
        DialogApp app;
        app.Start();
        app.AddDialog(4, new WatchedDialog(4, &gone));
    }
    EXPECT_TRUE(gone);
}

// ---- Message boxes and popups ----

TEST_F(DialogTest, InAWindowAPopupLeavesTheDisplayAloneButForgetsTheTimeAndKeys)
{
    mApp.BeginPopup();
    EXPECT_FALSE(mApp.popupActive);
    mApp.timeBank = 500.0;
    mApp.widgetManager->keyDown[VK_SPACE] = true;
    mApp.ctrlDown = true;
    mApp.EndPopup();
    // Time banked before the box is dropped, so the loop does not make up for it with updates
    // afterwards. Keys are marked as up because their release may have gone to the box, which
    // would leave them down for good.
    EXPECT_EQ(mApp.timeBank, 0.0);
    EXPECT_FALSE(mApp.widgetManager->keyDown[VK_SPACE]);
    EXPECT_FALSE(mApp.ctrlDown);
}

TEST_F(DialogTest, AButtonHeldWhenTheBoxCameIsReleased)
{
    // The position is packed with y in the high word and x in the low one, here x 40 and y 50.
    mApp.Deliver(WM_LBUTTONDOWN, 0, (50 << 16) | 40);
    ASSERT_NE(mApp.widgetManager->downButtons, 0);
    // Forgets the calls made by the press, so the single "up" found below comes from the message
    // box.
    mApp.widget.calls.clear();
    ClearShownMessageBoxes();
    EXPECT_EQ(mApp.MsgBox("Saved.", "Hollowmere", MB_OK), IDOK);
    EXPECT_EQ(mApp.widgetManager->downButtons, 0);
    ASSERT_EQ(mApp.widget.Of("up").size(), 1u);
    EXPECT_EQ(mApp.widget.Of("up")[0].code, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text, "Saved.");
}

TEST(FullScreenPopup, TheSystemSurfaceShowsWhileTheBoxIsUp)
{
    DialogApp app;
    // Must be set before Start, which creates the window and the display according to it.
    app.isWindowed = false;
    app.Start();
    ASSERT_FALSE(app.physicallyWindowed);
    ASSERT_NE(app.display->directDraw7, nullptr);
    app.BeginPopup();
    EXPECT_TRUE(app.popupActive);
    // Input while the box is up is not the game's.
    Vesk::VeskAppBase::WindowProc(app.mainWindow, WM_KEYDOWN, VK_SPACE, 0);
    // The key was given straight to the window procedure, so an empty queue means it was dropped
    // there and is not merely waiting to be pumped.
    EXPECT_TRUE(app.eventQueue.empty());
    app.EndPopup();
    EXPECT_FALSE(app.popupActive);
}

TEST_F(DialogTest, APopupIsAnErrorBoxUntilShutDown)
{
    ClearShownMessageBoxes();
    mApp.Popup("The barn burnt down.");
    mApp.PopupW(u"The well ran dry.");
    ASSERT_EQ(ShownMessageBoxes().size(), 2u);
    EXPECT_EQ(ShownMessageBoxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(ShownMessageBoxes()[0].type, MB_ICONERROR);
    EXPECT_EQ(ShownMessageBoxes()[1].text, "The well ran dry.");
    mApp.Shutdown();
    mApp.Popup("Nobody sees this.");
    // The count is still 2: after Shutdown a popup returns without a box.
    EXPECT_EQ(ShownMessageBoxes().size(), 2u);
}

// "text hh:mm:ss tick".
bool IsLogLine(const std::string& line, const std::string& text)
{
    const std::string clock = "dd:dd:dd";
    // One space, eight clock characters, another space and at least one tick digit must follow the
    // text. For "first" the line needs more than 5 + 8 + 2 = 15 characters, and "first 12:34:56 7"
    // has 16. Checking this first keeps the indexes below in range.
    if (line.size() <= text.size() + clock.size() + 2 || line.compare(0, text.size() + 1, text + " ") != 0)
        return false;
    for (std::size_t i = 0; i < clock.size(); ++i)
    {
        const char c = line[text.size() + 1 + i];
        // A 'd' in the pattern stands for a digit and a colon for itself. The cast is needed
        // because isdigit is undefined for negative char values. Ranges are not checked, so
        // 99:99:99 would pass.
        if (clock[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != ':')
            return false;
    }
    const std::string tick = line.substr(text.size() + clock.size() + 2);
    return line[text.size() + clock.size() + 1] == ' ' && !tick.empty() &&
           tick.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ScreenSaverLog, BoxesBecomeLinesOfTheLogAndTheFirstLineOfARunEmptiesIt)
{
    Testing::TempFolder folder;
    char previous[4096] = {};
    GetCurrentDirectoryA(sizeof(previous), previous);
    // The log is written to the current directory, so the test moves into its own folder and puts
    // the old directory back before the later checks, which may leave the test early.
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
    folder.Write("ScrError.txt", "from an earlier run\n");
    ClearShownMessageBoxes();
    {
        Testing::WindowApp app;
        app.screensaverMode = true;
        // In screen-saver mode the answer is IDOK even for a yes/no box, as nobody is asked.
        EXPECT_EQ(app.MsgBox("first", "caption", MB_YESNO), IDOK);
        EXPECT_EQ(app.MsgBoxW(u"second", u"caption", MB_OK), IDOK);
        app.Popup("third");
        app.PopupW(u"fourth");
    }
    SetCurrentDirectoryA(previous);
    EXPECT_TRUE(ShownMessageBoxes().empty());
    const std::string log = Testing::TempFolder::Read(folder.Path() / "ScrError.txt");
    EXPECT_EQ(log.find("earlier"), std::string::npos) << log;
    std::vector<std::string> lines;
    // Cuts the log at its line feeds. For "a\nb\n" start goes 0, 2, 4 and stops at the size. A
    // carriage return would stay on the line and fail IsLogLine, whose tick may hold nothing but
    // digits.
    for (std::size_t start = 0; start < log.size();)
    {
        const std::size_t end = log.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "every line ends with a line feed";
        lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    const std::vector<std::string> texts{"first", "second", "third", "fourth"};
    ASSERT_EQ(lines.size(), texts.size()) << log;
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(IsLogLine(lines[i], texts[i])) << lines[i];
}

// ---- The boxes of demo playback ----

struct JumpCase
{
    const char16_t* text;
    long long seconds;
};

class JumpText : public ::testing::TestWithParam<JumpCase>
{
};

TEST_P(JumpText, ReadsFieldsFromTheLeft)
{
    EXPECT_EQ(Vesk::DemoJumpSeconds(GetParam().text), GetParam().seconds);
}

// Each colon multiplies what came before by 60: "1:30" is 1 * 60 + 30 = 90. An empty field counts
// as 0, so "1::" is 3600. Characters after a field's digits are skipped, so "2x:5" is 2 * 60 + 5 =
// 125. A number too large to hold ends at the cap of 86400000.
INSTANTIATE_TEST_SUITE_P(Texts, JumpText,
                         ::testing::Values(JumpCase{u"90", 90}, JumpCase{u"1:30", 90}, JumpCase{u"", 0},
                                           JumpCase{u"1:00:00", 3600}, JumpCase{u"abc", 0},
                                           JumpCase{u"2x:5", 125}, JumpCase{u" 7", 7}, JumpCase{u"1::", 3600},
                                           JumpCase{u"99999999999999999999", 86400000}));

TEST(MarkerLabel, ShowsTheTimeLeftAsHoursMinutesAndSeconds)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5. Negative time shows as zero, and hours grow past two digits
    // instead of wrapping.
    EXPECT_EQ(Vesk::DemoMarkerLabel("barn", 3725), u"barn (01:02:05)");
    EXPECT_EQ(Vesk::DemoMarkerLabel("end", -4), u"end (00:00:00)");
    EXPECT_EQ(Vesk::DemoMarkerLabel("long", 100 * 3600), u"long (100:00:00)");
}

class DemoBoxTest : public DialogTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp starts the application, so whatever it reads or writes in the
        // registry goes to this test's folder.
        SetRegistryFile((mFolder.Path() / "registry.dat").string());
        mApp.registryKey = "DemoBoxTest";
        DialogTest::SetUp();
        // The playback stands at update 100 of 1000, so the marker at 50 is behind it and those at
        // 300 and 900 are ahead.
        mApp.updateCount = 100;
        mApp.demoEndUpdate = 1000;
        mApp.demoMarkers = {{"start", 50}, {"barn", 300}, {"end", 900}};
        mApp.demoJumpTarget = 0;
    }
    void TearDown() override { SetRegistryFile(""); }

    // Null when no modal widget is open or when it is of another type, so callers check it before
    // use.
    template <class Box> Box* OpenBox() { return dynamic_cast<Box*>(mApp.widgetManager->baseModalWidget); }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // Posting queues the message for the box's own loop, which takes it up after the draw that
        // posted it has returned.
        PostMessageW(mApp.mainWindow, message, wParam, lParam);
    }
    void ClickLine(Vesk::ListWidget* list, int line, UINT message)
    {
        const Vesk::Point corner = list->GetAbsPos();
        const int x = corner.x + 20;
        const int y = corner.y + line * list->LineHeight() + list->LineHeight() / 2;
        Post(WM_MOUSEMOVE, 0, (y << 16) | x);
        Post(message, 0, (y << 16) | x);
    }

    Testing::TempFolder mFolder;
};

TEST_F(DemoBoxTest, TheMarkerListOffersTheMarkersAheadAndADoubleClickJumps)
{
    std::vector<Vesk::WString> shown;
    mApp.onDraw = [&] {
        auto* box = OpenBox<Vesk::MarkerListDialog>();
        ASSERT_NE(box, nullptr);
        // Copied, because the box is closed by the time the call below returns.
        shown = box->list->lines;
        ClickLine(box->list, 0, WM_LBUTTONDBLCLK);
    };
    EXPECT_EQ(mApp.ShowMarkerListDialog(), Vesk::kDialogYes);
    // At 100 updates a second, the marker at 300 is (1000 - 300) / 100 = 7 seconds from the end
    // and the one at 900 is 1 second from it.
    EXPECT_EQ(shown, (std::vector<Vesk::WString>{u"barn (00:00:07)", u"end (00:00:01)"}));
    EXPECT_EQ(mApp.demoJumpTarget, 300);
    EXPECT_EQ(mApp.widgetManager->baseModalWidget, nullptr);
    EXPECT_EQ(mApp.updateCount, 100);
}

TEST_F(DemoBoxTest, OkJumpsToTheSelectedMarkerAndEscapeToNone)
{
    mApp.onDraw = [&] {
        auto* box = OpenBox<Vesk::MarkerListDialog>();
        ASSERT_NE(box, nullptr);
        // A single click selects the second line and leaves the box open, so Return is what
        // accepts the marker at 900.
        ClickLine(box->list, 1, WM_LBUTTONDOWN);
        Post(WM_KEYDOWN, VK_RETURN);
    };
    EXPECT_EQ(mApp.ShowMarkerListDialog(), Vesk::kDialogYes);
    EXPECT_EQ(mApp.demoJumpTarget, 900);

    mApp.demoJumpTarget = 0;
    mApp.onDraw = [&] { Post(WM_KEYDOWN, VK_ESCAPE); };
    EXPECT_EQ(mApp.ShowMarkerListDialog(), Vesk::kDialogNo);
    EXPECT_EQ(mApp.demoJumpTarget, 0);
}

TEST_F(DemoBoxTest, ACloseOfTheWindowEndsTheBoxAndStaysForTheProgram)
{
    mApp.onDraw = [&] { Post(WM_CLOSE); };
    EXPECT_EQ(mApp.ShowMarkerListDialog(), Vesk::kDialogNo);
    // The box takes the close as a no but leaves the message at the front of the queue, where the
    // program's main loop can still find it.
    ASSERT_FALSE(mApp.eventQueue.empty());
    EXPECT_EQ(mApp.eventQueue.front().message, static_cast<UINT>(WM_CLOSE));
    EXPECT_FALSE(mApp.shutdown);
}

TEST_F(DemoBoxTest, TheJumpPromptCountsBackFromTheEndAndKeepsItsText)
{
    mApp.demoEndUpdate = 20000;
    ASSERT_TRUE(mApp.RegistryWriteString("DemoJumpTime", "1:30"));
    Vesk::WString offered;
    bool allSelected = false;
    mApp.onDraw = [&] {
        auto* box = OpenBox<Vesk::JumpToTimeDialog>();
        ASSERT_NE(box, nullptr);
        offered = box->edit->text;
        // The selection runs from 0 to the cursor at 4, the whole length of "1:30".
        allSelected = box->edit->hilitePos == 0 && box->edit->cursorPos == 4;
        Post(WM_KEYDOWN, VK_RETURN);
    };
    EXPECT_EQ(mApp.ShowJumpToTimeDialog(), Vesk::kDialogYes);
    EXPECT_EQ(offered, u"1:30");
    EXPECT_TRUE(allSelected);
    // The typed time plus one second is taken back from the end: 1:30 is 90, so 91 * 100 = 9100
    // updates before 20000 gives 10900. Below, "5" goes back 6 seconds to 19400.
    EXPECT_EQ(mApp.demoJumpTarget, 20000 - 91 * 100);

    // Typing replaces the selected text; the new text is kept.
    mApp.onDraw = [&] {
        Post(WM_CHAR, u'5');
        Post(WM_KEYDOWN, VK_RETURN);
    };
    EXPECT_EQ(mApp.ShowJumpToTimeDialog(), Vesk::kDialogYes);
    EXPECT_EQ(mApp.demoJumpTarget, 20000 - 6 * 100);
    char stored[16] = {};
    // In: the size of the buffer. The buffer starts zeroed and is longer than the text, so the
    // string comparison below finds a terminator.
    DWORD length = sizeof(stored);
    DWORD type = 0;
    ASSERT_TRUE(mApp.RegistryRead("DemoJumpTime", &type, reinterpret_cast<BYTE*>(stored), &length));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(stored, "5");

    // Cancel changes nothing.
    mApp.demoJumpTarget = 7;
    mApp.onDraw = [&] { Post(WM_KEYDOWN, VK_ESCAPE); };
    EXPECT_EQ(mApp.ShowJumpToTimeDialog(), Vesk::kDialogNo);
    // 7 is a target that neither jump above gives, so finding it again shows that Escape left it
    // alone.
    EXPECT_EQ(mApp.demoJumpTarget, 7);
}

} // namespace

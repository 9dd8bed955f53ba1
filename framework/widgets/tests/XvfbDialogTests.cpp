// A message dialog in the main window on a real X display (Xvfb), driven by xdotool: it is
// dragged by its box with the dragging cursor showing, and answered with a click on its NO
// button while the application waits for the result in its own loop. Skipped when Xvfb or
// xdotool is not installed.
#include "framework/app/tests/support/WindowApp.h"
#include "framework/app/tests/support/XvfbAppTest.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// How long the application's loop may wait for the X server before the test gives up.
constexpr auto kPatience = std::chrono::seconds(20);

// Keeps the application's own button events, which the dialog's presses become, and stops its
// loop once the test has waited long enough.
class DialogApp : public Testing::WindowApp
{
public:
    DialogApp() : WindowApp(u"Xvfb Dialog") {}

    using Testing::WindowApp::ButtonPress;
    void ButtonPress(int id) override { pressed.push_back(id); }
    void ButtonDepress(int id) override { depressed.push_back(id); }
    bool UpdateStep(bool* updated) override
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        return WindowApp::UpdateStep(updated);
    }

    std::vector<int> pressed;
    std::vector<int> depressed;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + kPatience;
};

class XvfbDialogTest : public Testing::XvfbAppTest<DialogApp>
{
protected:
    void SetUp() override
    {
        if (!XvfbAvailable())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        StartOnXvfb("Xvfb Dialog", [] { return std::make_unique<DialogApp>(); });
    }
    void TearDown() override
    {
        if (mApp && mDialog)
            mApp->widgetManager->RemoveWidget(mDialog.get());
        mDialog.reset();
        mApp.reset();
    }

    std::unique_ptr<Vesk::Dialog> mDialog;
};

TEST_F(XvfbDialogTest, IsDraggedByItsBoxAndAnsweredWithItsButton)
{
    mDialog = std::make_unique<Vesk::Dialog>(7, true, u"Leave the homestead?",
                                             u"The animals will be fed until you return.", u"",
                                             Vesk::kDialogButtonsYesNo);
    mDialog->Resize(200, 150, 400, mDialog->GetPreferredHeight(400));
    mApp->widgetManager->AddWidget(mDialog.get());

    // Gripped inside the box, above the text, and dragged 50 pixels up and to the left.
    Xdo("mousemove --sync --window " + mWindow + " 300 166");
    Xdo("mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return mDialog->dragging; }));
    EXPECT_EQ(mApp->cursorNumber, Vesk::kCursorDragging);
    Xdo("mousemove --sync --window " + mWindow + " 275 141");
    Xdo("mousemove --sync --window " + mWindow + " 250 116");
    ASSERT_TRUE(PumpUntil([&] { return mDialog->x == 150 && mDialog->y == 100; }))
        << mDialog->x << "," << mDialog->y;
    Xdo("mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return !mDialog->dragging; }));
    EXPECT_EQ(mApp->cursorNumber, Vesk::kCursorPointer);
    // The buttons came along.
    const Vesk::Rect<int> no = mDialog->noButton->GetRect();
    EXPECT_EQ(no.x, 150 + 24 + 172 + 8);
    EXPECT_EQ(no.y + no.height, 100 + mDialog->height - 24);

    // Answered while the application waits for it in its own loop.
    const std::string click = "mousemove --sync --window " + mWindow + " " +
                              std::to_string(no.x + no.width / 2) + " " +
                              std::to_string(no.y + no.height / 2) + " click 1";
    std::thread answer([&] { Xdo(click); });
    const int result = mDialog->WaitForResult(false);
    answer.join();
    EXPECT_EQ(result, Vesk::kDialogNo);
    EXPECT_EQ(mApp->pressed, (std::vector<int>{7 + 3000}));
    EXPECT_EQ(mApp->depressed, (std::vector<int>{7 + 3000}));
}

} // namespace

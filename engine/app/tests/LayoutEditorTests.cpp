// The layout editor hook with the test editor library (testing/layouteditor): F4 starts it,
// hands it the corrections in order and stops it; while it runs the game stands still; the
// corrections are written back when it stops, when it closes by itself and at exit; full screen
// is refused while it runs; an editor without a status query never freezes the game and never
// writes; and with no editor at all nothing changes.
#include "engine/app/VeskAppBase.h"
#include "engine/app/tests/support/EngineAppTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/system/Debug.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Testing::EditorHandle;
using Testing::EngineTestApp;

// Three corrections whose names sort differently by case.
const char* const kThreeCorrections = "<Corrections>\r\n"
                                      "\t<Correction Name=\"Zeta\" X=\"1\" />\r\n"
                                      "\t<Correction Name=\"alpha\" X=\"2\" />\r\n"
                                      "\t<Correction Name=\"Beta\" Y=\"3\" />\r\n"
                                      "</Corrections>";

Platform::HWND FakeWindow()
{
    return reinterpret_cast<Platform::HWND>(static_cast<std::uintptr_t>(0x5EED));
}

class LayoutEditorTest : public ::testing::Test
{
protected:
    explicit LayoutEditorTest(const char* variant = "full") : editor(variant)
    {
        data.WriteCorrections(kThreeCorrections);
        app = std::make_unique<EngineTestApp>();
    }
    ~LayoutEditorTest() override
    {
        if (app)
            app->mainWindow = nullptr;
    }

    void PressF4()
    {
        EXPECT_FALSE(app->OnWindowMessage(app->mainWindow, Platform::WM_KEYDOWN, Platform::VK_F4, 0));
    }
    // Ends the application; its window was never real.
    void Exit()
    {
        app->mainWindow = nullptr;
        app.reset();
    }

    Testing::ScratchDataFolder data;
    EditorHandle editor;
    std::unique_ptr<EngineTestApp> app;
};

TEST_F(LayoutEditorTest, TheCorrectionsAreReadWhenTheEditorFirstStarts)
{
    ASSERT_TRUE(editor.Loaded());
    EXPECT_NE(app->layoutEditor.library, nullptr);
    EXPECT_NE(app->layoutEditor.isStarted, nullptr);
    EXPECT_NE(app->layoutEditor.doEvents, nullptr);
    EXPECT_TRUE(app->layoutEditor.correctionsSaved);
    // By the time of the first start the application has settled its data folder.
    EXPECT_TRUE(app->layoutEditor.corrections.empty());
    PressF4();
    EXPECT_EQ(app->layoutEditor.corrections.size(), 3u);
}

TEST_F(LayoutEditorTest, TheDataFolderSettledAfterConstructionIsTheOneUsed)
{
    // Start-up finds the user's folder only after the application was made.
    Testing::ScratchDataFolder later;
    later.WriteCorrections("<Corrections><Correction Name=\"Later\" X=\"3\"/></Corrections>");
    PressF4();
    ASSERT_EQ(app->layoutEditor.corrections.size(), 1u);
    EXPECT_EQ(app->layoutEditor.corrections.count(u"later"), 1u);
    PressF4();
    EXPECT_EQ(later.ReadCorrections(),
              "<Corrections>\r\n\t<Correction Name=\"Later\" X=\"3\" />\r\n</Corrections>");
    EXPECT_EQ(data.ReadCorrections(), kThreeCorrections);
}

TEST_F(LayoutEditorTest, F4StartsTheEditorWindowedAndHandsItTheCorrectionsInOrder)
{
    std::string logAtStartHook = "unset";
    app->onEditorStart = [&] { logAtStartHook = editor.Log(); };
    app->isWindowed = false;
    PressF4();
    EXPECT_TRUE(app->isWindowed);
    EXPECT_EQ(app->windowsMade, 1);
    // The notification comes before Start; the records follow by lower-cased name.
    EXPECT_EQ(logAtStartHook, "");
    EXPECT_EQ(editor.Log(), "Start 0\nAddCorrection alpha\nAddCorrection Beta\nAddCorrection Zeta\n"
                            "SetLevelInfo 0\n");
    EXPECT_FALSE(app->layoutEditor.correctionsSaved);

    // Started again from a window: Start receives the main window.
    PressF4();
    app->mainWindow = FakeWindow();
    PressF4();
    EXPECT_NE(editor.Log().find("Start " + std::to_string(0x5EED) + "\n"), std::string::npos);
}

TEST_F(LayoutEditorTest, WhileTheEditorRunsTheGameStandsStill)
{
    app->cheatMode = true;
    app->widgetManager->keyDown['5'] = true;
    PressF4();
    app->widgetManager->dirty = false;
    for (int i = 0; i < 3; ++i)
        app->StepFrame(-1.0f);
    EXPECT_EQ(app->timeScale, 0);
    EXPECT_EQ(app->gameUpdates, 0);
    EXPECT_TRUE(app->widgetManager->dirty);
    // The editor does its own work once per step, and is asked twice whether it runs.
    std::string log = editor.Log();
    EXPECT_EQ(log.substr(log.find("SetLevelInfo 0\n") + 15), "DoEvents\nDoEvents\nDoEvents\n");
    EXPECT_GE(editor.StatusQueries(), 6);
    EXPECT_EQ(app->correctionsSaved, 0);
}

TEST_F(LayoutEditorTest, F4AgainStopsTheEditorAndWritesWhatItChanged)
{
    PressF4();
    // The user moves alpha and marks it shown.
    ASSERT_TRUE(editor.Move(0, 12.7f, -0.5f, true));
    PressF4();
    std::string log = editor.Log();
    EXPECT_EQ(log.substr(log.size() - 5), "Stop\n");
    EXPECT_EQ(app->correctionsSaved, 1);
    EXPECT_TRUE(app->layoutEditor.correctionsSaved);
    EXPECT_EQ(data.ReadCorrections(), "<Corrections>\r\n"
                                      "\t<Correction Name=\"alpha\" X=\"12\" Y=\"0\" />\r\n"
                                      "\t<Correction Name=\"Beta\" Y=\"3\" />\r\n"
                                      "\t<Correction Name=\"Zeta\" X=\"1\" />\r\n"
                                      "</Corrections>");

    // The next start announces the shown record again, after the records.
    PressF4();
    log = editor.Log();
    EXPECT_NE(log.find("AddCorrection Zeta\nSetCorrectionVisible alpha\nSetLevelInfo 0\n"),
              std::string::npos);
    EXPECT_EQ(app->editorStarts, 2);
}

TEST_F(LayoutEditorTest, AnEditorThatClosesItselfIsWrittenOnce)
{
    PressF4();
    editor.Close();
    app->StepFrame(-1.0f);
    EXPECT_EQ(app->correctionsSaved, 1);
    EXPECT_EQ(app->timeScale, 1);
    EXPECT_EQ(app->gameUpdates, 1);
    for (int i = 0; i < 5; ++i)
        app->StepFrame(-1.0f);
    EXPECT_EQ(app->correctionsSaved, 1);
    Exit();
    EXPECT_EQ(editor.Log().find("Stop"), std::string::npos);
}

TEST_F(LayoutEditorTest, ExitWhileTheEditorRunsStopsItAndWrites)
{
    PressF4();
    ASSERT_TRUE(editor.Move(2, 40.0f, 0.0f, false));
    std::filesystem::remove(data.CorrectionsFile());
    Exit();
    EXPECT_EQ(editor.Log().substr(editor.Log().size() - 5), "Stop\n");
    EXPECT_NE(data.ReadCorrections().find("<Correction Name=\"Zeta\" X=\"40\" />"), std::string::npos);
}

TEST_F(LayoutEditorTest, FullScreenIsRefusedWhileTheEditorRuns)
{
    PressF4();
    app->SwitchScreenMode(false, false, false);
    EXPECT_TRUE(app->isWindowed);
    EXPECT_EQ(app->windowsMade, 0);

    // Once it has closed, the switch first writes what is unsaved.
    editor.Close();
    app->SwitchScreenMode(false, false, false);
    EXPECT_FALSE(app->isWindowed);
    EXPECT_EQ(app->correctionsSaved, 1);
}

TEST_F(LayoutEditorTest, F4AfterTheEditorClosedWritesBeforeStartingAgain)
{
    PressF4();
    editor.Close();
    int savesBefore = app->correctionsSaved;
    app->onEditorStart = [&] { EXPECT_EQ(app->correctionsSaved, savesBefore + 1); };
    PressF4();
    EXPECT_EQ(app->editorStarts, 2);
}

TEST_F(LayoutEditorTest, AFailedWriteKeepsTheCorrectionsUnsaved)
{
    std::vector<std::string> failures;
    Platform::SetDebugOutputSink([&](const std::string& line) {
        if (line.find("layout corrections") != std::string::npos)
            failures.push_back(line);
    });
    PressF4();
    // The file cannot be replaced: a folder with something in it stands in its place.
    std::filesystem::remove(data.CorrectionsFile());
    data.folder.Write("data/properties/corrections.xml/keep", "kept");

    PressF4();
    EXPECT_EQ(app->correctionsSaved, 0);
    EXPECT_FALSE(app->layoutEditor.correctionsSaved);
    EXPECT_EQ(Testing::TempFolder::Read(data.CorrectionsFile() / "keep"), "kept");
    EXPECT_EQ(failures.size(), 1u);

    // The update steps do not try again at every update; the next explicit trigger does.
    for (int i = 0; i < 10; ++i)
        app->StepFrame(-1.0f);
    EXPECT_EQ(failures.size(), 1u);
    std::filesystem::remove_all(data.CorrectionsFile());
    Exit();
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_NE(data.ReadCorrections().find("<Correction Name=\"alpha\" X=\"2\" />"), std::string::npos);
    Platform::SetDebugOutputSink({});
}

class EditorWithoutStatus : public LayoutEditorTest
{
protected:
    EditorWithoutStatus() : LayoutEditorTest("nostatus") {}
};

TEST_F(EditorWithoutStatus, EveryF4StartsItAgainAndNothingIsWritten)
{
    ASSERT_EQ(app->layoutEditor.isStarted, nullptr);
    PressF4();
    PressF4();
    std::filesystem::remove(data.CorrectionsFile());
    std::string log = editor.Log();
    EXPECT_EQ(log, "Start 0\nAddCorrection alpha\nAddCorrection Beta\nAddCorrection Zeta\nSetLevelInfo 0\n"
                   "Start 0\nAddCorrection alpha\nAddCorrection Beta\nAddCorrection Zeta\nSetLevelInfo 0\n");
    app->StepFrame(-1.0f);
    EXPECT_EQ(app->timeScale, 1);
    EXPECT_EQ(app->gameUpdates, 1);
    Exit();
    EXPECT_FALSE(std::filesystem::exists(data.CorrectionsFile()));
    EXPECT_EQ(editor.Log().find("Stop"), std::string::npos);
}

TEST(NoEditor, AnAbsentLibraryChangesNothing)
{
    Testing::TempFolder empty;
    Testing::ScratchDataFolder data;
    data.WriteCorrections(kThreeCorrections);
    Platform::SetLibraryFolder(empty.Str());
    auto app = std::make_unique<EngineTestApp>();
    EXPECT_EQ(app->layoutEditor.library, nullptr);
    app->OnWindowMessage(nullptr, Platform::WM_KEYDOWN, Platform::VK_F4, 0);
    app->OnWindowMessage(nullptr, Platform::WM_KEYDOWN, Platform::VK_F4, 0);
    EXPECT_EQ(app->layoutEditor.corrections.size(), 3u);
    app->StepFrame(-1.0f);
    EXPECT_EQ(app->timeScale, 1);
    EXPECT_EQ(app->gameUpdates, 1);
    EXPECT_EQ(app->editorStarts, 0);
    std::filesystem::remove(data.CorrectionsFile());
    app.reset();
    EXPECT_FALSE(std::filesystem::exists(data.CorrectionsFile()));
    Platform::SetLibraryFolder("");
}

} // namespace

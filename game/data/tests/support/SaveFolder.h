// A scratch application-data folder for the data layer's tests, with helpers for the files in
// it, a capture of the debugger output, and a fresh start for the problems told to the player
// (no cause told yet, no box shown).
#pragma once

#include "engine/core/String.h"
#include "framework/util/Common.h"
#include "game/data/FileProblems.h"
#include "platform/system/Debug.h"
#include "platform/window/MessageBox.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace GameDataTesting
{

class SaveFolderTest : public ::testing::Test
{
protected:
    SaveFolderTest()
    {
        Vesk::SetAppDataFolder(temp.Str());
        Platform::SetDebugOutputSink([this](const std::string& text) { debugOutput += text; });
        ForgetToldFileProblems();
        Platform::ClearShownMessageBoxes();
    }
    ~SaveFolderTest() override
    {
        ForgetToldFileProblems();
        Platform::SetDebugOutputSink({});
        Vesk::SetAppDataFolder("");
    }

    // A program path below the application-data folder.
    String Path(const std::string& relative) const { return WidenString(temp.Str() + relative); }
    std::filesystem::path Native(const std::string& relative) const { return temp.Path() / relative; }
    std::string Read(const std::string& relative) const
    {
        return Testing::TempFolder::Read(Native(relative));
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Native(relative)); }

    Testing::TempFolder temp;
    std::string debugOutput;
};

} // namespace GameDataTesting

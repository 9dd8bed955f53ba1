// A scratch application-data folder for the data layer's tests, with helpers for the files in
// it, and a capture of the debugger output.
#pragma once

#include "engine/core/String.h"
#include "framework/util/Common.h"
#include "platform/system/Debug.h"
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
    }
    ~SaveFolderTest() override
    {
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

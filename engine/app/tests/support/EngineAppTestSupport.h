// Helpers of the engine application tests: an application that records its slots, a widget
// that counts its updates, the scratch folders the corrections live in, and a handle on the
// test layout editor (testing/layouteditor) through which a test reads what the program handed
// it and acts as its user.
#pragma once

#include "engine/app/VeskAppBase.h"
#include "framework/util/Common.h"
#include "framework/widgets/Widget.h"
#include "platform/libraries/Library.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Testing
{

// The folders of the two forms of the test editor, and one where no editor is.
inline std::string EditorFolder(const std::string& variant)
{
    return std::string(HM_BINARY_DIR) + "/testlibs/layouteditor-" + variant;
}

class EngineTestApp : public VeskAppBase
{
public:
    void UpdateGame() override
    {
        ++gameUpdates;
        // The game's own update runs the framework's, which updates the widget tree once.
        Vesk::VeskAppBase::Update();
    }
    void OnCorrectionsSaved() override { ++correctionsSaved; }
    void OnLayoutEditorStart() override
    {
        ++editorStarts;
        if (onEditorStart)
            onEditorStart();
    }
    // The window is not made again in the tests: only counted.
    void MakeWindow() override { ++windowsMade; }

    int gameUpdates = 0;
    int correctionsSaved = 0;
    int editorStarts = 0;
    int windowsMade = 0;
    std::function<void()> onEditorStart;
};

class CountingWidget : public Vesk::Widget
{
public:
    void Update() override
    {
        Vesk::Widget::Update();
        ++updates;
        if (log != nullptr)
            log->push_back(name);
        if (onUpdate)
            onUpdate();
    }
    void UpdateF(float fraction) override
    {
        ++fractionalUpdates;
        lastFraction = fraction;
    }

    int updates = 0;
    int fractionalUpdates = 0;
    float lastFraction = 0.0f;
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onUpdate;
};

// The test editor of one folder, held by a reference of its own so that what it logged can be
// read after the program has freed it.
class EditorHandle
{
public:
    explicit EditorHandle(const std::string& variant)
    {
        Platform::SetLibraryFolder(EditorFolder(variant));
        mModule = Platform::LoadLibraryA("LayoutEditor.dll");
        if (mModule == nullptr)
            return;
        Call<void (*)()>("EditorTestReset")();
    }
    ~EditorHandle()
    {
        if (mModule != nullptr)
            Platform::FreeLibrary(mModule);
        Platform::SetLibraryFolder("");
    }
    EditorHandle(const EditorHandle&) = delete;
    EditorHandle& operator=(const EditorHandle&) = delete;

    bool Loaded() const { return mModule != nullptr; }
    std::string Log() { return Call<const char* (*)()>("EditorTestLog")(); }
    int StatusQueries() { return Call<int (*)()>("EditorTestStatusQueries")(); }
    void Close() { Call<void (*)()>("EditorTestClose")(); }
    bool Move(int index, float x, float y, bool visible)
    {
        return Call<bool (*)(int, float, float, bool)>("EditorTestMove")(index, x, y, visible);
    }

private:
    template <class F> F Call(const char* name)
    {
        auto f = reinterpret_cast<F>(Platform::GetProcAddress(mModule, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    Platform::HMODULE mModule = nullptr;
};

// The user's data folder in a scratch folder, for one test.
class ScratchDataFolder
{
public:
    ScratchDataFolder() : mSaved(Vesk::GetAppDataFolder()) { Vesk::SetAppDataFolder(folder.Str() + "data"); }
    ~ScratchDataFolder() { Vesk::SetAppDataFolder(mSaved); }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    // The corrections file of that folder.
    std::filesystem::path CorrectionsFile() const
    {
        return folder.Path() / "data" / "properties" / "corrections.xml";
    }
    void WriteCorrections(const std::string& text) const
    {
        folder.Write("data/properties/corrections.xml", text);
    }
    std::string ReadCorrections() const { return TempFolder::Read(CorrectionsFile()); }

    TempFolder folder;

private:
    std::string mSaved;
};

} // namespace Testing

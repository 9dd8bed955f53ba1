// A stand-in of the outside layout editor for the tests. It keeps a log of every call the
// program makes, keeps the addresses of the corrections it is handed, and offers the tests a few
// more entry points to act as the editor's user: change a correction, close the editor.
#include "engine/app/LayoutCorrection.h"
#include "platform/system/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

#define EDITOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

std::string gLog;
std::vector<LayoutCorrection*> gReceived;
bool gStarted = false;
int gStatusQueries = 0;

std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
    {
        char32_t c = *text;
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void Log(const std::string& line)
{
    gLog += line + "\n";
}

} // namespace

EDITOR_EXPORT void Start(Platform::HWND window)
{
    gStarted = true;
    gReceived.clear();
    Log("Start " + std::to_string(reinterpret_cast<std::uintptr_t>(window)));
}

EDITOR_EXPORT void AddCorrection(LayoutCorrection* correction)
{
    gReceived.push_back(correction);
    Log("AddCorrection " + Utf8(correction->name));
}

EDITOR_EXPORT void SetCorrectionVisible(LayoutCorrection* correction)
{
    Log("SetCorrectionVisible " + Utf8(correction->name));
}

EDITOR_EXPORT void SetLevelInfo(int levelInfo)
{
    Log("SetLevelInfo " + std::to_string(levelInfo));
}

#ifndef HM_EDITOR_WITHOUT_STATUS
// Answers in the low byte only, as the program reads it.
EDITOR_EXPORT int IsStarted()
{
    ++gStatusQueries;
    return gStarted ? 0x7F01 : 0x7F00;
}
#endif

EDITOR_EXPORT void Stop()
{
    gStarted = false;
    Log("Stop");
}

EDITOR_EXPORT void DoEvents()
{
    Log("DoEvents");
}

// ---- For the tests ----

EDITOR_EXPORT const char* EditorTestLog()
{
    return gLog.c_str();
}

EDITOR_EXPORT int EditorTestStatusQueries()
{
    return gStatusQueries;
}

EDITOR_EXPORT void EditorTestReset()
{
    gLog.clear();
    gReceived.clear();
    gStarted = false;
    gStatusQueries = 0;
}

// The user closes the editor's window.
EDITOR_EXPORT void EditorTestClose()
{
    gStarted = false;
    Log("closed");
}

// The user moves the index-th correction handed over and marks it shown; false when there is
// no such correction.
EDITOR_EXPORT bool EditorTestMove(int index, float x, float y, bool visible)
{
    if (index < 0 || index >= static_cast<int>(gReceived.size()))
        return false;
    gReceived[static_cast<std::size_t>(index)]->x = x;
    gReceived[static_cast<std::size_t>(index)]->y = y;
    gReceived[static_cast<std::size_t>(index)]->visible = visible;
    return true;
}

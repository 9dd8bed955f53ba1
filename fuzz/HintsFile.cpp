// Fuzzes the hints reader: the input is a hints file. The reader must finish, and what it keeps
// must hold its rules: each hint under its own id, no negative id, a level range that is not
// empty, timed hints that never stop the clock, nothing current.
#include "engine/core/String.h"
#include "fuzz/FuzzInputFile.h"
#include "gameplay/HintManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput("-hints.xml", data, size);
    if (path.empty())
        return 0;
    HintManager hints(nullptr);
    hints.Load(WidenString(path));
    Check(hints.CurrentId == -1);
    Check(hints.HintsOn);
    for (const auto& [id, hint] : hints.Hints)
    {
        Check(id == hint.Id && id >= 0);
        Check(hint.StartLevel <= hint.EndLevel);
        Check(hint.StartTime < 0.0f || !hint.Stop);
        Check(!hint.Shown && hint.Fade == 0.0f);
        Check(hint.HintText.text == u" ");
    }
    // The requests of a level must hold for whatever was read.
    hints.ResetForLevel();
    for (const auto& [id, hint] : hints.Hints)
        hints.ShowHint(id);
    hints.UpdateTimedHints(1.0f);
    for (int i = 0; i < 3; ++i)
        hints.Update();
    return 0;
}

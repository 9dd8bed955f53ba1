// Fuzzes the level-file reader: the input is a level file, read twice over one record as the
// level map reads globals.xml and then a level's own file. The reader must finish, and the
// record must keep its rules: distinct needs counted from 1, the needed names matching them,
// no target name twice, the initial goals equal to the goals, a plain bonus-game name.
#include "engine/core/String.h"
#include "fuzz/FuzzInputFile.h"
#include "gameplay/LevelData.h"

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

void CheckTargets(const PestSettings& pest)
{
    for (int i = 0; i < pest.TargetNames.Count(); ++i)
        for (int j = i + 1; j < pest.TargetNames.Count(); ++j)
            Check(pest.TargetNames[i] != pest.TargetNames[j]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput("-level.xml", data, size);
    if (path.empty())
        return 0;
    LevelData level;
    level.Load(WidenString(path));
    level.Load(WidenString(path));

    Check(static_cast<int>(level.NeededNames.size()) == level.NeedItems.Count());
    for (int i = 0; i < level.NeedItems.Count(); ++i)
    {
        const NeedItem& need = level.NeedItems[i];
        Check(need.count >= 2); // every need was read twice
        Check(level.NeededNames.count(need.name) == 1 && level.Find(need.name));
        for (int j = i + 1; j < level.NeedItems.Count(); ++j)
            Check(level.NeedItems[j].name != need.name);
    }
    for (int kind = 0; kind < kGoalKinds; ++kind)
        Check(level.InitialGoalTargets[kind] == level.GoalTargets[kind]);
    CheckTargets(level.RavenSettings);
    CheckTargets(level.HareSettings);
    Check(level.MiniGameName.find_first_of(u"\\/:") == String::npos);
    Check(level.MiniGameName != u"." && level.MiniGameName != u"..");
    Check(level.MiniGameName == ToLower(level.MiniGameName));
    return 0;
}

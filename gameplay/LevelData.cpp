// Level definitions: the defaults, the level-file reader, the day's length and the needs.
#include "gameplay/LevelData.h"

#include "engine/core/MathHelpers.h"
#include "framework/files/XMLParser.h"
#include "game/data/Player.h"
#include "gameplay/AnimalId.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace
{

// Turns level XML files into a LevelData record and answers questions about it. LoadMapPoint makes
// a record with the defaults and runs Load on the shared file and then on the level's own. Load
// walks the start elements, handing the children of "need" to AddNeed and the direct children of
// "level" to ApplyAttribute, which finds the target by element first and by attribute second. The
// readers yield an optional number and Store writes only a present one, so a bad value leaves the
// default or the earlier file's value standing. GetDayTime looks up failures by LevelIndex, so it
// needs a record whose index has been set.
constexpr const char16_t* kLevelSection = u"level";
// A section is the path of the parents, without the element itself: a goose inside "need" arrives
// with the section "level/need" and the value "goose".
constexpr const char16_t* kNeedSection = u"level/need";
// The growth phases are kept as the written value times 10 / 6.
constexpr int kPhaseMultiplier = 10;
// A written 150 is kept as 150 * 10 / 6 = 250, the built-in default of the phases.
constexpr int kPhaseDivisor = 6;
constexpr float kPercent = 0.01f;

// The kind is used directly as an index into GoalTargets, so it must stay below kGoalKinds. The
// names must be lower-case, because attribute names are lower-cased before they are compared.
struct GoalName
{
    const char16_t* name;
    int kind;
};

// Where two names are given for a kind, both set it.
constexpr GoalName kGoalNames[] = {
    {u"pumpkins", 0},    {u"cabbages", 1},      {u"watermelons", 2},  {u"melons", 3},
    {u"apples", 4},      {u"apple", 4},         {u"pears", 5},        {u"pear", 5},
    {u"plums", 6},       {u"plum", 6},          {u"peaches", 7},      {u"peach", 7},
    {u"gooses", 8},      {u"gooseeggs", 9},     {u"sheeps", 10},      {u"wool", 11},
    {u"goats", 12},      {u"goatmilk", 13},     {u"hens", 14},        {u"heneggs", 15},
    {u"breads", 16},     {u"honey", 17},        {u"honeypies", 18},   {u"turkeys", 19},
    {u"cows", 20},       {u"cowmilk", 21},      {u"sourcream", 22},   {u"cheese", 23},
    {u"melonpies", 24},  {u"melonpie", 24},     {u"applepies", 25},   {u"applepie", 25},
    {u"plumpies", 26},   {u"plumpie", 26},      {u"pumpkinpies", 27}, {u"pumpkinpie", 27},
    {u"brownwool", 28},  {u"brownwools", 28},   {u"peachcurds", 29},  {u"peachcurd", 29},
    {u"scarfs", 30},     {u"scarf", 30},        {u"threads", 31},     {u"woolmittens", 32},
    {u"woolmitten", 32}, {u"pearyoghurts", 33}, {u"pearyoghurt", 33}, {u"turkeyeggs", 34},
    {u"turkeyegg", 34},  {u"brownsheeps", 35},  {u"brownsheep", 35},  {u"browncows", 36},
    {u"browncow", 36},   {u"whitegoats", 37},   {u"whitegoat", 37},   {u"money", kMoneyGoalKind},
};

// The animal kinds whose producers' waiting time a file may set.
constexpr const char16_t* kWaitDelayKinds[] = {u"sheep",     u"cow",      u"goat",
                                               u"whitegoat", u"browncow", u"brownsheep"};

// Takes 64 bits so that callers can multiply first and have the result checked here, before a cast
// could change the value.
std::optional<int> NarrowNumber(std::int64_t value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The value as a 32-bit number, or nothing when it is none.
std::optional<int> ReadNumber(const String& value)
{
    // A thrown int is turned into "no number" here, so one bad attribute does not end the reading
    // of the whole file.
    try
    {
        return NarrowNumber(StringToInt(value));
    }
    catch (int)
    {
        return std::nullopt;
    }
}

// A time in seconds as ticks.
std::optional<int> ReadTicks(const String& value)
{
    std::optional<int> n = ReadNumber(value);
    if (!n)
        return n;
    // Widened before the multiplication, since an int product could overflow: 240 seconds become
    // 24000 ticks, while 21474837 seconds would give 2147483700, above the int limit, and are
    // dropped.
    return NarrowNumber(static_cast<std::int64_t>(*n) * kTicksPerSecond);
}

// A growth phase: times 10, then divided by 6 with the quotient truncated towards zero.
std::optional<int> ReadPhase(const String& value)
{
    std::optional<int> n = ReadNumber(value);
    if (!n)
        return n;
    // The range check falls on the tenfold value, before the division. A written 100 gives 1000,
    // then 166 after truncation.
    std::optional<int> tens = NarrowNumber(static_cast<std::int64_t>(*n) * kPhaseMultiplier);
    if (!tens)
        return tens;
    return *tens / kPhaseDivisor;
}

// Keeps the rule that a dropped value never touches its target; the answer tells whether something
// was written.
bool Store(int& target, std::optional<int> value)
{
    if (!value)
        return false;
    target = *value;
    return true;
}

// A bonus game's file name is joined to the bonus games' folder: only a plain name stays there.
bool IsPlainFileName(const String& name)
{
    // These two contain none of the characters refused below, so the loop alone would let them
    // through.
    if (name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
    {
        // Both kinds of slash would lead into another folder and a colon could name a drive;
        // control characters are refused as well.
        if (c == u'\\' || c == u'/' || c == u':' || c < u' ')
            return false;
    }
    return true;
}

bool IsWaitDelayKind(const String& element)
{
    for (const char16_t* kind : kWaitDelayKinds)
    {
        if (element == kind)
            return true;
    }
    return false;
}

} // namespace

String LevelFileName(int levelIndex)
{
    // Files count from 1 and indexes from 0: index 0 gives level01.xml, index 9 gives level10.xml.
    // Three digits stay as they are, so index 99 gives level100.xml.
    int number = levelIndex + 1;
    String digits = IntToString(number);
    if (digits.size() < 2)
        digits = u"0" + digits;
    return u"properties\\level" + digits + u".xml";
}

// The position in the name table is also the index into AnimalTimings, so reordering the names
// alone changes nothing in the files' meaning, but any code with fixed indexes would have to
// follow.
int FindAnimalTiming(const String& name)
{
    for (int i = 0; i < kAnimalTimingKinds; ++i)
    {
        if (name == kAnimalTimingNames[i])
            return i;
    }
    return -1;
}

int FindPlantTiming(const String& name)
{
    for (int i = 0; i < kPlantTimingKinds; ++i)
    {
        if (name == kPlantTimingNames[i])
            return i;
    }
    return -1;
}

LevelData::LevelData() = default;

bool LevelData::Find(const String& name) const
{
    // Looks up with find, which inserts nothing. The name is only lower-cased, not turned into its
    // adult's, so asking for "gosling" misses a need stored as "goose".
    return NeededNames.find(ToLower(name)) != NeededNames.end();
}

int LevelData::GetDayTime(gc<Player> player) const
{
    // Without a player or current progress there are no failures to count, so the plain length
    // applies.
    if (!player || player->current == nullptr)
        return Time;
    const std::map<int, int>& failures = player->current->failCounts;
    auto found = failures.find(LevelIndex);
    if (found == failures.end())
        return Time;
    // The step is rounded once and then multiplied by the failures. With Time 180 and FailValue 25
    // it is 45, so two failures give 270 seconds; with Time 150 it is 37.5, rounded to 38, so two
    // give 226.
    float step = RoundHalfUp(static_cast<float>(FailValue) * kPercent * static_cast<float>(Time));
    // Extreme file values could leave the 32-bit range: the day's length stops at its ends.
    double day = static_cast<double>(Time) + static_cast<double>(found->second) * static_cast<double>(step);
    // The clamp must come before the cast, because converting a double outside the int range is
    // undefined. A double holds both int limits exactly.
    return static_cast<int>(std::clamp(day, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

void LevelData::AddNeed(const String& elementName)
{
    // The adult's name is taken before the comparison, so a gosling and a goose share one entry
    // "goose" with a count of 2.
    String item = ToLower(GetAdultAnimalId(elementName));
    for (NeedItem& need : NeedItems)
    {
        if (need.name == item)
        {
            // The count stops at the int maximum instead of overflowing.
            if (need.count < std::numeric_limits<int>::max())
                ++need.count;
            return;
        }
    }
    // NeedItems and NeededNames must grow together: Find reads only the map, while the counts live
    // only in the list.
    NeedItems.Add(NeedItem{item, 1});
    NeededNames[item] = true;
}

// The setting names are tested before the targets, so "count" can't become a target name. Names
// that belong to the other pest fall through: "trackid" on a raven is treated as a target.
bool LevelData::ApplyPestAttribute(PestSettings& pest, bool raven, const String& key, const String& value)
{
    if (key == u"throwdelay")
        return Store(pest.ThrowDelay, ReadTicks(value));
    if (key == u"mindelay")
        return Store(pest.MinDelay, ReadTicks(value));
    if (key == u"maxdelay")
        return Store(pest.MaxDelay, ReadTicks(value));
    if (key == u"count")
        return Store(pest.Count, ReadNumber(value));
    if (raven && key == u"eatcount")
        return Store(pest.EatCount, ReadNumber(value));
    if (!raven && key == u"trackid")
        return Store(pest.TrackId, ReadNumber(value));
    if (!raven && key == u"wild")
        return Store(pest.Wild, ReadNumber(value));
    // Any other name is a target: 1 adds it, any other number takes it away.
    std::optional<int> n = ReadNumber(value);
    if (!n)
        return false;
    if (*n == 1)
    {
        // The shared file and the level's own may both set the same target; the test keeps each
        // name in the list once.
        if (!pest.TargetNames.Contains(key))
            pest.TargetNames.Add(key);
    }
    else
    {
        // This lets a level's own file take back a target that the shared file added, for example
        // with grain="0".
        pest.TargetNames.Remove(key);
    }
    return true;
}

// False means only that a value was dropped. An unknown element or attribute is ignored and
// answers true.
bool LevelData::ApplyAttribute(const String& element, const String& key, const String& value)
{
    // First by element: the pests, the goals and the background.
    if (element == u"raven" || element == u"hare")
        return ApplyPestAttribute(element == u"raven" ? RavenSettings : HareSettings, element == u"raven",
                                  key, value);
    if (element == u"goal")
    {
        // The number is read before the name is looked up: a goal that is no number is dropped
        // whatever its name.
        std::optional<int> n = ReadNumber(value);
        if (!n)
            return false;
        for (const GoalName& goal : kGoalNames)
        {
            if (key == goal.name)
                GoalTargets[goal.kind] = *n;
        }
        return true;
    }
    if (element == u"background" && key == u"value")
        return Store(Background, ReadNumber(value));

    // Then by attribute.
    if (key == u"file")
    {
        // A "file" attribute on another element is ignored without its value being checked.
        if (element != u"minigame")
            return true;
        if (!IsPlainFileName(value))
            return false;
        MiniGameName = value;
        return true;
    }
    // Handles "value" for all remaining elements and returns, so the tests below see only the
    // other attribute names.
    if (key == u"value")
    {
        if (element == u"money")
            return Store(Money, ReadNumber(value));
        if (element == u"time")
            return Store(Time, ReadNumber(value));
        if (element == u"animalwait")
            return Store(AnimalWait, ReadNumber(value));
        return true;
    }
    if (element == u"time")
    {
        if (key == u"failvalue")
            return Store(FailValue, ReadNumber(value));
        if (key == u"failmood")
            return Store(FailMood, ReadNumber(value));
        if (key == u"remind")
            return Store(Remind, ReadNumber(value));
        if (key == u"moneypersecond")
            return Store(MoneyPerSecond, ReadNumber(value));
        return true;
    }
    int animal = FindAnimalTiming(element);
    if (animal >= 0)
    {
        AnimalTiming& timing = AnimalTimings[animal];
        if (key == u"eatdelay")
            return Store(timing.EatDelay, ReadTicks(value));
        if (key == u"drinkdelay")
            return Store(timing.DrinkDelay, ReadTicks(value));
        if (key == u"eatcount")
            return Store(timing.EatCount, ReadNumber(value));
        // On any other animal "waitdelay" is ignored, and its WaitDelay keeps the default.
        if (key == u"waitdelay" && IsWaitDelayKind(element))
            return Store(timing.WaitDelay, ReadTicks(value));
        return true;
    }
    int plant = FindPlantTiming(element);
    if (plant >= 0)
    {
        PlantTiming& timing = PlantTimings[plant];
        if (key == u"phase1")
            return Store(timing.Phase1, ReadPhase(value));
        if (key == u"phase2")
            return Store(timing.Phase2, ReadPhase(value));
        if (key == u"phase3")
            return Store(timing.Phase3, ReadPhase(value));
        if (key == u"waterdelay")
            return Store(timing.WaterDelay, ReadTicks(value));
        if (key == u"hoedelay")
            return Store(timing.HoeDelay, ReadTicks(value));
        if (key == u"handdelay")
            return Store(timing.HandDelay, ReadTicks(value));
    }
    return true;
}

GameFileProblem LevelData::Load(const String& fileName)
{
    GameFileProblem problem;
    problem.file = NarrowString(fileName);
    Vesk::XMLParser parser;
    // A file that cannot be opened delivers no element: the record keeps what it had. A level
    // without a file of its own plays with the shared values, so that is no fault.
    const bool opened = parser.OpenFile(problem.file);
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        // End tags and text carry no settings; attributes come with the start element.
        if (element.mType != Vesk::XMLElement::TYPE_START)
            continue;
        String section = ToLower(element.mSection);
        if (section == kNeedSection)
        {
            AddNeed(element.mValue);
        }
        else if (section == kLevelSection)
        {
            String tag = ToLower(element.mValue);
            // In the map's order, ascending names: of two attributes that set one value, the
            // later name wins.
            for (const auto& [name, value] : element.mAttributes)
                ApplyAttribute(tag, ToLower(name), ToLower(value));
        }
    }
    // Runs after every load, even of a file that did not open, so after the second load the copy
    // holds the targets of both files together.
    std::copy(std::begin(GoalTargets), std::end(GoalTargets), std::begin(InitialGoalTargets));
    if (opened && parser.HasFailed())
    {
        problem.error = parser.GetErrorText();
        problem.line = parser.GetCurrentLineNum();
    }
    return problem;
}

gc<LevelData> LevelData::LoadMapPoint(int levelIndex, GameFileProblem* problem)
{
    gc<LevelData> data(new LevelData());
    // The order matters: the level's own file comes second so that its values replace the shared
    // ones.
    for (const String& file : {String(kGlobalLevelFile), LevelFileName(levelIndex)})
    {
        GameFileProblem found = data->Load(file);
        // Both files are loaded even when the first is damaged. Only the first problem is kept,
        // and one that the caller's record already holds is not overwritten.
        if (problem != nullptr && found.Failed() && !problem->Failed())
            *problem = found;
    }
    data->LevelIndex = levelIndex;
    return data;
}

// LevelData: the definition of one level of the map: its goal targets, the length of its day,
// its start money, how its pests behave, how fast each kind of animal gets hungry and thirsty,
// how fast each kind of plant grows and how long it waits for work, the scenery variant, whether
// the map point is a bonus game, and the items the level needs.
//
// Every value has a built-in default. The level map makes one record per map point and loads
// two files into it, one over the other: "properties\globals.xml", the values shared by all
// levels, then the level's own "properties\levelNN.xml" (NN the level number with two digits).
// Both have this format:
//
//   <level>
//       <goal breads="5" money="300"/>
//       <time value="240" failvalue="25"/>
//       <raven mindelay="8" maxdelay="15" count="2" grain="1" clover="1"/>
//       <cow eatdelay="25" waitdelay="120"/>
//       <pumpkin phase1="150" waterdelay="60"/>
//       <need><goose/><bakery/></need>
//   </level>
//
// Each direct child of "level" is a settings element whose attributes carry values; each
// element inside "need" names a needed item (its attributes are not read; a young animal is
// needed as its adult, and a name given twice, in one file or in both, counts twice). Element
// and attribute names are read in any letter case, values are lower-cased. A number is an
// optional "-" and the digits 0 to 9 only, the empty text being 0; an attribute whose value is
// no number, or whose number or stored value leaves the 32-bit range, is dropped and its target
// keeps what it had. The attributes of one element apply in ascending order of their names, so
// of "apple" and "apples" on one goal the second wins; later elements win over earlier ones.
// Whatever the reader does not know is ignored. [s] is a time in seconds, kept in ticks of 10 ms
// (times 100); [p] a growth phase, kept as the value times 10 / 6 (truncated).
//
//   element       attributes (default)
//   goal          one per goal kind: the target (0, no goal): pumpkins cabbages watermelons melons
//                 apples|apple pears|pear plums|plum peaches|peach gooses gooseeggs sheeps wool
//                 goats goatmilk hens heneggs breads honey honeypies turkeys cows cowmilk
//                 sourcream cheese melonpies|melonpie applepies|applepie plumpies|plumpie
//                 pumpkinpies|pumpkinpie brownwool|brownwools peachcurds|peachcurd scarfs|scarf
//                 threads woolmittens|woolmitten pearyoghurts|pearyoghurt turkeyeggs|turkeyegg
//                 brownsheeps|brownsheep browncows|browncow whitegoats|whitegoat (kinds 0 to 37
//                 in this order), money (kind 99)
//   money         value: start money (0)
//   time          value: day length in seconds (180); failvalue: per cent of it added per failed
//                 attempt (25); failmood: per cent added to waiting times per failed attempt (25);
//                 remind: seconds between a building's reminders (25); moneypersecond: time
//                 bonus per second left (4)
//   animalwait    value: seconds the pans' waiting rings last (20)
//   background    value: scenery variant 1 to 3 (1)
//   minigame      file: the bonus game's file name, plain (no folder, drive, "." or ".."); a
//                 point with one is a bonus game (none)
//   raven         throwdelay[s] (10), mindelay[s] (5), maxdelay[s] (10), count (2), eatcount
//                 (1); any other name: 1 adds it to the fields the ravens go for ("grain",
//                 "clover", "hay"), another number takes it away (none)
//   hare          throwdelay[s] (10), mindelay[s] (5), maxdelay[s] (10), count (2), trackid (1),
//                 wild (0); any other name as for the raven
//   gosling goose lamb sheep cow calf turkey turkeykid goat goatkid whitegoat whitegoatkid hen
//   chicken browncalf browncow brownlamb brownsheep
//                 eatdelay[s] (20), drinkdelay[s] (10), eatcount (1); waitdelay[s] (120) only on
//                 sheep, cow, goat, whitegoat, browncow and brownsheep
//   pumpkin cabbage watermelon melon apple peach pear plum flower
//                 phase1[p] phase2[p] phase3[p] (150 each: kept 250), waterdelay[s]
//                 hoedelay[s] handdelay[s] (60 each)
//   need          children: the needed items by element name (none)
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "game/data/FileProblems.h"
#include "game/data/NeedItem.h"

#include <map>

class Player;

// Goal kinds 0..99; 99 is the money target.
inline constexpr int kGoalKinds = 100;
inline constexpr int kMoneyGoalKind = 99;
inline constexpr int kAnimalTimingKinds = 18;
inline constexpr int kPlantTimingKinds = 9;
// One fixed update step is a tick; the files give seconds.
inline constexpr int kTicksPerSecond = 100;

// The file names of the level map: the shared file and the one of the 0-based level index.
inline constexpr const char16_t* kGlobalLevelFile = u"properties\\globals.xml";
String LevelFileName(int levelIndex);

// How one kind of pest behaves.
struct PestSettings
{
    // The lower-case names set to 1 in the pest's element: for ravens the fields they go for
    // ("grain", "clover", "hay"). No name twice.
    List<String> TargetNames;
    int ThrowDelay = 1000; // ticks
    // The random wait between two arrivals lies between these (ticks).
    int MinDelay = 500;
    int MaxDelay = 1000;
    // The most pests of the kind about at once.
    int Count = 2;
    int EatCount = 1;
    int TrackId = 1;
    int Wild = 0;
};

// How one kind of animal gets hungry and thirsty, in ticks, and how long a producer waits.
struct AnimalTiming
{
    int EatDelay = 2000;
    int DrinkDelay = 1000;
    int EatCount = 1;
    int WaitDelay = 12000;
};

// How one kind of plant grows (the phases, file value times 10 / 6) and waits for work (ticks).
struct PlantTiming
{
    int Phase1 = 250;
    int Phase2 = 250;
    int Phase3 = 250;
    int WaterDelay = 6000;
    int HoeDelay = 6000;
    int HandDelay = 6000;
};

// The element names of AnimalTimings and PlantTimings, by index.
inline constexpr const char16_t* kAnimalTimingNames[kAnimalTimingKinds] = {
    u"gosling", u"goose",     u"lamb",      u"sheep",    u"cow",       u"calf",
    u"turkey",  u"turkeykid", u"goat",      u"goatkid",  u"whitegoat", u"whitegoatkid",
    u"hen",     u"chicken",   u"browncalf", u"browncow", u"brownlamb", u"brownsheep",
};
inline constexpr const char16_t* kPlantTimingNames[kPlantTimingKinds] = {
    u"pumpkin", u"cabbage", u"watermelon", u"melon", u"apple", u"peach", u"pear", u"plum", u"flower",
};
// The index of the kind of that lower-case name, or -1.
int FindAnimalTiming(const String& name);
int FindPlantTiming(const String& name);

class LevelData
{
public:
    // Every default; no needs, no bonus game.
    LevelData();
    // The record of a map point (0-based): the defaults, globals.xml over them, the level's own
    // file over that, and the index. The first of the two files that is damaged, when given
    // somewhere to put it.
    static gc<LevelData> LoadMapPoint(int levelIndex, GameFileProblem* problem = nullptr);

    // Reads one level file over the record and then copies GoalTargets to InitialGoalTargets.
    // It never fails as a whole: a file that cannot be opened changes nothing else (and is no
    // fault), a damaged one keeps what was read before the damage and is answered with the
    // parser's error.
    GameFileProblem Load(const String& fileName);
    // Whether the level needs the item (in any letter case). Young animals are needed under
    // their adult's name: a need for "gosling" is found as "goose".
    bool Find(const String& name) const;
    // The day's length in seconds for the player: Time, plus FailValue per cent of it (rounded
    // half up) for every attempt at the level the player's current progress has failed.
    int GetDayTime(gc<Player> player) const;

    // The lower-case names of NeedItems, each mapped to true.
    std::map<String, bool> NeededNames;
    // What the level needs, in order of first appearance; distinct names, counts of 1 or more.
    List<NeedItem> NeedItems;
    // The target of each goal kind; 0 is no goal of that kind.
    int GoalTargets[kGoalKinds] = {};
    // GoalTargets as the last load left them; the briefing puts them back before a level.
    int InitialGoalTargets[kGoalKinds] = {};
    int Money = 0;
    // Seconds.
    int Time = 180;
    // Per cent of Time added to the day for each failed attempt.
    int FailValue = 25;
    // Per cent added to the waiting times of animals, plants and products per failed attempt.
    int FailMood = 25;
    // The 0-based map point; -1 until the map places the record.
    int LevelIndex = -1;
    // Seconds that the pans' waiting rings last.
    int AnimalWait = 20;
    // The bonus game's file name, lower-case and plain (no folder, no drive); empty for an
    // ordinary level.
    String MiniGameName;
    // The scenery variant, 1 to 3.
    int Background = 1;
    // Seconds between a building's reminders.
    int Remind = 25;
    // Time bonus per second left on the clock.
    int MoneyPerSecond = 4;
    PestSettings RavenSettings;
    PestSettings HareSettings;
    AnimalTiming AnimalTimings[kAnimalTimingKinds];
    PlantTiming PlantTimings[kPlantTimingKinds];

private:
    void AddNeed(const String& elementName);
    // One attribute of a settings element, name and value lower-cased. False when the value is
    // dropped (no number where one is read, or a number out of range).
    bool ApplyAttribute(const String& element, const String& key, const String& value);
    bool ApplyPestAttribute(PestSettings& pest, bool raven, const String& key, const String& value);
};

// PlayerProgress: a player's progress in one game mode: money, owned items and animals, open
// levels, the levels marked disabled, gold or failed, and per level a snapshot of what the
// player owned when that level was started, so an earlier level can be replayed with the
// inventory of its time while the latest inventory is held aside in the saved state.
//
// The inventory is the items, the new items and the 18 animal counts; snapshots, the saved
// state and replays exchange only the inventory. Money, levels, game money, the level lists and
// the fail counts belong to the record alone.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "game/data/EasedCounter.h"
#include "game/data/NeedItem.h"
#include "platform/system/WinTypes.h"

#include <map>

namespace Vesk
{
class XMLParser;
}

class PlayerProgress
{
public:
    // An empty progress holding the single item "pumpkin", one open level and no money. With
    // withSaved it gets a saved state (a record of its own, without one) holding a copy of its
    // inventory: the two mode records of a player have one, snapshots do not.
    explicit PlayerProgress(bool withSaved);
    // Copies every field; the snapshot records and the saved state are shared, not duplicated.
    PlayerProgress(const PlayerProgress&) = default;
    PlayerProgress& operator=(const PlayerProgress&) = default;

    int GetMoney() const { return money.GetValue(); }
    // Starts a change of the money (negative amounts pay) and returns the new true amount.
    int AddMoney(int amount) { return money.Add(amount); }
    int GetExtraMoney() const { return extraMoney.GetValue(); }
    int AddExtraMoney(int amount) { return extraMoney.Add(amount); }

    // Whether the player has what the need asks for: an animal kind needs at least the count of
    // that kind, young and grown summed; any other name needs the item (the count plays no
    // part). The name is taken in any letter case.
    bool MeetsNeed(const NeedItem& need) const;

    // Replaces to's inventory by from's; returns to.
    static PlayerProgress& CopyInventory(const PlayerProgress& from, PlayerProgress& to);

    // Records the inventory at the start of the 0-based level (a negative level stores none).
    void StoreLevelStart(int level);
    // Makes the inventory match the selected map point: the newest open level (or -1) brings
    // back the latest inventory, an earlier level its snapshot (the latest held aside).
    void SelectLevel(int level);

    // Reads one progress section from an open parser. `path` is the section's path below the
    // root ("arcade", "casual", or for a snapshot e.g. "arcade/saved05"), `endName` the lower-case
    // name of the element that closes it. The caller tells a damaged file by the parser.
    void Load(Vesk::XMLParser& parser, const String& path, const String& endName);
    // Writes the section to a file of OpenFileForWrite, always with the latest inventory (a
    // replay in progress keeps its own in memory). A failed write throws the engine's failure
    // signal; the caller then abandons the file.
    void Save(Platform::HANDLE file) const;

    EasedCounter money;
    // The level's or bonus game's money counter while one is played; not saved.
    EasedCounter extraMoney;
    // By 0-based level index: the inventory when that level was started.
    std::map<int, gc<PlayerProgress>> snapshots;
    // The earlier level whose snapshot is loaded here, or -1 at the newest open level.
    int replayedLevel = -1;
    // The latest inventory while an earlier level is replayed; null in snapshots.
    gc<PlayerProgress> savedState;
    // Lower-case ids of owned items, in order of acquisition.
    List<String> items;
    // The ids the shop appends at each purchase; not saved, not part of the inventory.
    List<String> boughtItems;
    List<int> disabledLevels;
    List<int> goldLevels;
    // By 0-based level index; only counts above 0 are read from a file.
    std::map<int, int> failCounts;
    // Items the shop marks as new.
    List<String> newItems;

    int chickens = 0;
    int hens = 0;
    int goslings = 0;
    int gooses = 0;
    int lambs = 0;
    int sheeps = 0;
    int goatKids = 0;
    int goats = 0;
    int whiteGoatKids = 0;
    int whiteGoats = 0;
    int calfs = 0;
    int cows = 0;
    int turkeyKids = 0;
    int turkeys = 0;
    int brownLambs = 0;
    int brownSheeps = 0;
    int brownCalfs = 0;
    int brownCows = 0;

    // The number of map points open to the player; the newest open level is levels - 1.
    int levels = 1;
    // The game total that the end of each level and bonus game sets.
    int gameMoney = 0;
    // The newest level was completed with every level already open; not saved.
    bool completed = false;
};

// Whether the progress owns the item (or animals of the kind), the name in any letter case.
bool HasItem(const PlayerProgress* progress, const String& name);

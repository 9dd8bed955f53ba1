// The progress records: money, needs, snapshots and replays, and the progress sections of the
// player files.
#include "game/data/PlayerProgress.h"

#include "engine/core/FileSystem.h"
#include "engine/core/TextFile.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Debug.h"

#include <cstdint>
#include <limits>
#include <set>

namespace
{

using Count = int PlayerProgress::*;

// The animal counts as the files name them, in the order they are written.
struct NamedCount
{
    const char16_t* name;
    Count count;
};
constexpr NamedCount kAnimalCounts[] = {
    {u"goslings", &PlayerProgress::goslings},
    {u"gooses", &PlayerProgress::gooses},
    {u"lambs", &PlayerProgress::lambs},
    {u"sheeps", &PlayerProgress::sheeps},
    {u"goatkids", &PlayerProgress::goatKids},
    {u"goats", &PlayerProgress::goats},
    {u"calfs", &PlayerProgress::calfs},
    {u"cows", &PlayerProgress::cows},
    {u"chickens", &PlayerProgress::chickens},
    {u"hens", &PlayerProgress::hens},
    {u"turkeykids", &PlayerProgress::turkeyKids},
    {u"turkeys", &PlayerProgress::turkeys},
    {u"brownlambs", &PlayerProgress::brownLambs},
    {u"brownsheeps", &PlayerProgress::brownSheeps},
    {u"browncalfs", &PlayerProgress::brownCalfs},
    {u"browncows", &PlayerProgress::brownCows},
    {u"whitegoatkids", &PlayerProgress::whiteGoatKids},
    {u"whitegoats", &PlayerProgress::whiteGoats},
};

// The names a need may give for an animal kind, young first, and the two counts it sums.
struct AnimalKind
{
    const char16_t* young;
    const char16_t* grown;
    Count youngCount;
    Count grownCount;
};
constexpr AnimalKind kAnimalKinds[] = {
    {u"gosling", u"goose", &PlayerProgress::goslings, &PlayerProgress::gooses},
    {u"lamb", u"sheep", &PlayerProgress::lambs, &PlayerProgress::sheeps},
    {u"goatkid", u"goat", &PlayerProgress::goatKids, &PlayerProgress::goats},
    {u"calf", u"cow", &PlayerProgress::calfs, &PlayerProgress::cows},
    {u"chicken", u"hen", &PlayerProgress::chickens, &PlayerProgress::hens},
    {u"turkeykid", u"turkey", &PlayerProgress::turkeyKids, &PlayerProgress::turkeys},
    {u"browncalf", u"browncow", &PlayerProgress::brownCalfs, &PlayerProgress::brownCows},
    {u"brownlamb", u"brownsheep", &PlayerProgress::brownLambs, &PlayerProgress::brownSheeps},
    {u"whitegoatkid", u"whitegoat", &PlayerProgress::whiteGoatKids, &PlayerProgress::whiteGoats},
};

// Every count line pads its name to the longest one, "whitegoatkids", so that the opening
// quotes stand in one column.
constexpr std::size_t kCountColumn = 13;

// An id written back as an element name must read back as the same name: no markup
// characters, no blanks, nothing that ends a name.
bool IsWritableName(const String& name)
{
    if (name.empty())
        return false;
    for (char16_t c : name)
    {
        if (c <= u' ' || c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\'' || c == u'/' ||
            c == u'=' || c == u'?' || c == u'!' || !IsStorableCharacter(c))
            return false;
    }
    return true;
}

// A 1-based level number from a file as a 0-based index. False when the text is no number, or
// the index would not fit.
bool LevelIndexFromText(const String& text, int* index)
{
    std::int64_t number = 0;
    try
    {
        number = StringToInt(text);
    }
    catch (int)
    {
        return false;
    }
    if (number - 1 < std::numeric_limits<int>::min())
        return false;
    *index = static_cast<int>(number - 1);
    return true;
}

// A number that reads as 0 when the text is none.
int NumberOrZero(const String& text)
{
    try
    {
        return static_cast<int>(StringToInt(text));
    }
    catch (int)
    {
        return 0;
    }
}

String LevelNumberText(int index)
{
    return WidenString(std::to_string(static_cast<std::int64_t>(index) + 1));
}

// A snapshot's element name: "Saved" and the 1-based level number, at least two digits.
String SnapshotName(int index)
{
    String number = LevelNumberText(index);
    if (number.size() == 1)
        number.insert(number.begin(), u'0');
    return u"Saved" + number;
}

// The 0-based level that a snapshot element names by its last two characters, which must be
// digits.
bool SnapshotLevel(const String& name, int* index)
{
    if (name.size() < 2)
        return false;
    char16_t tens = name[name.size() - 2];
    char16_t ones = name[name.size() - 1];
    if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9')
        return false;
    *index = (tens - u'0') * 10 + (ones - u'0') - 1;
    return true;
}

void WriteList(Platform::HANDLE file, const char16_t* name, const List<String>& ids)
{
    WriteFileLine(file, String(u"\t<") + name + u">");
    for (const String& id : ids)
    {
        if (!IsWritableName(id))
        {
            // It could not be read back, and would make the whole file unreadable.
            Vesk::OutputDebug(u"Item id \"%s\" cannot be stored in a player file\n", id.c_str());
            continue;
        }
        WriteFileLine(file, u"\t\t<" + id + u"/>");
    }
    WriteFileLine(file, String(u"\t</") + name + u">");
}

void WriteLevelList(Platform::HANDLE file, const char16_t* name, const List<int>& levels)
{
    WriteFileLine(file, String(u"\t<") + name + u">");
    for (int level : levels)
        WriteFileLine(file, u"\t\t<" + LevelNumberText(level) + u"/>");
    WriteFileLine(file, String(u"\t</") + name + u">");
}

void WriteCount(Platform::HANDLE file, const String& name, int value)
{
    String padding(name.size() < kCountColumn ? kCountColumn - name.size() : 0, u' ');
    WriteFileLine(file, u"\t<" + name + u" count=" + padding + u"\"" + IntToString(value) + u"\"/>");
}

} // namespace

PlayerProgress::PlayerProgress(bool withSaved)
{
    items.Add(u"pumpkin");
    if (withSaved)
    {
        savedState = gc<PlayerProgress>(new PlayerProgress(false));
        CopyInventory(*this, *savedState);
    }
}

bool PlayerProgress::MeetsNeed(const NeedItem& need) const
{
    String name = ToLower(need.name);
    for (const AnimalKind& kind : kAnimalKinds)
    {
        if (name == kind.young || name == kind.grown)
        {
            std::int64_t owned = static_cast<std::int64_t>(this->*kind.youngCount) + this->*kind.grownCount;
            return owned >= need.count;
        }
    }
    return items.Contains(name);
}

PlayerProgress& PlayerProgress::CopyInventory(const PlayerProgress& from, PlayerProgress& to)
{
    if (&from == &to)
        return to;
    to.items = from.items;
    to.newItems = from.newItems;
    for (const NamedCount& named : kAnimalCounts)
        to.*named.count = from.*named.count;
    return to;
}

void PlayerProgress::StoreLevelStart(int level)
{
    if (replayedLevel < 0 && savedState)
        CopyInventory(*this, *savedState);
    auto found = snapshots.find(level);
    if (found != snapshots.end())
    {
        CopyInventory(*this, *found->second);
        return;
    }
    if (level < 0)
        return;
    gc<PlayerProgress> snapshot(new PlayerProgress(false));
    // Outside a replay the saved state has just taken this record's inventory, so the new
    // snapshot equals the current inventory.
    CopyInventory(savedState ? *savedState : *this, *snapshot);
    snapshots[level] = snapshot;
}

void PlayerProgress::SelectLevel(int level)
{
    if (level == levels - 1)
        level = -1;
    if (level == replayedLevel)
        return;
    if (level < 0)
    {
        if (savedState)
            CopyInventory(*savedState, *this);
        replayedLevel = -1;
        return;
    }
    if (replayedLevel < 0 && savedState)
        CopyInventory(*this, *savedState);
    auto found = snapshots.find(level);
    if (found != snapshots.end())
    {
        CopyInventory(*found->second, *this);
        replayedLevel = level;
        return;
    }
    if (savedState)
        CopyInventory(*savedState, *this);
    replayedLevel = -1;
}

void PlayerProgress::Load(Vesk::XMLParser& parser, const String& path, const String& endName)
{
    const String section = u"player/" + path;
    const String itemsSection = section + u"/items";
    const String disabledSection = section + u"/disabledlevels";
    const String goldSection = section + u"/goldlevels";
    const String failSection = section + u"/faillevels";
    const String newItemsSection = section + u"/newitems";

    // What the lists already hold, so that a long list of repeated names stays quick to read.
    std::set<String> ownedItems(items.begin(), items.end());
    std::set<int> disabled(disabledLevels.begin(), disabledLevels.end());
    std::set<int> gold(goldLevels.begin(), goldLevels.end());
    auto addLevel = [](List<int>& list, std::set<int>& known, const String& name) {
        int index = 0;
        if (LevelIndexFromText(name, &index) && known.insert(index).second)
            list.Add(index);
    };

    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        String s = ToLower(element.mSection);
        String n = ToLower(element.mValue);
        // Only the tag that closes this very section ends it; an element of the same name
        // further in does not.
        if (element.mType == Vesk::XMLElement::TYPE_END)
        {
            if (n == endName && s == section)
                break;
            continue;
        }
        if (element.mType != Vesk::XMLElement::TYPE_START)
            continue;

        if (s == itemsSection)
        {
            if (IsWritableName(n) && ownedItems.insert(n).second)
                items.Add(n);
        }
        else if (s == disabledSection)
        {
            addLevel(disabledLevels, disabled, n);
        }
        else if (s == goldSection)
        {
            addLevel(goldLevels, gold, n);
        }
        else if (s == failSection)
        {
            int index = 0;
            if (!LevelIndexFromText(n, &index))
                continue;
            std::int64_t fails = 0;
            bool readable = true;
            for (const auto& [name, value] : element.mAttributes)
            {
                if (ToLower(name) != u"fails")
                    continue;
                try
                {
                    fails = StringToInt(ToLower(value));
                }
                catch (int)
                {
                    readable = false;
                }
            }
            if (readable && fails > 0)
                failCounts[index] = static_cast<int>(fails);
        }
        else if (s == newItemsSection)
        {
            if (IsWritableName(n))
                newItems.Add(n);
        }
        else if (s == section && StartsWith(n, u"saved"))
        {
            // Only the mode records keep snapshots; a snapshot of a snapshot is never written,
            // and reading one would let a file nest the reader without end.
            int level = 0;
            if (!savedState || !SnapshotLevel(n, &level))
                continue;
            gc<PlayerProgress> snapshot(new PlayerProgress(false));
            snapshot->Load(parser, path + u"/" + n, n);
            if (level >= 0)
                snapshots[level] = snapshot;
        }
        else if (s == section)
        {
            int value = 0;
            for (const auto& [name, text] : element.mAttributes)
            {
                if (ToLower(name) == u"count")
                {
                    value = NumberOrZero(ToLower(text));
                    break;
                }
            }
            bool isCount = false;
            for (const NamedCount& named : kAnimalCounts)
            {
                if (n == named.name)
                {
                    this->*named.count = value;
                    isCount = true;
                    break;
                }
            }
            if (isCount)
                continue;
            if (n == u"money")
                money.Set(value);
            else if (n == u"gamemoney")
                gameMoney = value;
            else if (n == u"levels")
                levels = value;
        }
    }
    if (savedState)
        CopyInventory(*this, *savedState);
}

void PlayerProgress::Save(Platform::HANDLE file) const
{
    // While an earlier level is replayed the latest inventory is the saved state's.
    const PlayerProgress& inventory = (savedState && replayedLevel >= 0) ? *savedState : *this;

    WriteList(file, u"Items", inventory.items);
    if (savedState)
    {
        WriteLevelList(file, u"DisabledLevels", disabledLevels);
        WriteLevelList(file, u"GoldLevels", goldLevels);
        WriteFileLine(file, u"\t<FailLevels>");
        for (const auto& [level, fails] : failCounts)
        {
            WriteFileLine(file,
                          u"\t\t<" + LevelNumberText(level) + u" Fails=\"" + IntToString(fails) + u"\"/>");
        }
        WriteFileLine(file, u"\t</FailLevels>");
    }
    WriteList(file, u"NewItems", inventory.newItems);
    for (const NamedCount& named : kAnimalCounts)
        WriteCount(file, named.name, inventory.*named.count);
    if (!savedState)
        return;
    WriteCount(file, u"money", money.to);
    WriteCount(file, u"gamemoney", gameMoney);
    WriteCount(file, u"levels", levels);
    for (const auto& [level, snapshot] : snapshots)
    {
        if (!snapshot)
            continue;
        String name = SnapshotName(level);
        WriteFileLine(file, u"<" + name + u">");
        snapshot->Save(file);
        WriteFileLine(file, u"</" + name + u">");
    }
}

bool HasItem(const PlayerProgress* progress, const String& name)
{
    if (progress == nullptr)
        return false;
    return progress->MeetsNeed(NeedItem{name, 1});
}

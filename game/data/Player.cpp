// The player record: modes, equipment, settings and its file.
#include "game/data/Player.h"

#include "engine/core/FileSystem.h"
#include "engine/core/TextFile.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "framework/util/Debug.h"
#include "game/data/FileProblems.h"
#include "game/data/MarketTable.h"
#include "game/data/PlayerFiles.h"
#include "game/data/PlayerHost.h"
#include "game/data/Settings.h"
#include "platform/files/Files.h"

#include <span>

namespace
{

// The tools, each with the factor that its market value raises by a hundredth per point.
struct Tool
{
    const char16_t* id;
    // A pointer to member, so that one loop in ApplyToolEquipment can reset and raise fields of
    // different names.
    float Player::*factor;
};
// Each owned entry also adds its market speed to speedBonus. A new row is reset to 1 with the
// rest; a field whose neutral value is not 1 needs its own reset after that loop, as
// strongBullBonus has.
constexpr Tool kTools[] = {
    {u"VYXQS", &Player::walkSpeedFactor},
    {u"HISVYXQS", &Player::grandWalkSpeedFactor},
    {u"STRONGBULL", &Player::strongBullBonus},
    {u"GLOVES", &Player::glovesFactor},
    {u"RAZOR", &Player::razorFactor},
    {u"WATERINGCAN", &Player::wateringCanFactor},
    {u"HOE", &Player::hoeFactor},
    {u"SCYTHE", &Player::scytheFactor},
};
// A market value of 25 raises a factor from 1 to 1.25, and strongBullBonus from 0 to 0.25.
constexpr float kMarketValueToFactor = 0.01f;

// Only the best owned well and the best owned vehicle count, each list best first.
constexpr const char16_t* kWells[] = {u"WELL4", u"WELL3", u"WELL2"};
constexpr const char16_t* kVehicles[] = {u"TRUCK", u"MINITRUCK", u"MOTORCYCLE", u"SCOOTER"};
// These have no best-first rule: ApplyPanEquipment adds up every one that is owned.
constexpr const char16_t* kPanEquipment[] = {u"WATERPANS", u"FOODPANS", u"FLOWERS"};

// The market equipment value of the first owned id of a list that stands best first.
int BestOwnedEquipment(const PlayerProgress* progress, const MarketTable& market,
                       std::span<const char16_t* const> bestFirst)
{
    // The order of the list decides, not the market's numbers: the first owned id ends the search
    // even if a later one would give more.
    for (const char16_t* id : bestFirst)
    {
        if (HasItem(progress, id))
            return market.GetEquipment(id);
    }
    return 0;
}

// The four volume and switch lines pad their names to the longest, "SoundVolume", so that the
// opening quotes stand in one column.
constexpr std::size_t kValueColumn = 11;

String ValueLine(const String& name, const String& value)
{
    // "Name" has 4 characters and gets 7 spaces, "MusicVolume" has 11 and gets none. The
    // comparison comes first because the sizes are unsigned and a longer name would wrap round to
    // a huge padding.
    String padding(name.size() < kValueColumn ? kValueColumn - name.size() : 0, u' ');
    return u"\t<" + name + u" Value=" + padding + u"\"" + value + u"\"/>";
}

// A volume from a file, kept within the range the mixer takes.
float VolumeFromText(const String& text)
{
    float volume = StringToFloat(text);
    // Written as a negated comparison so that a NaN, which fails every comparison, ends as 0 like
    // a negative number.
    if (!(volume >= 0.0f))
        return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

} // namespace

Player::Player(PlayerHost* owner) : arcade(true), casual(true), game(owner)
{
    // Runs after the initialisers because the recomputation reads the game pointer; with a null
    // game the bonuses stay neutral.
    SetArcadeMode(true);
}

Player::~Player()
{
    // The manager holds plain pointers to its bound records and would otherwise write a new number
    // and path into a destroyed one. If the manager goes first, its destructor clears mFiles, so
    // either may end before the other.
    if (mFiles != nullptr)
        mFiles->Forget(this);
}

bool Player::SetArcadeMode(bool arcadeMode)
{
    // The pointer moves first, since the recomputation reads the items through it. The return
    // value is the mode passed in, not a sign of success.
    current = arcadeMode ? &arcade : &casual;
    ApplyEquipment();
    return arcadeMode;
}

void Player::ApplyEquipment()
{
    ApplyPanEquipment();
    ApplyToolEquipment();
    ApplyVehicleEquipment();
}

void Player::ApplyPanEquipment()
{
    // Cleared before the market check, so repeated calls do not pile up and a missing shop leaves
    // 0.
    moodBonus = 0;
    valueBonus = 0;
    const MarketTable* market = game != nullptr ? game->GetMarket() : nullptr;
    if (market == nullptr)
        return;
    for (const char16_t* id : kPanEquipment)
    {
        if (HasItem(current, id))
        {
            moodBonus += market->GetMood(id);
            valueBonus += market->GetValue(id);
        }
    }
}

void Player::ApplyToolEquipment()
{
    speedBonus = 0;
    for (const Tool& tool : kTools)
        this->*tool.factor = 1.0f;
    // Has to follow the loop, which has just set this field to 1 along with the other table
    // entries.
    strongBullBonus = 0.0f;
    const MarketTable* market = game != nullptr ? game->GetMarket() : nullptr;
    if (market == nullptr)
        return;
    for (const Tool& tool : kTools)
    {
        if (HasItem(current, tool.id))
        {
            speedBonus += market->GetSpeed(tool.id);
            this->*tool.factor += static_cast<float>(market->GetValue(tool.id)) * kMarketValueToFactor;
        }
    }
}

void Player::ApplyVehicleEquipment()
{
    equipmentBonus = current != nullptr ? VehicleEquipmentOf(*current) : 0;
}

int Player::VehicleEquipmentOf(const PlayerProgress& progress) const
{
    const MarketTable* market = game != nullptr ? game->GetMarket() : nullptr;
    if (market == nullptr)
        return 0;
    // One well and one vehicle count together: with WELL3, WELL2 and SCOOTER owned, the sum is
    // WELL3's number plus SCOOTER's.
    return BestOwnedEquipment(&progress, *market, kWells) + BestOwnedEquipment(&progress, *market, kVehicles);
}

void Player::StepCounters()
{
    // Only the current mode's counters move; a change running in the other mode waits until that
    // mode is current again.
    current->money.Step();
    current->extraMoney.Step();
}

void Player::Apply()
{
    if (game == nullptr)
        return;
    game->ApplyVolumes(soundVolume, musicVolume);
    game->ApplyShowHints(showHints);
    if (Settings* settings = game->GetSettings())
    {
        settings->playerName = name;
        settings->Save();
    }
}

bool Player::Load(const String& path, std::string* problem)
{
    // Kept even when the reading below fails, so the path alone does not show that the record
    // matches its file; the return value does.
    filePath = path;
    Vesk::XMLParser parser;
    // The game writes its files in UTF-8, with no declaration to say so.
    parser.SetUTF8Encoding();
    if (!parser.OpenFile(NarrowString(path)))
    {
        if (problem != nullptr)
            *problem = "it cannot be opened";
        return false;
    }

    bool isPlayerFile = false;
    Vesk::XMLElement element;
    // The loop ends both at the end of the file and at a parser error; HasFailed tells the two
    // apart afterwards.
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START)
            continue;
        // The section is the path of enclosing elements: empty for the root, "player" for its
        // direct children. Lower case makes both comparisons ignore case.
        String s = ToLower(element.mSection);
        String n = ToLower(element.mValue);
        if (s.empty() && n == u"player")
            isPlayerFile = true;
        if (s != u"player")
            continue;
        if (n == u"arcade")
        {
            arcade.Load(parser, u"arcade", u"arcade");
            continue;
        }
        if (n == u"casual")
        {
            casual.Load(parser, u"casual", u"casual");
            continue;
        }
        // Values go into the record as they are read, so a file damaged further on still leaves
        // the name, which LoadPlayers puts into its message.
        for (const auto& [attribute, value] : element.mAttributes)
        {
            if (ToLower(attribute) != u"value")
                continue;
            if (n == u"name")
            {
                name = value;
            }
            else if (n == u"soundvolume")
            {
                soundVolume = VolumeFromText(value);
            }
            else if (n == u"musicvolume")
            {
                musicVolume = VolumeFromText(value);
            }
            else if (n == u"showhints")
            {
                try
                {
                    showHints = StringToBool(value);
                }
                catch (int)
                {
                    // Any other text leaves the switch as it was.
                }
            }
        }
    }
    // Checked before the root element, so that a file broken before its root is reported with the
    // parser's error and line.
    if (parser.HasFailed())
    {
        // A caller that asks for the problem tells it, with what it does with the file.
        if (problem != nullptr)
            *problem =
                NarrowString(parser.GetErrorText()) + ", line " + std::to_string(parser.GetCurrentLineNum());
        else
            Vesk::OutputDebug(u"Player file %s is damaged (%s, line %d); it is left as it is\n", path.c_str(),
                              parser.GetErrorText().c_str(), parser.GetCurrentLineNum());
        return false;
    }
    // Reached by a file that parses without error but has some other root element.
    if (!isPlayerFile)
    {
        if (problem != nullptr)
            *problem = "it holds no player";
        else
            Vesk::OutputDebug(u"%s is no player file; it is left as it is\n", path.c_str());
        return false;
    }
    return true;
}

bool Player::Save() const
{
    // PlayerFiles::Unbind empties the path, so a record of a deleted player stops here and cannot
    // bring its file back.
    if (filePath.empty())
    {
        Vesk::OutputDebug(u"Player \"%s\" has no file to be saved to\n", name.c_str());
        TellFileProblem(kSaveProblem, SaveProblemText("the player has no file", std::string()));
        return false;
    }
    const bool written = WriteTextFile(filePath, u"player file", [this](Platform::HANDLE file) {
        WriteFileLine(file, u"<Player>");
        WriteFileLine(file, ValueLine(u"Name", AttributeText(name)));
        WriteFileLine(file, ValueLine(u"SoundVolume", FloatToString(soundVolume)));
        WriteFileLine(file, ValueLine(u"MusicVolume", FloatToString(musicVolume)));
        WriteFileLine(file, ValueLine(u"ShowHints", BoolToString(showHints)));
        WriteFileLine(file, u"<Arcade>");
        arcade.Save(file);
        WriteFileLine(file, u"</Arcade>");
        WriteFileLine(file, u"<Casual>");
        casual.Save(file);
        WriteFileLine(file, u"</Casual>");
        WriteFileLine(file, u"</Player>");
    });
    // Shares its cause with the missing-file case above: after one box for either, later failures
    // in the same start go to the log alone, while the caller still gets false.
    if (!written)
        TellFileProblem(kSaveProblem,
                        SaveProblemText(LastErrorReason(), Platform::ResolvePath(NarrowString(filePath))));
    return written;
}

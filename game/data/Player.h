// Player: the profile of one person who plays: a name, the two volumes, the hints switch, the
// file that keeps the profile, the progress in each of the two game modes, and the equipment
// bonuses that the items owned in the current mode give the characters of a level.
#pragma once

#include "engine/core/String.h"
#include "game/data/PlayerProgress.h"

#include <string>

class PlayerFiles;
class PlayerHost;

class Player
{
public:
    // A new profile: both modes with a saved state, arcade current, sound volume 1, music 0.5,
    // hints on, no name and no file. The game may be null (no shop, nowhere to apply settings).
    explicit Player(PlayerHost* game);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Makes the arcade or the casual progress current and recomputes the equipment from it.
    bool SetArcadeMode(bool arcade);

    // Recomputes the bonuses and factors from the current progress's items and the shop's
    // market table; without a shop they stay neutral (bonuses 0, factors 1, strong bull 0).
    void ApplyEquipment();
    void ApplyPanEquipment();
    void ApplyToolEquipment();
    void ApplyVehicleEquipment();
    // The equipment bonus the wells and vehicles of a progress record would give, without
    // changing the player (the shop tries an item on with it).
    int VehicleEquipmentOf(const PlayerProgress& progress) const;

    // One update's step of the current progress's two money counters.
    void StepCounters();

    // Hands the player's settings to the running game: the volumes, the hints switch, and,
    // once the game has its settings record, this player's name into the settings file.
    void Apply();

    // Reads the player file at the path into this record and keeps the path. False when the
    // file cannot be opened, is damaged, or is no player file, with what is wrong in `problem`
    // when given (the caller tells it, with what became of the file), else in the log: such a
    // record must never be saved over the file, which may hold more than was read.
    bool Load(const String& path, std::string* problem = nullptr);
    // Writes this record to its file through a temporary file that replaces the old one only
    // when the whole file was written. False when there is no file to write or writing failed:
    // the previous file is then kept as it was, and the player is told why (TellFileProblem,
    // one box a start).
    bool Save() const;

    PlayerProgress arcade;
    PlayerProgress casual;
    // Points at arcade or casual; every reader of the player's progress goes through it.
    PlayerProgress* current = nullptr;
    PlayerHost* game = nullptr;

    float soundVolume = 1.0f;
    float musicVolume = 0.5f;
    bool showHints = true;
    String name;
    // The full path of the player's file; empty while the record has none.
    String filePath;

    // Derived from the current progress's items by ApplyEquipment; nothing else writes them.
    int moodBonus = 0;
    int valueBonus = 0;
    int speedBonus = 0;
    float walkSpeedFactor = 1.0f;
    float grandWalkSpeedFactor = 1.0f;
    float glovesFactor = 1.0f;
    float wateringCanFactor = 1.0f;
    float hoeFactor = 1.0f;
    float scytheFactor = 1.0f;
    float razorFactor = 1.0f;
    // Starts at 0, not 1 as the factors do.
    float strongBullBonus = 0.0f;
    int equipmentBonus = 0;

    // The N of the file name "player" + N + ".xml"; 0 while the record is bound to no file.
    int fileNumber = 0;

private:
    friend class PlayerFiles;
    // The manager that keeps this record pointed at its file while files are renumbered.
    PlayerFiles* mFiles = nullptr;
};

// Settings: the settings file, which remembers the player who played last so that the next
// start continues with that player. One value, the player's name, in "settings.xml" in the
// "properties\" folder under the application-data folder.
#pragma once

#include "engine/core/String.h"

#include <string>

class Player;

class Settings
{
public:
    static constexpr const char* kFolderName = "properties\\";
    static constexpr const char* kFileName = "settings.xml";

    // Builds the path, makes the folder when it is missing and reads the file. False when the
    // file is missing or cannot be read whole: the name then stays as it was (empty, or what
    // was read before the damage). A file that is there but damaged or unreadable is set aside
    // ("settings.xml.damaged-N"), so that no save replaces it unread, and the player is told.
    bool Load();
    // Writes the file through a temporary file that replaces the old one only when it was
    // written whole. Nothing is written before Load has given the record its path. False when
    // nothing was written: the old file is then kept and the player is told (once a start).
    bool Save() const;
    // What the game does when its registry values are written at the end of a run: the current
    // player's name, when there is a current player, then Save.
    bool SaveForPlayer(const Player* current);

    // The file's full path (8-bit, UTF-8); empty until Load.
    std::string path;
    String playerName;

private:
    void SetAside(const std::string& native, const std::string& problem);
};

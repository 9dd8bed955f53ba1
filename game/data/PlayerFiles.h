// PlayerFiles: the player files of the save folder and the records bound to them. Each profile
// lives in "player" + N + ".xml", N = 1, 2, 3 ... without gaps: creating takes the first free
// number, deleting moves every later file down by one. The game owns one; its screens list,
// create and delete players through it.
//
// The manager knows every record it bound to a file while the record lives, so that deleting a
// player re-points the records of the later players at their renumbered files, and unbinds the
// records of the deleted one: no save of a record in memory ever writes over another player's
// file or brings a deleted one back.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"

#include <vector>

class Player;
class PlayerHost;
class StringTable;

class PlayerFiles
{
public:
    // The folder used when the string table's "SAVE DIR" names no single folder.
    static constexpr const char16_t* kDefaultSaveFolderName = u"Saves";

    // The records made here belong to the game (may be null); the save folder's name comes from
    // the table's "SAVE DIR". Both must outlive the manager.
    PlayerFiles(PlayerHost* game, const StringTable& strings);
    // Records still alive keep their files but are no longer re-pointed.
    ~PlayerFiles();
    PlayerFiles(const PlayerFiles&) = delete;
    PlayerFiles& operator=(const PlayerFiles&) = delete;

    // The application-data folder, the save folder's name and a backslash.
    String GetSaveFolder() const;
    // The file of number N in the save folder.
    String GetPlayerFile(int number) const;

    // Appends one record per player file, in file-number order, up to the first number whose
    // name holds nothing. A name that holds no readable file (a folder, a named pipe, a link to
    // nothing, a file the user may not read) is left as it is and its number stays taken; a
    // damaged file is set aside ("playerN.xml.damaged-K") and the later files move down by one.
    // Either way the player is told (TellFileProblem, once a start for each file), the record
    // is left out and the next numbers are still read.
    void LoadPlayers(List<gc<Player*>>& out);
    // A new player of that name in the first number whose name holds nothing, written at once.
    // When the file cannot be written the record is handed back bound to no file (and `saved`,
    // when given, is false), so no later save of it can leave a gap among the numbers.
    gc<Player*> CreatePlayer(const String& name, bool* saved = nullptr);
    // Deletes the player's file and moves the later files down by one; the records in memory
    // follow their files. A record that is bound to no file deletes nothing. False, with a line
    // of debugger output, when the file could not be deleted or a later one could not be moved
    // (the files from there on stay where they are).
    bool DeletePlayer(const gc<Player*>& player);

private:
    friend class Player;

    void EnsureSaveFolder() const;
    // Moves every file after the number down by one, the records bound to them following;
    // false when a file could not be moved (the files from there on stay where they are).
    bool CloseGap(int number);
    void Bind(Player& player, int number);
    void Unbind(Player& player);
    // Called by a bound record that is being destroyed.
    void Forget(Player* player);

    PlayerHost* mGame;
    const StringTable& mStrings;
    std::vector<Player*> mBound;
};

// The text when it names exactly one folder (no separator, no "." or "..", no drive or root, no
// control character, not empty), else the default folder name.
String SaveFolderName(const String& text);

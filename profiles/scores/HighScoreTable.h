// HighScoreTable: the two high-score tables of the game (index 0 the arcade mode, index 1 the
// casual mode) and their file, scores.xml in the "properties\" folder of the save folder. Each
// table holds at most nine entries, highest score first; entries with equal scores keep the
// order in which they came in, so an older score stays above a newer equal one.
//
// The file is written whole, through a temporary file that replaces the old one only once it
// has been written completely: a failed write keeps the old file, and the tables in memory keep
// their entries. A file that cannot be read (not well-formed XML, unreadable) is set aside beside
// itself as "scores.xml.damaged-N", and the tables start empty; a file that could not be set
// aside is never written over during the run. The player is told of both, and of a failed write
// (TellFileProblem).
//
// Main thread only.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "platform/system/WinTypes.h"

#include <cstdint>
#include <string>

namespace Vesk
{
class XMLParser;
}

class HighScoreTable
{
public:
    // One entry of a table.
    struct Item
    {
        String name;
        std::int32_t score = 0;
    };

    static constexpr int kArcade = 0;
    static constexpr int kCasual = 1;
    static constexpr int kModeCount = 2;
    static constexpr int kMaxEntries = 9;
    static constexpr const char* kFolderName = "properties\\";
    static constexpr const char* kFileName = "scores.xml";
    // Read, through the archives, while the save folder has no scores file of its own.
    static constexpr const char* kDefaultFile = "properties\\scores.xml";

    // The file of the save folder; its "properties" folder is made when it is missing.
    HighScoreTable();
    // The file at the given path, whose folder must exist.
    explicit HighScoreTable(const String& path);
    // Writes the tables once they have been loaded; a table that never was is not written, so
    // it can never replace a file nobody read.
    virtual ~HighScoreTable();
    HighScoreTable(const HighScoreTable&) = delete;
    HighScoreTable& operator=(const HighScoreTable&) = delete;

    // Appends the entries of the file (or, while it does not exist, of the default file) to the
    // tables; a file that is not UTF-8 is read as 8-bit text (Latin-1). False when the file was
    // damaged: it is then set aside and reported, and the tables stay empty.
    bool Load();
    // Reads the entries of one section (the parser is inside its start tag) into the table up
    // to the section's end tag, then sorts and trims the table. `modeName` is lower case.
    void LoadSection(Vesk::XMLParser& parser, List<Item>& table, const String& modeName);
    // Writes both tables. False, with a line of debugger output, when the file was not replaced;
    // a failed write is told to the player.
    bool Save() const;
    // One line per entry of the table.
    void SaveSection(Platform::HANDLE file, const List<Item>& table) const;
    // Adds the score to the table of the mode (0 arcade, 1 casual) after every equal score,
    // keeps the nine highest and writes the file, also when the new score did not stay. Any
    // other mode is ignored.
    void AddScore(int mode, const String& name, std::int32_t score);

    // The file's path (a program path, '\' separated).
    const String& FilePath() const { return filePath; }
    // What went wrong with the last load or save, for the report; empty when nothing did.
    const std::string& LastProblem() const { return lastProblem; }

    // Sorts a table by score, highest first, keeping the order of equal scores, and drops the
    // entries past the ninth.
    static void SortAndTrim(List<Item>& table);

    List<Item> tables[kModeCount];

protected:
    String filePath;

private:
    // Every section of the file into the copies of the tables; false when the parser failed.
    bool ReadSections(Vesk::XMLParser& parser, List<Item> (&read)[kModeCount]);
    // Sets the damaged file aside (when it is the save folder's own) and reports it.
    void ReportDamaged(const std::string& shownPath, const std::string& why, bool setAside);

    bool loaded = false;
    // The save folder's file could not be read nor set aside: it is kept as it is.
    bool keepFile = false;
    mutable std::string lastProblem;
};

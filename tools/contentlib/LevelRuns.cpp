/*
 * Keeps the table of measured plays as a text file and computes the stamp that ties it to the
 * content it was played on. The stamp is a hash over a fixed list of content files, given as
 * hexadecimal text. Loading and writing share one row format, in which "-" stands for a day not
 * won, and they carry the stamp along without comparing it: whoever uses the table must hold it
 * against a freshly computed one. Writing goes through a second file beside the table.
 */
#include "tools/contentlib/LevelRuns.h"

#include "tools/contentlib/ContentTables.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Content
{
namespace
{

// The files a day's play depends on, below the content folder.
constexpr const char* kStampedFiles[] = {
    "levels/plan.tsv", "homestead/recipes.tsv", "homestead/vehicles.tsv",
    "market.tsv",      "text/prices.tsv",       "bonus-games.tsv",
};

// A negative number is refused, so a lost day can be given only as "-".
bool ReadSeconds(const std::string& text, int& value)
{
    if (text == "-")
    {
        value = kNotWon;
        return true;
    }
    return ToInt(text, value) && value >= 0;
}

// The reverse of ReadSeconds, so that a written table reads back with the same values.
std::string Seconds(int value)
{
    return value == kNotWon ? "-" : std::to_string(value);
}

} // namespace

std::string LevelRunsStamp(const std::string& contentFolder)
{
    // FNV-1a over each file's name and its rows: a comment changes no play, and a missing file
    // stamps as its name alone.
    std::uint64_t hash = 14695981039346656037ull;
    // FNV-1a takes the exclusive or first and multiplies after; the other order would give
    // different stamps and disown every table already written.
    const auto mix = [&](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    // The hash depends on the order of the list, so moving, adding or renaming an entry changes
    // the stamp even when the content is the same.
    for (const char* name : kStampedFiles)
    {
        for (const char* c = name; *c != '\0'; ++c)
            mix(static_cast<unsigned char>(*c));
        // The zero byte ends the name, so that its letters cannot run into the first row.
        mix(0);
        // Opened in binary, so the bytes are hashed as they stand in the file, without the
        // platform's translation of line ends.
        std::ifstream in(contentFolder + "/" + name, std::ios::binary);
        for (std::string line; std::getline(in, line);)
        {
            // Only a "#" in the first column makes a comment; one further along in a row is hashed
            // with it.
            if (line.empty() || line[0] == '#')
                continue;
            for (char c : line)
                mix(static_cast<unsigned char>(c));
            // getline removes the line end, so it is mixed in again: the rows "ab" and "c" must
            // not hash like "a" and "bc".
            mix('\n');
        }
        mix(0);
    }
    // Sixteen hexadecimal digits, padded with zeros, and the closing zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string PlayText(int seconds, int day)
{
    if (seconds == kNotWon)
        return "not won";
    char text[32];
    // The share of the day follows the seconds: 432 seconds of a day of 600 give "432 (0.72)". A
    // day of 0 shows a share of 0.00 and avoids the division.
    std::snprintf(text, sizeof text, "%d (%.2f)", seconds,
                  day > 0 ? static_cast<double>(seconds) / day : 0.0);
    return text;
}

// The runs are cleared first and filled row by row, so after a failure they may hold the rows
// before the bad one. Levels without a row are no error here.
bool LoadLevelRuns(const std::string& file, LevelRuns& runs, std::string& error)
{
    runs = LevelRuns();
    return ForEachRow(file,
                      "\"stamp\" and the stamp, \"level day human fast fast-upgrades casual\" (seconds or "
                      "\"-\") or \"level bonus found things seconds clock\", once a level",
                      error, [&](const std::vector<std::string>& r) {
                          // The stamp row is told apart by its two fields, as every play row has
                          // six.
                          if (r.size() == 2 && r[0] == "stamp")
                          {
                              runs.stamp = r[1];
                              return true;
                          }
                          if (r.size() != 6)
                              return false;
                          LevelRunRow row;
                          // A level already in the table refuses the row, so no play can overwrite
                          // another.
                          if (!ToInt(r[0], row.level) || row.level < 1 || runs.rows.count(row.level) != 0)
                              return false;
                          // Both kinds of row have six fields; the word "bonus" where the day
                          // would stand decides how the other four are read.
                          if (r[1] == "bonus")
                          {
                              row.bonus = true;
                              if (!ToInt(r[2], row.found) || !ToInt(r[3], row.things) ||
                                  !ToInt(r[4], row.seconds) || !ToInt(r[5], row.clock))
                                  return false;
                          }
                          else if (!ToInt(r[1], row.day) || !ReadSeconds(r[2], row.human) ||
                                   !ReadSeconds(r[3], row.fast) || !ReadSeconds(r[4], row.fastUpgrades) ||
                                   !ReadSeconds(r[5], row.casual))
                              return false;
                          runs.rows[row.level] = row;
                          return true;
                      });
}

bool WriteLevelRuns(const std::string& file, const LevelRuns& runs, std::string& error)
{
    // The whole text is built in memory first, so the file is opened only when everything to be
    // written is ready.
    std::ostringstream out;
    out << "# The automatic player's plays of every level, measured by the all-levels test\n"
           "# (screens/tests/AllLevelsTests.cpp) and written by it with HM_UPDATE_LEVEL_RUNS=1; the\n"
           "# level checker judges the curve by them. The stamp is the content's the plays were made on:\n"
           "# a change of the plan, the recipes, the vehicles, the prices, the market or the bonus games\n"
           "# asks for new plays. Seconds of each play, \"-\" for a day not won: at the human pace with\n"
           "# the upgrades a careful player has by then, at the fast pace without the optional upgrades\n"
           "# and with them, and at the human pace in the casual mode; a bonus game's finds.\n"
           "stamp\t"
        << runs.stamp
        << "\n"
           "# level\tday\thuman\tfast\tfast-upgrades\tcasual\n"
           "# level\tbonus\tfound\tthings\tseconds\tclock\n";
    for (const auto& [level, row] : runs.rows)
    {
        out << level << '\t';
        if (row.bonus)
            out << "bonus\t" << row.found << '\t' << row.things << '\t' << row.seconds << '\t' << row.clock
                << '\n';
        else
            out << row.day << '\t' << Seconds(row.human) << '\t' << Seconds(row.fast) << '\t'
                << Seconds(row.fastUpgrades) << '\t' << Seconds(row.casual) << '\n';
    }
    // Written beside the table and put in its place whole, so that a failed write keeps the old.
    const std::string part = file + ".part";
    {
        std::ofstream stream(part, std::ios::binary | std::ios::trunc);
        stream << out.str();
        // Closed before the test, because buffered text may reach the disk only now and a full
        // disk would show only then. The one test covers opening, writing and closing.
        stream.close();
        if (!stream)
        {
            std::remove(part.c_str());
            error = file + " cannot be written";
            return false;
        }
    }
    // The stream is closed by now, as some platforms refuse to rename an open file. On failure the
    // part file is removed, so none is left beside the table.
    if (std::rename(part.c_str(), file.c_str()) != 0)
    {
        std::remove(part.c_str());
        error = file + " cannot be replaced";
        return false;
    }
    return true;
}

} // namespace Content

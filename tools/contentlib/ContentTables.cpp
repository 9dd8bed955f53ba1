// The content tables' readers.
#include "tools/contentlib/ContentTables.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Content
{

// Turns the tab-separated source tables into typed entries and holds the text helpers that this
// takes. Each table loader hands ForEachRow a parser for one row; ForEachRow gets the rows from
// ReadTable, which cuts them with SplitWords, and the first row a parser refuses ends the load
// with an error naming its line. The table loaders append to out without clearing it, so the rows
// before a refused one stay there. Number columns go through ToInt, and LoadSourceFolder reads
// whole files instead of rows.
bool ToInt(const std::string& text, int& value)
{
    // strtol would answer 0 for an empty text and leave end on the terminator, which the test
    // below would take for a number.
    if (text.empty())
        return false;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    // "12px" leaves end on the 'p' and is refused. A number too big for long comes back as the
    // largest or smallest long, so the range test catches it too. A refusal leaves value as it
    // was.
    if (*end != '\0' || parsed < -1000000 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

std::string Where(const std::string& file, std::size_t line)
{
    return file + ", line " + std::to_string(line);
}

std::string ToLower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 may be as plain char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives one word more than there are separators, keeping empty ones: "a::b" gives "a", "" and "b",
// and an empty text gives one empty word. Column positions therefore hold even when a field is
// left empty.
std::vector<std::string> SplitWords(const std::string& text, char separator)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text)
    {
        if (c == separator)
        {
            words.push_back(word);
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    words.push_back(word);
    return words;
}

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name[0] < 'a' || name[0] > 'z')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool ReadTable(const std::string& file, std::vector<std::vector<std::string>>& rows, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + file;
        return false;
    }
    rows.clear();
    std::string line;
    while (std::getline(in, line))
    {
        // The file is opened in binary, so a line ended by CR LF still carries its '\r'. It must
        // go before the test for a blank line, and it would otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
        {
            rows.emplace_back(); // keeps line numbers for messages
            continue;
        }
        rows.push_back(SplitWords(line, '\t'));
    }
    return true;
}

bool ReadList(const std::string& file, std::vector<std::string>& lines, std::string& error)
{
    std::vector<std::vector<std::string>> rows;
    if (!ReadTable(file, rows, error))
        return false;
    // Cleared only after the table has been read, so a failed read leaves the caller's list alone.
    // Of each row just the first field is kept, and a line that starts with a tab is skipped.
    lines.clear();
    for (const auto& row : rows)
        if (!row.empty() && !row[0].empty())
            lines.push_back(row[0]);
    return true;
}

bool LoadImages(const std::string& file, std::vector<ImageEntry>& out, std::string& error)
{
    return ForEachRow(file, "id, group, path, width, height, drawing[, cels]", error, [&](const auto& r) {
        ImageEntry e;
        // The column count is tested first, since the indexes after it rely on it; the other
        // parsers keep the same order.
        if ((r.size() != 6 && r.size() != 7) || !ToInt(r[3], e.width) || !ToInt(r[4], e.height) ||
            e.width <= 0 || e.height <= 0)
            return false;
        if (r.size() == 7)
        {
            // "4x2" gives 4 columns and 2 rows. Without the seventh column the entry keeps its 1 x
            // 1 grid.
            const auto grid = SplitWords(r[6], 'x');
            if (grid.size() != 2 || !ToInt(grid[0], e.cols) || !ToInt(grid[1], e.rows) || e.cols < 1 ||
                e.rows < 1)
                return false;
        }
        e.id = r[0];
        e.group = r[1];
        e.path = r[2];
        e.drawing = r[5];
        out.push_back(e);
        return true;
    });
}

bool LoadPacks(const std::string& file, std::vector<PackEntry>& out, std::string& error)
{
    return ForEachRow(file, "row, path, key, Name, frames, width, height, delay, type, drawing", error,
                      [&](const auto& r) {
                          PackEntry e;
                          // The row number and the delay need only be whole numbers, while frames,
                          // width and height must be above zero.
                          if (r.size() != 10 || !ToInt(r[0], e.row) || !ToInt(r[4], e.frames) ||
                              !ToInt(r[5], e.width) || !ToInt(r[6], e.height) || !ToInt(r[7], e.delayMs) ||
                              e.frames <= 0 || e.width <= 0 || e.height <= 0)
                              return false;
                          e.path = r[1];
                          e.key = r[2];
                          e.name = r[3];
                          e.type = r[8];
                          e.drawing = r[9];
                          out.push_back(e);
                          return true;
                      });
}

bool LoadFonts(const std::string& file, std::vector<FontEntry>& out, std::string& error)
{
    return ForEachRow(
        file, "id, group, path, face, line height, style, characters[, side room]", error,
        [&](const auto& r) {
            FontEntry e;
            if ((r.size() != 7 && r.size() != 8) || !ToInt(r[4], e.lineHeight) || e.lineHeight < 8)
                return false;
            // With a line height of 20 the side room may be 0 to 20. A row of seven columns leaves
            // it at 0.
            if (r.size() == 8 && (!ToInt(r[7], e.sideRoom) || e.sideRoom < 0 || e.sideRoom > e.lineHeight))
                return false;
            e.id = r[0];
            e.group = r[1];
            e.path = r[2];
            e.face = r[3];
            e.style = r[5];
            e.chars = r[6];
            out.push_back(e);
            return true;
        });
}

bool LoadSounds(const std::string& file, std::vector<SoundEntry>& out, std::string& error)
{
    return ForEachRow(file, "id, path, file kind (ogg or wav), description", error, [&](const auto& r) {
        if (r.size() != 4 || (r[2] != "ogg" && r[2] != "wav") || r[3].empty())
            return false;
        // Filled by position, so this order must match the order of the fields in SoundEntry.
        out.push_back({r[0], r[1], r[2], r[3]});
        return true;
    });
}

bool LoadTracks(const std::string& file, std::vector<TrackEntry>& out, std::string& error)
{
    return ForEachRow(file, "song id, file", error, [&](const auto& r) {
        TrackEntry e;
        if (r.size() != 2 || !ToInt(r[0], e.id) || r[1].empty())
            return false;
        e.file = r[1];
        out.push_back(e);
        return true;
    });
}

bool LoadPairs(const std::string& file, std::vector<std::pair<std::string, std::string>>& out,
               std::string& error)
{
    return ForEachRow(file, "key and text", error, [&](const auto& r) {
        // The text may be empty but its tab must be there. A key that comes twice gives two pairs.
        if (r.size() != 2 || r[0].empty())
            return false;
        out.emplace_back(r[0], r[1]);
        return true;
    });
}

bool LoadStrings(const std::string& file, std::vector<StringEntry>& out, std::string& error)
{
    return ForEachRow(file, "key, text[, placement]", error, [&](const auto& r) {
        if (r.size() < 2 || r.size() > 3 || r[0].empty())
            return false;
        StringEntry entry{r[0], r[1]};
        // "size=2 x=-5" sets size to 2 and x to -5 and leaves y at 0. Two spaces in a row, or a
        // tab with nothing after it, make an empty word without '=', and the whole row is refused.
        if (r.size() == 3)
            for (const std::string& word : SplitWords(r[2], ' '))
            {
                const auto equals = word.find('=');
                int value = 0;
                if (equals == std::string::npos || !ToInt(word.substr(equals + 1), value))
                    return false;
                const std::string name = word.substr(0, equals);
                // Points at the member the word names, so that one assignment serves all three; an
                // unknown name gives null and refuses the row. A name given twice keeps its last
                // value.
                int* field = name == "size" ? &entry.size : name == "x" ? &entry.x : name == "y" ? &entry.y : nullptr;
                if (field == nullptr)
                    return false;
                *field = value;
            }
        out.push_back(entry);
        return true;
    });
}

bool LoadSourceFolder(const std::string& folder, const std::string& extension,
                      std::vector<std::pair<std::string, std::string>>& out, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec))
        return true; // a set without such sources
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            names.push_back(entry.path().stem().string());
    if (ec)
    {
        error = "cannot read the folder " + folder;
        return false;
    }
    // A directory is listed in no particular order; sorting makes the result the same on every
    // run. The names are compared without their extension.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        std::ifstream in(folder + "/" + name + extension, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Tests the file's stream and not the text's: a file that did not open fails here, while
        // an empty one, which sets the fail state of text only, is accepted with an empty text.
        if (!in)
        {
            error = "cannot read " + folder + "/" + name + extension;
            return false;
        }
        out.emplace_back(name, text.str());
    }
    return true;
}

// Only joins the paths. Nothing is opened here, so a missing file shows when its loader runs.
SourceFiles::SourceFiles(const std::string& c)
    : images(c + "/images.tsv"), packs(c + "/animations.tsv"), fonts(c + "/fonts.tsv"),
      sounds(c + "/sounds.tsv"), songs(c + "/music"), strings(c + "/text/strings.tsv"),
      stringKeys(c + "/tables/string-keys.txt"), prices(c + "/text/prices.tsv")
{
}

std::string DiskPath(const std::string& folder, const std::string& name)
{
    // "out" and "music\a.ogg" give "out/music/a.ogg". An empty folder adds no '/', which would
    // turn a relative name into an absolute path.
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    for (char c : name)
        path += c == '\\' ? '/' : c;
    return path;
}

} // namespace Content

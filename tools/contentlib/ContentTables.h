// The content set's source tables, read by the generator, the validator and the contact sheet:
// one line per picture, animation pack, font and sound, tab-separated, '#' starting a comment
// line. The generator makes the content from them; the validator checks the built content
// against the program's own tables (its bindings and its animation table).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Content
{

// One picture of the manifest.
struct ImageEntry
{
    std::string id;
    std::string group;
    std::string path; // as the manifest names it, '\' between folders, without extension
    int width = 0;
    int height = 0;
    std::string drawing; // the recipe, words separated by ':'
    int cols = 1;        // the grid of cels the picture is cut into (an optional last column, "2x2")
    int rows = 1;
};

// One animation pack: a sheet of frames and the XML that describes it.
struct PackEntry
{
    int row = 0;
    std::string path; // as the loading table names it, without ".xml"
    std::string key;  // the folder key put in front of the Name
    std::string name; // the Name attribute
    int frames = 1;
    int width = 0; // of one frame
    int height = 0;
    int delayMs = 100;
    std::string type; // Forward, PingPong or PongPing
    std::string drawing;
};

struct FontEntry
{
    std::string id;
    std::string group;
    std::string path;   // of the description file
    std::string face;   // the DejaVu file
    int lineHeight = 0; // pixels from the top of one line to the next
    std::string style;  // "plain", "outline" or "thin-outline"
    std::string chars;  // "text" (Latin) or "extended" (punctuation and symbols above U+2000)
    // Pixels added to the width of every visible glyph: the side room that the game's negative
    // letter spacing takes back again, so that its words keep gaps between their letters.
    int sideRoom = 0;
};

struct SoundEntry
{
    std::string id;
    std::string path;        // as the manifest names it, without extension
    std::string kind;        // the file it is stored as: "ogg" or "wav"
    std::string description; // how it is made (the generator's sound families)
};

// One song of the program's music list: the id it is registered under and its file.
struct TrackEntry
{
    int id = 0;
    std::string file; // as the program names it, '\' between folders, with extension
};

// A text table: rows of fields. False (with the reason) when the file cannot be read.
bool ReadTable(const std::string& file, std::vector<std::vector<std::string>>& rows, std::string& error);
// Plain lists: one entry a line, blank lines and '#' lines skipped.
bool ReadList(const std::string& file, std::vector<std::string>& lines, std::string& error);
// "FILE, line N", for messages about a row.
std::string Where(const std::string& file, std::size_t line);

// Reads the table and hands every row that is not blank or a comment to the parser, which
// answers false for a row it refuses; the error then names the file and the line and says what
// a row is expected to hold.
template <typename Parse>
bool ForEachRow(const std::string& file, const char* expected, std::string& error, Parse parse)
{
    std::vector<std::vector<std::string>> rows;
    if (!ReadTable(file, rows, error))
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].empty())
            continue;
        if (!parse(rows[i]))
        {
            error = Where(file, i + 1) + ": expected " + expected;
            return false;
        }
    }
    return true;
}
// A whole number, all of the text, within a million either way.
bool ToInt(const std::string& text, int& value);
// A name that may stand as an XML element name or attribute value as it is: lower-case letters,
// digits and '_', starting with a letter.
bool IsPlainName(const std::string& name);

bool LoadImages(const std::string& file, std::vector<ImageEntry>& out, std::string& error);
bool LoadPacks(const std::string& file, std::vector<PackEntry>& out, std::string& error);
bool LoadFonts(const std::string& file, std::vector<FontEntry>& out, std::string& error);
bool LoadSounds(const std::string& file, std::vector<SoundEntry>& out, std::string& error);
// Every file of the folder with the extension (".txt"): its name without the extension and its
// whole text, by name in byte order. A folder that is not there holds none.
bool LoadSourceFolder(const std::string& folder, const std::string& extension,
                      std::vector<std::pair<std::string, std::string>>& out, std::string& error);
bool LoadTracks(const std::string& file, std::vector<TrackEntry>& out, std::string& error);
// KEY<TAB>text pairs in file order.
bool LoadPairs(const std::string& file, std::vector<std::pair<std::string, std::string>>& out,
               std::string& error);
// An entry of the string table: its key, its text and where the screens draw it: a step added to
// the font's size and offsets added to its place, given in the source as a third column of
// "size=N", "x=N" and "y=N" words (any of them).
struct StringEntry
{
    std::string key;
    std::string text;
    int size = 0;
    int x = 0;
    int y = 0;
};
bool LoadStrings(const std::string& file, std::vector<StringEntry>& out, std::string& error);

// The source files inside the content folder.
struct SourceFiles
{
    explicit SourceFiles(const std::string& contentFolder);
    std::string images, packs, fonts, sounds, songs, strings, stringKeys, prices;
};

// '\' to '/' for a file below a folder on disk.
std::string DiskPath(const std::string& folder, const std::string& name);
std::string ToLower(std::string text);
// The words of a recipe, split at ':'.
std::vector<std::string> SplitWords(const std::string& text, char separator = ':');

} // namespace Content

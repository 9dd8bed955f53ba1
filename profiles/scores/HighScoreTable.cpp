// The high-score tables and their file.
#include "profiles/scores/HighScoreTable.h"

#include "engine/core/FileSystem.h"
#include "engine/core/TextFile.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "framework/util/Debug.h"
#include "game/data/FileProblems.h"
#include "platform/files/DamagedFiles.h"
#include "platform/files/Files.h"

#include <algorithm>

namespace
{

constexpr const char16_t* kWhat = u"high-score file";
// The section names, in the order of the tables, as the file writes them.
constexpr const char16_t* kSectionNames[HighScoreTable::kModeCount] = {u"Arcade", u"Casual"};

// The score text of an entry; false when it is not a number the table can hold. An empty text
// is 0.
bool ReadScore(const String& text, std::int32_t& score)
{
    try
    {
        score = static_cast<std::int32_t>(StringToInt(text));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

HighScoreTable::HighScoreTable()
{
    String folder = WidenString(Vesk::GetAppDataFolder() + kFolderName);
    // Only the last level is made: the save folder itself is the framework's.
    if (!FolderExists(MakePathPair(folder)))
        CreateFolder(folder);
    filePath = folder + WidenString(kFileName);
}

HighScoreTable::HighScoreTable(const String& path) : filePath(path) {}

HighScoreTable::~HighScoreTable()
{
    if (loaded)
        Save();
}

bool HighScoreTable::Load()
{
    loaded = true;
    lastProblem.clear();
    // The disk is asked, not the archives: the default file may lie in an archive.
    const bool own = FileExists(filePath);
    const std::string readPath = own ? NarrowString(filePath) : std::string(kDefaultFile);

    // The game writes UTF-8; a file of 8-bit text, whose names are not UTF-8, is read again
    // a byte a character (Latin-1) rather than lose its scores. The first reading's fault is
    // the one reported when neither reading holds.
    List<Item> read[kModeCount];
    std::string why;
    bool opened = true;
    for (const bool utf8 : {true, false})
    {
        Vesk::XMLParser parser;
        if (utf8)
            parser.SetUTF8Encoding();
        else
            parser.SetByteEncoding();
        if (!parser.OpenFile(readPath))
        {
            opened = false;
            break;
        }
        // Read into copies, so that a file damaged halfway adds nothing.
        for (int mode = 0; mode < kModeCount; ++mode)
            read[mode] = tables[mode];
        if (ReadSections(parser, read))
        {
            for (int mode = 0; mode < kModeCount; ++mode)
                tables[mode] = read[mode];
            return true;
        }
        if (utf8)
            why = NarrowString(parser.GetErrorText()) + " at line " +
                  std::to_string(parser.GetCurrentLineNum());
    }
    if (!opened && why.empty())
    {
        // Having no default file is no fault: the tables start empty.
        if (own)
            ReportDamaged(readPath, "it cannot be opened", true);
        return !own;
    }
    ReportDamaged(readPath, why, own);
    return false;
}

bool HighScoreTable::ReadSections(Vesk::XMLParser& parser, List<Item> (&read)[kModeCount])
{
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mSection) != u"scores")
            continue;
        const String name = ToLower(element.mValue);
        for (int mode = 0; mode < kModeCount; ++mode)
        {
            if (name == ToLower(kSectionNames[mode]))
            {
                LoadSection(parser, read[mode], name);
                break;
            }
        }
    }
    return !parser.HasFailed();
}

void HighScoreTable::LoadSection(Vesk::XMLParser& parser, List<Item>& table, const String& modeName)
{
    const String entrySection = u"scores/" + modeName;
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType == Vesk::XMLElement::TYPE_END && ToLower(element.mValue) == modeName)
            break;
        if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mSection) != entrySection)
            continue;
        // Any element directly inside the section is an entry, whatever its name.
        Item item;
        bool valid = true;
        for (const auto& attribute : element.mAttributeOrder)
        {
            const String name = ToLower(attribute->first);
            if (name == u"name")
                item.name = StorableText(attribute->second);
            else if (name == u"score")
                valid = ReadScore(attribute->second, item.score) && valid;
        }
        if (valid)
            table.Add(item);
    }
    SortAndTrim(table);
}

bool HighScoreTable::Save() const
{
    if (keepFile)
    {
        lastProblem = "The high scores are not written: " + NarrowString(filePath) +
                      " could not be read and is kept as it is.";
        Vesk::OutputDebug(u"%s\n", WidenString(lastProblem).c_str());
        return false;
    }
    bool written = WriteTextFile(filePath, kWhat, [this](Platform::HANDLE file) {
        WriteFileLine(file, u"<Scores>");
        for (int mode = 0; mode < kModeCount; ++mode)
        {
            WriteFileLine(file, String(u"<") + kSectionNames[mode] + u">");
            SaveSection(file, tables[mode]);
            WriteFileLine(file, String(u"</") + kSectionNames[mode] + u">");
        }
        WriteFileLine(file, u"</Scores>");
    });
    lastProblem =
        written ? std::string() : "The high scores could not be written to " + NarrowString(filePath);
    if (!written)
        TellFileProblem(kSaveProblem,
                        SaveProblemText(LastErrorReason(), Platform::ResolvePath(NarrowString(filePath))));
    return written;
}

void HighScoreTable::SaveSection(Platform::HANDLE file, const List<Item>& table) const
{
    for (const Item& item : table)
    {
        WriteFileLine(file, u"\t<Player Name=\"" + AttributeText(item.name) + u"\" Score=\"" +
                                IntToString(item.score) + u"\"/>");
    }
}

void HighScoreTable::AddScore(int mode, const String& name, std::int32_t score)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    tables[mode].Add(Item{StorableText(name), score});
    SortAndTrim(tables[mode]);
    Save();
}

void HighScoreTable::SortAndTrim(List<Item>& table)
{
    std::stable_sort(table.begin(), table.end(),
                     [](const Item& a, const Item& b) { return a.score > b.score; });
    while (table.Count() > kMaxEntries)
        table.RemoveAt(table.Count() - 1);
}

void HighScoreTable::ReportDamaged(const std::string& shownPath, const std::string& why, bool setAside)
{
    const std::string native = Platform::ResolvePath(shownPath);
    lastProblem = "The high-score file " + native + " is damaged (" + why + "); ";
    if (setAside)
    {
        std::error_code error;
        const std::string aside = Platform::SetAsideDamagedFile(native, error);
        if (error)
        {
            // Writing the empty tables over it would lose what it holds.
            keepFile = true;
            lastProblem += "it could not be set aside (" + error.message() + ") and is kept as it is";
        }
        else
        {
            lastProblem += "it was set aside as " + aside;
        }
        lastProblem += ", and the high scores start empty.";
    }
    else
    {
        lastProblem += "the high scores start empty.";
    }
    TellFileProblem(native, lastProblem);
}

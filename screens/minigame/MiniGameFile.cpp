/*
 * Reads a bonus game's XML file into a MiniGameFileContent and builds the paths of that file and
 * of its pictures. ReadMiniGameFile walks the parser's elements once, handles item, background,
 * time and darkness, and compares section, tag and attribute names in lower case. Bad values do
 * not stop the reading: the value or the whole item is skipped and a line is added to problems,
 * while opened tells whether the parser could open the file. No picture or animation is loaded
 * here, so MiniGame::Load may still leave out an item that was accepted.
 */
#include "screens/minigame/MiniGameFile.h"

#include "framework/files/XMLParser.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace
{

const String kRoot = u"minigame";
// The game moves in updates of 10 ms, so a time of 90 seconds becomes 9000 updates.
constexpr std::int64_t kUpdatesPerSecond = 100;

// Reads a whole number; a text that is none is noted and leaves the value as it was.
bool ReadInt(const String& value, std::int64_t& out)
{
    // The conversion reports bad text by throwing an int. The throw comes before the assignment,
    // which is why the old value survives.
    try
    {
        out = StringToInt(value);
        return true;
    }
    catch (int)
    {
        return false;
    }
}

// The attributes in the order the file gives them, so that the last of a name, in whatever case,
// wins.
std::vector<std::pair<String, String>> Attributes(const Vesk::XMLElement& element)
{
    // Only the names are lowered here; each caller decides whether the value needs it too.
    // Repeated names stay in the list, and the callers' loops let the later one overwrite the
    // earlier.
    std::vector<std::pair<String, String>> out;
    for (const auto& it : element.mAttributeOrder)
        out.emplace_back(ToLower(it->first), it->second);
    return out;
}

std::string Describe(const std::string& path, const std::string& what)
{
    return path + ": " + what;
}

std::string ItemName(std::size_t index)
{
    return "item " + std::to_string(index + 1);
}

} // namespace

std::string MiniGameFileName(const String& name)
{
    return "properties\\" + NarrowString(name) + ".xml";
}

std::string MiniGamePicturePath(const String& game, const String& picture)
{
    return "Data\\Images\\" + NarrowString(game) + "\\" + NarrowString(picture);
}

// Accepts only a name that stays below the game's own picture folder once MiniGamePicturePath has
// joined it on: no empty name, no parent step, no drive colon, no leading slash. "barn\cow.png"
// passes; "a..b.png" is refused too, since two dots in a row count anywhere in the name.
bool IsSafeMiniGamePicture(const String& picture)
{
    if (picture.empty() || picture.find(u"..") != String::npos || picture.find(u':') != String::npos)
        return false;
    return picture[0] != u'\\' && picture[0] != u'/';
}

MiniGameFileContent ReadMiniGameFile(const std::string& path)
{
    MiniGameFileContent content;
    Vesk::XMLParser parser;
    if (!parser.OpenFile(path))
        return content;
    content.opened = true;

    // Items are counted as the file holds them, so that a message names the one the author wrote.
    std::size_t itemIndex = 0;
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mSection) != kRoot)
            continue;
        const String tag = ToLower(element.mValue);
        if (tag == u"item")
        {
            MiniGameFileItem item;
            // Taken before the increment on the next line, so number and name agree. Items left
            // out are counted as well: after a refused second item the next one is still item 3.
            item.number = static_cast<int>(itemIndex) + 1;
            const std::string name = ItemName(itemIndex++);
            bool keep = true;
            for (const auto& [key, rawValue] : Attributes(element))
            {
                const String value = ToLower(rawValue);
                std::int64_t number = 0;
                const bool numeric = key == u"x" || key == u"y" || key == u"ax" || key == u"ay" ||
                                     key == u"frame" || key == u"group";
                // A bad number costs only its attribute: the item keeps the value it had and can
                // still be accepted below.
                if (numeric && !ReadInt(value, number))
                {
                    content.problems.push_back(
                        Describe(path, name + ": \"" + NarrowString(key) + "\" is not a whole number"));
                    continue;
                }
                // flipx and flipy count by being present; their value is not looked at. An unknown
                // attribute is ignored without a message.
                if (key == u"img")
                    item.img = value;
                else if (key == u"x")
                    item.x = static_cast<float>(number);
                else if (key == u"y")
                    item.y = static_cast<float>(number);
                else if (key == u"ax")
                    item.ax = static_cast<float>(number);
                else if (key == u"ay")
                    item.ay = static_cast<float>(number);
                else if (key == u"animation")
                    item.animation = value;
                else if (key == u"frame")
                    item.frame = static_cast<int>(number);
                else if (key == u"flipx")
                    item.flipX = true;
                else if (key == u"flipy")
                    item.flipY = true;
                else if (key == u"group")
                    item.group = static_cast<int>(number);
            }
            // Checked after all attributes are read, so the last group given decides. The two
            // tests form one chain, so an item gets at most one "left out" line, and one without
            // an img fails the second test through its empty name.
            if (item.group < 0 || item.group >= MiniGameFileContent::kGroupCount)
            {
                content.problems.push_back(Describe(
                    path, name + " left out: its group " + std::to_string(item.group) + " is not 0 to 11"));
                keep = false;
            }
            else if (!IsSafeMiniGamePicture(item.img))
            {
                content.problems.push_back(
                    Describe(path, name + " left out: its picture \"" + NarrowString(item.img) +
                                       "\" is missing or lies outside the game's picture folder"));
                keep = false;
            }
            if (keep)
                content.items.push_back(item);
        }
        else if (tag == u"background")
        {
            for (const auto& [key, rawValue] : Attributes(element))
            {
                // A refused picture does not clear an earlier accepted one; of several accepted
                // ones the last is kept.
                if (key != u"img")
                    continue;
                const String value = ToLower(rawValue);
                if (IsSafeMiniGamePicture(value))
                {
                    content.hasBackground = true;
                    content.background = value;
                }
                else
                {
                    content.problems.push_back(
                        Describe(path, "background \"" + NarrowString(value) +
                                           "\" refused: it lies outside the game's picture folder"));
                }
            }
        }
        else if (tag == u"time")
        {
            for (const auto& [key, rawValue] : Attributes(element))
            {
                if (key != u"value")
                    continue;
                // The upper limit works out at 21474836 seconds, which gives 2147483600 updates
                // and still fits in an int.
                std::int64_t seconds = 0;
                // Below one second the clock would have no length to divide by; above this the
                // updates would not count in 32 bits.
                if (!ReadInt(rawValue, seconds) || seconds < 1 ||
                    seconds > std::numeric_limits<std::int32_t>::max() / kUpdatesPerSecond)
                {
                    // The seconds named are those in force now: the default, or the value of an
                    // earlier time element that was accepted.
                    content.problems.push_back(
                        Describe(path, "time \"" + NarrowString(rawValue) + "\" refused: the game keeps " +
                                           std::to_string(content.totalTime / 100) + " seconds"));
                    continue;
                }
                // The product is formed in 64 bits and narrowed only after the range test above.
                content.totalTime = static_cast<int>(seconds * kUpdatesPerSecond);
            }
        }
        else if (tag == u"darkness")
        {
            for (const auto& [key, rawValue] : Attributes(element))
            {
                if (key != u"value")
                    continue;
                // On a throw the assignment does not happen, so darkness keeps its previous value.
                try
                {
                    content.darkness = StringToBool(rawValue);
                }
                catch (int)
                {
                    content.problems.push_back(
                        Describe(path, "darkness \"" + NarrowString(rawValue) + "\" is not true or false"));
                }
            }
        }
    }
    return content;
}

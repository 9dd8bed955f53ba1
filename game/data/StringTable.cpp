// The string table: reading strings.xml and the lookups.
#include "game/data/StringTable.h"

#include "engine/core/MathHelpers.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Debug.h"
#include "game/data/TextLocale.h"
#include "platform/system/Debug.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Reads the game's texts from an XML file and sorts them into maps for plain texts, market items,
// briefings, help and hints. The constructor walks the entries, insists that the first one names
// the language, sets the locale from it and passes each record to File, which picks the map by the
// id's prefix. Lookups return references into the table, valid only while it lives, and a missing
// key gives a shared fallback reading "ERROR".
constexpr const char16_t* kFallbackText = u"ERROR";
constexpr const char16_t* kLanguageId = u"LANGUAGE";
constexpr const char* kLanguageCaption = "Language error";
constexpr const char* kNoLanguageText = "string.xml must contains language information";
constexpr const char* kBadLanguageText = "Language information is invalid";
// The program cannot show a text without its table: it ends, and says that it failed.
constexpr unsigned kLanguageExitCode = 1;

// Prefixes and suffixes are upper case because ids are raised to upper case before File sees them.
// The blank is part of the match: "MARKET" alone is a plain text.
const String kMarketPrefix = u"MARKET ";
const String kNameSuffix = u" NAME";
const String kDescriptionSuffix = u" DESCRIPTION";
const String kBriefingPrefix = u"BRIEFING ";
const String kHelpPrefix = u"HELP ";
const String kHintPrefix = u"HINT ";

[[noreturn]] void EndWithLanguageError(const char* text)
{
    // The message is shown before the process ends, as nothing after this call runs.
    Platform::MessageBoxA(nullptr, text, kLanguageCaption, Platform::MB_OK | Platform::MB_ICONERROR);
    Platform::ExitProcess(kLanguageExitCode);
}

// A placement number: read as a decimal (a comma taken as the point), rounded to the nearest
// whole number with an exact half down, and held within the 32-bit range.
int PlacementFromText(const String& text)
{
    double value = RoundHalfDown(static_cast<double>(StringToFloat(text)));
    // NaN must go before the clamp, which would let it through to a cast with no defined result.
    // The clamp then makes 3000000000 into 2147483647.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// The text between the first two double quotes after "encoding" in a declaration.
String DeclaredEncoding(const String& instruction)
{
    // For version="1.0" encoding="UTF-8" the result is utf-8: the quote search starts at the word
    // "encoding", past the version's quotes. A value in single quotes gives an empty string.
    String lower = ToLower(instruction);
    std::size_t at = lower.find(u"encoding");
    if (at == String::npos)
        return String();
    std::size_t open = lower.find(u'"', at);
    if (open == String::npos)
        return String();
    std::size_t close = lower.find(u'"', open + 1);
    if (close == String::npos)
        return String();
    return lower.substr(open + 1, close - open - 1);
}

// Returns the fallback by reference, so callers must pass one that outlives the result, as the
// lookups do with members.
template <class Map, class Key, class Value>
const Value& FindOr(const Map& map, const Key& key, const Value& fallback)
{
    auto found = map.find(key);
    return found != map.end() ? found->second : fallback;
}

} // namespace

StringTable::StringTable()
{
    // The text is set before the copies below, or missing market items would show blanks.
    mFallback.text = kFallbackText;
    mFallbackMarket.name = mFallback;
    mFallbackMarket.description = mFallback;
}

StringTable::StringTable(const std::string& fileName) : StringTable()
{
    mProblem.file = fileName;
    Vesk::XMLParser parser;
    bool firstEntry = true;
    if (parser.OpenFile(fileName))
    {
        Vesk::XMLElement element;
        while (parser.NextElement(&element))
        {
            // The declaration precedes the entries, so the parser learns of UTF-8 before their
            // texts are read. With any other encoding its setting is left alone.
            if (element.mType == Vesk::XMLElement::TYPE_INSTRUCTION)
            {
                if (ToLower(element.mValue) == u"xml" && DeclaredEncoding(element.mInstruction) == u"utf-8")
                    parser.SetUTF8Encoding();
                continue;
            }
            if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mSection) != u"strings" ||
                ToLower(element.mValue) != u"string")
                continue;

            // A fresh record for each entry, so an attribute left out never inherits the previous
            // entry's value.
            TextRecord record;
            for (const auto& [attribute, value] : element.mAttributes)
            {
                String name = ToLower(attribute);
                if (name == u"id")
                {
                    record.id = ToUpper(value);
                }
                else if (name == u"text")
                {
                    record.text = value;
                    // An asterisk in the file stands for a double quote: *Hello* becomes "Hello".
                    // No text can therefore show an asterisk.
                    for (char16_t& c : record.text)
                    {
                        if (c == u'*')
                            c = u'"';
                    }
                }
                else if (name == u"x")
                {
                    record.x = PlacementFromText(value);
                }
                else if (name == u"y")
                {
                    record.y = PlacementFromText(value);
                }
                else if (name == u"size")
                {
                    record.size = PlacementFromText(value);
                }
            }

            // Only the first entry is tested. A later LANGUAGE entry just replaces the stored text
            // and leaves the locale as it is.
            if (firstEntry)
            {
                if (record.id != kLanguageId)
                    EndWithLanguageError(kNoLanguageText);
                mLocale = SetLanguageLocale(NarrowString(record.text));
                if (mLocale.empty())
                    EndWithLanguageError(kBadLanguageText);
                firstEntry = false;
            }
            // The language entry is filed as well, so Get can return it.
            File(record);
        }
        // A file that reads whole but holds no entry (an empty one, say) names no language
        // either: every text would be the fallback.
        if (firstEntry && !parser.HasFailed())
            EndWithLanguageError(kNoLanguageText);
    }
    // Also reached when the file could not be opened. Damage before the first entry is recorded
    // here and does not end the program; entries read earlier stay available.
    if (parser.HasFailed())
    {
        mFailed = true;
        mErrorText = parser.GetErrorText();
        mProblem.error = mErrorText;
        mProblem.line = parser.GetCurrentLineNum();
        Vesk::OutputDebug(u"The string table %s could not be read whole (%s, line %d)\n",
                          WidenString(fileName).c_str(), mErrorText.c_str(), mProblem.line);
    }
}

// Files "MARKET CHEESE NAME" as the name of item CHEESE. Name and description may come in either
// order, since the first to arrive creates the pair. An item with only one of them has the other
// blank, not "ERROR".
void StringTable::File(const TextRecord& record)
{
    const String& id = record.id;
    if (StartsWith(id, kMarketPrefix))
    {
        String rest = id.substr(kMarketPrefix.size());
        if (EndsWith(rest, kNameSuffix))
            mMarket[rest.substr(0, rest.size() - kNameSuffix.size())].name = record;
        else if (EndsWith(rest, kDescriptionSuffix))
            mMarket[rest.substr(0, rest.size() - kDescriptionSuffix.size())].description = record;
        else
            mMarket[rest]; // the item's pair exists, with empty texts
        return;
    }
    std::map<int, TextRecord>* numbered = nullptr;
    String rest;
    for (auto [prefix, map] : {std::pair{&kBriefingPrefix, &mBriefings}, std::pair{&kHelpPrefix, &mHelp},
                               std::pair{&kHintPrefix, &mHints}})
    {
        if (StartsWith(id, *prefix))
        {
            numbered = map;
            rest = id.substr(prefix->size());
            break;
        }
    }
    // Ids without a known prefix are kept whole; a repeated id replaces the earlier record.
    if (numbered == nullptr)
    {
        mTexts[id] = record;
        return;
    }
    // "BRIEFING 7" is stored under 7. An unreadable number does not fall back to the plain texts,
    // so Get will not find that entry either.
    try
    {
        (*numbered)[static_cast<int>(StringToInt(rest))] = record;
    }
    catch (int)
    {
        // A number with anything but digits: the entry is dropped.
    }
}

// Searches the plain texts only: a market, briefing, help or hint id gives the fallback here even
// when its entry exists.
const TextRecord& StringTable::Get(const String& key) const
{
    return FindOr(mTexts, ToUpper(key), mFallback);
}

// Takes the bare item id, without the prefix or suffix, in any letter case.
const MarketText& StringTable::GetMarket(const String& itemId) const
{
    return FindOr(mMarket, ToUpper(itemId), mFallbackMarket);
}

// The number is the one written in the id, with no shift to a 0-based index.
const TextRecord& StringTable::GetBriefing(int number) const
{
    return FindOr(mBriefings, number, mFallback);
}

const TextRecord& StringTable::GetHelp(int number) const
{
    return FindOr(mHelp, number, mFallback);
}

// Numbers need not be consecutive; a gap gives the fallback record.
const TextRecord& StringTable::GetHint(int number) const
{
    return FindOr(mHints, number, mFallback);
}

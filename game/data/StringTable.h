// StringTable: every text the game shows, read once from "properties\strings.xml" in the
// working folder before any archive is added (so always the loose file), and read-only
// afterwards. Its first entry names the language, whose character-type locale it sets for the
// whole program.
//
// The file: an optional declaration (encoding="utf-8" switches the reader to UTF-8), the root
// "strings", and "string" entries directly inside it with the attributes "id", "text" and,
// optionally, "x", "y" and "size"; element and attribute names in any letter case:
//     <?xml version="1.0" encoding="utf-8"?>
//     <strings>
//         <string id="LANGUAGE" text="English"/>
//         <string id="LEVEL COMPLETE" text="LEVEL COMPLETE" y="-2"/>
//         <string id="MARKET HOE NAME" text="Hoe"/>
//         <string id="BRIEFING 7" text="..."/>
//     </strings>
// Ids are upper-cased. "MARKET " + item + " NAME" or " DESCRIPTION" give the shop's item texts,
// "BRIEFING ", "HELP " and "HINT " + a number the numbered texts, every other id a plain text.
// In a text each "*" stands for a double quote.
#pragma once

#include "engine/core/String.h"
#include "game/data/FileProblems.h"
#include "game/data/TextRecord.h"

#include <map>
#include <string>

class StringTable
{
public:
    static constexpr const char* kFileName = "properties\\strings.xml";

    // An empty table: every lookup gives the fallback record.
    StringTable();
    // Reads the table. When the first entry is not the language entry, or names a language
    // this program does not know, or a file that reads whole holds no entry at all, a message
    // says so and the program ends. A missing file leaves the table empty, a damaged one keeps
    // the entries before the damage: HasFailed tells both, with a line of debugger output.
    explicit StringTable(const std::string& fileName);

    // The record of the key in any letter case, or the fallback record (text "ERROR", no id).
    const TextRecord& Get(const String& key) const;
    // The shop item's two texts, or a pair of fallback records.
    const MarketText& GetMarket(const String& itemId) const;
    const TextRecord& GetBriefing(int number) const;
    const TextRecord& GetHelp(int number) const;
    const TextRecord& GetHint(int number) const;

    // The locale that the language entry set; empty when the file named none.
    const std::string& GetLocale() const { return mLocale; }
    bool HasFailed() const { return mFailed; }
    const String& GetErrorText() const { return mErrorText; }
    // The failure with the file's name and the line; no error when the file read whole.
    const GameFileProblem& GetProblem() const { return mProblem; }

private:
    void File(const TextRecord& record);

    std::map<String, TextRecord> mTexts;
    std::map<String, MarketText> mMarket;
    std::map<int, TextRecord> mBriefings;
    std::map<int, TextRecord> mHelp;
    std::map<int, TextRecord> mHints;
    TextRecord mFallback;
    MarketText mFallbackMarket;
    std::string mLocale;
    bool mFailed = false;
    String mErrorText;
    GameFileProblem mProblem;
};

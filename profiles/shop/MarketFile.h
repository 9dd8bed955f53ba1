// MarketFile: reads the market table, properties\market.xml, keyed by the lower-case item id.
//
// The file: a root element spelled exactly "Market"; each element directly inside it is one
// item, its name the id (any letter case) and its "price", "value", "mood", "speed" and
// "equipment" attributes decimal integers (an empty value is 0), for example
//     <Market>
//         <Cabbage price="100"/>
//         <Gloves price="300" speed="2" value="10"/>
//     </Market>
// A later item with the same id replaces the earlier one whole. A value that is no number
// leaves its field 0 and the item still counts.
#pragma once

#include "engine/core/String.h"
#include "profiles/shop/MarketItem.h"

#include <map>
#include <string>

class StringTable;

struct MarketFile
{
    static constexpr const char* kFileName = "properties\\market.xml";

    std::map<String, MarketItem> items;
    // The file could not be opened or broke off; the items read before the fault are kept.
    bool failed = false;
    // What went wrong, with the file's name and the line, as it was reported.
    String errorText;

    // Reads the file. The names and descriptions come from the string table (none without
    // one). A missing file or a parse failure is reported once, on the debugger output and on
    // standard error.
    static MarketFile Read(const std::string& fileName, const StringTable* strings);
};

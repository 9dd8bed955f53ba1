// Prices: the buy and sell price of every good of the homestead, read once from
// "properties\prices.xml" in the working folder when the game starts, before any archive is
// added (so always the loose file). Goods, products and crop fields look theirs up by their product key.
//
// The file: a root element spelled exactly "Prices"; each element directly inside it is one
// entry, its name the id and its "buy" and "sell" attributes the prices (decimal integers),
// names and values read in any letter case, for example
//     <Prices>
//         <Cheese buy="30" sell="12"/>
//     </Prices>
#pragma once

#include "engine/core/String.h"
#include "game/data/FileProblems.h"

#include <map>
#include <string>

struct Price
{
    int buy = 0;
    int sell = 0;
};

class Prices
{
public:
    static constexpr const char* kFileName = "properties\\prices.xml";

    // An empty table: every price is {0, 0}.
    Prices() = default;
    // Reads the table. A missing or damaged file gives the entries read before the fault (none
    // for a missing one), and HasFailed tells it, with a line of debugger output.
    explicit Prices(const std::string& fileName);

    // The price of the id in any letter case; {0, 0} for an id the table lacks.
    Price GetPrice(const String& id) const;

    bool HasFailed() const { return mFailed; }
    const String& GetErrorText() const { return mErrorText; }
    // The failure with the file's name and the line; no error when the file read whole.
    const GameFileProblem& GetProblem() const { return mProblem; }
    // Keyed by the lower-case id.
    const std::map<String, Price>& GetTable() const { return mTable; }

private:
    std::map<String, Price> mTable;
    bool mFailed = false;
    String mErrorText;
    GameFileProblem mProblem;
};

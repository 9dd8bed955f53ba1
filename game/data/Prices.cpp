// The price table.
#include "game/data/Prices.h"

#include "engine/core/FindOrThrow.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Debug.h"

namespace
{

// The root's name is compared exactly: a root spelled in another case holds no prices.
constexpr const char16_t* kRootName = u"Prices";

} // namespace

// Reads the file entry by entry into mTable. Whatever was stored before a fault stays there, so a
// damaged file still leaves a usable partial table.
Prices::Prices(const std::string& fileName)
{
    mProblem.file = fileName;
    Vesk::XMLParser parser;
    if (parser.OpenFile(fileName))
    {
        Vesk::XMLElement element;
        while (parser.NextElement(&element))
        {
            // The root itself has an empty section and anything nested inside an entry has a
            // longer one, so both are passed over.
            if (element.mType != Vesk::XMLElement::TYPE_START || element.mSection != kRootName)
                continue;
            Price price;
            for (const auto& [attribute, value] : element.mAttributes)
            {
                String name = ToLower(attribute);
                int* target = name == u"sell" ? &price.sell : name == u"buy" ? &price.buy : nullptr;
                if (target == nullptr)
                    continue;
                try
                {
                    *target = static_cast<int>(StringToInt(ToLower(value)));
                }
                catch (int)
                {
                    // A value that is no number leaves that price at 0.
                }
            }
            // A repeated id replaces the whole entry: buy="30" sell="12" followed by buy="5" alone
            // leaves {5, 0}.
            mTable[ToLower(element.mValue)] = price;
        }
    }
    // Stands outside the open branch so that a file that could not be opened is recorded too.
    if (parser.HasFailed())
    {
        mFailed = true;
        mErrorText = parser.GetErrorText();
        mProblem.error = mErrorText;
        mProblem.line = parser.GetCurrentLineNum();
        Vesk::OutputDebug(u"The price table %s could not be read whole (%s, line %d)\n",
                          WidenString(fileName).c_str(), mErrorText.c_str(), mProblem.line);
    }
}

// FindOrThrow throws an int for an id the table lacks, which becomes the zero price here.
Price Prices::GetPrice(const String& id) const
{
    try
    {
        return FindOrThrow(mTable, ToLower(id));
    }
    catch (int)
    {
        return Price{};
    }
}

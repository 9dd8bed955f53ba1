// The market table's reader.
#include "profiles/shop/MarketFile.h"

#include "framework/files/XMLParser.h"
#include "game/data/FileProblems.h"
#include "game/data/StringTable.h"

namespace
{

// The root's name is compared exactly: a root spelled in another case holds no items.
constexpr const char16_t* kRootName = u"Market";

// Gives the address of the field an attribute fills, so that Read needs one conversion for all
// five. The comparison is exact: the caller passes the name in lower case, and null means the
// attribute is not one of the item's.
int* FieldOf(MarketItem& item, const String& attribute)
{
    if (attribute == u"price")
        return &item.price;
    if (attribute == u"value")
        return &item.value;
    if (attribute == u"mood")
        return &item.mood;
    if (attribute == u"speed")
        return &item.speed;
    if (attribute == u"equipment")
        return &item.equipment;
    return nullptr;
}

void Report(const String& text)
{
    // In a box for the player, and in the log.
    TellFileProblem(MarketFile::kFileName, NarrowString(text));
}

} // namespace

MarketFile MarketFile::Read(const std::string& fileName, const StringTable* strings)
{
    MarketFile out;
    Vesk::XMLParser parser;
    if (!parser.OpenFile(fileName))
    {
        out.failed = true;
        out.errorText = u"The market table " + WidenString(fileName) + u" could not be opened";
        Report(out.errorText);
        return out;
    }
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        // The section has to be the root itself, so elements nested inside an item are passed over
        // along with end tags and text.
        if (element.mType != Vesk::XMLElement::TYPE_START || element.mSection != kRootName)
            continue;
        MarketItem item;
        for (const auto& [attribute, value] : element.mAttributes)
        {
            int* field = FieldOf(item, ToLower(attribute));
            if (field == nullptr)
                continue;
            try
            {
                *field = static_cast<int>(StringToInt(value));
            }
            catch (int)
            {
                // A value that is no number leaves that field at 0.
            }
        }
        if (strings != nullptr)
        {
            // The texts are looked up by the name as the file spells it, while the map's key below
            // is in lower case.
            const MarketText& text = strings->GetMarket(element.mValue);
            item.name = text.name;
            item.name.text = u"\"" + item.name.text + u"\"";
            item.description = text.description;
        }
        // Assigned and not inserted, because insert would keep the earlier of two items with one
        // id.
        out.items[ToLower(element.mValue)] = item;
    }
    // NextElement returns false both at the end and at a fault, so only this question tells a
    // whole file from a broken one.
    if (parser.HasFailed())
    {
        out.failed = true;
        out.errorText = u"The market table " + WidenString(fileName) + u" could not be read whole (" +
                        parser.GetErrorText() + u", line " +
                        WidenString(std::to_string(parser.GetCurrentLineNum())) + u")";
        Report(out.errorText);
    }
    return out;
}

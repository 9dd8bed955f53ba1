// The description-language reader that image-font descriptions are written in: commands of a
// command word and parameters (plain values, quoted strings, parenthesised lists), ended by ';',
// with '#' comments and named values (defines). DescParser reads the file (8-bit, UTF-8 or
// UTF-16), splits each command into a tree of data elements and hands it to a derived reader;
// the data elements and the conversions a reader uses on its parameters live here too.
#pragma once

#include "framework/util/Common.h"

#include <map>
#include <string>
#include <vector>

struct PakFile;

namespace Vesk
{

// A parsed value: one string, or a list of values.
class DataElement
{
public:
    DataElement() = default;
    virtual ~DataElement() = default;
    // A new copy that the caller owns (a list is copied deeply).
    virtual DataElement* Duplicate() const = 0;

    bool mIsList = false;

protected:
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

// One value, as written (quotes included).
class SingleDataElement : public DataElement
{
public:
    SingleDataElement() = default;
    explicit SingleDataElement(const WString& text) : mString(text) {}
    DataElement* Duplicate() const override;

    WString mString;
};

// An ordered list of values, which it owns.
class ListDataElement : public DataElement
{
public:
    ListDataElement() { mIsList = true; }
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;
    DataElement* Duplicate() const override;

    // Deletes every item.
    void Clear();

    std::vector<DataElement*> mElementVector;
};

class DescParser
{
public:
    // Bit of mCmdSep: a ';' outside quotes ends a command.
    static constexpr int CMDSEP_SEMICOLON = 1;
    // Characters an 8-bit file can hold, and a UTF-8 or UTF-16 file.
    static constexpr int kCharacterCount8Bit = 256;
    static constexpr int kCharacterCountWide = 65536;

    DescParser();
    // Empties the define table; the defined elements belong to the derived reader.
    virtual ~DescParser();
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Stores the text as the error; false.
    virtual bool Error(const std::string& text);
    // The element defined under the name (upper-cased), or null.
    virtual DataElement* Dereference(const WString& name);
    // One parsed command: the command word, then its parameters. False stops loading.
    virtual bool HandleCommand(const ListDataElement& params) = 0;

    // True when the file opened and every command succeeded.
    bool LoadDescriptor(const std::string& fileName);

    bool GetValues(const ListDataElement& source, ListDataElement& dest);
    bool DataToString(const DataElement* source, WString& out);
    bool DataToStringVector(const DataElement* source, std::vector<WString>& out);
    bool DataToIntVector(const DataElement* source, std::vector<int>& out);
    bool DataToDoubleVector(const DataElement* source, std::vector<double>& out);
    bool DataToList(const DataElement* source, ListDataElement& out);
    static WString DataElementToString(const DataElement* element);
    static bool IsImmediate(const WString& value);
    static WString Unquote(const WString& value);

protected:
    using CharReader = bool (DescParser::*)(char16_t&);

    void InitEncoding();
    bool ReadChar8Bit(char16_t& c);
    bool ReadCharUTF16(char16_t& c);
    bool ReadCharUTF8(char16_t& c);
    bool ParseDescriptorLine(const WString& line);
    bool ParseToList(const WString& text, ListDataElement& list, bool inList, std::size_t& pos);

    PakFile* mFile = nullptr;
    bool mFirstChar = true;
    bool mSwapBytes = false;
    CharReader mCharReader = &DescParser::ReadChar8Bit;
    // Character codes the file can hold: sizes the readers' character tables.
    int mCharacterCount = kCharacterCount8Bit;
    int mCmdSep = CMDSEP_SEMICOLON;
    std::string mError;
    // The 1-based line on which the current command began; 0 outside loading.
    int mCurrentLineNum = 0;
    // The text of the command being collected.
    WString mCurrentLine;
    // Named values, under upper-cased names.
    std::map<WString, DataElement*> mDefineMap;
};

} // namespace Vesk

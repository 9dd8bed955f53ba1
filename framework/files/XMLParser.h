// The program's XML reader: a small, lenient pull parser over the pak layer. Each NextElement
// fills one XMLElement (a start tag with its attributes, an end tag, a run of text or a
// processing instruction) and keeps the path of open elements. Names and values come back as
// written (no case folding), with entities decoded.
#pragma once

#include "framework/util/Common.h"

#include <map>
#include <string>
#include <vector>

struct PakFile;

namespace Vesk
{

class XMLElement
{
public:
    // The kinds of element. Comments are read and skipped, never returned.
    enum
    {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2, // also made for a self-closing tag
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };
    using AttributeMap = std::map<WString, WString>;

    XMLElement() = default;
    ~XMLElement() = default;

    int mType = TYPE_NONE;
    // The names of the elements open when this one began, outermost first, joined by '/'. The
    // parser brings it up to date from the last element it read into the same record: callers
    // read it and leave it as it is.
    WString mSection;
    // Start and end tag: the element name; text: the text; instruction: its target.
    WString mValue;
    // Instruction: the rest after the target, from its first whitespace on.
    WString mInstruction;
    AttributeMap mAttributes;
    // The attribute names in the order they were stored (a repeated name appears twice).
    std::vector<AttributeMap::iterator> mAttributeOrder;
};

class XMLParser
{
public:
    // Elements may nest this deep and no deeper; no file of the program comes near it. A
    // deeper start tag fails with "Elements Nested Too Deep".
    static constexpr int kMaxNestingDepth = 256;

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    bool OpenFile(const std::string& fileName);
    // Read the next file as UTF-8 whatever its first bytes are (call before OpenFile).
    void SetUTF8Encoding();
    // Read the next file one byte a character, whatever its first bytes are (call before
    // OpenFile): a byte from 0x80 in the locale's 8-bit code page, as Latin-1 where the locale
    // has none.
    void SetByteEncoding();
    // False at the end of the input or on a failure (HasFailed tells them apart), and on every
    // call after a failure.
    bool NextElement(XMLElement* element);

    bool HasFailed() const { return mHasFailed; }
    WString GetErrorText() const { return mErrorText; }
    int GetCurrentLineNum() const { return mLineNum; }
    std::string GetFileName() const { return mFileName; }

protected:
    void Fail(const WString& errorText);
    void ResetState();
    bool ReadByteChar(char16_t& c);
    bool ReadUTF8Char(char16_t& c);
    bool ReadUTF16Char(char16_t& c);
    void StoreAttribute(XMLElement* element, const WString& name, const WString& value);

private:
    using CharReader = bool (XMLParser::*)(char16_t&);
    // Gives the element the parser's section.
    void FillSection(XMLElement* element);
    // The next character of the file through the chosen reader, carriage returns dropped.
    bool ReadFileChar(char16_t& c);

    std::string mFileName;
    WString mErrorText;
    int mLineNum = 0;
    PakFile* mFile = nullptr;
    bool mHasFailed = false;
    // Read before the file's next character; the last one first.
    std::vector<char16_t> mPushedBack;
    WString mSection;
    // The elements open now, and a count of the changes to the section.
    int mDepth = 0;
    unsigned mSectionEdits = 0;
    // The record last given the section, its length then and the change count then.
    const XMLElement* mFilledElement = nullptr;
    std::size_t mFilledSize = 0;
    unsigned mFilledEdits = 0;
    CharReader mGetCharFunc = &XMLParser::ReadUTF8Char;
    bool mForcedEncoding = false;
    bool mFirstChar = true;
    bool mByteSwap = false;
    // Raised by the UTF-8 reader for an invalid sequence.
    bool mReadError = false;
};

} // namespace Vesk

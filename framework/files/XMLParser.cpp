// The XML pull parser: encoding detection, the three character readers and the element
// grammar.
#include "framework/files/XMLParser.h"

#include "framework/files/PakInterface.h"

#include <cctype>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace Vesk
{

namespace
{

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kReplacementChar = 0xFFFD;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;

// Whitespace between tokens: only characters below 0x100 can be whitespace, so letters
// further up (Cyrillic among them) never are.
bool IsXMLSpace(char16_t c)
{
    // The range test has to come first: the cast keeps just the low byte, so the letter 0x0420
    // would turn into 0x20 and pass for a space.
    return c < 0x100 && std::isspace(static_cast<unsigned char>(c));
}

} // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser()
{
    if (mFile != nullptr)
        PakFClose(mFile);
}

// Turns off the look at the first bytes in OpenFile. ResetState does not clear the choice, so it
// also holds for files opened later with the same parser.
void XMLParser::SetUTF8Encoding()
{
    mForcedEncoding = true;
    mGetCharFunc = &XMLParser::ReadUTF8Char;
}

void XMLParser::SetByteEncoding()
{
    mForcedEncoding = true;
    mGetCharFunc = &XMLParser::ReadByteChar;
}

void XMLParser::Fail(const WString& errorText)
{
    mHasFailed = true;
    mErrorText = errorText;
}

// Forgets the previous file's progress but keeps the chosen reader. The raised edit count and the
// null mFilledElement force the next FillSection to copy the whole section, since a record may
// still hold a path from the earlier file.
void XMLParser::ResetState()
{
    mSection.clear();
    mDepth = 0;
    ++mSectionEdits;
    mFilledElement = nullptr;
    mErrorText.clear();
    mLineNum = 1;
    mHasFailed = false;
    mFirstChar = true;
    mByteSwap = false;
    mReadError = false;
}

// Closes any earlier file, picks a character reader and then resets the parse state. A failed open
// leaves mFile null and the failure flag raised, so NextElement returns false at once.
bool XMLParser::OpenFile(const std::string& fileName)
{
    if (mFile != nullptr)
    {
        PakFClose(mFile);
        mFile = nullptr;
    }
    // Opened in binary: the readers drop carriage returns themselves, after decoding, so that
    // a UTF-16 unit holding the byte 13 is never torn apart.
    mFile = PakFOpen(fileName.c_str(), "rb");
    if (mFile == nullptr)
    {
        mLineNum = 0;
        Fail(u"Unable to open file " + StringToWString(fileName));
        return false;
    }
    // FF FE or FE FF selects UTF-16 and EF BB BF selects UTF-8; a file that starts with neither is
    // read by ReadByteChar. UTF-8 without its mark therefore needs SetUTF8Encoding before the
    // open.
    if (!mForcedEncoding)
    {
        PakFSeek(mFile, 0, SEEK_END);
        int length = PakFTell(mFile);
        PakFSeek(mFile, 0, SEEK_SET);
        mGetCharFunc = &XMLParser::ReadByteChar;
        if (length >= 2)
        {
            int first = PakFGetC(mFile);
            int second = PakFGetC(mFile);
            if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF))
                mGetCharFunc = &XMLParser::ReadUTF16Char;
            // Back to the start, so the chosen reader meets the mark again; the UTF-8 reader drops
            // it through mFirstChar.
            PakFSeek(mFile, 0, SEEK_SET);
        }
        if (mGetCharFunc == &XMLParser::ReadByteChar && length >= 3)
        {
            int first = PakFGetC(mFile);
            int second = PakFGetC(mFile);
            int third = PakFGetC(mFile);
            if (first == 0xEF && second == 0xBB && third == 0xBF)
                mGetCharFunc = &XMLParser::ReadUTF8Char;
            PakFSeek(mFile, 0, SEEK_SET);
        }
    }
    mFileName = fileName;
    mPushedBack.clear();
    ResetState();
    return true;
}

bool XMLParser::ReadByteChar(char16_t& c)
{
    int byte = PakFGetC(mFile);
    if (byte < 0)
        return false;
    if (byte < 0x80)
    {
        c = static_cast<char16_t>(byte);
        return true;
    }
    // A byte from 0x80 is read in the current locale's code page; a byte that the locale
    // cannot convert alone (a lead byte of a multibyte encoding) stands for itself.
    char narrow = static_cast<char>(byte);
    wchar_t wide = 0;
    std::mbstate_t state{};
    std::size_t used = std::mbrtowc(&wide, &narrow, 1, &state);
    c = (used == 1 && wide <= 0xFFFF) ? static_cast<char16_t>(wide) : static_cast<char16_t>(byte);
    return true;
}

bool XMLParser::ReadUTF8Char(char16_t& c)
{
    for (;;)
    {
        // Raised before the first byte and lowered only at the end of the file or after a whole
        // valid sequence. An early return in between thus leaves it set, which is how NextElement
        // tells a malformed sequence from a plain end.
        mReadError = true;
        int lead = PakFGetC(mFile);
        if (lead < 0)
        {
            mReadError = false;
            return false;
        }
        std::uint32_t value = 0;
        if (lead < 0x80)
        {
            value = static_cast<std::uint32_t>(lead);
        }
        else
        {
            // The lead byte's mask gives the number of continuation bytes.
            static constexpr int kMasks[] = {0xE0, 0xF0, 0xF8, 0xFC};
            int continuations = 0;
            int mask = 0;
            for (int i = 0; i < 4; ++i)
            {
                // The lead byte must equal the mask shifted left by one within the mask. For 0xE2
                // the first mask gives 0xE0 where 0xC0 is wanted; the second gives 0xE0 as wanted,
                // so two continuation bytes follow. A stray continuation byte such as 0x80 matches
                // none.
                if ((lead & kMasks[i]) == ((kMasks[i] << 1) & kMasks[i]))
                {
                    continuations = i + 1;
                    mask = kMasks[i];
                    break;
                }
            }
            if (continuations == 0)
                return false;
            // The lead gives the top bits and a continuation byte adds six more. For E2 82 AC the
            // value goes from 0x2 to 0x82 to 0x20AC.
            value = static_cast<std::uint32_t>(lead & ~mask & 0xFF);
            int firstContinuation = 0;
            for (int i = 0; i < continuations; ++i)
            {
                int next = PakFGetC(mFile);
                if (next < 0 || (next & 0xC0) != 0x80)
                    return false;
                if (i == 0)
                    firstContinuation = next;
                value = (value << 6) | static_cast<std::uint32_t>(next & 0x3F);
            }
            // A value spelled with more bytes than it needs is refused. C0 AF would decode to
            // 0x2F, and its lead has none of the 0x3E bits set. In longer forms the first
            // continuation byte decides as well: E0 9F is refused, while E0 A0 begins the range at
            // 0x800.
            bool overlong = (continuations == 1 && (lead & 0x3E) == 0) ||
                            (continuations == 2 && (lead & 0x1F) == 0 && (firstContinuation & 0x20) == 0) ||
                            (continuations == 3 && (lead & 0x0F) == 0 && (firstContinuation & 0x30) == 0) ||
                            (continuations == 4 && (lead & 0x07) == 0 && (firstContinuation & 0x38) == 0);
            if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
                return false;
        }
        mReadError = false;
        // Only the file's first byte order mark is skipped, wherever it stands.
        if (value == kByteOrderMark && mFirstChar)
        {
            mFirstChar = false;
            continue;
        }
        if (value > kLastCodePoint)
            value = kReplacementChar;
        if (value > 0xFFFF)
        {
            // A character beyond the 16-bit range becomes its surrogate pair; the second half
            // is read next.
            value -= 0x10000;
            // For 0x1F600 the remainder is 0xF600: its upper bits, 0x3D, give 0xD83D and its low
            // ten bits, 0x200, give 0xDE00.
            c = static_cast<char16_t>(0xD800 + (value >> 10));
            mPushedBack.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
            return true;
        }
        c = static_cast<char16_t>(value);
        return true;
    }
}

// Does not raise mReadError, so NextElement handles a broken pair just like the end of the file.
bool XMLParser::ReadUTF16Char(char16_t& c)
{
    char16_t unit = 0;
    if (!PakReadUTF16Unit(mFile, mFirstChar, mByteSwap, unit))
        return false;
    if (unit >= 0xD800 && unit <= 0xDFFF)
    {
        // A pair is kept whole: the second half is read next. A broken pair ends the input.
        char16_t second = 0;
        if (unit > 0xDBFF || !PakReadUTF16Unit(mFile, mFirstChar, mByteSwap, second) || second < 0xDC00 ||
            second > 0xDFFF)
            return false;
        mPushedBack.push_back(second);
    }
    c = unit;
    return true;
}

// NextElement calls this when mPushedBack is empty, so a second half that a reader leaves there is
// the next character taken. CR LF arrives as a single LF and counts as one line.
bool XMLParser::ReadFileChar(char16_t& c)
{
    if (mFile == nullptr)
        return false;
    do
    {
        if (!(this->*mGetCharFunc)(c))
            return false;
    } while (c == kCarriageReturn);
    return true;
}

// A repeated name takes the newest value. The stored iterators stay valid while more attributes
// are inserted, until NextElement clears the map. The name "/" comes from a slash that does not
// close the tag, as in <a / b>; it goes into the map but not into the order.
void XMLParser::StoreAttribute(XMLElement* element, const WString& name, const WString& value)
{
    auto [position, inserted] = element->mAttributes.insert_or_assign(name, value);
    (void)inserted;
    if (name != u"/")
        element->mAttributeOrder.push_back(position);
}

void XMLParser::FillSection(XMLElement* element)
{
    // Elements are read one after another into the same record, whose section then differs
    // from the parser's by the one name opened or closed since: only that name is copied, so
    // that deep nesting costs no more than the names read.
    const bool follows = element == mFilledElement && element->mSection.size() == mFilledSize;
    const unsigned edits = mSectionEdits - mFilledEdits;
    if (follows && edits == 0)
    {
        // Unchanged.
    }
    else if (follows && edits == 1 && mSection.size() > mFilledSize)
    {
        // From "A/B" to "A/B/C" the old size is 3, so "/C" is appended.
        element->mSection.append(mSection, mFilledSize, WString::npos);
    }
    else if (follows && edits == 1 && mSection.size() < mFilledSize)
    {
        // One edit either opens or closes a name, so a shorter section is a prefix of the old one
        // and cutting is enough.
        element->mSection.resize(mSection.size());
    }
    else
    {
        element->mSection = mSection;
    }
    mFilledElement = element;
    mFilledEdits = mSectionEdits;
    mFilledSize = mSection.size();
}

// Reads one character at a time until a '>' ends a tag or a '<' ends a text. The type starts as
// TYPE_NONE and changes as the first characters show what is being read. The outer loop runs again
// after a comment, so the record is cleared inside it. When the answer is false, the element may
// be partly filled.
bool XMLParser::NextElement(XMLElement* element)
{
    if (mHasFailed || element == nullptr)
        return false;
    for (;;)
    {
        element->mType = XMLElement::TYPE_NONE;
        FillSection(element);
        element->mValue.clear();
        element->mAttributes.clear();
        element->mAttributeOrder.clear();
        element->mInstruction.clear();

        WString key;
        WString attributeValue;
        bool pendingSpace = false;
        bool inQuote = false;
        bool quoteClosed = false;
        bool inAttributes = false;
        bool inValue = false;
        // The string that took an unquoted '/' as the last thing written in a start tag: a
        // '>' right after it (whitespace aside) closes the tag as an empty element.
        WString* closingSlash = nullptr;

        // Entities are decoded after the name and value have been cut out, so an escaped quote or
        // bracket cannot end them early.
        auto storePending = [&]() {
            StoreAttribute(element, XMLDecodeString(key), XMLDecodeString(attributeValue));
            key.clear();
            attributeValue.clear();
            inValue = false;
            pendingSpace = false;
        };

        // A character that belongs to the element being read.
        auto process = [&](char16_t c) {
            int& type = element->mType;
            if (type == XMLElement::TYPE_NONE)
                type = XMLElement::TYPE_TEXT;
            if (type != XMLElement::TYPE_START)
            {
                // A run of whitespace is written as one space, and only once another character
                // follows, so blanks at either end vanish: " a  b " gives "a b".
                if (pendingSpace)
                {
                    element->mValue += u' ';
                    pendingSpace = false;
                }
                element->mValue += c;
                return;
            }
            // Whitespace in a start tag is judged by the character after it. The first blank after
            // the name begins the attributes. After a key, '=' continues the same attribute, as in
            // a = "1"; anything else stores the key with an empty value, as in a b.
            if (pendingSpace)
            {
                if (!inAttributes)
                {
                    inAttributes = true;
                    inValue = false;
                    pendingSpace = false;
                }
                else if (!inValue)
                {
                    if (c == u'=' && !inQuote)
                        pendingSpace = false;
                    else
                        storePending();
                }
                else if (!attributeValue.empty() || quoteClosed)
                {
                    // The value is complete, so this character begins the next key. quoteClosed
                    // matters for a="" b, where the empty value would otherwise look like one
                    // still to come.
                    storePending();
                }
                else
                {
                    pendingSpace = false;
                }
            }
            WString* target = nullptr;
            if (!inAttributes)
            {
                target = &element->mValue;
            }
            else if (c == u'=' && !inQuote)
            {
                inValue = true;
                quoteClosed = false;
            }
            else
            {
                target = inValue ? &attributeValue : &key;
            }
            if (target != nullptr)
                *target += c;
            // Remembers which string took the slash: the name in <a/>, the key in <a />, the value
            // in <a b=c/>. A further character clears it, and a slash inside quotes is plain data.
            closingSlash = (c == u'/' && !inQuote) ? target : nullptr;
        };

        bool finished = false;
        while (!finished)
        {
            char16_t c = 0;
            bool got = false;
            if (!mPushedBack.empty())
            {
                c = mPushedBack.back();
                mPushedBack.pop_back();
                got = true;
            }
            else
            {
                got = ReadFileChar(c);
            }
            int& type = element->mType;

            // The input ends well only with no element begun and no section open. Whitespace after
            // the last end tag leaves the type at TYPE_NONE, so it is accepted.
            if (!got)
            {
                if (mReadError)
                    Fail(u"Illegal Character");
                if (type != XMLElement::TYPE_NONE)
                    Fail(u"Unexpected End of File");
                else if (!mHasFailed && !mSection.empty())
                    Fail(u"Unexpected End of File");
                return false;
            }
            if (c == kLineFeed)
                ++mLineNum;

            if (type == XMLElement::TYPE_COMMENT)
            {
                WString& text = element->mInstruction;
                text += c;
                if (c == u'>' && text.size() >= 3 && text[text.size() - 2] == u'-' &&
                    text[text.size() - 3] == u'-')
                {
                    text.erase(text.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (type == XMLElement::TYPE_INSTRUCTION)
            {
                // The target fills mValue up to the first whitespace; from then on mInstruction is
                // not empty and takes the rest. <?xml version="1.0"?> gives "xml" and, with its
                // leading blank, the version part.
                WString& text = (element->mInstruction.empty() && !std::iswspace(static_cast<wint_t>(c)))
                                    ? element->mValue
                                    : element->mInstruction;
                text += c;
                if (c == u'>' && text.size() >= 2 && text[text.size() - 2] == u'?')
                {
                    text.erase(text.size() - 2);
                    finished = true;
                }
                continue;
            }
            if (c == u'"')
            {
                inQuote = !inQuote;
                if (!inQuote)
                    quoteClosed = true;
                closingSlash = nullptr;
                if (type == XMLElement::TYPE_NONE || type == XMLElement::TYPE_TEXT)
                    process(c);
                continue;
            }
            if (inQuote)
            {
                // Brackets, slashes and whitespace between quotes are data: <a b="x > y"> has one
                // attribute, with the value x > y.
                process(c);
                continue;
            }
            if (c == u'<')
            {
                if (type == XMLElement::TYPE_TEXT)
                {
                    // The bracket belongs to the tag after the text, so the next call reads it
                    // again.
                    mPushedBack.push_back(c);
                    finished = true;
                }
                else if (type == XMLElement::TYPE_NONE)
                {
                    type = XMLElement::TYPE_START;
                }
                else
                {
                    Fail(u"Unexpected '<'");
                    return false;
                }
                continue;
            }
            if (c == u'>')
            {
                if (type == XMLElement::TYPE_START)
                {
                    bool selfClosing = closingSlash != nullptr;
                    // The slash must go before the strings are used, or <a/> would open an element
                    // named "a/". In <a /> this empties the key, so nothing is stored for it.
                    if (selfClosing)
                        closingSlash->pop_back();
                    if (!key.empty())
                        storePending();
                    if (selfClosing)
                    {
                        // The next call reads the matching end tag.
                        WString endTag = u"</" + element->mValue + u">";
                        // Pushed last character first, because mPushedBack is read from its back.
                        // The name is still undecoded here, like the one added to mSection, so the
                        // two match when the end tag is checked.
                        for (auto it = endTag.rbegin(); it != endTag.rend(); ++it)
                            mPushedBack.push_back(*it);
                    }
                    // Tested before the count goes up: with 256 elements open the next start tag
                    // fails, even a self-closing one.
                    if (mDepth >= kMaxNestingDepth)
                    {
                        Fail(u"Elements Nested Too Deep");
                        return false;
                    }
                    if (!mSection.empty())
                        mSection += u'/';
                    mSection += element->mValue;
                    ++mDepth;
                    ++mSectionEdits;
                    finished = true;
                }
                else if (type == XMLElement::TYPE_END)
                {
                    // The innermost open element is the part after the last slash: for "A/B" that
                    // is B, and erasing from index 1 leaves "A". Without a slash the whole section
                    // is the name.
                    std::size_t slash = mSection.rfind(u'/');
                    if (slash == WString::npos && mSection.empty())
                    {
                        Fail(u"Unexpected End");
                        return false;
                    }
                    WString open = slash == WString::npos ? mSection : mSection.substr(slash + 1);
                    if (open != element->mValue)
                    {
                        Fail(u"End '" + element->mValue + u"' Doesn't Match Start '" + open + u"'");
                        return false;
                    }
                    mSection.erase(slash == WString::npos ? 0 : slash);
                    --mDepth;
                    ++mSectionEdits;
                    finished = true;
                }
                else
                {
                    Fail(u"Unexpected '>'");
                    return false;
                }
                continue;
            }
            if (c == u'/' && type == XMLElement::TYPE_START && element->mValue.empty())
            {
                type = XMLElement::TYPE_END;
                continue;
            }
            if (c == u'?' && type == XMLElement::TYPE_START && element->mValue.empty())
            {
                type = XMLElement::TYPE_INSTRUCTION;
                continue;
            }
            if (IsXMLSpace(c))
            {
                if (!element->mValue.empty())
                    pendingSpace = true;
                // A comment is recognised only when whitespace follows its opening dashes.
                if (type == XMLElement::TYPE_START && element->mValue == u"!--")
                    type = XMLElement::TYPE_COMMENT;
                continue;
            }
            // What fails this test is a control character that is not whitespace.
            if (c > 0x20)
            {
                process(c);
                continue;
            }
            Fail(u"Illegal Character");
            return false;
        }

        if (!key.empty())
            StoreAttribute(element, XMLDecodeString(key), XMLDecodeString(attributeValue));
        // Decoded last, because the section and the end tag comparison use names as written. An
        // entity in a name therefore stays encoded in mSection while mValue shows it decoded.
        element->mValue = XMLDecodeString(element->mValue);
        if (element->mType != XMLElement::TYPE_COMMENT)
            return true;
    }
}

} // namespace Vesk

// The description-language reader: encodings, command collection, splitting into data
// elements, resolving defines and the parameter conversions.
#include "graphics/base/DescParser.h"

#include "framework/app/VeskAppBase.h"
#include "framework/files/PakInterface.h"
#include "platform/system/Debug.h"

namespace Vesk
{

namespace
{

// ReadCharUTF8 skips this value when it is the first character of the file.
constexpr char16_t kByteOrderMark = 0xFEFF;
// What a character outside the 16-bit range is read as.
constexpr char16_t kReplacementChar = 0xFFFD;

// Surrogates are the halves of UTF-16 pairs and no characters by themselves. The UTF-16 reader
// uses this to spot a pair, the UTF-8 reader to refuse an encoded half.
bool IsSurrogate(std::uint32_t value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

// The command that stopped loading is shown in the application's fatal-error popup; without
// an application (tools) it goes to the debugger output.
void ShowFailedCommand(const WString& command)
{
    if (gVeskApp != nullptr)
        gVeskApp->PopupW(command);
    else
        Platform::OutputDebugStringW((command + u"\n").c_str());
}

} // namespace

DataElement* SingleDataElement::Duplicate() const
{
    return new SingleDataElement(*this);
}

// Copies deeply: the virtual Duplicate recurses into nested lists, so the two trees share no
// element and each can delete its own.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(other)
{
    for (const DataElement* item : other.mElementVector)
        mElementVector.push_back(item->Duplicate());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    // On self-assignment, Clear would delete the very items that are to be copied.
    if (this != &other)
    {
        Clear();
        for (const DataElement* item : other.mElementVector)
            mElementVector.push_back(item->Duplicate());
    }
    return *this;
}

ListDataElement::~ListDataElement()
{
    Clear();
}

// Nested lists delete their own items through their destructors. Emptying the vector afterwards
// leaves a list that can be filled again and no pointers that could be deleted twice.
void ListDataElement::Clear()
{
    for (DataElement* item : mElementVector)
        delete item;
    mElementVector.clear();
}

DataElement* ListDataElement::Duplicate() const
{
    return new ListDataElement(*this);
}

DescParser::DescParser() = default;

DescParser::~DescParser()
{
    mDefineMap.clear();
}

// The constant false lets a failing method report and return in one statement, as in return
// Error("...").
bool DescParser::Error(const std::string& text)
{
    mError = text;
    return false;
}

// Upper-casing makes names case-insensitive, provided that defines are stored under upper-cased
// keys. The element still belongs to the define table's owner, so callers copy it or only read it,
// and do not delete it.
DataElement* DescParser::Dereference(const WString& name)
{
    auto found = mDefineMap.find(StringToUpper(name));
    return found != mDefineMap.end() ? found->second : nullptr;
}

// Only the first character decides: a digit, a sign or a quote marks a literal, so -abc counts as
// one too. Anything else is a name to look up.
bool DescParser::IsImmediate(const WString& value)
{
    if (value.empty())
        return false;
    char16_t c = value[0];
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'\'' || c == u'"';
}

// Text that does not begin with a quote comes back unchanged. Only the opening kind of quote is
// special, so "it's" in double quotes keeps its apostrophe.
WString DescParser::Unquote(const WString& value)
{
    if (value.empty() || (value[0] != u'\'' && value[0] != u'"'))
        return value;
    // Each quote character is dropped, but one directly after another stands for itself:
    // 'it''s' reads it's.
    const char16_t quote = value[0];
    WString literal;
    bool lastWasQuote = false;
    for (char16_t c : value)
    {
        if (c == quote)
        {
            if (lastWasQuote)
                literal += quote;
            lastWasQuote = true;
        }
        else
        {
            literal += c;
            lastWasQuote = false;
        }
    }
    return literal;
}

// Recurses into lists and leaves quotes as written: a list of a and a nested list of b and c gives
// (a, (b, c)).
WString DescParser::DataElementToString(const DataElement* element)
{
    if (!element->mIsList)
        return static_cast<const SingleDataElement*>(element)->mString;
    WString text = u"(";
    const auto& items = static_cast<const ListDataElement*>(element)->mElementVector;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
            text += u", ";
        text += DataElementToString(items[i]);
    }
    return text + u")";
}

// Picks the character reader from the first bytes of the open file. Without a known byte order
// mark the file is read as 8-bit. It must run before the first read, since it also resets the
// state that the readers share.
void DescParser::InitEncoding()
{
    PakFSeek(mFile, 0, SEEK_END);
    int size = PakFTell(mFile);
    PakFSeek(mFile, 0, SEEK_SET);
    mCharReader = &DescParser::ReadChar8Bit;
    unsigned char head[3] = {};
    int got = static_cast<int>(PakFRead(head, 1, 3, mFile));
    // Either order of the mark selects the UTF-16 reader; here the order itself is not recorded,
    // as the unit reader gets mFirstChar and mSwapBytes to work with.
    if (size >= 2 && got >= 2 &&
        ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
        mCharReader = &DescParser::ReadCharUTF16;
    else if (size > 2 && got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        mCharReader = &DescParser::ReadCharUTF8;
    // The readers see the byte order mark themselves.
    PakFSeek(mFile, 0, SEEK_SET);
    mCharacterCount = mCharReader == &DescParser::ReadChar8Bit ? kCharacterCount8Bit : kCharacterCountWide;
    mFirstChar = true;
    mSwapBytes = false;
}

// Each byte becomes the character of the same number, so 0xE9 reads as U+00E9. It fails only when
// no byte can be read.
bool DescParser::ReadChar8Bit(char16_t& c)
{
    int byte = PakFGetC(mFile);
    if (byte < 0)
        return false;
    c = static_cast<char16_t>(byte);
    return true;
}

// Gives one character for each unit or surrogate pair. False means the end of the file or a broken
// pair; LoadDescriptor tells them apart with PakFEof.
bool DescParser::ReadCharUTF16(char16_t& c)
{
    char16_t unit = 0;
    if (!PakReadUTF16Unit(mFile, mFirstChar, mSwapBytes, unit))
        return false;
    if (IsSurrogate(unit))
    {
        // A pair must be a high half (up to 0xDBFF) followed by a low half (0xDC00 to 0xDFFF). A
        // low half that comes first is refused before a second unit is read. A valid pair becomes
        // one replacement character, because the caller takes a single 16-bit value.
        char16_t second = 0;
        if (unit > 0xDBFF || !PakReadUTF16Unit(mFile, mFirstChar, mSwapBytes, second) || second < 0xDC00 ||
            second > 0xDFFF)
            return false;
        unit = kReplacementChar;
    }
    c = unit;
    return true;
}

// Decodes one sequence of one to six bytes. The loop goes round again only to skip a leading byte
// order mark; false means the end of the file or a malformed sequence.
bool DescParser::ReadCharUTF8(char16_t& c)
{
    for (;;)
    {
        int lead = PakFGetC(mFile);
        if (lead < 0)
            return false;
        std::uint32_t value = static_cast<std::uint32_t>(lead);
        if (lead >= 0x80)
        {
            // The count of leading one bits gives the sequence length; the shortest value
            // each length can hold rules out overlong forms.
            static constexpr int kLeadMasks[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
            static constexpr std::uint32_t kMinimum[] = {0x80, 0x800, 0x10000, 0x200000, 0x4000000};
            int length = 0;
            for (int i = 4; i >= 0; --i)
            {
                // The mask covers the leading ones and the zero after them, so just one length can
                // match. For 0xE2, the mask 0xF0 leaves 0xE0, which is entry 1 and means a length
                // of 3.
                int mask = (kLeadMasks[i] >> 1) | 0x80;
                if ((lead & mask) == kLeadMasks[i])
                {
                    length = i + 2;
                    break;
                }
            }
            // Reached by a continuation byte without a lead (0x80 to 0xBF) and by 0xFE and 0xFF.
            if (length == 0)
                return false;
            // Keeps the payload bits of the lead; each further byte adds six. For E2 82 AC the
            // lead gives 2, then 0x82, then 0x20AC.
            value = static_cast<std::uint32_t>(lead) & (0xFFu >> (length + 1));
            for (int i = 1; i < length; ++i)
            {
                int next = PakFGetC(mFile);
                if (next < 0 || (next & 0xC0) != 0x80)
                    return false;
                value = (value << 6) | static_cast<std::uint32_t>(next & 0x3F);
            }
            // C0 80 would decode to 0, below the two-byte minimum of 0x80, so it is refused as
            // overlong.
            if (value < kMinimum[length - 2] || IsSurrogate(value) || value == 0xFFFE || value == 0xFFFF)
                return false;
        }
        // The flag falls with the first decoded character, so a later 0xFEFF is returned as
        // ordinary text.
        bool first = mFirstChar;
        mFirstChar = false;
        if (first && value == kByteOrderMark)
            continue;
        c = value > 0xFFFF ? kReplacementChar : static_cast<char16_t>(value);
        return true;
    }
}

// Collects characters into mCurrentLine until a command ends, then has it parsed and handled
// before reading on, so a define made by one command is there for the next. The first failing
// command stops the loading; commands already handled keep their effect.
bool DescParser::LoadDescriptor(const std::string& fileName)
{
    mError.clear();
    mCurrentLineNum = 0;
    mFile = PakFOpen(fileName.c_str(), "rb");
    // A file that does not open gives false with an empty error text, since mError was cleared
    // just above.
    if (mFile == nullptr)
        return false;
    InitEncoding();

    bool succeeded = true;
    bool lineStart = true;
    bool inComment = false;
    bool inSingleQuotes = false;
    bool inDoubleQuotes = false;
    bool escaped = false;
    int lineNum = 1;
    mCurrentLine.clear();

    auto add = [&](char16_t c) {
        // The line number is taken with the first character of a command, so a command spread over
        // several lines reports the line it began on.
        if (mCurrentLine.empty())
            mCurrentLineNum = lineNum;
        mCurrentLine += c;
    };
    // Runs the collected command; false when it failed and loading must stop.
    auto endCommand = [&]() {
        // Nothing was collected between two separators or after the last one, and that is no
        // error.
        if (!mCurrentLine.empty())
        {
            if (!ParseDescriptorLine(mCurrentLine))
            {
                ShowFailedCommand(mCurrentLine);
                return false;
            }
            mCurrentLine.clear();
        }
        // A command end counts as a line start, so a comment may follow the ';' on the same line.
        lineStart = true;
        inComment = inSingleQuotes = inDoubleQuotes = escaped = false;
        return true;
    };

    for (;;)
    {
        char16_t c = 0;
        if (!(this->*mCharReader)(c))
        {
            // The end of the file, or bad bytes, which are dropped: either ends a command.
            if (!endCommand())
            {
                succeeded = false;
                break;
            }
            // Tested after the command was ended, so a last command without a ';' still runs.
            if (PakFEof(mFile))
                break;
            continue;
        }
        // Dropped everywhere, so CR LF files read like LF files.
        if (c == u'\r')
            continue;
        if (c == u'\n')
        {
            ++lineNum;
            if (inComment)
            {
                // The next line starts afresh: it may hold another comment.
                inComment = false;
                lineStart = true;
                continue;
            }
            if (lineStart)
                continue;
            // A line break does not end a command. It is kept because ParseToList treats it as a
            // blank between values; without it, the last word of one line would join the first
            // word of the next.
            add(c);
            escaped = false;
            lineStart = true;
            continue;
        }
        if (inComment)
            continue;
        if (lineStart)
        {
            // Indentation is dropped before the '#' test, so a comment may be indented. A '#'
            // after other text on the line is an ordinary character.
            if (c == u' ' || c == u'\t')
                continue;
            lineStart = false;
            if (c == u'#')
            {
                inComment = true;
                continue;
            }
        }
        bool inQuotes = inSingleQuotes || inDoubleQuotes;
        if (escaped)
        {
            // Added without being looked at, so an escaped quote does not close the string and a
            // ';' after it stays part of the text.
            add(c);
            escaped = false;
        }
        else if (c == u'\\')
        {
            // The backslash stays in the command because ParseToList resolves it in its own pass.
            // Here it matters only inside quotes.
            add(c);
            escaped = inQuotes;
        }
        else if (c == u'\'' && !inDoubleQuotes)
        {
            inSingleQuotes = !inSingleQuotes;
            add(c);
        }
        else if (c == u'"' && !inSingleQuotes)
        {
            inDoubleQuotes = !inDoubleQuotes;
            add(c);
        }
        else if (c == u';' && !inQuotes && (mCmdSep & CMDSEP_SEMICOLON))
        {
            // The ';' itself is not added. In quotes, or when mCmdSep lacks the bit, it falls
            // through to the last branch as plain text.
            if (!endCommand())
            {
                succeeded = false;
                break;
            }
        }
        else
        {
            add(c);
        }
    }

    mCurrentLine.clear();
    mCurrentLineNum = 0;
    PakFClose(mFile);
    mFile = nullptr;
    return succeeded;
}

// Turns one command into a tree and passes it to the derived reader. The tree is local and is
// deleted on return, so HandleCommand must duplicate any element it wants to keep.
bool DescParser::ParseDescriptorLine(const WString& line)
{
    ListDataElement params;
    std::size_t pos = 0;
    if (!ParseToList(line, params, false, pos))
        return false;
    // A command of nothing but blanks or commas is accepted and does nothing.
    if (params.mElementVector.empty())
        return true;
    if (params.mElementVector[0]->mIsList)
    {
        Error("Missing Command");
        return false;
    }
    return HandleCommand(params);
}

// Splits text into values, calling itself for each parenthesised list. All levels advance the same
// pos, so the outer call resumes just after the ')'. For set 'a b' (1, 2) it yields set, 'a b'
// with its quotes, and a list of 1 and 2.
bool DescParser::ParseToList(const WString& text, ListDataElement& list, bool inList, std::size_t& pos)
{
    // The value being built, or null between values; the list owns it.
    SingleDataElement* current = nullptr;
    bool inSingleQuotes = false;
    bool inDoubleQuotes = false;
    bool escaped = false;
    // A value joins the list the moment it starts.
    auto append = [&](char16_t c) {
        if (current == nullptr)
        {
            current = new SingleDataElement;
            list.mElementVector.push_back(current);
        }
        current->mString += c;
    };

    while (pos < text.size())
    {
        char16_t c = text[pos++];
        if (escaped)
        {
            append(c);
            escaped = false;
        }
        else if (c == u'\\')
        {
            // The backslash is dropped and the next character is taken literally, so an escaped
            // blank or parenthesis becomes part of the value.
            escaped = true;
        }
        else if (c == u'\'' && !inDoubleQuotes)
        {
            inSingleQuotes = !inSingleQuotes;
            append(c);
        }
        else if (c == u'"' && !inSingleQuotes)
        {
            inDoubleQuotes = !inDoubleQuotes;
            append(c);
        }
        else if (inSingleQuotes || inDoubleQuotes)
        {
            append(c);
        }
        else if (c == u')')
        {
            // Ends this level only; at the top level there is no list to close.
            if (inList)
                return true;
            Error("Unexpected List End");
            return false;
        }
        else if (c == u'(')
        {
            // A list must be set off from the value before it: a(b) is an error, a (b) is not.
            if (current != nullptr)
            {
                Error("Unexpected List Start");
                return false;
            }
            ListDataElement* sublist = new ListDataElement;
            // Added before it is parsed, so the parent list owns it and frees it even when the
            // parsing fails.
            list.mElementVector.push_back(sublist);
            if (!ParseToList(text, *sublist, true, pos))
                return false;
        }
        else if (c == u' ' || c == u'\t' || c == u'\n' || c == u',')
        {
            // Separators only end the current value. A run of them, as in "a, b", therefore
            // creates no empty values.
            current = nullptr;
        }
        else
        {
            append(c);
        }
    }
    // Only the end of the text leads here, so a quote or list still open was never closed.
    if (inSingleQuotes)
        return Error("Unterminated Single Quotes");
    if (inDoubleQuotes)
        return Error("Unterminated Double Quotes");
    if (inList)
        return Error("Unterminated List");
    return true;
}

// Builds a resolved copy of source: literals lose their quotes, numbers stay as text and names are
// replaced by their defined values. A name defined as a list becomes one nested list and is not
// spliced in. On failure, dest keeps the items resolved so far.
bool DescParser::GetValues(const ListDataElement& source, ListDataElement& dest)
{
    for (const DataElement* item : source.mElementVector)
    {
        if (item->mIsList)
        {
            ListDataElement* sublist = new ListDataElement;
            dest.mElementVector.push_back(sublist);
            if (!GetValues(*static_cast<const ListDataElement*>(item), *sublist))
                return false;
            continue;
        }
        const WString& value = static_cast<const SingleDataElement*>(item)->mString;
        if (value.empty())
            continue;
        // Tested before IsImmediate, which accepts quoted text too and would let it through with
        // its quotes.
        if (value[0] == u'\'' || value[0] == u'"')
        {
            dest.mElementVector.push_back(new SingleDataElement(Unquote(value)));
        }
        else if (IsImmediate(value))
        {
            dest.mElementVector.push_back(new SingleDataElement(value));
        }
        else if (DataElement* defined = Dereference(value))
        {
            // dest deletes its items, so it needs its own copy; the original stays in the define
            // table.
            dest.mElementVector.push_back(defined->Duplicate());
        }
        else
        {
            return Error("Unable to Dereference \"" + WStringToString(value) + "\"");
        }
    }
    return true;
}

// A define takes precedence over the literal text. A list, given directly or through a name, fails
// with out empty and no error text set.
bool DescParser::DataToString(const DataElement* source, WString& out)
{
    out.clear();
    if (source->mIsList)
        return false;
    const WString& value = static_cast<const SingleDataElement*>(source)->mString;
    if (DataElement* defined = Dereference(value))
    {
        if (defined->mIsList)
            return false;
        out = Unquote(static_cast<SingleDataElement*>(defined)->mString);
        return true;
    }
    // An undefined name is literal text.
    out = Unquote(value);
    return true;
}

// Accepts a list written in place, which is resolved first, or the name of a defined list, which
// is read as stored. A name defined as a single value gives false without setting an error text.
bool DescParser::DataToStringVector(const DataElement* source, std::vector<WString>& out)
{
    out.clear();
    ListDataElement resolved;
    // Points at the local copy or straight into the define table, so a defined list is read
    // without copying.
    const ListDataElement* items = &resolved;
    if (!source->mIsList)
    {
        const WString& name = static_cast<const SingleDataElement*>(source)->mString;
        DataElement* defined = Dereference(name);
        if (defined == nullptr)
            return Error("Unable to Dereference \"" + WStringToString(name) + "\"");
        if (!defined->mIsList)
            return false;
        items = static_cast<const ListDataElement*>(defined);
    }
    else if (!GetValues(*static_cast<const ListDataElement*>(source), resolved))
    {
        return false;
    }
    for (const DataElement* item : items->mElementVector)
    {
        if (item->mIsList)
        {
            // The result is a flat vector, so one nested list rejects the whole value and no
            // partial result is left.
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElement*>(item)->mString);
    }
    return true;
}

namespace
{

// Each text of the element through a number conversion; the first that fails stops it, and the
// numbers converted before it stay.
template <class T>
bool ConvertEach(const std::vector<WString>& texts, std::vector<T>& out, bool (*convert)(const WString&, T*))
{
    for (const WString& text : texts)
    {
        T value{};
        if (!convert(text, &value))
            return false;
        out.push_back(value);
    }
    return true;
}

} // namespace

bool DescParser::DataToIntVector(const DataElement* source, std::vector<int>& out)
{
    out.clear();
    std::vector<WString> texts;
    // When the texts cannot be had, the conversion is skipped and out stays empty. When a
    // conversion fails, out holds the numbers before it, so callers must check the result.
    return DataToStringVector(source, texts) && ConvertEach<int>(texts, out, &StringToInt);
}

bool DescParser::DataToDoubleVector(const DataElement* source, std::vector<double>& out)
{
    out.clear();
    std::vector<WString> texts;
    return DataToStringVector(source, texts) && ConvertEach<double>(texts, out, &StringToDouble);
}

// Unlike the vector conversions, this keeps nested lists. The source must not be out itself or an
// item in it, because out is cleared first.
bool DescParser::DataToList(const DataElement* source, ListDataElement& out)
{
    out.Clear();
    if (source->mIsList)
        return GetValues(*static_cast<const ListDataElement*>(source), out);
    DataElement* defined = Dereference(static_cast<const SingleDataElement*>(source)->mString);
    if (defined == nullptr || !defined->mIsList)
        return false;
    // The assignment copies deeply, so out can be changed or cleared without touching the define.
    out = *static_cast<const ListDataElement*>(defined);
    return true;
}

} // namespace Vesk

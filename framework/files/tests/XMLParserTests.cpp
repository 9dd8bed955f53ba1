// The XML reader: the grammar's elements, self-closing tags, comments and instructions, the
// encodings, the error texts with their lines, the nesting limit and deep sections, and
// malformed files.
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "framework/files/XMLParser.h"
#include "testing/TempFolder.h"
#include "testing/TextBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Vesk::XMLElement;
using Vesk::XMLParser;

// One element as a line of text: kind, section, value, attributes in stored order.
std::string Describe(const XMLElement& element)
{
    static const char* const kKinds[] = {"none", "start", "end", "text", "instruction", "comment"};
    std::string line = std::string(kKinds[element.mType]) + " [" + Vesk::WStringToString(element.mSection) +
                       "] " + Vesk::WStringToString(element.mValue);
    for (auto position : element.mAttributeOrder)
        line += " " + Vesk::WStringToString(position->first) + "=" + Vesk::WStringToString(position->second);
    if (element.mType == XMLElement::TYPE_INSTRUCTION)
        line += " |" + Vesk::WStringToString(element.mInstruction) + "|";
    return line;
}

struct Parsed
{
    std::vector<std::string> elements;
    bool failed = false;
    std::string error;
    int line = 0;
};

Parsed ParseFile(const std::string& path)
{
    Parsed parsed;
    XMLParser parser;
    parser.OpenFile(path);
    XMLElement element;
    while (parser.NextElement(&element))
        parsed.elements.push_back(Describe(element));
    parsed.failed = parser.HasFailed();
    parsed.error = Vesk::WStringToString(parser.GetErrorText());
    parsed.line = parser.GetCurrentLineNum();
    // A parser that stopped stays stopped.
    EXPECT_FALSE(parser.NextElement(&element));
    return parsed;
}

class XMLParserTest : public ::testing::Test
{
protected:
    Parsed Parse(const std::string& bytes)
    {
        return ParseFile(mFolder.Write("test" + std::to_string(mCount++) + ".xml", bytes).string());
    }

    Testing::TempFolder mFolder;
    int mCount = 0;
};

using Lines = std::vector<std::string>;

TEST_F(XMLParserTest, ReadsTagsAttributesAndCollapsedText)
{
    Parsed parsed = Parse("<a x=\"1\" y = 2 z>text  with   spaces</a>");
    EXPECT_FALSE(parsed.failed) << parsed.error;
    EXPECT_EQ(parsed.elements, (Lines{"start [] a x=1 y=2 z=", "text [a] text with spaces", "end [a] a"}));
}

TEST_F(XMLParserTest, GrammarCases)
{
    struct Case
    {
        const char* xml;
        Lines elements;
    };
    const Case cases[] = {
        {"<b/>", {"start [] b", "end [b] b"}},
        {"<b />", {"start [] b", "end [b] b"}},
        {"<b c=\"1\"/>", {"start [] b c=1", "end [b] b"}},
        {"<b c=\"1\" />", {"start [] b c=1", "end [b] b"}},
        {"<b c=1/>", {"start [] b c=1", "end [b] b"}},
        {"<b c/>", {"start [] b c=", "end [b] b"}},
        {"<c v=\"<>\"/>", {"start [] c v=<>", "end [c] c"}},
        // Only an unquoted "/>" closes a tag: a quoted value may end in '/'.
        {"<a x=\"b/\"><c/></a>", {"start [] a x=b/", "start [a] c", "end [a/c] c", "end [a] a"}},
        {"<a v=\"&amp;lt;\"/>", {"start [] a v=&lt;", "end [a] a"}},
        {"<a v=\"&amp;lt;\"></a>", {"start [] a v=&lt;", "end [a] a"}},
        {"<a x=\"1\" x=\"2\"/>", {"start [] a x=2 x=2", "end [a] a"}},
        {"<a e=\"\" f=\"x y\"/>", {"start [] a e= f=x y", "end [a] a"}},
        {"<t>\"a  <b>\" c</t>", {"start [] t", "text [t] \"a  <b>\" c", "end [t] t"}},
        {"<t>a &amp; b</t>", {"start [] t", "text [t] a & b", "end [t] t"}},
        {"<!-- note --><a/>", {"start [] a", "end [a] a"}},
        {"<?xml version=\"1.0\"?><a/>", {"instruction [] xml | version=\"1.0\"|", "start [] a", "end [a] a"}},
        {"<a><b><c/></b></a>",
         {"start [] a", "start [a] b", "start [a/b] c", "end [a/b/c] c", "end [a/b] b", "end [a] a"}},
        {"\xEF\xBB\xBF<t>\xD0\xA0\xD0\xA0 \xD0\xA0</t>",
         {"start [] t", "text [t] \xD0\xA0\xD0\xA0 \xD0\xA0", "end [t] t"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        Parsed parsed = Parse(c.xml);
        EXPECT_FALSE(parsed.failed) << c.xml << ": " << parsed.error;
        EXPECT_EQ(parsed.elements, c.elements) << c.xml;
    }
}

TEST_F(XMLParserTest, ErrorsNameTheirLine)
{
    struct Case
    {
        std::string xml;
        std::string error;
        int line;
    };
    const Case cases[] = {
        {"</a>", "Unexpected End", 1},
        {"<a>\n</b>", "End 'b' Doesn't Match Start 'a'", 2},
        // Without a blank after its dashes a comment is a tag named after its whole text.
        {"<a>\n<!--x-->\n</a>", "End 'a' Doesn't Match Start '!--x--'", 3},
        {"<a <b>", "Unexpected '<'", 1},
        {"<a>\n1 > 0</a>", "Unexpected '>'", 2},
        {"<a>\x01</a>", "Illegal Character", 1},
        {"<a x=\"1", "Unexpected End of File", 1},
        {"<a>\n<b>\n", "Unexpected End of File", 3},
        {"<a>\n<b/>\n<c></c>", "Unexpected End of File", 3},
        {"\xEF\xBB\xBF<a/>\n\xFF", "Illegal Character", 2},
        {"\xEF\xBB\xBF<a>\n\xC0\x80</a>", "Illegal Character", 2},
        {"\xEF\xBB\xBF<a>x\xC0\x80</a>", "Unexpected End of File", 1},
    };
    for (const Case& c : cases)
    {
        Parsed parsed = Parse(c.xml);
        EXPECT_TRUE(parsed.failed) << c.xml;
        EXPECT_EQ(parsed.error, c.error) << c.xml;
        EXPECT_EQ(parsed.line, c.line) << c.xml;
    }
    Parsed missing = ParseFile(mFolder.Str() + "missing.xml");
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.error, "Unable to open file " + mFolder.Str() + "missing.xml");
    EXPECT_EQ(missing.line, 0);
}

// A document nested n deep, one start tag a line, names of the given length.
std::string Nested(int depth, std::size_t nameLength)
{
    std::string xml;
    for (int level = 0; level < depth; ++level)
        xml += "<" + std::string(nameLength, static_cast<char>('a' + level % 26)) + ">\n";
    for (int level = depth - 1; level >= 0; --level)
        xml += "</" + std::string(nameLength, static_cast<char>('a' + level % 26)) + ">";
    return xml;
}

TEST_F(XMLParserTest, NestingDeeperThanTheLimitIsRefusedWithItsLine)
{
    const int limit = XMLParser::kMaxNestingDepth;
    Parsed atLimit = Parse(Nested(limit, 3));
    EXPECT_FALSE(atLimit.failed) << atLimit.error;
    EXPECT_EQ(atLimit.elements.size(), 2u * limit); // blank text between the tags is dropped

    Parsed deeper = Parse(Nested(limit + 1, 3));
    EXPECT_TRUE(deeper.failed);
    EXPECT_EQ(deeper.error, "Elements Nested Too Deep");
    EXPECT_EQ(deeper.line, limit + 1);
    // Far deeper, as a hostile file is: refused at the same place.
    Parsed hostile = Parse(Nested(100000, 1));
    EXPECT_EQ(hostile.error, "Elements Nested Too Deep");
    EXPECT_EQ(hostile.line, limit + 1);
}

// Every element carries the whole path of open elements, whether the caller reads each
// element into the same record or into a new one.
TEST_F(XMLParserTest, SectionsOfDeepLongNamedNesting)
{
    constexpr int kDepth = 40;
    constexpr std::size_t kName = 500;
    const std::string path = mFolder.Write("deep.xml", Nested(kDepth, kName)).string();
    for (bool sameRecord : {true, false})
    {
        XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(path));
        XMLElement reused;
        std::string expected;
        int starts = 0;
        int ends = 0;
        for (;;)
        {
            XMLElement fresh;
            XMLElement& element = sameRecord ? reused : fresh;
            if (!parser.NextElement(&element))
                break;
            ASSERT_EQ(Vesk::WStringToString(element.mSection), expected) << starts << " " << ends;
            const std::string name = Vesk::WStringToString(element.mValue);
            if (element.mType == XMLElement::TYPE_START)
            {
                expected += (expected.empty() ? "" : "/") + name;
                ++starts;
            }
            else if (element.mType == XMLElement::TYPE_END)
            {
                expected.resize(expected.size() - name.size() - (expected.size() > name.size() ? 1 : 0));
                ++ends;
            }
        }
        EXPECT_FALSE(parser.HasFailed()) << Vesk::WStringToString(parser.GetErrorText());
        EXPECT_EQ(starts, kDepth);
        EXPECT_EQ(ends, kDepth);
    }
}

// The same document in every encoding the reader knows, with a character that needs more than
// 7 bits, one whose UTF-16 form holds the byte 13, and one beyond 16 bits.
TEST_F(XMLParserTest, ReadsEveryEncodingAlike)
{
    const std::u16string text = u"<a v=\"\u00E9\u010D\U0001F600\">\u0420</a>";
    auto utf16 = [&](bool bigEndian) { return Testing::Utf16Bytes(text, bigEndian); };
    const Lines expected = {"start [] a v=\xC3\xA9\xC4\x8D\xF0\x9F\x98\x80", "text [a] \xD0\xA0",
                            "end [a] a"};
    EXPECT_EQ(Parse("\xEF\xBB\xBF" + Vesk::WStringToString(text)).elements, expected);
    EXPECT_EQ(Parse(utf16(false)).elements, expected);
    EXPECT_EQ(Parse(utf16(true)).elements, expected);
    // Without a mark each byte is one character of the locale's code page; in the C locale a
    // byte from 0x80 stands for itself.
    EXPECT_EQ(Parse("<a v=\"\xE9\"/>").elements, (Lines{"start [] a v=\xC3\xA9", "end [a] a"}));

    XMLParser forced;
    forced.SetUTF8Encoding();
    ASSERT_TRUE(forced.OpenFile(mFolder.Write("forced.xml", "<a v=\"\xC3\xA9\"/>").string()));
    XMLElement element;
    ASSERT_TRUE(forced.NextElement(&element));
    EXPECT_EQ(element.mAttributes[u"v"], u"\u00E9");
}

TEST_F(XMLParserTest, ReadsThroughThePakLayer)
{
    const std::string xml = "<root>\r\n\t<item name=\"one\"/>\r\n</root>\r\n";
    PakWriter writer;
    writer.AddFile("xmltest\\inside.xml", xml, {});
    ASSERT_TRUE(writer.WriteArchive(mFolder.Str() + "xml.pak"));
    ASSERT_TRUE(GetPakPtr()->AddPakFile(mFolder.Str() + "xml.pak"));
    const Lines expected = {"start [] root", "start [root] item name=one", "end [root/item] item",
                            "end [root] root"};
    EXPECT_EQ(ParseFile("XMLTEST/Inside.xml").elements, expected);
    EXPECT_EQ(Parse(xml).elements, expected);
}

// Files that the fuzzer and hand work found troublesome: each is refused with an error text,
// and nothing reads outside its input.
TEST_F(XMLParserTest, FixtureFilesAreRefused)
{
    const std::filesystem::path fixtures =
        std::filesystem::path(HM_SOURCE_DIR) / "framework/files/tests/fixtures/xml";
    int seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(fixtures))
    {
        ++seen;
        Parsed parsed = ParseFile(item.path().string());
        EXPECT_TRUE(parsed.failed) << item.path();
        EXPECT_FALSE(parsed.error.empty()) << item.path();
    }
    EXPECT_GT(seen, 0);
}

} // namespace

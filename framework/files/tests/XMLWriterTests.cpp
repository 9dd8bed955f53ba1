// The XML writer: its layout, its warnings, its failures, the temporary file named after its
// writer, and values and names that come back from the reader exactly as they were written.
#include "framework/files/XMLParser.h"
#include "framework/files/XMLWriter.h"
#include "platform/files/TemporaryFiles.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Vesk::WString;
using Vesk::XMLElement;
using Vesk::XMLParser;
using Vesk::XMLWriter;

// Each test drives a writer inside a scratch folder of its own, then checks the bytes on disk, the
// error text or what the parser reads back. The fixture turns plain names into paths, reads files
// and lists temporary files, so a test can see both the target and what a write leaves beside it.
// The tests rely on a write going to a temporary file first and reaching its target only through a
// CloseFile() that succeeds. This constant is the UTF-8 byte order mark, which the layout tests
// expect ahead of the first tag.
const std::string kMark = "\xEF\xBB\xBF";

class XMLWriterTest : public ::testing::Test
{
protected:
    // The name is appended with no separator, so Str() has to end in one; Contents() joins by path
    // and needs none.
    WString PathOf(const std::string& name) const { return Vesk::StringToWString(mFolder.Str() + name); }
    std::string Contents(const std::string& name) const
    {
        return Testing::TempFolder::Read(mFolder.Path() / name);
    }

    // The names of files of the scratch folder that are temporary files of a write.
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
        {
            long writer = 0;
            const std::string name = entry.path().filename().string();
            // Either test is enough: a leftover whose name the platform's parser does not accept
            // is still found by its ".tmp". The process number parsed here is dropped.
            if (Platform::ParseTemporaryName(name, writer) || name.find(".tmp") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    Testing::TempFolder mFolder;
};

TEST_F(XMLWriterTest, WritesIndentedElements)
{
    XMLWriter writer;
    ASSERT_TRUE(writer.OpenFile(PathOf("out.xml")));
    EXPECT_TRUE(writer.StartElement(u"A"));
    EXPECT_TRUE(writer.WriteAttribute(u"x", 1));
    EXPECT_TRUE(writer.StartElement(u"B"));
    EXPECT_TRUE(writer.WriteAttribute(u"empty", u""));
    EXPECT_TRUE(writer.StopElement());
    EXPECT_TRUE(writer.StartElement(u"C"));
    EXPECT_TRUE(writer.StartElement(u"D"));
    EXPECT_EQ(writer.GetLineNumber(), 4);
    // Closing stops both open elements, the inner first.
    EXPECT_TRUE(writer.CloseFile());
    // One tab is written for each level of depth, an empty value leaves the bare attribute name,
    // and an element without children ends in "/>" in place of a closing tag.
    EXPECT_EQ(Contents("out.xml"), kMark + "<A x=\"1\">\n\t<B empty/>\n\t<C>\n\t\t<D/>\n\t</C>\n</A>\n");
    EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(XMLWriterTest, WarnsAboutUnusualNamesBeforeTheNextTag)
{
    XMLWriter writer;
    ASSERT_TRUE(writer.OpenFile(PathOf("warn.xml")));
    writer.StartElement(u"Root");
    writer.StartElement(u"My Node");
    writer.WriteAttribute(u"a-b", u"v");
    writer.CloseFile();
    // The warning about a node name comes ahead of its own tag. The one about an attribute waits
    // until that tag is finished, so it lands before the next one, here the closing Root. Both
    // names are still written, the space as "&nbsp;".
    EXPECT_EQ(Contents("warn.xml"), kMark + "<Root>\n"
                                            "<!--  WARNING: My Node is an Invalid Node Name. -->\n"
                                            "\t<My&nbsp;Node a-b=\"v\"/>\n"
                                            "<!--  WARNING: a-b is an invalid Attribute Name. -->\n"
                                            "</Root>\n");
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(mFolder.Str() + "warn.xml"));
    XMLElement element;
    ASSERT_TRUE(parser.NextElement(&element));
    // The second call already yields My Node, so the parser does not hand out the warning comment
    // between the two tags as an element.
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(element.mValue, u"My Node");
    EXPECT_EQ(element.mAttributes[u"a-b"], u"v");
}

// Whatever a caller writes, the reader gives back: markup characters, runs of spaces, line
// ends, and characters of every range, in names and values.
TEST_F(XMLWriterTest, ReaderGivesBackWhatWasWritten)
{
    // The final slash could be taken for the end of an empty element, "&amp;" must not come back
    // as "&", and the four characters in a row take 2, 2, 3 and 4 bytes in UTF-8, the last being a
    // surrogate pair in UTF-16.
    const WString values[] = {
        u"a < b & c > d",
        u"say \"hi\" and 'bye'",
        u"  two  spaces  ",
        u"line\nbreak\ttab",
        u"ends in /",
        u"&amp; stays &amp;",
        u"\u00E9\u0420\u4E2D\U0001F600",
        u"-->",
    };
    XMLWriter writer;
    ASSERT_TRUE(writer.OpenFile(PathOf("round.xml")));
    writer.StartElement(u"Root");
    for (const WString& value : values)
    {
        writer.StartElement(u"Item");
        writer.WriteAttribute(u"value", value);
        writer.WriteAttribute(u"\u0420\u0430\u0437\u043C\u0435\u0440", u"1");
        writer.StopElement();
    }
    ASSERT_TRUE(writer.CloseFile()) << Vesk::WStringToString(writer.GetErrorText());

    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(mFolder.Str() + "round.xml"));
    XMLElement element;
    std::size_t index = 0;
    while (parser.NextElement(&element))
    {
        // Anything but the start of an Item is passed over, Root included, so the index follows
        // the order of writing.
        if (element.mType != XMLElement::TYPE_START || element.mValue != u"Item")
            continue;
        // An extra Item would index past the array, so the test stops here first.
        ASSERT_LT(index, std::size(values));
        EXPECT_EQ(element.mAttributes[u"value"], values[index]) << index;
        EXPECT_EQ(element.mAttributes.count(u"\u0420\u0430\u0437\u043C\u0435\u0440"), 1u);
        ++index;
    }
    // The loop ends in the same way at the end of the file and on a failure; these two checks tell
    // them apart and catch Items that went missing.
    EXPECT_FALSE(parser.HasFailed()) << Vesk::WStringToString(parser.GetErrorText());
    EXPECT_EQ(index, std::size(values));
}

TEST_F(XMLWriterTest, FailuresStopEveryLaterWrite)
{
    struct Case
    {
        // The calls are chained with &&, so the first that fails ends the chain, and the error
        // text shows whether it was the intended one.
        std::function<bool(XMLWriter&)> steps;
        std::string error;
    };
    const Case cases[] = {
        {[](XMLWriter& w) {
             // Opening B ended A's start tag, so once B is stopped A is the open element again but
             // takes no more attributes.
             return w.StartElement(u"A") && w.StartElement(u"B") && w.StopElement() &&
                    w.WriteAttribute(u"late", u"1");
         },
         "Attributes Section already closed for A"},
        {[](XMLWriter& w) { return w.WriteAttribute(u"x", u"1"); },
         "No Element Nodes Open for Writing Attributes."},
        {[](XMLWriter& w) { return w.StartElement(u"A") && w.StopElement() && w.StopElement(); },
         "Stop Element Calls do not match StartElement Calls."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "failed" + std::to_string(n++) + ".xml";
        mFolder.Write(name, "old");
        XMLWriter writer;
        ASSERT_TRUE(writer.OpenFile(PathOf(name)));
        EXPECT_FALSE(c.steps(writer));
        EXPECT_TRUE(writer.HasFailed());
        EXPECT_EQ(Vesk::WStringToString(writer.GetErrorText()), c.error);
        EXPECT_FALSE(writer.StartElement(u"Next"));
        EXPECT_FALSE(writer.StopElement());
        // An unfinished file never replaces the one that was there.
        EXPECT_FALSE(writer.CloseFile());
        EXPECT_EQ(Contents(name), "old");
        EXPECT_TRUE(TemporaryFiles().empty()) << name;
    }

    XMLWriter unopened;
    EXPECT_FALSE(unopened.StartElement(u"A"));
    EXPECT_EQ(Vesk::WStringToString(unopened.GetErrorText()), "No File Opened for writing");
    EXPECT_FALSE(unopened.CloseFile());
    // On a writer that was never opened, the later failure replaces the earlier text.
    EXPECT_EQ(Vesk::WStringToString(unopened.GetErrorText()), "File not Open");

    XMLWriter unwritable;
    const WString badPath = PathOf("no/such/folder/x.xml");
    EXPECT_FALSE(unwritable.OpenFile(badPath));
    EXPECT_EQ(unwritable.GetErrorText(), u"Unable to open file " + badPath);
    EXPECT_EQ(unwritable.GetLineNumber(), 0);
}

TEST_F(XMLWriterTest, UnclosedWriterKeepsTheOldFile)
{
    mFolder.Write("kept.xml", "old");
    {
        // The inner block ends the writer's life without CloseFile(), so the checks after it see
        // what destruction alone leaves behind.
        XMLWriter writer;
        ASSERT_TRUE(writer.OpenFile(PathOf("kept.xml")));
        writer.StartElement(u"A");
    }
    EXPECT_EQ(Contents("kept.xml"), "old");
    EXPECT_TRUE(TemporaryFiles().empty());
}

// A write that is killed leaves its temporary file behind: its name tells which process wrote
// it, so that a later run can remove it once that process is gone.
TEST_F(XMLWriterTest, TheFileBeingWrittenNamesItsWriter)
{
    XMLWriter writer;
    ASSERT_TRUE(writer.OpenFile(PathOf("player.xml")));
    // Opening alone already creates the temporary file; it has to be listed before CloseFile(),
    // which leaves none.
    const std::vector<std::string> pending = TemporaryFiles();
    ASSERT_EQ(pending.size(), 1u);
    long process = 0;
    EXPECT_TRUE(Platform::ParseTemporaryName(pending[0], process)) << pending[0];
    EXPECT_EQ(process, ::getpid());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(pending[0].rfind("player.xml.", 0), 0u) << pending[0];
    EXPECT_TRUE(writer.CloseFile());
    EXPECT_TRUE(TemporaryFiles().empty());
}

} // namespace

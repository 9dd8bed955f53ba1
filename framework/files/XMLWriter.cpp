// Writing XML files element by element.
#include "framework/files/XMLWriter.h"

#include "platform/files/Files.h"
#include "platform/files/TemporaryFiles.h"

#include <cstdio>
#include <unistd.h>

namespace Vesk
{

namespace
{

// Lets XMLParser choose its UTF-8 reader for the file.
constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Entities escaped; in a name every space is escaped too, since a plain space would end it.
std::string EncodeName(const WString& name)
{
    WString encoded;
    // Encoding comes first, so the '&' of an inserted &nbsp; does not go through the escaping
    // itself.
    for (char16_t c : XMLEncodeString(name))
    {
        if (c == u' ')
            encoded += u"&nbsp;";
        else
            encoded += c;
    }
    return WStringToString(encoded);
}

std::string EncodeValue(const WString& value)
{
    return WStringToString(XMLEncodeString(value));
}

} // namespace

XMLWriter::XMLWriter() = default;

XMLWriter::~XMLWriter()
{
    DiscardFile();
}

// While mFile is set, mTempPath names an unfinished file. CloseFile clears mFile before it
// renames, so a finished file is not deleted from here.
void XMLWriter::DiscardFile()
{
    if (mFile == nullptr)
        return;
    std::fclose(mFile);
    mFile = nullptr;
    Platform::DeleteFileA(mTempPath.c_str());
}

void XMLWriter::Fail(const WString& errorText)
{
    mHasFailed = true;
    mErrorText = errorText;
}

bool XMLWriter::OpenFile(const WString& fileName)
{
    // Has to come before mTempPath is handed over for the new file, since the deletion needs the
    // old path.
    DiscardFile();
    mTargetPath = WStringToString(fileName);
    // Named after its writer, so that the one a killed run leaves behind can be recognised.
    const int fd = Platform::CreateTemporaryBeside(Platform::ResolvePath(mTargetPath), mTempPath);
    mFile = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    // When fdopen fails the descriptor is still ours to close; after a success fclose closes it
    // with the stream.
    if (mFile == nullptr && fd >= 0)
    {
        ::close(fd);
        Platform::DeleteFileA(mTempPath.c_str());
    }
    if (mFile == nullptr)
    {
        mLineNum = 0;
        Fail(u"Unable to open file " + fileName);
        return false;
    }
    mFileName = fileName;
    mLineNum = 1;
    mHasFailed = false;
    mStartTagOpen = false;
    mOpenElements.clear();
    Write(kUtf8ByteOrderMark);
    return true;
}

// A failure sticks: the calls that write elements and attributes return false after one, until
// OpenFile succeeds.
bool XMLWriter::EnsureFileOpen()
{
    if (mFile == nullptr)
        Fail(u"No File Opened for writing");
    return !mHasFailed;
}

bool XMLWriter::IsPlainName(const WString& name)
{
    for (char16_t c : name)
    {
        bool plain =
            (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!plain)
            return false;
    }
    return true;
}

// Callers make sure that mFile is set. The result of fputs is not looked at here, because the
// stream keeps its error flag for CloseFile to test.
void XMLWriter::Write(const std::string& text)
{
    std::fputs(text.c_str(), mFile);
}

void XMLWriter::WriteTabs(std::size_t count)
{
    Write(std::string(count, '\t'));
}

// Queued, because a comment cannot stand inside a start tag that is still open for attributes.
// StartElement and StopElement write the queue once the previous tag is closed.
void XMLWriter::Warn(const WString& text)
{
    mWarnings.push_back(u"WARNING: " + text);
}

void XMLWriter::WritePendingWarnings()
{
    // Newest first. Escaped, so a warning can never close its comment early.
    while (!mWarnings.empty())
    {
        // The blank after the opening dashes is needed: XMLParser takes this for a comment only
        // when whitespace follows them.
        Write("<!--  " + EncodeValue(mWarnings.back()) + " -->\n");
        mWarnings.pop_back();
    }
}

// Leaves its own tag without the '>' so that attributes can follow. The next StartElement adds it,
// or StopElement ends the tag with "/>".
bool XMLWriter::StartElement(const WString& name)
{
    if (!EnsureFileOpen())
        return false;
    if (mStartTagOpen)
    {
        Write(">\n");
        ++mLineNum;
    }
    if (!IsPlainName(name))
        Warn(name + u" is an Invalid Node Name.");
    WritePendingWarnings();
    mOpenElements.push_back(name);
    // The name is already on the stack, hence the minus one: an element inside one other gets one
    // tab.
    WriteTabs(mOpenElements.size() - 1);
    Write("<" + EncodeName(name));
    mStartTagOpen = true;
    return true;
}

bool XMLWriter::WriteAttribute(const WString& name, const WString& value)
{
    if (!EnsureFileOpen())
        return false;
    if (!mStartTagOpen)
    {
        if (!mOpenElements.empty())
            Fail(u"Attributes Section already closed for " + mOpenElements.back());
        else
            Fail(u"No Element Nodes Open for Writing Attributes.");
        return false;
    }
    if (!IsPlainName(name))
        Warn(name + u" is an invalid Attribute Name.");
    // An empty value is written as the bare name, which XMLParser stores with an empty value.
    if (value.empty())
        Write(" " + EncodeName(name));
    else
        Write(" " + EncodeName(name) + "=\"" + EncodeValue(value) + "\"");
    return true;
}

bool XMLWriter::WriteAttribute(const WString& name, int value)
{
    return WriteAttribute(name, StringToWString(StrFormat("%d", value)));
}

bool XMLWriter::StopElement()
{
    if (!EnsureFileOpen())
        return false;
    if (mOpenElements.empty())
    {
        Fail(u"Stop Element Calls do not match StartElement Calls.");
        return false;
    }
    WString name = mOpenElements.back();
    mOpenElements.pop_back();
    // A tag still open here has had no child, so it closes itself. Otherwise the count after the
    // pop gives the end tag the indentation of its start tag.
    if (mStartTagOpen)
    {
        Write("/>\n");
        ++mLineNum;
    }
    else
    {
        WriteTabs(mOpenElements.size());
        Write("</" + EncodeName(name) + ">\n");
    }
    mStartTagOpen = false;
    WritePendingWarnings();
    return true;
}

bool XMLWriter::CloseFile()
{
    while (!mOpenElements.empty() && StopElement())
    {
    }
    if (mFile == nullptr)
    {
        Fail(u"File not Open");
        return false;
    }
    if (mHasFailed)
    {
        DiscardFile();
        return false;
    }
    bool written = std::fflush(mFile) == 0 && std::ferror(mFile) == 0;
    // fclose stands before the && so that the stream is closed even after a failed flush. The old
    // file is replaced only when flush, error flag and close were all good.
    written = std::fclose(mFile) == 0 && written;
    mFile = nullptr;
    if (written)
        written = Platform::MoveFileExA(mTempPath.c_str(), mTargetPath.c_str(),
                                        Platform::MOVEFILE_REPLACE_EXISTING);
    if (!written)
    {
        Platform::DeleteFileA(mTempPath.c_str());
        Fail(u"Unable to write file " + mFileName);
        return false;
    }
    return true;
}

} // namespace Vesk

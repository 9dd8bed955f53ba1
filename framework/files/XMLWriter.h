// The program's XML writer: writes an indented XML file element by element (start, attributes,
// children, stop), with a self-closing tag for an element without children and warnings about
// unusual names written into the file as comments. Names and values are written in UTF-8 with
// entities escaped, so XMLParser reads back exactly what was written. The file is written to a
// temporary file beside it and renamed over the old one when it is closed whole.
#pragma once

#include "framework/util/Common.h"

#include <cstdio>
#include <deque>
#include <string>

namespace Vesk
{

class XMLWriter
{
public:
    XMLWriter();
    // A file still open here was never finished: it is discarded and the old one kept.
    virtual ~XMLWriter();
    XMLWriter(const XMLWriter&) = delete;
    XMLWriter& operator=(const XMLWriter&) = delete;

    bool OpenFile(const WString& fileName);
    bool StartElement(const WString& name);
    bool WriteAttribute(const WString& name, const WString& value);
    bool WriteAttribute(const WString& name, int value);
    bool StopElement();
    // Stops every open element and puts the file in place. A writer that failed on the way
    // (its file would be incomplete) discards the file instead and answers false.
    bool CloseFile();
    void Warn(const WString& text);

    bool HasFailed() const { return mHasFailed; }
    WString GetErrorText() const { return mErrorText; }
    int GetLineNumber() const { return mLineNum; }

protected:
    bool EnsureFileOpen();
    static bool IsPlainName(const WString& name);
    void Fail(const WString& errorText);
    void WritePendingWarnings();
    void Write(const std::string& text);
    void WriteTabs(std::size_t count);

private:
    void DiscardFile();

    WString mFileName;
    WString mErrorText;
    int mLineNum = 0;
    std::FILE* mFile = nullptr;
    bool mHasFailed = false;
    bool mStartTagOpen = false;
    std::deque<WString> mOpenElements;
    std::deque<WString> mWarnings;
    // The program paths of the file and of the temporary file being written.
    std::string mTargetPath;
    std::string mTempPath;
};

} // namespace Vesk

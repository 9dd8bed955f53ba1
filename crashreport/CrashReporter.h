// The crash reporter: turns a fault that no code of the program handles into a plain-text crash
// report, keeps the report on the clipboard and in "crash.txt", ends a demo being recorded with
// its crash record, and shows the crash window. After the window closes the process ends by
// its fault.
//
// The work is split between two processes. Inside the faulting process the filter does only what
// a signal handler may: it writes the capture (the fault, the registers, the stack, the modules
// and the application's fields), starts the reporter program that lies beside the game
// ("hollowmere-crash") and waits for it. The reporter, a healthy process of its own, builds the
// report from the capture and runs the window; its entry calls OnException.
//
// Process-wide state only; no instances are made. Install and Uninstall run on the main thread
// at start-up and exit; the application registers itself from its constructor and withdraws in
// its destructor.
#pragma once

#include "crashreport/CrashCapture.h"
#include "framework/net/HTTPTransfer.h"
#include "platform/crash/Exceptions.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <sys/types.h>
#include <vector>

namespace Vesk
{
class Buffer;
class VeskAppBase;
} // namespace Vesk

// The name of the reporter program, beside the program that installs the filter.
inline constexpr const char* kCrashReporterProgram = "hollowmere-crash";

class CrashReporter
{
public:
    struct ExceptionName
    {
        std::uint32_t code;
        const char* name;
    };
    // Searched from the first row up to the end marker (code 0xFFFFFFFF).
    static const ExceptionName ExceptionNames[];

    // ---- In the program ----

    // Installs the filter (keeping the one it replaces) and makes ready what it needs: the
    // capture's descriptor, the reporter's path, the program's path and build id, and the mark of
    // uncaught C++ exceptions. Once; later calls do nothing.
    static void Install();
    // Puts the previous filter back.
    static void Uninstall();
    // Runs inside the signal handler of a fault: writes the capture and runs the reporter.
    static Platform::LONG UnhandledExceptionFilter(Platform::EXCEPTION_POINTERS* pointers);
    // The application that the report's lines come from; null until its construction ends, and
    // again from the start of its destruction.
    static void SetApplication(Vesk::VeskAppBase* app);
    static void ClearApplication(Vesk::VeskAppBase* app);
    static Vesk::VeskAppBase* Application();

    // ---- In the reporter ----

    // Builds the report of the fault, puts it on the clipboard and in "crash.txt", ends the
    // recorded demo with its crash record, and runs the crash window until it is closed.
    static void OnException(const CrashCapture::Fault& fault);
    // The report as OnException builds it before the clipboard (steps up to the application's
    // lines), with the error title.
    static std::string BuildReport(const CrashCapture::Fault& fault, std::string& title);

    // The module that holds the address and the address as {section, offset} within it (see the
    // capture's module list); false for an address in no module or section.
    static bool GetLogicalAddress(std::uint64_t address, std::string& moduleName, std::uint32_t& section,
                                  std::uint32_t& offset);
    // The part of the path after its last "\" or "/".
    static std::string GetFileName(const std::string& path);
    // The system lines.
    static std::string SystemInfo();
    // Writes "crash.txt" in the working folder: the text and a line end, written whole through
    // a temporary file that is renamed over the old one. Nothing is said when it cannot be.
    static void WriteCrashFile(const std::string& text);
    // Appends the time step and the crash record to the recorded demo's records, and writes the
    // demo file; false when the demo file could not be written.
    static bool EndDemoWithCrashRecord(const CrashCapture::Demo& demo, Vesk::Buffer& records);

    // ---- Stack listing and map-file lines ----

    // True when the symbol reader can read the faulting program's file.
    static bool LoadImageHlp();
    static void UnloadImageHlp();
    // The unwinder's frames: per frame a symbol line (or its logical address), its parameters
    // and an empty line.
    static std::string WalkStack(const Platform::CONTEXT& context);
    // The frame-pointer chain, one line per frame.
    static std::string WalkFramePointers(const Platform::CONTEXT& context);
    // Rewrites the logical addresses of the program's own module in the report into symbols and
    // source lines from the program's map file.
    static void ReadMapFile(std::string& report);
    // The same from an open map file, which must name the build id (in hexadecimal digits).
    static void ReadMapFile(std::FILE* file, const std::string& buildId, std::string& report);
    static bool HexToInt(const std::string& text, std::uint32_t& value);
    // The map file that belongs to the program file: beside it, with ".map" added.
    static std::string MapFilePath(const std::string& programPath);

    // ---- The crash window ----

    // Stores the report and the title as the error text and the error title, shows the crash
    // window and returns when it has been closed.
    static void ShowCrashWindow(const std::string& report, const std::string& title);

    // ---- The upload ----

    struct UploadField
    {
        std::string name;
        std::string value;
    };
    // Whether the text names a report server the transfer can reach: a host name or address,
    // an optional port 1 to 65535, and the forms with a scheme and "//" and with a path.
    static bool IsValidServerHost(const std::string& host);
    // The fields the report sends, in their order: the application's extra fields by name
    // (names holding quotation marks or line breaks are left out), then "prod", "version",
    // "usertext", "errortitle" and "errortext".
    static std::vector<UploadField> UploadFields();
    // Reads the upload file through the files of the application given (pack files too); false
    // when it cannot be read, and then nothing can be attached.
    static bool ReadAttachment(Vesk::VeskAppBase& files);
    // The report's boundary: drawn from the system's generator, and drawn again while any field
    // or the attachment holds it; kept for the retries of the report.
    static std::string Boundary(const std::vector<UploadField>& fields, const std::string* attached);
    static void SetBoundary(const std::string& boundary);
    // Where the boundary's random bytes come from (getrandom's form; tests put a failing one
    // here). After a few failed tries the boundary is drawn from the clock and the process id.
    static ssize_t (*boundaryRandomSource)(void* bytes, std::size_t count, unsigned int flags);
    // The whole multipart request: the fields, the attachment when given, the closing line.
    static std::string BuildRequest(const std::vector<UploadField>& fields, const std::string* attached,
                                    const std::string& host, const std::string& boundary);
    // The "Host: " header's value of a server address: the host, and its port unless 80.
    static std::string HostHeader(const std::string& serverHost);
    // The request of the report as it stands (the attachment only when attachFile is set).
    static std::string ReportRequest();
    // Starts the upload of the report on the transfer; nothing when the server host is not valid.
    static void SubmitReport();
    // Reads the report server from the settings store (HKEY_CURRENT_USER\Software\CrashReporter,
    // "ServerHost"); a value that is no valid server leaves it empty, so nothing is sent.
    static void LoadServerHost();

    static Vesk::HTTPTransfer Transfer;
    // The application's product name and version from the capture, and its extra fields.
    static std::string productName;
    static std::string productVersion;
    static std::map<std::string, std::string> extraFields;
    // The upload file's bytes, once read.
    static std::string attachment;
    static bool attachmentRead;

    // The report server, from the settings store; empty by default, and then nothing is ever
    // sent.
    static std::string ServerHost;
    static std::string errorTitle;
    static std::string errorText;
    static std::string userText;
    static std::string uploadFileName;
    static bool attachFile;

    // Reporter state for tests: the capture being reported (null outside OnException and
    // BuildReport) and the logical addresses found in the program's own module.
    static const CrashCapture::Fault* fault;
    static std::set<std::pair<std::uint32_t, std::uint32_t>> programAddresses;

private:
    static std::atomic<Vesk::VeskAppBase*> sApplication;
    static Platform::LPTOP_LEVEL_EXCEPTION_FILTER sPreviousFilter;
    static bool sImageHlpReady;
    static std::string sBoundary;
};
